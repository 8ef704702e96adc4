/*
 * Resolves a host name on a detached thread, so the caller need not wait, and shares the result
 * through a mutex-guarded object that frees the addresses at its end.
 */
#include "linux_backends/name_lookup.h"

#include <sys/socket.h>

#include <thread>

namespace fixlog {

NameLookup::~NameLookup() {
  MutexLock lock(mutex);
  if (addresses) freeaddrinfo(addresses);
}

std::shared_ptr<NameLookup> startNameLookup(const std::string& host, uint16_t port) {
  auto lookup = std::make_shared<NameLookup>();
  // The thread's own shared pointer keeps the result alive if the caller drops it early.
  std::thread([lookup, host, port = std::to_string(port)] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses);
    MutexLock lock(lookup->mutex);
    lookup->error = error;
    lookup->addresses = error == 0 ? addresses : nullptr;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  return lookup;
}

}  // namespace fixlog
