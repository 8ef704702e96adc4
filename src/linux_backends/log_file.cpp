#include "linux_backends/log_file.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fixlog {

LogFile::LogFile(const std::string& path) : path_(path) {
  // Without blocking: a FIFO nobody reads must not hold up the start. Never
  // through a link in the last component: one planted as the log would have
  // the program append to whatever it names.
  do {
    fd_ = ::open(path.c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    struct stat info;
    problem_ = errno == ELOOP && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)
                   ? path + ": a symbolic link, never followed"
                   : path + ": " + std::strerror(errno);
  }
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LogFile::isFile(const std::string& path) const {
  struct stat log, other;
  return fd_ >= 0 && ::fstat(fd_, &log) == 0 && ::stat(path.c_str(), &other) == 0 &&
         log.st_dev == other.st_dev && log.st_ino == other.st_ino;
}

void LogFile::refuse(const std::string& reason) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  problem_ = path_ + ": " + reason;
}

bool LogFile::append(std::string_view line) {
  if (fd_ < 0) return false;
  std::string bytes(line);
  bytes += '\n';
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      problem_ = path_ + ": " + std::strerror(errno);
      return false;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  while (::fdatasync(fd_) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) break;  // a special file: nothing to make durable
    problem_ = path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool StreamSink::append(std::string_view line) {
  std::string text;
  if (dropped_ > 0) text = "(" + std::to_string(dropped_) + " lines not shown: stderr was full)\n";
  text += line;
  text += '\n';
  // A pipe that polls writable takes PIPE_BUF bytes whole; a socket is sent
  // to without waiting. Longer lines are rare and cut to what fits.
  if (text.size() > PIPE_BUF) text.resize(PIPE_BUF - 1), text += '\n';
  pollfd ready{fd_, POLLOUT, 0};
  ssize_t sent = -1;
  if (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT)) {
    sent = ::send(fd_, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno == ENOTSOCK) sent = ::write(fd_, text.data(), text.size());
  }
  if (sent < 0) {
    ++dropped_;
    return true;
  }
  dropped_ = 0;
  return true;
}

}  // namespace fixlog
