#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/channel.h"
#include "platform/interrupts.h"
#include "platform/receive_queue.h"
#include "platform/serial_device.h"
#include "platform/serial_settings.h"
#include "platform/time_source.h"

namespace fixlog {

// The receiver's line: an open text turned into port settings, a receive
// queue that arrival fills, and lines cut from it by the recorder's rules.
class SerialChannel : public Channel {
 public:
  // A received line is held to this many bytes; the rest of a longer line is
  // dropped, so a stream without line ends cannot take all memory.
  static constexpr size_t kMaxLine = 64 * 1024;

  SerialChannel(SerialDevice& device, TimeSource& time, Interrupts& interrupts);
  ~SerialChannel() override;

  void open(std::string_view openText) override;
  std::string readLine() override;
  void close() override;
  void release() override;
  bool isOpen() const override { return open_; }
  bool devicePresent(std::string_view openText) override;

  // The settings of the last open text that parsed.
  const SerialSettings& settings() const { return settings_; }
  ReceiveQueue& queue() { return queue_; }

 private:
  // Waits until `ready` holds or `timeoutMs` has passed (counted in whole
  // clock ticks); returns whether it held.
  template <typename Ready>
  bool waitFor(Ready ready, long timeoutMs);
  bool sendByteWithSignals(uint8_t byte);
  // Claims the port and waits for the peer; open() names the port in a failure.
  void openPort(const SerialSettings& s);

  SerialDevice& device_;
  TimeSource& time_;
  Interrupts& interrupts_;
  ReceiveQueue queue_;
  SerialSettings settings_;
  bool open_ = false;
  // The last line ended at an end-of-input byte: blanks and one comma or CR
  // after it still belong to that ending.
  bool afterEndOfInput_ = false;
};

}  // namespace fixlog
