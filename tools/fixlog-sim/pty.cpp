#include "pty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace fixlog::sim {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) fail("cannot create a pseudo-terminal");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail("cannot unlock the pseudo-terminal");
  const char* name = ptsname(master_);
  if (!name) fail("cannot name the pseudo-terminal");
  slavePath_ = name;
  // Packet mode tells this end when the recorder empties the port's input,
  // which it does on every open.
  int packet = 1;
  if (ioctl(master_, TIOCPKT, &packet) != 0) fail("cannot watch the pseudo-terminal");
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_ < 0) fail("cannot open " + slavePath_);
  termios t{};
  if (tcgetattr(slave_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

size_t PseudoTerminal::send(std::string_view bytes) {
  size_t taken = 0;
  while (taken < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + taken, bytes.size() - taken);
    if (n > 0) {
      taken += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // full (EAGAIN) or no reader: the line goes on without them
    }
  }
  return taken;
}

bool PseudoTerminal::takeInput(std::string& received) {
  // In packet mode each read is one packet: a status byte, then any data
  // (status TIOCPKT_DATA) or none (a control packet).
  char buffer[4096];
  bool opened = false;
  ssize_t n;
  while ((n = ::read(master_, buffer, sizeof buffer)) > 0) {
    if (buffer[0] == TIOCPKT_DATA) {
      received.append(buffer + 1, static_cast<size_t>(n - 1));
    } else if (buffer[0] & TIOCPKT_FLUSHREAD) {
      opened = true;
    }
  }
  return opened;
}

size_t PseudoTerminal::unread() const {
  int queued = 0;
  if (ioctl(slave_, FIONREAD, &queued) != 0 || queued < 0) return 0;
  return static_cast<size_t>(queued);
}

SlaveLink::SlaveLink(std::string path, const std::string& target)
    : path_(std::move(path)), target_(target) {
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      errno = EEXIST;
      fail(path_ + " exists and is not a link");
    }
    if (unlink(path_.c_str()) != 0) fail("cannot replace " + path_);
  }
  if (symlink(target_.c_str(), path_.c_str()) != 0) fail("cannot link " + path_);
  linked_ = true;
}

void SlaveLink::remove() {
  if (!linked_) return;
  linked_ = false;
  char buffer[4096];
  ssize_t n = readlink(path_.c_str(), buffer, sizeof buffer - 1);
  if (n < 0) return;
  // Leave a link that another simulator has put there since.
  if (std::string(buffer, static_cast<size_t>(n)) == target_) unlink(path_.c_str());
}

}  // namespace fixlog::sim
