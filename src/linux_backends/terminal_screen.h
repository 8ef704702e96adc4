#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "console/renderer.h"
#include "console/screen.h"
#include "platform/event_wait.h"
#include "platform/thread_safety.h"

namespace fixlog {

// Puts the terminal back as the program found it: the keyboard's settings,
// and, once the screen had been taken over, colours, autowrap and the
// cursor. Safe in an atexit handler and in a fatal-signal handler (only
// async-signal-safe calls); does nothing the second time.
void restoreTerminal() noexcept;

// Shows the screen model on the terminal. The program's thread only copies
// the cells it changed into a pending frame; a thread of this object writes
// to the terminal, through a file description of its own that does not
// block, so a slow or stalled terminal never holds the program up: changes
// made while it waits are coalesced into the latest frame. The writer is
// woken once for the first change after a write and gathers what follows
// for a moment, so the many small changes of one pass go out as one frame in
// one write; a change of the cursor alone wakes nobody and goes with the
// next frame.
class TerminalScreen : public ScreenObserver, public WatchedInput {
 public:
  using FrameSource = std::function<void(Frame&)>;
  struct Options {
    std::string path;  // the terminal to draw on; empty: draw nothing
    bool utf8 = true;
    // How long finish() waits for the terminal to take the exit sequence.
    std::chrono::milliseconds finishWait{1000};
    // How long the writer gathers changes after the first one before it
    // draws them: a pass, or a receiver's whole burst, takes far less, and
    // at most one frame in this time reaches the terminal.
    std::chrono::milliseconds gatherTime{30};
    // The terminal's inherited descriptor, drawn on when `path` cannot be
    // opened (another user's terminal): its description is shared, so it
    // keeps its blocking writes, made by the writer's thread alone, and is
    // never closed here. -1: none.
    int fallbackFd = -1;
    bool colours = true;  // false: no colour sequences (NO_COLOR)
  };

  // The terminal of stdout (nothing when stdout is not a terminal), the
  // locale's character set, and colours unless NO_COLOR is set and not empty
  // (https://no-color.org).
  static Options defaultOptions();

  // Observes `screen`, which must outlive this object. Set it as the
  // screen's observer after construction.
  explicit TerminalScreen(Screen& screen)
      : TerminalScreen([&screen](Frame& frame) { takeScreenChanges(screen, frame); },
                       defaultOptions()) {}
  // `source` adds to a frame what the model changed since it was last
  // called (a frame marks which cells changed); it is called on the
  // program's thread only.
  TerminalScreen(FrameSource source, Options options);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void streamCharacter(const Cell& cell) override;
  void streamNewLine() override;
  void changed() override;
  void bell() override;

  // From now on the program's thread sends the pending frame itself, in one
  // non-blocking write, each time it is about to block (flush()): a change
  // then wakes no thread. Only a write the terminal cannot take at once is
  // left to the writer's thread, which finishes it and sends what follows
  // until the terminal keeps up again. Without a description of its own (the
  // inherited, blocking one) the writer's thread does all the writing.
  void flushFromProgram();
  // Sends what the program changed since the last frame; never blocks. A
  // frame goes out at most every kFrameMicros unless `now`: the program's
  // wait then wakes for it when its time comes (watched input below), so a
  // fast receiver's records do not each cost a frame.
  void flush(bool now = true);
  static constexpr int64_t kFrameMicros = 40'000;

  int watchedDescriptor() const override { return -1; }
  int64_t serviceDueInMicros() const override;
  void service() override { flush(false); }
  bool hasInput() const override { return false; }

  // The terminal's size changed (SIGWINCH): read it again and redraw all.
  // Safe from any thread, the signal thread included, until destruction.
  void resized();
  // Sends the exit sequence (waiting at most finishWait for the terminal),
  // stops the writer and restores the terminal. Idempotent.
  void finish();

  bool drawing() const { return fd_.load() >= 0; }
  // The write calls made to the terminal so far.
  size_t writesMade() const { return writes_.load(); }

 private:
  struct Event {
    enum class Kind { character, newLine, bell, frame } kind;
    Cell cell;
    std::unique_ptr<Frame> frame;
  };
  void push(Event event);
  // Adds what the model changed to the pending frame (the program's thread).
  void takeModelChanges();
  void addChangesToFrame();
  void writeLoop();
  // Renders the events into bytes for the terminal (the renderer's owner only).
  std::string render(std::deque<Event>& batch, bool resize, bool finishing);
  void writeAll(const std::string& bytes);
  void readSize();

  FrameSource source_;
  Options options_;
  // Chosen once at the start; read by any thread, -1 once finished.
  std::atomic<int> fd_{-1};
  Renderer renderer_;  // the writer's

  mutable Mutex mutex_;
  std::condition_variable_any wake_;
  std::chrono::steady_clock::time_point lastFlush_{};  // the program's thread's
  bool programFlushesHere_ = false;                    // the program's thread's
  bool modelChanged_ = false;                          // the program's thread's
  std::condition_variable_any exited_;
  std::deque<Event> pending_ GUARDED_BY(mutex_);
  int pendingBells_ GUARDED_BY(mutex_) = 0;
  size_t pendingCharacters_ GUARDED_BY(mutex_) = 0;
  bool writerWoken_ GUARDED_BY(mutex_) = false;  // the writer has been told of pending output
  bool programFlushes_ GUARDED_BY(mutex_) = false;
  // The renderer is in use (by the writer, or by the program's flush); what
  // is left of a write the terminal did not take at once, for the writer.
  bool rendering_ GUARDED_BY(mutex_) = false;
  std::string backlog_ GUARDED_BY(mutex_);
  bool resize_ GUARDED_BY(mutex_) = false;
  bool finishRequested_ GUARDED_BY(mutex_) = false;
  bool exitSent_ GUARDED_BY(mutex_) = false;
  bool finished_ = false;
  std::atomic<bool> abandon_{false};
  std::atomic<size_t> writes_{0};
  bool dead_ = false;       // the writer's: the terminal has gone away
  bool inherited_ = false;  // fd_ is fallbackFd: blocking, not ours to close
  std::atomic<bool> writerDone_{false};
  std::thread writer_;
};

}  // namespace fixlog
