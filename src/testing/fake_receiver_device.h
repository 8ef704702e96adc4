#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interrupts.h"
#include "receiver/receiver_device.h"
#include "state/operation_error.h"

namespace fixlog {

// A serial device for tests. Bytes, line errors, overflows and the device
// vanishing can be delivered at once (deliver...) or staged: each staged step
// runs when the reader next asks the device for bytes (it has taken all it
// had), so a test scripts a stream without threads. When the stages run out
// the next ask runs `afterStages` (an endless stream, say) or, without it,
// gets ProgramEnd{inputEnded}, so a test never hangs.
class FakeReceiverDevice : public ReceiverDevice {
 public:
  // Test controls
  ModemLines lines;  // what modemLines() reports, unless linesNow is set
  std::function<ModemLines()> linesNow;
  bool portPresent[3] = {false, true, true};  // by port number
  std::optional<std::string> openFailure;     // raised by the next open

  void deliver(std::string_view bytes) { queue().arrive(bytes); }
  void deliverWithError(uint8_t byte, ArrivalError error) { queue().arrive(byte, error); }
  void vanish() {
    gone_ = true;
    queue().deviceGone();
  }
  // Staged steps, run one at a time when the reader starves.
  void stage(std::string bytes) {
    stages_.push_back([this, bytes = std::move(bytes)] { deliver(bytes); });
  }
  void stage(std::function<void()> step) { stages_.push_back(std::move(step)); }
  std::function<void()> afterStages;
  size_t stagesLeft() const { return stages_.size(); }

  // What the channel did
  bool claimed = false;
  int port = 0;
  SerialSettings settings;
  bool dtr = false;
  bool rts = false;
  std::string written;
  int opens = 0;
  int releases = 0;
  int drains = 0;
  // The line states when each byte was written: DTR and RTS as then set.
  std::vector<std::pair<bool, bool>> controlAtWrite;

  // ReceiverDevice
  void open(int p, const SerialSettings& s, ReceiveQueue& q) override {
    if (openFailure) {
      std::string message = *openFailure;
      openFailure.reset();
      throw OperationError(message);
    }
    if (p < 1 || p > 2 || !portPresent[p]) throw OperationError(failure::kDeviceUnavailable);
    if (claimed) throw OperationError(failure::kFileAlreadyOpen);
    claimed = true;
    gone_ = false;
    port = p;
    settings = s;
    queue_ = &q;
    ++opens;
  }
  ModemLines modemLines() override { return linesNow ? linesNow() : lines; }
  void setDtr(bool raised) override { dtr = raised; }
  void setRts(bool raised) override { rts = raised; }
  void writeByte(uint8_t byte) override {
    if (gone_) throw OperationError(failure::kDeviceIoError);
    written += static_cast<char>(byte);
    controlAtWrite.emplace_back(dtr, rts);
  }
  void drain() override { ++drains; }
  // Asked with nothing left to read: the next staged step.
  size_t receive() override {
    if (!queue_) return 0;
    const size_t before = queue_->size();
    if (!stages_.empty()) {
      auto step = std::move(stages_.front());
      stages_.pop_front();
      step();
    } else if (afterStages) {
      afterStages();
    } else {
      throw ProgramEnd{ProgramEnd::Kind::inputEnded};
    }
    return queue_ && queue_->size() > before ? queue_->size() - before : 0;
  }
  void release() override {
    queue_ = nullptr;
    claimed = false;
    ++releases;
  }

  ReceiveQueue& queue() {
    if (!queue_) throw std::logic_error("FakeReceiverDevice: not open");
    return *queue_;
  }

 private:
  ReceiveQueue* queue_ = nullptr;
  bool gone_ = false;
  std::deque<std::function<void()>> stages_;
};

}  // namespace fixlog
