#pragma once

#include <string>

#include "platform/reference_clock.h"

namespace fixlog {

// chronyd's SOCK reference clock: chronyd binds a datagram socket at the path
// of its `refclock SOCK PATH` line and reads one sample a datagram. Sending
// never waits: when chronyd is not there (no socket, nobody bound to it, its
// queue full) the sample is dropped and the reason given; the next one tries
// again, so samples resume by themselves when chronyd comes back.
class ChronySocket : public ReferenceClock {
 public:
  explicit ChronySocket(std::string path);
  ~ChronySocket() override;
  ChronySocket(const ChronySocket&) = delete;
  ChronySocket& operator=(const ChronySocket&) = delete;

  std::string send(const ClockSample& sample) override;
  std::string destination() const override { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace fixlog
