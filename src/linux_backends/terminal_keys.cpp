/*
 * Turns bytes from a terminal or pipe into a queue of decoded keys. Polling, waiting and servicing
 * all come down to readFor, where the descriptor is polled and read; its bytes pass through the
 * decoder to deliver, which queues keys and raises break requests. The waits loop in takeOrWait,
 * which hands out queued keys before it looks at interrupts. Once ended_ is set the descriptor is
 * not read again, but keys already queued can still be taken.
 */
#include "linux_backends/terminal_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace fixlog {
namespace {

// The keyboard's terminal and its settings as found, kept where a signal
// handler can reach them without locks.
termios gSavedMode;
// -1 means there is nothing to restore. The constructor fills gSavedMode before it stores the
// descriptor, so a handler that finds a descriptor here also finds complete settings.
std::atomic<int> gKeyboardFd{-1};

void closeQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

void restoreKeyboardMode() noexcept {
  // The exchange takes the descriptor and leaves -1 in one step, so of two competing callers only
  // one restores.
  int fd = gKeyboardFd.exchange(-1);
  if (fd >= 0) tcsetattr(fd, TCSANOW, &gSavedMode);
}

bool localeIsUtf8() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    // An empty variable counts as unset: LC_ALL="" with LANG=en_GB.UTF-8 still gives UTF-8.
    if (value && *value) break;
  }
  if (!value) return false;
  std::string text;
  for (const char* p = value; *p; ++p) {
    // "UTF-8" and "utf8" both become "utf8", so one search finds either spelling.
    if (*p != '-') text += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return text.find("utf8") != std::string::npos;
}

TerminalKeys::TerminalKeys(Interrupts& interrupts, int fd, bool utf8)
    : interrupts_(interrupts), fd_(fd), decoder_(utf8) {
  termios mode;
  if (isatty(fd_) && tcgetattr(fd_, &mode) == 0) {
    terminal_ = true;
    gSavedMode = mode;
    gKeyboardFd.store(fd_);
    // Every key reaches the program as typed: no echo, no line editing, no
    // signals or flow control from keys, CR left as CR.
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &mode);
  }
  int pipeFds[2];
  // Both ends are non-blocking: the drain loop in readFor stops when the pipe is empty, and a
  // wake-up never stalls on a full one. If this fails, readFor polls the keyboard alone.
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
  }
}

void TerminalKeys::letBreakKeysSignal() {
  termios mode;
  if (!terminal_ || tcgetattr(fd_, &mode) != 0) return;
  // NOFLSH: a signal key leaves what was typed before it, and what was
  // written, in place.
  mode.c_lflag |= ISIG | NOFLSH;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(fd_, TCSANOW, &mode);
}

TerminalKeys::~TerminalKeys() {
  closeQuietly(wakeRead_);
  closeQuietly(wakeWrite_);
  if (terminal_ && gKeyboardFd.load() == fd_) restoreKeyboardMode();
}

void TerminalKeys::deliver(const std::vector<DecodedKey>& decoded) {
  bool breakTyped = false;
  for (const auto& key : decoded) {
    if (key.breakRequest) {
      breakTyped = true;
    } else {
      queue_.push_back(key.key);
    }
  }
  if (breakTyped) interrupts_.requestBreak();
}

int64_t TerminalKeys::serviceDueInMicros() const {
  if (!decoder_.waiting()) return kNoDeadline;
  const auto due = lastByte_ + std::chrono::milliseconds(KeyDecoder::kEscapeWaitMs);
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(
                                  due - std::chrono::steady_clock::now())
                                  .count());
}

void TerminalKeys::service() {
  readFor(0);
}

