#pragma once

#include <netdb.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/thread_safety.h"

namespace fixlog {

// The system's resolver cannot be given a time limit, so a lookup runs on a
// thread of its own that the caller waits for with one, or looks at now and
// then; a lookup still running when its caller gives up finishes on its own
// and frees its answer.
struct NameLookup {
  Mutex mutex;
  std::condition_variable_any done;
  bool finished GUARDED_BY(mutex) = false;
  int error GUARDED_BY(mutex) = 0;
  addrinfo* addresses GUARDED_BY(mutex) = nullptr;
  ~NameLookup();
};

// Starts looking up the stream (TCP) addresses of `host` at `port`.
std::shared_ptr<NameLookup> startNameLookup(const std::string& host, uint16_t port);

}  // namespace fixlog
