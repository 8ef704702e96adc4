#pragma once

#include <cstdint>
#include <optional>

#include "linux_backends/room_aware_arrival.h"
#include "platform/interrupts.h"
#include "receiver/network_source.h"
#include "receiver/receiver_device.h"

namespace fixlog {

// COM1 and COM2 as network sources: a TCP connection to an NMEA 0183 stream,
// or to gpsd with its NMEA watch asked for. The channel's rules hold where
// they mean something: the open connects within the data-set-ready time-out
// (a few seconds when that is 0), the speed and framing have no effect, the
// modem input lines count as raised, and a connection that the far side
// closes or resets is a vanished device. Name resolution and connecting
// honour break and stop requests.
class NetworkDevice : public ReceiverDevice {
 public:
  // The connect time-out when the open text's DS time-out is 0.
  static constexpr long kDefaultConnectMs = 5000;

  NetworkDevice(std::optional<NetworkSource> com1, std::optional<NetworkSource> com2,
                const Interrupts& interrupts);
  ~NetworkDevice() override;
  // The source takes a TCP connection within half a second; the connection
  // is closed at once.
  bool present(int port) override;
  NetworkDevice(const NetworkDevice&) = delete;
  NetworkDevice& operator=(const NetworkDevice&) = delete;

  // Raises "Device unavailable" for a refused or unreachable host, or a
  // name that does not resolve, and "Device timeout" when the time-out
  // passes first.
  void open(int port, const SerialSettings& settings, ReceiveQueue& queue) override;
  ModemLines modemLines() override { return ModemLines{}; }
  void setDtr(bool) override {}
  void setRts(bool) override {}
  // Never waits: a byte the connection cannot take now is dropped.
  void writeByte(uint8_t byte) override;
  size_t writeSome(const uint8_t* bytes, size_t count) override;
  // gpsd's watch only reports: nothing written reaches the receiver.
  bool writable() const override { return fd_ >= 0 && !toGpsd_; }
  void drain() override {}
  void release() override;
  int inputDescriptor() const override { return arrival_.descriptor(); }
  size_t receive() override { return arrival_.receive(); }
  size_t receiveInto(uint8_t* out, size_t max, size_t& moved) override {
    return arrival_.receiveInto(out, max, moved);
  }

 private:
  std::optional<NetworkSource> sources_[2];
  const Interrupts& interrupts_;
  int fd_ = -1;
  bool toGpsd_ = false;
  RoomAwareArrival arrival_;
};

}  // namespace fixlog
