#pragma once

#include <cstddef>
#include <cstdint>

#include "receiver/receive_queue.h"
#include "receiver/serial_settings.h"

namespace fixlog {

// The input control lines of a port. A port without them reads as all raised.
struct ModemLines {
  bool dsr = true;
  bool cd = true;
  bool cts = true;
};

// The receiver behind COM1 and COM2 (a serial port, or the network source
// FIXLOG.DEV names), as the channel drives it. The
// channel keeps the rules (waits, time-outs, line assembly); the device only
// claims the hardware and moves bytes.
class ReceiverDevice {
 public:
  virtual ~ReceiverDevice() = default;

  // Claims port 1 or 2, sets its speed, parity, data and stop bits, and from
  // now until release() moves the bytes received into `queue` when asked
  // (receive, receiveInto), with their line errors, as far as the queue has
  // room, and tells the queue when the device vanishes. Raises "Device
  // unavailable" when the port has no hardware and "File already open" when
  // it is claimed already.
  virtual void open(int port, const SerialSettings& settings, ReceiveQueue& queue) = 0;
  virtual ModemLines modemLines() = 0;
  virtual void setDtr(bool raised) = 0;
  virtual void setRts(bool raised) = 0;
  // Raises "Device I/O error" when the device has gone.
  virtual void writeByte(uint8_t byte) = 0;
  // Waits, within reason, until the bytes written have left.
  virtual void drain() = 0;
  // Stops arrival and frees the port, whatever state it is in; never raises.
  virtual void release() = 0;

  // The bytes wait with the system (a driver, a socket) until asked for:
  // inputDescriptor() is what the loop's wait watches for more (-1 while the
  // queue is full, for a device with nothing to watch, a test's, or one that
  // has gone), and receive() moves what the system holds into the queue, as
  // far as it has room, without waiting.
  virtual int inputDescriptor() const { return -1; }
  // Returns how many bytes it moved.
  virtual size_t receive() { return 0; }
  // As receive() for a reader whose queue is empty: one read of at most
  // `max` bytes, which lands straight in `out` when it holds nothing to
  // decode (the common case: no copy through the queue). Returns how many
  // bytes are in `out`; `moved` is how many were read in all (those not in
  // `out` went to the queue).
  virtual size_t receiveInto(uint8_t* out, size_t max, size_t& moved) {
    (void)out;
    (void)max;
    moved = receive();
    return 0;
  }
  // Writes what it can take now of `bytes` without waiting; returns how
  // many. Never raises: a vanished device takes nothing.
  virtual size_t writeSome(const uint8_t* bytes, size_t count) {
    (void)bytes;
    (void)count;
    return 0;
  }
  // Whether bytes written reach the receiver (a read-only source: no).
  virtual bool writable() const { return true; }
  // Whether the port's device is there to be opened: its node exists, or its
  // server takes a connection (one short attempt). Never raises.
  virtual bool present(int port) {
    (void)port;
    return true;
  }
};

}  // namespace fixlog