void TerminalKeys::readFor(int timeoutMs) {
  if (ended_) return;
  if (decoder_.waiting()) {
    const int64_t due = serviceDueInMicros();
    if (due == 0) {
      deliver(decoder_.idle());
    } else if (timeoutMs < 0 || due / 1000 + 1 < timeoutMs) {
      // Rounded up so that poll does not wake before the Esc is due: 2500 microseconds left gives
      // 3 ms.
      timeoutMs = static_cast<int>(due / 1000 + 1);
    }
  }
  if (timeoutMs != 0 && beforeBlocking_) beforeBlocking_();
  Interrupts::Waiter waiter(interrupts_, [this] {
    char byte = 0;
    ssize_t ignored = write(wakeWrite_, &byte, 1);
    (void)ignored;
  });
  // Checked after the waiter is registered: an earlier request is seen here, a later one writes to
  // the pipe and wakes poll. The other order would leave a gap between them.
  if (timeoutMs != 0 && interrupts_.pending()) return;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  int ready = poll(fds, wakeRead_ >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) {
    if (errno != EINTR) ended_ = true;
    return;
  }
  if (wakeRead_ >= 0 && fds[1].revents) {
    char drain[16];
    // A byte left in the pipe would make every later poll return at once.
    while (read(wakeRead_, drain, sizeof drain) > 0) {
    }
  }
  if (ready == 0 || fds[0].revents == 0) {
    if (decoder_.waiting() && serviceDueInMicros() == 0) deliver(decoder_.idle());
    return;
  }
  if (fds[0].revents & POLLNVAL) {
    ended_ = true;
    deliver(decoder_.idle());
    return;
  }
  char buffer[256];
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    lastByte_ = std::chrono::steady_clock::now();
    deliver(decoder_.feed(std::string_view(buffer, static_cast<size_t>(n))));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of input, or the terminal has gone (EIO).
  ended_ = true;
  deliver(decoder_.idle());
}

std::string TerminalKeys::pollKey() {
  if (queue_.empty()) readFor(0);
  if (queue_.empty()) return "";
  std::string key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

bool TerminalKeys::keyWaiting() {
  if (queue_.empty() && !watched_) readFor(0);
  return !queue_.empty();
}

std::optional<std::string> TerminalKeys::takeOrWait(std::chrono::steady_clock::time_point deadline,
                                                    bool untilEnd) {
  using std::chrono::steady_clock;
  for (;;) {
    if (!queue_.empty()) {
      std::string key = std::move(queue_.front());
      queue_.pop_front();
      return key;
    }
    interrupts_.checkpoint();
    if (untilEnd && ended_) return std::nullopt;
    int timeoutMs = -1;
    if (deadline != steady_clock::time_point::max()) {
      // Adding 999 microseconds rounds up to whole milliseconds: 400 microseconds left becomes a 1
      // ms wait, not an expired one.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - steady_clock::now() + std::chrono::microseconds(999));
      if (left.count() <= 0) return std::nullopt;
      // The one-hour cap keeps the value within int; a longer wait goes round the loop again.
      timeoutMs = static_cast<int>(std::min<int64_t>(left.count(), 3'600'000));
    }
    // Must come before the block limit below, which would turn an endless wait into a finite one
    // and keep this loop sleeping forever.
    if (ended_ && timeoutMs < 0) return std::nullopt;
    if (longestBlockMs_ >= 0 && (timeoutMs < 0 || timeoutMs > longestBlockMs_)) {
      timeoutMs = longestBlockMs_;
    }
    if (ended_) {
      // Nothing more will come: the rest of the wait is a plain sleep.
      if (beforeBlocking_) beforeBlocking_();
      interrupts_.sleepUnlessStopped(int64_t{timeoutMs} * 1000);
      interrupts_.checkpoint();
      if (steady_clock::now() >= deadline) return std::nullopt;
      continue;
    }
    readFor(timeoutMs);
  }
}

std::string TerminalKeys::waitKey() {
  for (;;) {
    if (queue_.empty()) {
      interrupts_.checkpoint();
      // Reached only with an empty queue, so keys read before the end of input are returned first.
      if (ended_) throw ProgramEnd{ProgramEnd::Kind::inputEnded};
    }
    if (auto key = takeOrWait(std::chrono::steady_clock::time_point::max(), true)) return *key;
  }
}

std::string TerminalKeys::waitKeyFor(int64_t micros) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  interrupts_.checkpoint();
  if (auto key = takeOrWait(deadline, false)) return *key;
  return "";
}

}  // namespace fixlog
