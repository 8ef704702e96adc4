#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/key_source.h"
#include "platform/event_wait.h"
#include "platform/interrupts.h"

namespace fixlog {

// Puts the keyboard's terminal settings back as the program found them.
// Safe in an atexit handler and in a fatal-signal handler (only
// async-signal-safe calls); does nothing the second time.
void restoreKeyboardMode() noexcept;

// Whether the locale (LC_ALL, else LC_CTYPE, else LANG) names UTF-8.
bool localeIsUtf8();

// The keyboard, read by the program's own thread: the terminal (or stdin's
// bytes when stdin is not a terminal) is read when the program polls or
// waits for a key, or when the program's wait finds it readable, and the
// keys are decoded and queued in order. Ctrl+\ requests a break as soon as it
// is read. No thread of its own: a key costs one read, no hand-off.
class TerminalKeys : public KeySource, public WatchedInput {
 public:
  // Reads `fd` (stdin by default); a terminal stays in raw mode for the
  // lifetime of this object and is restored by the destructor.
  explicit TerminalKeys(Interrupts& interrupts, int fd = 0, bool utf8 = localeIsUtf8());
  ~TerminalKeys() override;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  std::string pollKey() override;
  bool keyWaiting() override;
  std::string waitKey() override;
  std::string waitKeyFor(int64_t micros) override;

  // The program's wait watches the keyboard through these.
  int watchedDescriptor() const override { return ended_ ? -1 : fd_; }
  int64_t serviceDueInMicros() const override;
  void service() override;
  bool hasInput() const override { return !queue_.empty(); }

  // The program's wait reads the keyboard whenever it blocks: keyWaiting()
  // then answers from the keys already read, without a call of its own.
  void setWatched(bool watched) { watched_ = watched; }
  // Runs before a key wait blocks (the screen's pending frame goes out).
  void setBeforeBlocking(std::function<void()> hook) { beforeBlocking_ = std::move(hook); }
  // A key wait blocks for at most this long at a time before it runs the
  // hook again (a service manager's watchdog is fed there); -1: no limit.
  void setLongestBlock(int milliseconds) { longestBlockMs_ = milliseconds; }

  bool isTerminal() const { return terminal_; }

  // For a run without a screen, whose typed characters would go unseen into
  // the tag field: Ctrl+C and Ctrl+\ raise SIGINT and SIGQUIT at the
  // terminal, as the program's signals document, while Ctrl+Z stays a key
  // (it ends the recording) instead of suspending the program.
  void letBreakKeysSignal();

 private:
  void deliver(const std::vector<DecodedKey>& decoded);
  // Reads what the descriptor holds, waiting at most `timeoutMs` (-1: no
  // limit) for it; a break or stop ends the wait. Settles a lone Esc whose
  // wait is over.
  void readFor(int timeoutMs);
  // The next key, waiting at most until `deadline` (or for input to end when
  // `untilEnd`); nothing when none came.
  std::optional<std::string> takeOrWait(std::chrono::steady_clock::time_point deadline,
                                        bool untilEnd);

  Interrupts& interrupts_;
  int fd_;
  bool terminal_ = false;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastByte_{};
  std::deque<std::string> queue_;
  bool ended_ = false;
  bool watched_ = false;
  std::function<void()> beforeBlocking_;
  int longestBlockMs_ = -1;
};

}  // namespace fixlog
