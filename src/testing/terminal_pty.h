#pragma once

// A pseudo-terminal pair for the tests of the terminal's keys and screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace fixlog::testing {

// The program's side (slave, 80x25) and the side a terminal emulator would
// hold (master, read without blocking).
class TerminalPty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = ttyname(slave_);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Bytes the operator types.
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything the terminal has been sent so far.
  std::string drain() {
    std::string all;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return all;
      all.append(buffer, static_cast<size_t>(n));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace fixlog::testing
