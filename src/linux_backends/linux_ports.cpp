#include "linux_backends/linux_ports.h"

#include <optional>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// FIXLOG.DEV has refused a bad URL already; one that slips through here
// stands for no port at all.
std::optional<NetworkSource> sourceOf(const std::string& value) {
  try {
    return parseNetworkSource(value);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

bool isUrl(const std::string& value) {
  return value.find("://") != std::string::npos;
}

}  // namespace

LinuxPorts::LinuxPorts(const std::string& com1, const std::string& com2,
                       const Interrupts& interrupts)
    : networked_{isUrl(com1), isUrl(com2)},
      serial_(isUrl(com1) ? "" : com1, isUrl(com2) ? "" : com2),
      network_(sourceOf(com1), sourceOf(com2), interrupts) {}

void LinuxPorts::open(int port, const SerialSettings& settings, ReceiveQueue& queue) {
  if (claimed_) throw OperationError(failure::kFileAlreadyOpen);
  if (port == 1 || port == 2) onNetwork_ = networked_[port - 1];
  active().open(port, settings, queue);
  claimed_ = true;
}

}  // namespace fixlog
