// fixlog-sim: a GPS receiver on a pseudo-terminal, for demos and tests.

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "feed.h"
#include "pty.h"
#include "sentences.h"
#include "track.h"

namespace fixlog::sim {
namespace {

constexpr const char* kUsage = R"(Usage: fixlog-sim [OPTIONS] PATH
       fixlog-sim [OPTIONS] --stdout

Simulates a GPS receiver on a serial cable: creates a pseudo-terminal, links
its slave at PATH (replacing a stale link) and sends NMEA 0183 sentences to
it along a synthetic moving track. Point COM1 or COM2 of FIXLOG.DEV at PATH.

Each fix (epoch) sends GGA, GLL, RMC, GSA, three GSV (every fifth fix, as
receivers do at 4800 baud) and ZDA, with correct checksums. Bytes leave at
the pace of the serial line; when nobody reads the port, or its buffer is
full, output is dropped and the simulator carries on. It ends after --count
fixes, at the end of a replayed file, or on SIGTERM, SIGINT or SIGHUP, and
removes its link on every way out.

Options:
  --rate HZ          fixes per second of real time (default 1)
  --step SECONDS     receiver time between fixes (default 1; with --rate 5,
                     --step 0.2 is a 5 Hz receiver, --step 1 runs time fast)
  --baud N           line speed that paces the bytes, 10 bits a byte
                     (default 4800; 0 sends each line at once)
  --talker XX        two-letter talker identifier (default GP; e.g. GN, LC, II)
  --cr               end lines with CR alone (default CR LF)
  --cold N           start with N cold-start fixes: no position, no time,
                     empty fields
  --garbage N        send a garbage line after every N sentences
  --start HH:MM:SS   UTC time of the first fix (default: now)
  --date DD-MM-YYYY  UTC date of the first fix (default: today)
  --lat DEGREES      start latitude, north positive (default 48.39195)
  --lon DEGREES      start longitude, east positive (default -123.4644)
  --count N          stop after N fixes (default: never)
  --no-gll           leave out the GLL sentence
  --no-zda           leave out the ZDA sentence
  --decimals N       decimals of the positions' minutes, 1 to 9 (default 3)
  --quality LIST     GGA fix qualities, one a fix, repeated: e.g. 1,2,5,5,4
                     (0 none, 1 GPS, 2 DGPS, 4 RTK fixed, 5 RTK float, 6
                     dead reckoning; default 1)
  --gst              send GST (the error estimates) after GSA
  --time-sentence S  zda (default), or rmc: a receiver whose time comes only
                     in RMC, which sends no ZDA
  --burst            send each fix's sentences in one write, at once, as USB
                     receivers deliver them (--baud then paces nothing)
  --wait-open        send nothing until the port is first opened
  --cut OFFSET       each time the port is opened, send the next sentence
                     from this byte on, as if the port had opened in the
                     middle of it; a negative OFFSET counts back from the
                     line end (-2: only the last two characters)
  --replay FILE      send the lines of an NMEA log instead of the track; a
                     fix is the lines from one sentence of the file's first
                     kind to the next (talker, --cold, --start, --date,
                     --lat, --lon and the --no options do not apply)
  --feed FILE        send the lines of FILE (a FIFO, or - for stdin) as they
                     arrive instead of the track: a bare body (GPGLL,...)
                     gets "$", its checksum and the line end; a line that
                     starts with "$" or "!" is sent as written with the line
                     end; a line that starts with "=" sends the rest exactly,
                     no line end, with \r, \n, \\ and \xHH decoded; the
                     lines that arrive together go in one write with
                     --burst or --baud 0, else at the line speed. A FIFO is
                     held open, so the feed ends only on a signal; a file or
                     stdin ends at its end. Nothing is sent until fed (the
                     track options, --cut and --garbage do not apply).
  --stdout           write to standard output instead of a pseudo-terminal
                     (no PATH): e.g. checksummed sentences from bodies with
                     --feed - --baud 0, or a log of the track with a high
                     --rate
  --help             show this text
  --version          show the version
)";

struct Options {
  std::string path;
  double rate = 1;
  double step = 1;
  long baud = 4800;
  std::string talker = "GP";
  bool crOnly = false;
  long cold = 0;
  long garbage = 0;
  std::optional<int> hour, minute, second;
  std::optional<int> day, month, year;
  double latitude = 48.39195;
  double longitude = -123.4644;
  long count = 0;
  bool gll = true;
  bool zda = true;
  int minuteDecimals = 3;
  std::vector<int> qualities{1};
  bool gst = false;
  std::string replay;
  bool burst = false;
  std::optional<long> cut;
  bool waitOpen = false;
  std::string feed;
  bool toStdout = false;
};

[[noreturn]] void usageError(const std::string& message) {
  std::cerr << "fixlog-sim: " << message << " (see fixlog-sim --help)\n";
  std::exit(2);
}

double number(const std::string& option, const char* text, double low, double high) {
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
    usageError("bad value for " + option + ": " + text);
  }
  return value;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "fixlog-sim " << FIXLOG_VERSION << "\n";
      std::exit(0);
    } else if (arg == "--rate") {
      o.rate = number(arg, value(), 0.001, 1000);
    } else if (arg == "--step") {
      o.step = number(arg, value(), 0.01, 3600);
    } else if (arg == "--baud") {
      o.baud = static_cast<long>(number(arg, value(), 0, 4'000'000));
    } else if (arg == "--talker") {
      o.talker = value();
      if (o.talker.size() != 2) usageError("a talker is two characters");
    } else if (arg == "--cr") {
      o.crOnly = true;
    } else if (arg == "--cold") {
      o.cold = static_cast<long>(number(arg, value(), 0, 1e9));
    } else if (arg == "--garbage") {
      o.garbage = static_cast<long>(number(arg, value(), 0, 1e9));
    } else if (arg == "--count") {
      o.count = static_cast<long>(number(arg, value(), 0, 1e12));
    } else if (arg == "--lat") {
      o.latitude = number(arg, value(), -89.9, 89.9);
    } else if (arg == "--lon") {
      o.longitude = number(arg, value(), -180, 179.99999);
    } else if (arg == "--start") {
      int h, m, s;
      char tail;
      if (std::sscanf(value(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3 || h < 0 || h > 23 || m < 0 ||
          m > 59 || s < 0 || s > 59) {
        usageError("--start takes HH:MM:SS");
      }
      o.hour = h, o.minute = m, o.second = s;
    } else if (arg == "--date") {
      int d, m, y;
      char tail;
      if (std::sscanf(value(), "%d-%d-%d%c", &d, &m, &y, &tail) != 3 || d < 1 || d > 31 || m < 1 ||
          m > 12 || y < 1980 || y > 2999) {
        usageError("--date takes DD-MM-YYYY");
      }
      o.day = d, o.month = m, o.year = y;
    } else if (arg == "--no-gll") {
      o.gll = false;
    } else if (arg == "--no-zda") {
      o.zda = false;
    } else if (arg == "--decimals") {
      o.minuteDecimals = static_cast<int>(number(arg, value(), 1, 9));
    } else if (arg == "--quality") {
      o.qualities.clear();
      const std::string list = value();
      for (size_t at = 0; at <= list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = list.substr(at, comma - at);
        if (item.size() != 1 || item[0] < '0' || item[0] > '8') {
          usageError("--quality takes fix qualities 0 to 8, comma-separated");
        }
        o.qualities.push_back(item[0] - '0');
        at = comma + 1;
      }
    } else if (arg == "--gst") {
      o.gst = true;
    } else if (arg == "--time-sentence") {
      const std::string sentence = value();
      if (sentence != "zda" && sentence != "rmc") usageError("--time-sentence is zda or rmc");
      o.zda = sentence == "zda";
    } else if (arg == "--burst") {
      o.burst = true;
    } else if (arg == "--wait-open") {
      o.waitOpen = true;
    } else if (arg == "--cut") {
      o.cut = static_cast<long>(number(arg, value(), -1e6, 1e6));
    } else if (arg == "--replay") {
      o.replay = value();
    } else if (arg == "--feed") {
      o.feed = value();
    } else if (arg == "--stdout") {
      o.toStdout = true;
    } else if (arg.starts_with("-")) {
      usageError("unknown option " + arg);
    } else if (o.path.empty()) {
      o.path = arg;
    } else {
      usageError("only one PATH");
    }
  }
  if (o.toStdout) {
    if (!o.path.empty()) usageError("--stdout takes no PATH");
    if (o.waitOpen || o.cut) usageError("--wait-open and --cut need a port");
  } else if (o.path.empty()) {
    usageError("no PATH given");
  }
  if (!o.feed.empty() && !o.replay.empty()) usageError("--feed or --replay, not both");
  return o;
}

