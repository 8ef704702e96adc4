#include "linux_backends/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace fixlog {
namespace {

// What restoreTerminal() needs, kept where a signal handler can reach it
// without locks: the keyboard's terminal and its settings as found, and the
// renderer's terminal once it has been taken over.
termios gSavedMode;
std::atomic<int> gKeyboardFd{-1};
std::atomic<int> gScreenFd{-1};

constexpr char kScreenReset[] = "\x1b[0m\x1b[?7h\x1b[?25h";

void restoreKeyboard() noexcept {
  int fd = gKeyboardFd.exchange(-1);
  if (fd >= 0) tcsetattr(fd, TCSANOW, &gSavedMode);
}

void closeQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// At most this many characters of the stream, and bells, wait for a stalled
// terminal; past that they are dropped rather than stored without bound.
constexpr size_t kMaxPendingCharacters = 64 * 1024;
constexpr int kMaxPendingBells = 8;
constexpr int kPollMs = 50;

// Interrupts the writer's blocking write to an inherited terminal that has
// stopped reading, so that finish() can end it. The writer's thread alone
// unblocks it; the handler does nothing but make the write return.
int writerKickSignal() {
  return SIGRTMIN;
}

void onWriterKick(int) {}

void installWriterKick() {
  static const bool installed = [] {
    struct sigaction action = {};
    action.sa_handler = onWriterKick;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the write must return EINTR
    sigaction(writerKickSignal(), &action, nullptr);
    return true;
  }();
  (void)installed;
}

}  // namespace

void restoreTerminal() noexcept {
  restoreKeyboard();
  int fd = gScreenFd.exchange(-1);
  if (fd >= 0) {
    ssize_t ignored = write(fd, kScreenReset, sizeof kScreenReset - 1);
    (void)ignored;
  }
}

bool localeIsUtf8() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value && *value) break;
  }
  if (!value) return false;
  std::string text;
  for (const char* p = value; *p; ++p) {
    if (*p != '-') text += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return text.find("utf8") != std::string::npos;
}

// ---- keyboard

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
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
  }
}

TerminalKeys::~TerminalKeys() {
  closeQuietly(wakeRead_);
  closeQuietly(wakeWrite_);
  if (terminal_ && gKeyboardFd.load() == fd_) restoreKeyboard();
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
      timeoutMs = static_cast<int>(due / 1000 + 1);
    }
  }
  if (timeoutMs != 0 && beforeBlocking_) beforeBlocking_();
  Interrupts::Waiter waiter(interrupts_, [this] {
    char byte = 0;
    ssize_t ignored = write(wakeWrite_, &byte, 1);
    (void)ignored;
  });
  if (timeoutMs != 0 && interrupts_.pending()) return;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  int ready = poll(fds, wakeRead_ >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) {
    if (errno != EINTR) ended_ = true;
    return;
  }
  if (wakeRead_ >= 0 && fds[1].revents) {
    char drain[16];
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
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - steady_clock::now() + std::chrono::microseconds(999));
      if (left.count() <= 0) return std::nullopt;
      timeoutMs = static_cast<int>(std::min<int64_t>(left.count(), 3'600'000));
    }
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

// ---- screen

TerminalScreen::Options TerminalScreen::defaultOptions() {
  Options options;
  options.utf8 = localeIsUtf8();
  const char* noColour = std::getenv("NO_COLOR");
  options.colours = noColour == nullptr || *noColour == '\0';
  if (isatty(STDOUT_FILENO)) {
    if (const char* name = ttyname(STDOUT_FILENO)) options.path = name;
    options.fallbackFd = STDOUT_FILENO;
  }
  return options;
}

