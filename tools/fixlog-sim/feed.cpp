/*
 * Turns lines of text from a descriptor into the bytes to put on the wire. Each readLines call
 * does one read, adds it to the pending text, cuts off the complete lines and passes each through
 * feedLineBytes; an unfinished tail stays for the next call. Callers repeat this until ended() is
 * true.
 */
#include "feed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sentences.h"

namespace fixlog::sim {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescape(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char code = text[++i];
    if (code == 'r') {
      bytes += '\r';
    } else if (code == 'n') {
      bytes += '\n';
    } else if (code == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
               hexDigit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      bytes += code;  // "\\" and anything unknown: the character itself
    }
  }
  return bytes;
}

}  // namespace

std::string feedLineBytes(std::string_view line, std::string_view ending) {
  if (line.starts_with('=')) return unescape(line.substr(1));
  if (line.empty() || line.starts_with('$') || line.starts_with('!')) {
    return std::string(line) + std::string(ending);
  }
  return withChecksum(line) + std::string(ending);
}

FeedSource::FeedSource(const std::string& source) {
  if (source == "-") {
    // owned_ stays false here, so the destructor leaves stdin open.
    fd_ = STDIN_FILENO;
    return;
  }
  struct stat st {};
  const bool fifo = stat(source.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  // Opening a FIFO for reading alone would also block here until a writer came.
  fd_ = ::open(source.c_str(), (fifo ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot read " + source + ": " + std::strerror(errno));
  owned_ = true;
}

FeedSource::~FeedSource() {
  if (owned_) ::close(fd_);
}

std::string FeedSource::readLines(std::string_view ending) {
  char buffer[65536];
  ssize_t n;
  do {
    n = ::read(fd_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  // A read error ends the feed just as the end of input does.
  if (n <= 0) {
    ended_ = true;
  } else {
    pending_.append(buffer, static_cast<size_t>(n));
  }
  std::string bytes;
  size_t from = 0;
  for (size_t end; (end = pending_.find('\n', from)) != std::string::npos; from = end + 1) {
    std::string_view line(pending_.data() + from, end - from);
    if (line.ends_with('\r')) line.remove_suffix(1);
    bytes += feedLineBytes(line, ending);
  }
  // Erased only after the loop, since the line views point into pending_.
  pending_.erase(0, from);
  if (ended_ && !pending_.empty()) {
    std::string_view line(pending_);
    if (line.ends_with('\r')) line.remove_suffix(1);
    bytes += feedLineBytes(line, ending);
    pending_.clear();
  }
  return bytes;
}

}  // namespace fixlog::sim
