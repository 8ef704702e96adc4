#pragma once

// For tests of the Linux backends, whose threads act a moment later.

#include <chrono>
#include <thread>

namespace fixlog {

// Polls `done` until it holds or five seconds have passed; false on time-out.
template <typename Done>
bool eventually(Done done) {
  using namespace std::chrono_literals;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace fixlog
