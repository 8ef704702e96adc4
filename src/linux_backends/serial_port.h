#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

#include "linux_backends/room_aware_arrival.h"
#include "receiver/receiver_device.h"

namespace fixlog {

// Undoes the marking the terminal driver applies with PARMRK: 0xFF 0xFF is a
// received 0xFF, 0xFF 0x00 b is byte b received with a framing or parity
// error, 0xFF 0x00 0x00 a break. Keeps its place across reads.
class MarkedByteDecoder {
 public:
  explicit MarkedByteDecoder(ArrivalError markedAs = ArrivalError::framing) : markedAs_(markedAs) {}
  template <typename Emit>
  void feed(uint8_t byte, Emit emit);
  // No mark is half read: a read without 0xFF needs no decoding.
  bool plain() const { return state_ == State::plain; }

 private:
  enum class State { plain, escape, marked };
  State state_ = State::plain;
  ArrivalError markedAs_;
};

// The terminal settings for a port: raw bytes, errors marked in the stream,
// the speed, parity, data and stop bits asked for. `base` is the port's own.
termios lineSettings(termios base, const SerialSettings& settings);

// COM1 and COM2 as the device paths FIXLOG.DEV names: a real serial port, a
// USB adapter, or the slave of a pseudo-terminal.
class LinuxSerialDevice : public ReceiverDevice {
 public:
  LinuxSerialDevice(std::string com1Path, std::string com2Path);
  // The device node exists (a USB adapter plugged in, a link in place).
  bool present(int port) override;
  ~LinuxSerialDevice() override;
  LinuxSerialDevice(const LinuxSerialDevice&) = delete;
  LinuxSerialDevice& operator=(const LinuxSerialDevice&) = delete;

  void open(int port, const SerialSettings& settings, ReceiveQueue& queue) override;
  ModemLines modemLines() override;
  void setDtr(bool raised) override;
  void setRts(bool raised) override;
  void writeByte(uint8_t byte) override;
  size_t writeSome(const uint8_t* bytes, size_t count) override;
  void drain() override;
  void release() override;
  int inputDescriptor() const override { return arrival_.descriptor(); }
  size_t receive() override { return arrival_.receive(); }
  size_t receiveInto(uint8_t* out, size_t max, size_t& moved) override {
    return arrival_.receiveInto(out, max, moved);
  }

 private:
  void startArrival(int fd, ReceiveQueue& queue);
  void setLine(int bit, bool raised);

  std::string paths_[2];
  int fd_ = -1;
  ArrivalError markedAs_ = ArrivalError::framing;
  RoomAwareArrival arrival_;
};

template <typename Emit>
void MarkedByteDecoder::feed(uint8_t byte, Emit emit) {
  switch (state_) {
    case State::plain:
      if (byte == 0xFF) {
        state_ = State::escape;
      } else {
        emit(byte, ArrivalError::none);
      }
      return;
    case State::escape:
      if (byte == 0x00) {
        state_ = State::marked;
        return;
      }
      state_ = State::plain;
      emit(0xFF, ArrivalError::none);
      if (byte != 0xFF) feed(byte, emit);  // not an escape after all
      return;
    case State::marked:
      state_ = State::plain;
      // A break and a NUL received with an error look alike; both are errors.
      emit(byte, byte == 0x00 ? ArrivalError::lineBreak : markedAs_);
      return;
  }
}

}  // namespace fixlog
