#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event_wait.h"
#include "platform/interrupts.h"
#include "platform/time_source.h"
#include "receiver/channel.h"
#include "receiver/receive_queue.h"
#include "receiver/receiver_device.h"
#include "receiver/serial_settings.h"

namespace fixlog {

// The receiver's line: an open text turned into port settings, a receive
// queue that the device fills when asked, and lines cut from it by the
// recorder's rules. It never waits for bytes itself while the loop reads:
// the loop asks what to wait on (beginWait), waits, and takes the lines.
class ReceiverChannel : public Channel {
 public:
  // A received line is held to this many bytes; the rest of a longer line is
  // dropped, so a stream without line ends cannot take all memory.
  static constexpr size_t kMaxLine = 64 * 1024;

  ReceiverChannel(ReceiverDevice& device, TimeSource& time, Interrupts& interrupts);
  ~ReceiverChannel() override;

  void open(std::string_view openText) override;
  // Takes lines as the loop does, waiting in a wait of its own between them
  // (for a reader without the loop: the tests, the benchmarks).
  std::string readLine() override;
  std::optional<std::string> takeLine() override;
  ReceiverWait beginWait() override;
  void close() override;
  void release() override;
  bool isOpen() const override { return open_; }
  bool devicePresent(std::string_view openText) override;
  std::optional<int64_t> lastLineEpochMicros() const override;
  size_t sendToReceiver(std::string_view bytes) override;
  ReceiverPath receiverPath() const override;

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
  // Cuts the next line from the bytes at hand, moving more from the queue
  // (and the device into it) as needed, without waiting: true with the line
  // in `line` once one has ended.
  bool cutLine(std::string& line);
  // Whether another byte is at hand, asking the queue and the device.
  bool refill();
  void forgetInput();

  ReceiverDevice& device_;
  TimeSource& time_;
  Interrupts& interrupts_;
  ReceiveQueue queue_;
  SerialSettings settings_;
  bool open_ = false;
  // The last line ended at an end-of-input byte: blanks and one comma or CR
  // after it still belong to that ending.
  bool afterEndOfInput_ = false;
  // The last line ended at a CR: an LF straight after it ends no second line.
  bool afterCarriageReturn_ = false;
  // The last line held a byte that is not printable text (a binary frame).
  bool lastLineBinary_ = false;
  // Taken from the queue but not yet cut into lines, and the line being cut.
  uint8_t held_[4096];
  size_t heldStart_ = 0;
  size_t heldEnd_ = 0;
  std::string partial_;
  bool partialBinary_ = false;  // a byte of the line being cut is not printable text
  bool trickling_ = false;      // the last read from the device was short
  bool deviceAsked_ = false;    // since the last wait
  // The last wait began with nothing at hand, at this instant (monotonic).
  bool waitBeganIdle_ = false;
  int64_t waitBeganMicros_ = 0;
  int64_t gatherMicros_ = 20'000;
  // When bytes were last brought to hand, when a burst last began after a
  // silence, and both as they stood when the last line ended (monotonic).
  int64_t broughtMicros_ = 0;
  int64_t burstMicros_ = 0;
  int64_t lineBroughtMicros_ = 0;
  int64_t lineBurstMicros_ = 0;
  EventWait ownWait_;  // readLine's
};

}  // namespace fixlog
