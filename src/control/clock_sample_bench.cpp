#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "linux_backends/chrony_socket.h"

// How long a time record spends handing its sample to chronyd: one
// non-blocking datagram to a bound Unix socket (as chronyd's SOCK driver binds
// it), which the benchmark's own reader drains so the queue never fills (the
// drain is timed too). This
// is the send's latency as the recorder pays it on its one thread, not
// chronyd's: the sample carries the epoch's own read time, so what the send
// costs adds nothing to the offset chronyd measures.

namespace fixlog {
namespace {

void BM_ChronySampleSend(benchmark::State& state) {
  char pattern[] = "/tmp/fixlog-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string dir = pattern;
  const std::string path = dir + "/refclock.sock";
  const int reader = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  if (::bind(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("cannot bind the socket");
    return;
  }
  ChronySocket chrony(path);
  ClockSample sample{1'798'851'722'250'000, -0.0625, 0};
  char datagram[64];
  for (auto _ : state) {
    const std::string problem = chrony.send(sample);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    // Counted in: the reader's take of the datagram, so the figure is an
    // upper bound of the send alone.
    while (::recv(reader, datagram, sizeof datagram, 0) > 0) {
    }
  }
  ::close(reader);
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}
BENCHMARK(BM_ChronySampleSend);

}  // namespace
}  // namespace fixlog
