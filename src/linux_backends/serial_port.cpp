#include "linux_backends/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

speed_t speedCode(long speed) {
  switch (speed) {
    case 75:
      return B75;
    case 110:
      return B110;
    case 150:
      return B150;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 1800:
      return B1800;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      throw OperationError(failure::kBadFileName);
  }
}

tcflag_t sizeFlag(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

tcflag_t parityFlags(Parity parity) {
  switch (parity) {
    case Parity::none:
      return 0;
    case Parity::odd:
      return PARENB | PARODD;
    case Parity::even:
      return PARENB;
    case Parity::mark:
      return PARENB | PARODD | CMSPAR;
    case Parity::space:
      return PARENB | CMSPAR;
  }
  return 0;
}

}  // namespace

// Drivers report framing errors only with INPCK, which also reports parity
// errors; it is left off when parity errors are not wanted (a parity without
// PE), at the cost of framing errors in that setting.
termios lineSettings(termios t, const SerialSettings& s) {
  cfmakeraw(&t);
  const bool checkInput = s.parity == Parity::none || s.parityCheck;
  t.c_iflag = PARMRK | (checkInput ? INPCK : 0);
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = CREAD | CLOCAL | HUPCL | sizeFlag(s.dataBits) | parityFlags(s.parity) |
              (s.stopBits == 2 ? CSTOPB : 0);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speedCode(s.speed));
  cfsetospeed(&t, speedCode(s.speed));
  return t;
}

namespace {

// `device` is "COM1 is /dev/ttyUSB0"; the detail adds the system's reason.
[[noreturn]] void failOpen(int fd, int error, const std::string& device,
                           const char* reason = nullptr) {
  if (fd >= 0) ::close(fd);
  const std::string operation = "open " + device.substr(0, 4);
  const std::string detail = device + ": " + (reason ? reason : std::strerror(error));
  switch (error) {
    case EBUSY:
    case EWOULDBLOCK:
      throw OperationError(failure::kFileAlreadyOpen, operation, detail);
    case EACCES:
    case EPERM:
      throw OperationError(failure::kPermissionDenied, operation, detail);
    default:
      throw OperationError(failure::kDeviceUnavailable, operation, detail);
  }
}

bool deviceVanished(int error) {
  return error == EIO || error == ENXIO || error == ENODEV;
}

}  // namespace

bool LinuxSerialDevice::present(int port) {
  if ((port != 1 && port != 2) || paths_[port - 1].empty()) return false;
  struct stat info;
  return ::stat(paths_[port - 1].c_str(), &info) == 0;
}

LinuxSerialDevice::LinuxSerialDevice(std::string com1Path, std::string com2Path)
    : paths_{std::move(com1Path), std::move(com2Path)} {}

LinuxSerialDevice::~LinuxSerialDevice() {
  release();
}

void LinuxSerialDevice::open(int port, const SerialSettings& settings, ReceiveQueue& queue) {
  if (fd_ >= 0) throw OperationError(failure::kFileAlreadyOpen);
  if (port < 1 || port > 2 || paths_[port - 1].empty()) {
    throw OperationError(failure::kDeviceUnavailable);
  }
  const std::string device = "COM" + std::to_string(port) + " is " + paths_[port - 1];
  int fd = ::open(paths_[port - 1].c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failOpen(-1, errno, device);
  if (!isatty(fd)) failOpen(fd, ENODEV, device, "not a serial device");
  // TIOCEXCL keeps others out but not root; the lock refuses a second
  // recorder whoever runs it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    failOpen(fd, errno == EWOULDBLOCK ? EBUSY : errno, device, "in use by another program");
  }
  serial_struct info{};
  if (ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN) {
    failOpen(fd, ENXIO, device, "the driver reports no such port");
  }
  ioctl(fd, TIOCEXCL);

  termios t{};
  if (tcgetattr(fd, &t) != 0) failOpen(fd, errno, device);
  t = lineSettings(t, settings);
  if (tcsetattr(fd, TCSANOW, &t) != 0) failOpen(fd, errno, device);
  tcflush(fd, TCIOFLUSH);

  markedAs_ = settings.parity == Parity::none ? ArrivalError::framing : ArrivalError::parity;
  startArrival(fd, queue);
  fd_ = fd;
}

