#include "linux_backends/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixlog {

int openRegularFile(const std::string& name) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // This description is ours alone; reads of a regular file wait for the disk
  // whatever the flag says, so it is cleared only to keep reads plain.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool readLimited(int fd, size_t limit, LimitedRead& result) {
  result = {};
  char buffer[8192];
  for (;;) {
    size_t room = limit - result.bytes.size() + 1;  // one byte past the limit
    ssize_t got = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    result.bytes.append(buffer, static_cast<size_t>(got));
    if (result.bytes.size() > limit) {
      result.bytes.resize(limit);
      result.truncated = true;
      return true;
    }
  }
}

}  // namespace fixlog
