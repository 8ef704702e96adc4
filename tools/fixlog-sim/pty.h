#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fixlog::sim {

// The receiver's end of a pseudo-terminal pair. The simulator also holds the
// slave open, in raw mode, so the pair's settings and buffer survive a
// recorder that closes and reopens the port, and nothing is echoed back.
class PseudoTerminal {
 public:
  PseudoTerminal();  // throws std::runtime_error
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& slavePath() const { return slavePath_; }
  int masterFd() const { return master_; }
  // Writes without waiting; what does not fit is dropped. Returns the bytes taken.
  size_t send(std::string_view bytes);
  // Takes whatever the recorder sent (its end-of-input byte, corrections),
  // appending it to `received`. Returns whether the recorder opened the port
  // meanwhile: its open empties the port's input, which the pair reports to
  // this end.
  bool takeInput(std::string& received);
  // The bytes sent that the recorder has not read yet, as far as the slave's
  // line discipline holds them (the pair's own buffer behind it is not counted).
  size_t unread() const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// A symbolic link at a chosen path to the slave, removed again on the way out
// if it still points there. A stale link left by an earlier run is replaced;
// anything else at the path is refused.
class SlaveLink {
 public:
  SlaveLink(std::string path, const std::string& target);  // throws std::runtime_error
  ~SlaveLink() { remove(); }
  SlaveLink(const SlaveLink&) = delete;
  SlaveLink& operator=(const SlaveLink&) = delete;
  void remove();

 private:
  std::string path_;
  std::string target_;
  bool linked_ = false;
};

}  // namespace fixlog::sim
