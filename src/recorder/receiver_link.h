#pragma once

#include "config/recorder_config.h"
#include "platform/interrupts.h"
#include "receiver/channel.h"
#include "state/operation_error.h"

namespace fixlog {

// The one owner of the receiver link's life: every open and close of the
// receiver's channel goes through here, each close by the rule of the moment
// it happens in. The phases read the channel itself (io.receiver); they open
// and close it only here.
class ReceiverLink {
 public:
  ReceiverLink(Channel& channel, const RecorderConfig& config)
      : channel_(channel), config_(config) {}

  // Opens the port the configuration names, with its settings.
  void open() { channel_.open(config_.serialOpenText()); }

  // Closes the port while recording goes on (a pause, ^X, the next file's
  // set-up). A close that fails (its closing byte waits for a CTS that never
  // comes) releases the port before its failure goes on to recovery: left
  // open, every later close would fail the same way and recording would never
  // resume.
  void close() {
    try {
      channel_.close();
    } catch (const OperationError&) {
      channel_.release();
      throw;
    }
  }

  // Closes the port as the program ends: a port that cannot send its end byte
  // is released rather than sent round recovery again. A break or stop while
  // it waits goes on to the runner, whose closeAndRelease follows.
  void closeAtEnd() {
    try {
      channel_.close();
    } catch (const OperationError&) {
      channel_.release();
    }
  }

  // The runner's last close, whatever ended the program: the port is released
  // even when its close fails or a second break or stop comes while it waits.
  void closeAndRelease() {
    try {
      channel_.close();
    } catch (const OperationError&) {
    } catch (const ProgramEnd&) {
    }
    channel_.release();
  }

 private:
  Channel& channel_;
  const RecorderConfig& config_;
};

}  // namespace fixlog
