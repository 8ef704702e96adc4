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
#include <type_traits>
#include <utility>
#include <vector>

#include "control/command_style.h"
#include "feed.h"
#include "pty.h"
#include "rtcm.h"
#include "sentences.h"
#include "track.h"

namespace fixlog::sim {
namespace {

constexpr const char* kProgram = "fixlog-sim";
constexpr const char* kSummary =
    "A GPS receiver on a pseudo-terminal at PATH: NMEA 0183 along a moving track.";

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
  std::string replay;
  bool burst = false;
  std::optional<long> cut;
  bool waitOpen = false;
  std::string feed;
  bool toStdout = false;
  bool stored = false;
  std::vector<int> qualities{1};
  bool gst = false;
  bool rtk = false;
};

// Gives the exit status when the command line ends the program at once
// (help, version, a mistake), nothing when the simulator should run.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  namespace cli = fixlog::cli;
  CLI::App app(kSummary, kProgram);
  cli::applyStyle(app, "fixlog-sim [OPTIONS] PATH | --stdout");
  // Numbers are read as text and checked against their range, so that every
  // mistake is named with the range in plain numbers.
  auto number = [&app](const std::string& name, auto& target, double low, double high, bool whole,
                       const std::string& typeName, const std::string& description) {
    app.add_option_function<std::string>(
           name,
           [&target](const std::string& text) {
             target = static_cast<std::remove_reference_t<decltype(target)>>(cli::numberOf(text));
           },
           description)
        ->type_name(typeName)
        ->check(whole ? cli::wholeNumberFrom(low, high) : cli::numberFrom(low, high));
  };
  number("--rate", o.rate, 0.001, 1000, false, "HZ", "fixes per second of real time (default 1)");
  number("--step", o.step, 0.01, 3600, false, "SECONDS",
         "receiver time between fixes (default 1; with --rate 5, --step 0.2 is a 5 Hz receiver, "
         "--step 1 runs time fast)");
  number("--baud", o.baud, 0, 4'000'000, true, "N",
         "line speed that paces the bytes, 10 bits a byte (default 4800; 0 sends each line at "
         "once)");
  app.add_option("--talker", o.talker, "two-letter talker identifier (default GP; e.g. GN, LC, II)")
      ->type_name("XX")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return text.size() == 2 ? std::string() : "'" + text + "' is not two characters";
          },
          ""));
  app.add_flag("--cr", o.crOnly, "end lines with CR alone (default CR LF)");
  number("--cold", o.cold, 0, 1e9, true, "N",
         "start with N cold-start fixes: no position, no time, empty fields");
  number("--garbage", o.garbage, 0, 1e9, true, "N", "send a garbage line after every N sentences");
  app.add_option_function<std::string>(
         "--start",
         [&o](const std::string& text) {
           int h = 0, m = 0, sec = 0;
           std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &sec);
           o.hour = h, o.minute = m, o.second = sec;
         },
         "UTC time of the first fix (default: now)")
      ->type_name("HH:MM:SS")
      ->check(CLI::Validator(
          [](const std::string& text) {
            int h, m, sec;
            char tail;
            if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &sec, &tail) == 3 && h >= 0 &&
                h <= 23 && m >= 0 && m <= 59 && sec >= 0 && sec <= 59) {
              return std::string();
            }
            return "'" + text + "' is not a time HH:MM:SS from 00:00:00 to 23:59:59";
          },
          ""));
  app.add_option_function<std::string>(
         "--date",
         [&o](const std::string& text) {
           const auto date = cli::parseOptionDate(text, true);
           o.year = date->year, o.month = date->month, o.day = date->day;
         },
         "UTC date of the first fix (default: today; DD-MM-YYYY is still taken)")
      ->type_name("YYYY-MM-DD")
      ->check(CLI::Validator(
          [](const std::string& text) {
            const auto date = cli::parseOptionDate(text, true);
            if (date && date->year >= 1980 && date->year <= 2999) return std::string();
            return "'" + text + "' is not a date YYYY-MM-DD from 1980-01-01 to 2999-12-31";
          },
          ""));
  number("--lat", o.latitude, -89.9, 89.9, false, "DEGREES",
         "start latitude, north positive (default 48.39195)");
  number("--lon", o.longitude, -180, 179.99999, false, "DEGREES",
         "start longitude, east positive (default -123.4644)");
  number("--count", o.count, 0, 1e12, true, "N", "stop after N fixes (default: never)");
  bool noGll = false, noZda = false;
  app.add_flag("--no-gll", noGll, "leave out the GLL sentence");
  app.add_flag("--no-zda", noZda, "leave out the ZDA sentence");
  number("--decimals", o.minuteDecimals, 1, 9, true, "N",
         "decimals of the positions' minutes (default 3)");
  std::string qualities;
  app.add_option("--quality", qualities,
                 "GGA fix qualities, one a fix, repeated: e.g. 1,2,5,5,4 (0 none, 1 GPS, 2 DGPS, "
                 "4 RTK fixed, 5 RTK float, 6 dead reckoning; default 1)")
      ->type_name("LIST");
  app.add_flag("--gst", o.gst, "send GST (the error estimates) after GSA");
  app.add_flag("--rtk", o.rtk,
               "an RTK rover: RTK float (5) until RTCM 3 corrections arrive on the port, RTK "
               "fixed (4) while they keep arriving, float again 3 s after they stop; what "
               "arrives is reported on standard error (in place of --quality)");
  std::string timeSentence;
  app.add_option("--time-sentence", timeSentence,
                 "zda (default), or rmc: a receiver whose time comes only in RMC, which sends no "
                 "ZDA")
      ->type_name("S")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return text == "zda" || text == "rmc" ? std::string()
                                                  : "'" + text + "' is not zda or rmc";
          },
          ""));
  app.add_flag("--burst", o.burst,
               "send each fix's sentences in one write, at once, as USB receivers deliver them "
               "(--baud then paces nothing)");
  app.add_flag("--wait-open", o.waitOpen, "send nothing until the port is first opened");
  std::string cut;
  app.add_option("--cut", cut,
                 "each time the port is opened, send the next sentence from this byte on, as if "
                 "the port had opened in the middle of it; a negative OFFSET counts back from the "
                 "line end (-2: only the last two characters)")
      ->type_name("OFFSET")
      ->check(cli::wholeNumberFrom(-1e6, 1e6));
  app.add_option("--replay", o.replay,
                 "send the lines of an NMEA log instead of the track; a fix is the lines from one "
                 "sentence of the file's first kind to the next; lines starting with \"#\" (a "
                 "capture's comments) are left out")
      ->type_name("FILE");
  app.add_flag("--stored", o.stored,
               "with --replay: send each line with the line end it has in the file (LF, CR LF, "
               "none at the end), and its bytes exactly, binary ones included, empty lines too");
  app.add_option("--feed", o.feed,
                 "send the lines of FILE (a FIFO, or - for stdin) as they arrive instead of the "
                 "track (see fixlog-sim(1))")
      ->type_name("FILE");
  app.add_flag("--stdout", o.toStdout,
               "write to standard output instead of a pseudo-terminal (no PATH)");
  std::vector<std::string> paths;
  app.add_option("PATH", paths, "where the pseudo-terminal's link is made");

  auto refuse = [](const std::string& what) {
    std::cerr << kProgram << ": " << what << " (see " << kProgram << " --help)\n";
    return 2;
  };
  if (auto status = cli::parse(app, argc, argv, std::cout, std::cerr)) return status;
  if (paths.size() > 1) return refuse("only one PATH");
  if (!paths.empty()) o.path = paths.front();
  o.gll = !noGll;
  o.zda = !noZda && timeSentence != "rmc";
  if (!cut.empty()) o.cut = static_cast<long>(cli::numberOf(cut));
  if (!qualities.empty()) {
    o.qualities.clear();
    for (size_t at = 0; at <= qualities.size();) {
      size_t comma = qualities.find(',', at);
      if (comma == std::string::npos) comma = qualities.size();
      const std::string item = qualities.substr(at, comma - at);
      if (item.size() != 1 || item[0] < '0' || item[0] > '8') {
        return refuse("--quality: '" + qualities +
                      "' is not fix qualities 0 to 8, comma-separated");
      }
      o.qualities.push_back(item[0] - '0');
      at = comma + 1;
    }
  }
  if (o.toStdout) {
    if (!o.path.empty()) return refuse("--stdout takes no PATH");
    if (o.waitOpen || o.cut) return refuse("--wait-open and --cut need a port");
  } else if (o.path.empty()) {
    return refuse("no PATH given");
  }
  if (!o.feed.empty() && !o.replay.empty()) return refuse("--feed or --replay, not both");
  if (o.stored && o.replay.empty()) return refuse("--stored goes with --replay");
  if (o.rtk && (!qualities.empty() || o.toStdout)) {
    return refuse("--rtk needs a port and sets the qualities itself (no --quality)");
  }
  return std::nullopt;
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

  // Waits until the recorder has read what was sent: the pair's hang-up on
  // the way out throws away what it still holds, and a recorder busy with its
  // disk would lose the stream's last epochs. The line discipline refills from
  // the pair's buffer as the recorder reads, so two empty looks a moment apart
  // mean all was taken. Gives up once the recorder has taken nothing for three
  // seconds (it has closed the port or stopped reading), or a stop signal
  // came. The pair tells this end nothing when the reader takes bytes, so it
  // looks every 20 ms.
  void waitUntilRead() {
    if (!pty_) return;
    size_t left = pty_->unread();
    int64_t lastTaken = nowNanos();
    for (int emptyLooks = 0; emptyLooks < 2;) {
      if (!waitUntil(nowNanos() + 20'000'000)) return;
      const size_t now = pty_->unread();
      emptyLooks = now == 0 ? emptyLooks + 1 : 0;
      if (now != left) {
        left = now;
        lastTaken = nowNanos();
      } else if (now != 0 && nowNanos() - lastTaken > 3'000'000'000) {
        return;
      }
    }
  }

  // RTK: whether corrections came within the last three seconds; says on
  // standard error when they start and stop.
  bool correctionsFresh() {
    const bool fresh = corrections_.frames() > 0 && nowNanos() - lastFrameNanos_ < kRtkHoldNanos;
    if (fresh != reportedFresh_) {
      std::cerr << "fixlog-sim: corrections " << (fresh ? "arriving" : "stopped") << ": "
                << corrections_.frames() << " RTCM 3 frames, " << corrections_.frameBytes()
                << " bytes so far" << std::endl;
      reportedFresh_ = fresh;
    }
    return fresh;
  }
  const RtcmFrames& corrections() const { return corrections_; }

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
    if (revents & (POLLIN | POLLPRI)) {
      received_.clear();
      opened_ = pty_->takeInput(received_) || opened_;
      const uint64_t before = corrections_.frames();
      corrections_.feed(received_);
      if (corrections_.frames() != before) lastFrameNanos_ = nowNanos();
    }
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
  static constexpr int64_t kRtkHoldNanos = 3'000'000'000;
  std::string received_;
  RtcmFrames corrections_;
  int64_t lastFrameNanos_ = 0;
  bool reportedFresh_ = false;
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

