/*
 * Presents a serial device and a network device as one receiver, passing calls on to whichever the
 * last open chose. Opening port 1 or 2 picks the backend by the kind of its mapping and claims it;
 * another open is refused until release. While nothing is claimed, the polling calls answer 0,
 * false or -1 without reaching a backend.
 */
#pragma once

#include <string>

#include "linux_backends/network_device.h"
#include "linux_backends/serial_port.h"
#include "platform/interrupts.h"
#include "receiver/receiver_device.h"

namespace fixlog {

// COM1 and COM2 as FIXLOG.DEV maps them: each a device path (a serial port,
// a USB adapter, a pseudo-terminal) or a network source (tcp://, gpsd://).
class LinuxPorts : public ReceiverDevice {
 public:
  LinuxPorts(const std::string& com1, const std::string& com2, const Interrupts& interrupts);

  void open(int port, const SerialSettings& settings, ReceiveQueue& queue) override;
  ModemLines modemLines() override { return active().modemLines(); }
  void setDtr(bool raised) override { active().setDtr(raised); }
  void setRts(bool raised) override { active().setRts(raised); }
  void writeByte(uint8_t byte) override { active().writeByte(byte); }
  void drain() override { active().drain(); }
  size_t writeSome(const uint8_t* bytes, size_t count) override {
    return claimed_ ? active().writeSome(bytes, count) : 0;
  }
  bool writable() const override {
    return claimed_ && (onNetwork_ ? network_.writable() : serial_.writable());
  }
  int inputDescriptor() const override {
    return claimed_ ? (onNetwork_ ? network_.inputDescriptor() : serial_.inputDescriptor()) : -1;
  }
  size_t receive() override { return claimed_ ? active().receive() : 0; }
  size_t receiveInto(uint8_t* out, size_t max, size_t& moved) override {
    // Set here so the caller reads a count of 0 even with no port claimed.
    moved = 0;
    return claimed_ ? active().receiveInto(out, max, moved) : 0;
  }
  void release() override {
    active().release();
    claimed_ = false;
  }
  bool present(int port) override {
    if (port != 1 && port != 2) return false;
    // Goes by the port's own mapping, not the open one, so it needs no claim.
    return networked_[port - 1] ? network_.present(port) : serial_.present(port);
  }

 private:
  ReceiverDevice& active() { return onNetwork_ ? static_cast<ReceiverDevice&>(network_) : serial_; }

  bool networked_[2];
  LinuxSerialDevice serial_;
  NetworkDevice network_;
  bool onNetwork_ = false;
  // Set only once the backend's open returns, so one that throws leaves the ports free for another
  // try.
  bool claimed_ = false;
};

}  // namespace fixlog
