#pragma once

// A recorder wired to fakes, for tests that run the program's real logic.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "recorder/recorder.h"
#include "state/operation_error.h"
#include "testing/fake_files.h"
#include "testing/fake_keys.h"
#include "testing/fake_log.h"
#include "testing/fake_time.h"
#include "testing/fake_tones.h"

namespace fixlog {

// A receiver that says what the test scripted: lines, failures, and actions
// run just before the next line is read (a key pressed, the clock moved).
// It is the loop's wait too: a line is ready once a wait has come to it.
// When the script runs out the program stops, as on SIGTERM.
class ScriptedChannel : public Channel, public LoopWait {
 public:
  struct Failure {
    std::string message;
    std::string operation;
    std::string detail;
  };
  // The receiver says nothing for this long (on the test's clock).
  struct Silence {
    int64_t micros;
  };
  // Runs as the next line is handed over: a key typed while that line was
  // arriving, read by the poll of the pass after it.
  struct WithNextLine {
    std::function<void()> action;
  };
  using Step = std::variant<std::string, Failure, std::function<void()>, Silence, WithNextLine>;

  void line(std::string text) { steps_.emplace_back(std::move(text)); }
  void lines(std::initializer_list<std::string> texts) {
    for (const std::string& text : texts) line(text);
  }
  void fail(std::string message, std::string operation = "", std::string detail = "") {
    steps_.emplace_back(Failure{std::move(message), std::move(operation), std::move(detail)});
  }
  void then(std::function<void()> action) { steps_.emplace_back(std::move(action)); }
  void silence(int64_t micros) { steps_.emplace_back(Silence{micros}); }
  void withNextLine(std::function<void()> action) {
    steps_.emplace_back(WithNextLine{std::move(action)});
  }
  size_t stepsLeft() const { return steps_.size(); }
  // The next opens raise these messages, one each.
  void failOpens(std::initializer_list<std::string> messages) {
    openFailures_.insert(openFailures_.end(), messages);
  }

  void open(std::string_view openText) override {
    if (open_) throw OperationError(failure::kFileAlreadyOpen);
    opens.emplace_back(openText);
    if (!openFailures_.empty()) {
      std::string message = openFailures_.front();
      openFailures_.pop_front();
      throw OperationError(message);
    }
    open_ = true;
  }
  std::string readLine() override {
    for (;;) {
      if (auto line = takeLine()) return *line;
      wait(-1, kForever, false);
    }
  }
  // The line (or the failure) a wait found next, once.
  std::optional<std::string> takeLine() override {
    if (!lineReady_) return std::nullopt;
    lineReady_ = false;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (auto* failure = std::get_if<Failure>(&step)) {
      throw OperationError(failure->message, failure->operation, failure->detail);
    }
    // A receiver's lines are far enough apart for queued tones to start.
    if (tones) tones->waitUntilLastStarted();
    for (auto& action : withLine_) action();
    withLine_.clear();
    return std::get<std::string>(step);
  }
  // The loop's wait: a silence passes on the test's clock, at most
  // `timeoutMicros` of it at a time, the actions before the next line run,
  // and a key pressed (when `inputWakes`) ends the wait.
  Woken wait(int, int64_t timeoutMicros, bool inputWakes) override {
    // Reading waits for the receiver, so a pending break or stop acts here.
    if (interrupts) interrupts->checkpoint();
    for (;;) {
      if (inputWakes && keys && keys->keyWaiting()) return Woken::input;
      if (steps_.empty()) throw ProgramEnd{ProgramEnd::Kind::stop};
      if (auto* silence = std::get_if<Silence>(&steps_.front())) {
        const int64_t passed = std::min(silence->micros, timeoutMicros);
        if (time) time->advance(passed);
        silence->micros -= passed;
        if (silence->micros <= 0) steps_.pop_front();
        if (passed == timeoutMicros) return Woken::timeOut;
        continue;
      }
      if (std::holds_alternative<std::string>(steps_.front()) ||
          std::holds_alternative<Failure>(steps_.front())) {
        lineReady_ = true;
        return Woken::receiver;
      }
      Step step = std::move(steps_.front());
      steps_.pop_front();
      if (auto* with = std::get_if<WithNextLine>(&step)) {
        withLine_.push_back(std::move(with->action));
        continue;
      }
      std::get<std::function<void()>>(step)();
    }
  }
  // The next `count` closes of the open port raise `message` and leave it
  // open, as a closing byte that waits for a CTS that never comes does.
  void failCloses(int count, std::string message) {
    failingCloses_ = count;
    closeFailure_ = std::move(message);
  }