// The type of the line's last NMEA sentence ("GGA" of "...$GPGGA,..."); empty
// when it holds none.
std::string sentenceKind(const std::string& line) {
  for (size_t at = line.rfind('$'); at != std::string::npos;
       at = at == 0 ? std::string::npos : line.rfind('$', at - 1)) {
    if (line.size() < at + 7 || line[at + 6] != ',') continue;
    const bool address =
        std::all_of(line.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                    line.begin() + static_cast<std::ptrdiff_t>(at) + 6,
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
    if (address) return line.substr(at + 3, 3);
  }
  return {};
}

// The epochs of a log, each line without its end, or, `stored`, with the end
// it has in the file.
std::vector<std::vector<std::string>> replayEpochs(const std::string& file, bool stored) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::vector<std::vector<std::string>> epochs;
  std::string first;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("#")) continue;
    std::string text = line;
    if (!in.eof()) text += '\n';
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() && !stored) continue;
    if (stored) line = text;
    // "$GPGGA,..." starts a new epoch when its kind is the file's first. A line
    // with no sentence address (the tail of a sentence cut when the port opened,
    // a binary frame) names none.
    const std::string kind = sentenceKind(line);
    if (first.empty()) first = kind;
    if ((!kind.empty() && kind == first) || epochs.empty()) epochs.emplace_back();
    epochs.back().push_back(line);
  }
  return epochs;
}

