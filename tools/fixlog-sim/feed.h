#pragma once

#include <string>
#include <string_view>

namespace fixlog::sim {

// What one line of a feed puts on the wire. A bare body ("GPGLL,...") gets
// "$", its checksum and the line end; a line starting with "$" or "!" is a
// sentence as the test wrote it (a wrong checksum stays wrong) and gets the
// line end; a line starting with "=" sends the rest exactly, no line end
// added, with the escapes \r, \n, \xHH and a doubled backslash decoded, for
// cut lines and stray bytes. An empty line is a bare line end.
std::string feedLineBytes(std::string_view line, std::string_view ending);

// Lines from a file, a FIFO or stdin ("-"), as they arrive. A FIFO is held
// open for writing too, so a writer closing it is no end of the feed.
class FeedSource {
 public:
  explicit FeedSource(const std::string& source);  // throws std::runtime_error
  ~FeedSource();
  FeedSource(const FeedSource&) = delete;
  FeedSource& operator=(const FeedSource&) = delete;

  int fd() const { return fd_; }
  // Reads what has arrived and returns the wire bytes of its complete lines
  // (a line still being written waits for its end). Sets ended() at the end
  // of the input, where a last line without its LF counts as complete.
  std::string readLines(std::string_view ending);
  bool ended() const { return ended_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
  bool ended_ = false;
  std::string pending_;
};

}  // namespace fixlog::sim