// Undoes the driver's error marking, and reads the driver's error counts
// after each read: a hardware overrun marks the first byte read after it (a
// line error); bytes the driver's own buffer lost make the next read fail
// with an overflow. A read with no mark in it and no overrun before it goes
// to the queue as it is, without a look at each byte.
void LinuxSerialDevice::startArrival(int fd, ReceiveQueue& queue) {
  struct Counts {
    bool counted = false;
    long overruns = 0;
    long lost = 0;
    bool overrun = false;  // since the last read
  };
  auto counts = std::make_shared<Counts>();
  serial_icounter_struct atOpen{};
  if (ioctl(fd, TIOCGICOUNT, &atOpen) == 0) {
    counts->counted = true;
    counts->overruns = atOpen.overrun;
    counts->lost = atOpen.buf_overrun;
  }
  auto decoder = std::make_shared<MarkedByteDecoder>(markedAs_);
  auto needs = [fd, &queue, counts, decoder](const uint8_t* bytes, size_t n) {
    serial_icounter_struct now{};
    if (counts->counted && ioctl(fd, TIOCGICOUNT, &now) == 0) {
      counts->overrun = now.overrun != counts->overruns;
      if (now.buf_overrun != counts->lost) queue.overflowed();
      counts->overruns = now.overrun;
      counts->lost = now.buf_overrun;
    }
    return counts->overrun || !decoder->plain() || std::memchr(bytes, 0xFF, n) != nullptr;
  };
  auto convert = [counts, decoder](const uint8_t* bytes, size_t n, std::vector<ArrivedByte>& out) {
    auto put = [&out](uint8_t byte, ArrivalError error) { out.push_back({byte, error}); };
    for (size_t i = 0; i < n; ++i) {
      if (counts->overrun) {
        // Bytes were lost just before these; the first one carries the mark.
        put(bytes[i], ArrivalError::overrun);
        counts->overrun = false;
      } else {
        decoder->feed(bytes[i], put);
      }
    }
  };
  arrival_.start(fd, queue, convert, needs);
}

ModemLines LinuxSerialDevice::modemLines() {
  int bits = 0;
  if (fd_ < 0 || ioctl(fd_, TIOCMGET, &bits) != 0) return ModemLines{};  // no lines: all raised
  return ModemLines{(bits & TIOCM_DSR) != 0, (bits & TIOCM_CAR) != 0, (bits & TIOCM_CTS) != 0};
}

void LinuxSerialDevice::setLine(int bit, bool raised) {
  if (fd_ >= 0) ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &bit);  // a pty has none: ignored
}

void LinuxSerialDevice::setDtr(bool raised) {
  setLine(TIOCM_DTR, raised);
}
void LinuxSerialDevice::setRts(bool raised) {
  setLine(TIOCM_RTS, raised);
}

void LinuxSerialDevice::writeByte(uint8_t byte) {
  if (fd_ < 0) throw OperationError(failure::kDeviceIoError);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::write(fd_, &byte, 1) == 1) return;
    if (errno == EAGAIN) {
      pollfd out{fd_, POLLOUT, 0};
      poll(&out, 1, 1000);
      continue;
    }
    if (errno == EINTR) continue;
    if (deviceVanished(errno)) throw OperationError(failure::kDeviceIoError);
    return;
  }
}

size_t LinuxSerialDevice::writeSome(const uint8_t* bytes, size_t count) {
  if (fd_ < 0 || count == 0) return 0;
  for (;;) {
    const ssize_t n = ::write(fd_, bytes, count);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    return 0;  // full (EAGAIN) or gone: the next read says which
  }
}

void LinuxSerialDevice::drain() {
  using namespace std::chrono;
  if (fd_ < 0) return;
  // Bounded, so a line held back by flow control cannot hold the close.
  const auto deadline = steady_clock::now() + seconds(2);
  int pending = 0;
  while (ioctl(fd_, TIOCOUTQ, &pending) == 0 && pending > 0 && steady_clock::now() < deadline) {
    usleep(5000);
  }
}

void LinuxSerialDevice::release() {
  if (fd_ < 0) return;
  arrival_.stop();
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also drops the lock
  fd_ = -1;
}

}  // namespace fixlog