volatile sig_atomic_t stopRequested = 0;
void onStopSignal(int) {
  stopRequested = 1;
}

int64_t nowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Writes everything to a blocking descriptor (standard output). Returns
// false when the reader has gone.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Sends lines at the pace of the serial line and sleeps until things are due.
// The stop signals are blocked except while it sleeps, so none is missed.
// Without a pseudo-terminal the bytes go to standard output.
class Line {
 public:
  Line(PseudoTerminal* pty, long baud, sigset_t sleepMask)
      : pty_(pty), byteNanos_(baud > 0 ? 10'000'000'000 / baud : 0), sleepMask_(sleepMask) {}

  // Returns false when a stop signal came.
  bool waitUntil(int64_t when) {
    for (;;) {
      if (stopRequested) return false;
      const int64_t left = when - nowNanos();
      if (left <= 0) return true;
      timespec timeout{static_cast<time_t>(left / 1'000'000'000),
                       static_cast<long>(left % 1'000'000'000)};
      pollfd p{pty_ ? pty_->masterFd() : -1, POLLIN, 0};
      if (ppoll(&p, 1, &timeout, &sleepMask_) > 0) watchPort(p.revents, when);
    }
  }

  // Sleeps until fd has something to read (or its end). Returns false when a
  // stop signal came.
  bool waitForInput(int fd) {
    for (;;) {
      if (stopRequested) return false;
      pollfd p[2] = {{fd, POLLIN, 0}, {pty_ ? pty_->masterFd() : -1, POLLIN, 0}};
      if (ppoll(p, 2, nullptr, &sleepMask_) <= 0) continue;
      if (p[1].revents) watchPort(p[1].revents, nowNanos() + 50'000'000);
      if (p[0].revents) return true;
    }
  }

  // Whether the port has been opened since the last call.
  bool takeOpened() { return std::exchange(opened_, false); }
  void reportOpen() { opened_ = true; }

  bool send(const std::string& bytes, bool atOnce = false) {
    if (byteNanos_ == 0 || atOnce) return put(bytes) && !stopRequested;
    int64_t next = std::max(nextByte_, nowNanos());
    size_t sent = 0;
    while (sent < bytes.size()) {
      if (!waitUntil(next)) return false;
      // Everything whose time has come goes in one write.
      const int64_t late = nowNanos() - next;
      size_t due = 1 + static_cast<size_t>(late / byteNanos_);
      due = std::min(due, bytes.size() - sent);
      if (!put(std::string_view(bytes).substr(sent, due))) return false;
      sent += due;
      next += static_cast<int64_t>(due) * byteNanos_;
    }
    nextByte_ = next;
    return true;
  }

 private:
  // A port drops what does not fit; standard output waits for its reader.
  bool put(std::string_view bytes) {
    if (pty_) {
      pty_->send(bytes);
      return true;
    }
    return writeAll(STDOUT_FILENO, bytes);
  }

  void watchPort(short revents, int64_t until) {
    if (revents & (POLLIN | POLLPRI)) opened_ = pty_->discardInput() || opened_;
    if (revents & (POLLHUP | POLLERR)) waitWithoutPoll(until);
  }

  void waitWithoutPoll(int64_t when) {
    const int64_t left = std::min<int64_t>(when - nowNanos(), 50'000'000);
    if (left <= 0) return;
    timespec timeout{0, static_cast<long>(left)};
    ppoll(nullptr, 0, &timeout, &sleepMask_);
  }

  PseudoTerminal* pty_;
  int64_t byteNanos_;
  sigset_t sleepMask_;
  int64_t nextByte_ = 0;
  bool opened_ = false;
};

// The part of a sentence a recorder sees when it opens the port in the
// middle of it: from byte `offset` on, or the last -offset characters.
std::string cutSentence(const std::string& sentence, long offset) {
  const long size = static_cast<long>(sentence.size());
  const long from = std::clamp(offset < 0 ? size + offset : offset, 0L, size);
  return sentence.substr(static_cast<size_t>(from));
}

// Noise of the kinds a real line shows: a sentence cut at the front (the port
// opened mid-line), line hash, and a burst of stray characters.
class Garbage {
 public:
  std::string next(const std::string& lastSentence) {
    switch (kind_++ % 3) {
      case 0:
        return lastSentence.size() > 12 ? lastSentence.substr(lastSentence.size() / 2)
                                        : "?#!~garbage";
      case 1: {
        std::string noise;
        for (int i = 0; i < 24; ++i) noise += static_cast<char>('!' + random() % 94);
        return noise;
      }
      default:
        return "$GPXXX,\x7f\xfe\xa5,%%%*ZZ";
    }
  }

 private:
  unsigned random() {
    seed_ = seed_ * 1'103'515'245u + 12'345u;
    return seed_ >> 16;
  }
  unsigned kind_ = 0;
  unsigned seed_ = 12'345;
};

std::vector<std::vector<std::string>> replayEpochs(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::vector<std::vector<std::string>> epochs;
  std::string first;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    // "$GPGGA,..." starts a new epoch when its kind is the file's first.
    std::string kind = line.size() >= 6 ? line.substr(3, 3) : line;
    if (first.empty()) first = kind;
    if (kind == first || epochs.empty()) epochs.emplace_back();
    epochs.back().push_back(line);
  }
  return epochs;
}

// Sends the feed's lines as they arrive: the lines of one arrival in one
// write, or at the line speed.
int runFeed(const Options& o, Line& line, const std::string& ending, bool toPort) {
  FeedSource feed(o.feed);
  while (!feed.ended()) {
    if (!line.waitForInput(feed.fd())) return 0;
    const std::string bytes = feed.readLines(ending);
    if (!bytes.empty() && !line.send(bytes, o.burst)) return 0;
  }
  if (toPort) line.waitUntil(nowNanos() + 200'000'000);
  return 0;
}

int64_t startUtcMillis(const Options& o) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const UtcTime today = utcTimeOf(int64_t{now.tv_sec} * 1000);
  return utcMillis(o.year.value_or(today.year), o.month.value_or(today.month),
                   o.day.value_or(today.day), o.hour.value_or(today.hour),
                   o.minute.value_or(today.minute), o.second.value_or(today.second));
}

int run(const Options& o) {
  sigset_t stops, sleepMask;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
  sigprocmask(SIG_BLOCK, &stops, &sleepMask);
  sigdelset(&sleepMask, SIGINT);
  sigdelset(&sleepMask, SIGTERM);
  sigdelset(&sleepMask, SIGHUP);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::vector<std::string>> replay;
  if (!o.replay.empty()) replay = replayEpochs(o.replay);

  std::optional<PseudoTerminal> pty;
  std::optional<SlaveLink> link;
  if (!o.toStdout) {
    pty.emplace();
    link.emplace(o.path, pty->slavePath());
    std::cerr << "fixlog-sim: " << o.path << " -> " << pty->slavePath() << "\n";
  }

  Line line(pty ? &*pty : nullptr, o.baud, sleepMask);
  Garbage garbage;
  const std::string ending = o.crOnly ? "\r" : "\r\n";
  if (!o.feed.empty()) return runFeed(o, line, ending, pty.has_value());
  if (o.waitOpen) {
    while (!line.takeOpened()) {
      if (!line.waitUntil(nowNanos() + 1'000'000'000)) return 0;
    }
    line.reportOpen();  // for --cut: this open counts too
  }
  Track track(o.latitude, o.longitude, startUtcMillis(o), o.step);
  const int64_t period = static_cast<int64_t>(1e9 / o.rate);
  const int64_t start = nowNanos();
  long sentences = 0;

  for (long epoch = 0; o.count == 0 || epoch < o.count; ++epoch) {
    if (!line.waitUntil(start + epoch * period)) return 0;
    std::vector<std::string> lines;
    if (!o.replay.empty()) {
      if (static_cast<size_t>(epoch) >= replay.size()) break;
      lines = replay[static_cast<size_t>(epoch)];
    } else {
      EpochOptions eo;
      eo.talker = o.talker;
      eo.gll = o.gll;
      eo.zda = o.zda;
      eo.minuteDecimals = o.minuteDecimals;
      eo.fixQuality = o.qualities[static_cast<size_t>(epoch) % o.qualities.size()];
      eo.gst = o.gst;
      eo.cold = epoch < o.cold;
      eo.satellitesInView = epoch % 5 == 0;
      lines = epochSentences(track.current(), eo);
      track.advance();
    }
    std::string burst;
    for (const std::string& s : lines) {
      std::string text = s;
      if (o.cut && line.takeOpened()) text = cutSentence(s, *o.cut);
      text += ending;
      if (o.garbage > 0 && ++sentences % o.garbage == 0) text += garbage.next(s) + ending;
      if (o.burst) {
        burst += text;
      } else if (!line.send(text)) {
        return 0;
      }
    }
    if (o.burst && !line.send(burst, true)) return 0;
  }
  // Let the last bytes reach a reader before the pair goes away.
  if (pty) line.waitUntil(nowNanos() + 200'000'000);
  return 0;
}

}  // namespace
}  // namespace fixlog::sim

int main(int argc, char** argv) {
  const fixlog::sim::Options options = fixlog::sim::parseOptions(argc, argv);
  try {
    return fixlog::sim::run(options);
  } catch (const std::exception& e) {
    std::cerr << "fixlog-sim: " << e.what() << "\n";
    return 1;
  }
}