TerminalScreen::TerminalScreen(FrameSource source, Options options)
    : source_(std::move(source)),
      options_(std::move(options)),
      renderer_(options_.utf8, options_.colours) {
  // A description of our own: O_NONBLOCK on the inherited stdout would be
  // seen by the shell and every other process sharing it.
  int fd = -1;
  if (!options_.path.empty()) {
    fd = open(options_.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0 && options_.fallbackFd >= 0) {
    fd = options_.fallbackFd;
    inherited_ = true;
    installWriterKick();
  }
  if (fd < 0) return;
  fd_.store(fd);
  readSize();
  writer_ = std::thread([this] {
    if (inherited_) {
      sigset_t kick;
      sigemptyset(&kick);
      sigaddset(&kick, writerKickSignal());
      pthread_sigmask(SIG_UNBLOCK, &kick, nullptr);
    }
    writeLoop();
    writerDone_.store(true);
  });
}

TerminalScreen::~TerminalScreen() {
  finish();
}

void TerminalScreen::readSize() {
  winsize size{};
  if (ioctl(fd_.load(), TIOCGWINSZ, &size) == 0) {
    renderer_.setSize(size.ws_row, size.ws_col);
  } else {
    renderer_.setSize(0, 0);
  }
}

void TerminalScreen::push(Event event) {
  takeModelChanges();  // what the model showed before this event goes first
  {
    MutexLock lock(mutex_);
    if (finishRequested_) return;
    if (event.kind == Event::Kind::bell) {
      if (pendingBells_ >= kMaxPendingBells) return;
      ++pendingBells_;
    } else if (event.kind == Event::Kind::character || event.kind == Event::Kind::newLine) {
      if (pendingCharacters_ >= kMaxPendingCharacters) return;
      ++pendingCharacters_;
    }
    pending_.push_back(std::move(event));
    if (programFlushes_ || std::exchange(writerWoken_, true)) return;
  }
  wake_.notify_one();
}

void TerminalScreen::streamCharacter(const Cell& cell) {
  if (drawing()) push({Event::Kind::character, cell, nullptr});
}

void TerminalScreen::streamNewLine() {
  if (drawing()) push({Event::Kind::newLine, {}, nullptr});
}

void TerminalScreen::bell() {
  if (drawing()) push({Event::Kind::bell, {}, nullptr});
}

void TerminalScreen::changed() {
  if (!drawing()) return;
  if (programFlushesHere_) {
    // Taken into a frame once, when the frame is sent, not at every print.
    modelChanged_ = true;
    return;
  }
  addChangesToFrame();
}

void TerminalScreen::takeModelChanges() {
  if (!modelChanged_) return;
  modelChanged_ = false;
  addChangesToFrame();
}

void TerminalScreen::addChangesToFrame() {
  {
    MutexLock lock(mutex_);
    if (finishRequested_) return;
    // Changes the writer has not taken yet are joined by these.
    if (pending_.empty() || pending_.back().kind != Event::Kind::frame) {
      auto frame = std::make_unique<Frame>();
      frame->forgetChanges();
      pending_.push_back({Event::Kind::frame, {}, std::move(frame)});
    }
    Frame& frame = *pending_.back().frame;
    source_(frame);
    if (programFlushes_ || !frame.cellsChanged() || std::exchange(writerWoken_, true)) return;
  }
  wake_.notify_one();
}

void TerminalScreen::flushFromProgram() {
  if (!drawing() || inherited_) return;
  MutexLock lock(mutex_);
  programFlushes_ = true;
  programFlushesHere_ = true;
}

int64_t TerminalScreen::serviceDueInMicros() const {
  {
    MutexLock lock(mutex_);
    // A writer busy with a slow terminal takes the pending frame itself.
    if (!programFlushes_ || (pending_.empty() && !modelChanged_) || rendering_ ||
        !backlog_.empty() || writerWoken_) {
      return kNoDeadline;
    }
  }
  const auto due = lastFlush_ + std::chrono::microseconds(kFrameMicros);
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(
                                  due - std::chrono::steady_clock::now())
                                  .count());
}

void TerminalScreen::flush(bool now) {
  if (!drawing()) return;
  if (!now && serviceDueInMicros() > 0) return;
  takeModelChanges();
  std::deque<Event> batch;
  {
    MutexLock lock(mutex_);
    if (!programFlushes_ || finishRequested_ || pending_.empty()) return;
    if (rendering_ || !backlog_.empty()) {
      // The writer is busy with a slow terminal: it takes this too.
      if (!std::exchange(writerWoken_, true)) wake_.notify_one();
      return;
    }
    batch.swap(pending_);
    pendingBells_ = 0;
    pendingCharacters_ = 0;
    rendering_ = true;
  }
  lastFlush_ = std::chrono::steady_clock::now();
  std::string out = render(batch, false, false);
  size_t done = 0;
  const int fd = fd_.load();
  while (done < out.size()) {
    writes_.fetch_add(1, std::memory_order_relaxed);
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // full (EAGAIN) or gone: the writer decides which
    }
  }
  MutexLock lock(mutex_);
  rendering_ = false;
  if (done < out.size()) {
    backlog_.assign(out, done);
    writerWoken_ = true;
  }
  // Only a writer that has work waits for the renderer; an idle one sleeps on.
  if (writerWoken_ || resize_ || finishRequested_) wake_.notify_all();
}

