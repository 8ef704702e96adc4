#pragma once

#include <cstddef>
#include <string>

namespace fixlog {

// Opens `name` for reading, and only when it is a regular file. open() itself
// never blocks: a FIFO would wait there for a writer, and a device could wait
// for its carrier, with the program unable to answer its signals. Returns
// the descriptor (blocking reads, close-on-exec), or -1 with errno set:
// EISDIR for a directory, EINVAL for any other file that is not regular.
int openRegularFile(const std::string& name);

// The first `limit` bytes of a regular file, and whether more follow.
struct LimitedRead {
  std::string bytes;
  bool truncated = false;
};

// Reads at most `limit` bytes of the open regular file `fd` (one more byte is
// looked at to tell whether the file is longer). Returns false with errno set
// when a read fails.
bool readLimited(int fd, size_t limit, LimitedRead& result);

}  // namespace fixlog
