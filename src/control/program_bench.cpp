#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/program.h"
#include "linux_backends/disk_files.h"
#include "linux_backends/tone_sinks.h"
#include "receiver/receiver_channel.h"
#include "recorder/recorder.h"
#include "testing/fake_keys.h"
#include "testing/fake_receiver_device.h"
#include "testing/fake_time.h"

// Whole acquisition passes: the recorder's own phases from recording set-up
// on, reading a receiver's stream through the real serial channel and writing
// a real data file on disk (each line end is an fdatasync). One benchmark
// iteration is one fix of the receiver, so the Time column is wall time and
// the CPU column CPU time per fix; the counters give both per record.

namespace fixlog {
namespace {

constexpr int kSentencesPerFix = 6;  // GGA, GLL, RMC, GSA, GSV, ZDA
constexpr int kFixesInStream = 3600;

std::string withChecksum(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// ddmm.mmm or dddmm.mmm and the hemisphere letter of a signed angle.
std::string angle(double degrees, int degreeDigits, char positive, char negative) {
  double magnitude = std::fabs(degrees);
  int whole = static_cast<int>(magnitude);
  double minutes = (magnitude - whole) * 60;
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%06.3f,%c", degreeDigits, whole, minutes,
                degrees < 0 ? negative : positive);
  return text;
}

// An hour of a receiver's output at one fix a second, CR LF line ends: a
// vessel moving north-east at about 5 m/s, four satellites in view and in use, the
// sentences a common receiver sends at 4800 baud. Built once, so the
// benchmark does not time the making of the stream.
const std::vector<std::string>& receiverStream() {
  static const std::vector<std::string> stream = [] {
    std::vector<std::string> fixes;
    double latitude = 48.39195, longitude = -123.4644;
    for (int fix = 0; fix < kFixesInStream; ++fix) {
      int second = 18 * 3600 + 45 * 60 + fix;
      char utc[16];
      std::snprintf(utc, sizeof utc, "%02d%02d%02d.00", second / 3600, second / 60 % 60,
                    second % 60);
      std::string where = angle(latitude, 2, 'N', 'S') + "," + angle(longitude, 3, 'E', 'W');
      std::string out =
          withChecksum("GPGGA," + std::string(utc) + "," + where + ",1,04,1.8,40.1,M,-17.0,M,,");
      out += withChecksum("GPGLL," + where + "," + utc + ",A,A");
      out += withChecksum("GPRMC," + std::string(utc) + ",A," + where + ",9.7,45.2,211295,,,A");
      out += withChecksum("GPGSA,A,3,02,05,07,09,,,,,,,,,2.5,1.8,1.7");
      out += withChecksum("GPGSV,1,1,04,02,63,102,44,05,41,287,41,07,22,051,35,09,12,330,29");
      out += withChecksum("GPZDA," + std::string(utc) + ",21,12,1995,00,00");
      fixes.push_back(out);
      latitude += 0.00003;
      longitude += 0.00004;
    }
    return fixes;
  }();
  return stream;
}

// The receiver's line as the recorder sees it, serving the stream over and
// over. It drives the benchmark: the first line of every fix starts the next
// iteration, and once the benchmark has run enough the next read ends the
// program as a stop would (files closed, nothing more written).
class BenchChannel : public Channel {
 public:
  BenchChannel(benchmark::State& state, FakeReceiverDevice& device, ReceiverChannel& serial)
      : state_(state), serial_(serial) {
    // The next fix arrives whenever the reader has taken everything, so it
    // never waits and the queue never overflows.
    device.afterStages = [this, &device] {
      const std::vector<std::string>& fixes = receiverStream();
      device.deliver(fixes[fixesSent_++ % fixes.size()]);
    };
  }

  void open(std::string_view openText) override { serial_.open(openText); }
  std::string readLine() override {
    for (;;) {
      if (std::optional<std::string> line = takeLine()) return *line;
      serial_.beginWait();
    }
  }
  std::optional<std::string> takeLine() override {
    if (linesRead_ % kSentencesPerFix == 0 && !fixStarted_) {
      if (linesRead_ == 0) started_ = std::chrono::steady_clock::now();
      if (!state_.KeepRunning()) {
        ended_ = std::chrono::steady_clock::now();
        throw ProgramEnd{ProgramEnd::Kind::stop};
      }
      fixStarted_ = true;
    }
    std::optional<std::string> line = serial_.takeLine();
    if (line) {
      ++linesRead_;
      fixStarted_ = false;
    }
    return line;
  }
  ReceiverWait beginWait() override { return serial_.beginWait(); }
  void close() override { serial_.close(); }
  void release() override { serial_.release(); }
  bool isOpen() const override { return serial_.isOpen(); }