  void close() override {
    if (open_ && failingCloses_ > 0) {
      --failingCloses_;
      throw OperationError(closeFailure_);
    }
    if (open_) ++closes;
    open_ = false;
  }
  void release() override { open_ = false; }
  bool isOpen() const override { return open_; }
  // Whether the device is there, as the test says (there unless told).
  std::function<bool()> present;
  int presenceLooks = 0;
  bool devicePresent(std::string_view) override {
    ++presenceLooks;
    return present ? present() : true;
  }

  // When the last line's epoch began to arrive, as the test says.
  std::optional<int64_t> epochMicros;
  std::optional<int64_t> lastLineEpochMicros() const override { return epochMicros; }

  std::vector<std::string> opens;
  int closes = 0;
  const Interrupts* interrupts = nullptr;
  FakeTimeSource* time = nullptr;
  KeySource* keys = nullptr;
  ToneScheduler* tones = nullptr;

 private:
  std::deque<Step> steps_;
  std::vector<std::function<void()>> withLine_;
  std::deque<std::string> openFailures_;
  int failingCloses_ = 0;
  std::string closeFailure_;
  bool open_ = false;
  bool lineReady_ = false;
};

// Sentences the recorder tests feed: one fixed position and its data-file
// group, and a time sentence at a given UTC hhmmss. The position carries no
// time of its own, so the record takes the time sentence's.
inline const std::string kPosition = "$GPGLL,4823.517,N,12327.864,W,,A*3C";
inline const std::string kGroup = "4823.517 -12327.864 ";
inline std::string zdaAt(const std::string& hhmmss) {
  return "$GPZDA," + hhmmss + ".00,21,12,1995,00,00";
}

struct RecorderHarness {
  RecorderHarness() {
    receiver.interrupts = &interrupts;
    receiver.time = &time;
    receiver.keys = &keys;
    receiver.tones = &tones;
    keys.setTime(time);
    keys.setInterrupts(interrupts);
    time.setLocal(1995, 12, 21, 10, 0, 0);
    recorder.log.attach(logSink, time, clock);
    RecorderConfig& config = recorder.config;
    config.serialPort = "COM1";
    config.serialSpeed = 4800;
    config.serialOpenSpec = "COM1: 4800,N,8,1,ASC";
    config.intervalMode = 0;
    config.rotationMinutes = 30;
    config.autoRecover = "Y";
    config.soundOn = "Y";
    config.nmeaMode = "0";
    config.hourOffset = "-8";
  }

  // A row of the screen as text, trailing blanks dropped.
  std::string row(int r) const {
    std::string text = console.screen().rowText(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Row 16 left of the sentences in use, which stand from column 50.
  std::string linkRow() const {
    std::string text = console.screen().rowText(16).substr(0, 49);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  const Cell& cell(int r, int c) const { return console.screen().cell(r, c); }

  FakeTimeSource time;
  Interrupts interrupts;
  FakeToneSink sink{time};
  ToneScheduler tones{time, sink, interrupts};
  FakeKeys keys;
  Console console{keys, tones, interrupts};
  Clock clock{time};
  FakeFileSystem files;
  ScriptedChannel receiver;
  FakeLogSink logSink;
  Recorder recorder{Platform{console, tones, clock, files, receiver, receiver, interrupts, time}};
};

}  // namespace fixlog