// Sends the feed's lines as they arrive: the lines of one arrival in one
// write, or at the line speed.
int runFeed(const Options& o, Line& line, const std::string& ending) {
  FeedSource feed(o.feed);
  while (!feed.ended()) {
    if (!line.waitForInput(feed.fd())) return 0;
    const std::string bytes = feed.readLines(ending);
    if (!bytes.empty() && !line.send(bytes, o.burst)) return 0;
  }
  line.waitUntilRead();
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
  if (!o.replay.empty()) replay = replayEpochs(o.replay, o.stored);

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
  if (!o.feed.empty()) return runFeed(o, line, ending);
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
      eo.fixQuality = o.rtk ? (line.correctionsFresh() ? 4 : 5)
                            : o.qualities[static_cast<size_t>(epoch) % o.qualities.size()];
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
      if (!o.stored) text += ending;
      if (o.garbage > 0 && ++sentences % o.garbage == 0) text += garbage.next(s) + ending;
      if (o.burst) {
        burst += text;
      } else if (!line.send(text)) {
        return 0;
      }
    }
    if (o.burst && !line.send(burst, true)) return 0;
  }
  line.waitUntilRead();
  return 0;
}

}  // namespace
}  // namespace fixlog::sim

int main(int argc, char** argv) {
  fixlog::sim::Options options;
  if (auto status = fixlog::sim::parseOptions(argc, argv, options)) return *status;
  try {
    return fixlog::sim::run(options);
  } catch (const std::exception& e) {
    std::cerr << "fixlog-sim: " << e.what() << "\n";
    return 1;
  }
}