  double wallSeconds() const { return std::chrono::duration<double>(ended_ - started_).count(); }

 private:
  benchmark::State& state_;
  ReceiverChannel& serial_;
  long linesRead_ = 0;
  bool fixStarted_ = false;  // the benchmark's iteration for the next line began
  size_t fixesSent_ = 0;
  std::chrono::steady_clock::time_point started_, ended_;
};

// The loop's wait: the stream's next fix is there whenever asked for.
class NoWait : public LoopWait {
 public:
  Woken wait(int, int64_t, bool) override { return Woken::receiver; }
};

// A scratch working directory, entered for the run and removed afterwards:
// $FIXLOG_BENCH_DIR when set (to measure a chosen disk), else the temp dir.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    const char* base = std::getenv("FIXLOG_BENCH_DIR");
    std::string pattern =
        (base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
        "fixlog-bench.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path previous_, path_;
};

long linesIn(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::string contents{std::istreambuf_iterator<char>(in), {}};
  long lines = 0;
  for (size_t at = contents.find("\r\n"); at != std::string::npos;
       at = contents.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// Records from the stream with a sampling interval of `interval` seconds,
// one data file (no rotation), sound on but silent, the quality file beside it or not.
void acquisitionPasses(benchmark::State& state, int64_t interval, bool quality) {
  ScratchDirectory directory;
  // The receiver's time, not the machine's: the program's clock follows the
  // ZDA sentences, and a tone's length passes without really waiting.
  FakeTimeSource time;
  Interrupts interrupts;
  SilentToneSink sink;
  ToneScheduler tones{time, sink, interrupts};
  FakeKeys keys;
  keys.type(std::to_string(interval) + "\rSURVEY\rN\r\r");
  Console console{keys, tones, interrupts};
  Clock clock{time};
  DiskFileSystem files;
  FakeReceiverDevice device;
  ReceiverChannel serial{device, time, interrupts};
  BenchChannel channel{state, device, serial};
  NoWait wait;

  Recorder recorder{Platform{console, tones, clock, files, channel, wait, interrupts, time}};
  RecorderConfig& config = recorder.config;
  config.serialPort = "COM1";
  config.serialSpeed = 4800;
  config.serialOpenSpec = "COM1: 4800,N,8,1,ASC";
  config.serialExtraOptions = ",CS0,DS0,RB4096";
  config.intervalMode = 0;
  config.rotationMinutes = 0;
  config.autoRecover = "Y";
  config.soundOn = "Y";
  config.nmeaMode = "0";
  config.hourOffset = "-8";
  recorder.devices.quality = quality;

  runPhases(recorder, ProgramPhase::recordingSetup);

  const long records = linesIn("SURVEY.000");
  // The first trial runs of a benchmark are too short for a record; a long
  // run without one means the recorder is not recording.
  if (records == 0) {
    if (state.iterations() >= 100) state.SkipWithError("no record reached the data file");
    return;
  }
  // A record is one sampled position sentence and the time sentence after it.
  const double recordedSentences = 2.0 * static_cast<double>(records);
  state.SetItemsProcessed(state.iterations() * kSentencesPerFix);
  state.counters["records"] = static_cast<double>(records);
  state.counters["cpu/record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["cpu/recorded_sentence"] = benchmark::Counter(
      recordedSentences, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["wall/record"] = channel.wallSeconds() / static_cast<double>(records);
  state.counters["wall/recorded_sentence"] = channel.wallSeconds() / recordedSentences;
}
// 1 s: a record every fix; 10 s: a record every tenth fix, the other
// sentences counted and dropped. The quality file is on, as by default.
void BM_AcquisitionPasses(benchmark::State& state) {
  acquisitionPasses(state, state.range(0), true);
}
BENCHMARK(BM_AcquisitionPasses)->ArgName("interval_s")->Arg(1)->Arg(10);

// What the quality file costs: a record every fix without it (0) and with it
// (1); compare their cpu/record.
void BM_QualityFile(benchmark::State& state) {
  acquisitionPasses(state, 1, state.range(0) != 0);
}
BENCHMARK(BM_QualityFile)->ArgName("quality")->Arg(0)->Arg(1);

}  // namespace
}  // namespace fixlog
