#include "linux_backends/terminal_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "linux_backends/terminal_keys.h"

namespace fixlog {
namespace {

// The renderer's terminal once it has been taken over, kept where
// restoreTerminal() can reach it from a signal handler without locks.
std::atomic<int> gScreenFd{-1};

constexpr char kScreenReset[] = "\x1b[0m\x1b[?7h\x1b[?25h";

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
  restoreKeyboardMode();
  int fd = gScreenFd.exchange(-1);
  if (fd >= 0) {
    ssize_t ignored = write(fd, kScreenReset, sizeof kScreenReset - 1);
    (void)ignored;
  }
}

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
    if (!inherited_ && fd >= 0) close(fd);
  }
  restoreTerminal();
}

}  // namespace fixlog