void TerminalScreen::resized() {
  if (!drawing()) return;
  {
    MutexLock lock(mutex_);
    resize_ = true;
  }
  wake_.notify_one();
}

void TerminalScreen::writeAll(const std::string& bytes) {
  size_t done = 0;
  const int fd = fd_.load();
  while (done < bytes.size() && !dead_) {
    // Counted before the call: a reader of the terminal may see the bytes
    // before the call returns.
    writes_.fetch_add(1, std::memory_order_relaxed);
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (abandon_.load()) return;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (abandon_.load()) return;
      pollfd fds = {fd, POLLOUT, 0};
      poll(&fds, 1, kPollMs);
      if (fds.revents & (POLLERR | POLLHUP | POLLNVAL)) dead_ = true;
    } else {
      dead_ = true;  // the terminal has gone; nothing more can be shown
    }
  }
}

std::string TerminalScreen::render(std::deque<Event>& batch, bool resize, bool finishing) {
  std::string out;
  bool drewFrame = false;
  if (resize) {
    readSize();
    renderer_.redrawAll();
  }
  for (auto& event : batch) {
    switch (event.kind) {
      case Event::Kind::character:
        out += renderer_.streamCharacter(event.cell);
        break;
      case Event::Kind::newLine:
        out += renderer_.streamNewLine();
        break;
      case Event::Kind::bell:
        out += renderer_.bell();
        break;
      case Event::Kind::frame:
        out += renderer_.draw(*event.frame);
        drewFrame = true;
        break;
    }
  }
  if (resize && !drewFrame) out += renderer_.redraw();
  if (renderer_.ownsScreen()) gScreenFd.store(fd_.load());
  if (finishing) out += renderer_.finish();
  return out;
}

void TerminalScreen::writeLoop() {
  for (;;) {
    std::deque<Event> batch;
    std::string out;
    bool resize = false;
    bool finishing = false;
    {
      MutexLock lock(mutex_);
      wake_.wait(mutex_, [this]() REQUIRES(mutex_) {
        return (writerWoken_ && !rendering_) || resize_ || finishRequested_;
      });
      if (!programFlushes_ && !resize_ && !finishRequested_) {
        wake_.wait_for(mutex_, options_.gatherTime,
                       [this]() REQUIRES(mutex_) { return resize_ || finishRequested_; });
      }
      // A program's flush may hold the renderer for a moment.
      wake_.wait(mutex_, [this]() REQUIRES(mutex_) { return !rendering_; });
      out.swap(backlog_);
      batch.swap(pending_);
      writerWoken_ = false;
      pendingBells_ = 0;
      pendingCharacters_ = 0;
      resize = std::exchange(resize_, false);
      finishing = finishRequested_;
      rendering_ = true;
    }
    out += render(batch, resize, finishing);
    writeAll(out);
    {
      MutexLock lock(mutex_);
      rendering_ = false;
    }
    if (finishing) {
      gScreenFd.store(-1);
      {
        MutexLock lock(mutex_);
        exitSent_ = true;
      }
      exited_.notify_all();
      return;
    }
  }
}

void TerminalScreen::finish() {
  if (finished_) return;
  takeModelChanges();
  finished_ = true;
  if (drawing()) {
    {
      MutexLock lock(mutex_);
      finishRequested_ = true;
      wake_.notify_one();
      exited_.wait_for(mutex_, options_.finishWait,
                       [this]() REQUIRES(mutex_) { return exitSent_; });
      abandon_.store(true);
    }
    // A blocking write to the inherited terminal returns only when the
    // terminal reads or a signal interrupts it; a kick that comes just before
    // the write begins is lost, so it is repeated until the writer is done.
    while (inherited_ && !writerDone_.load()) {
      pthread_kill(writer_.native_handle(), writerKickSignal());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    writer_.join();
    gScreenFd.store(-1);
    int fd = fd_.exchange(-1);
    if (!inherited_) closeQuietly(fd);
  }
  restoreTerminal();
}

}  // namespace fixlog
