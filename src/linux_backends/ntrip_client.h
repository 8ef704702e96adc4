#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linux_backends/name_lookup.h"
#include "platform/corrections.h"
#include "platform/event_wait.h"
#include "platform/time_source.h"
#include "receiver/channel.h"
#include "receiver/ntrip.h"

namespace fixlog {

// CORRECTIONS = ntrip://...: an NTRIP client that fetches a caster's RTCM
// stream and writes it to the receiver's port. It has no thread: the
// program's one wait watches its socket, and every step (the name lookup's
// result, the connect, the request, each read, each write to the receiver)
// is taken without waiting, so the receiver's lines are read as ever. A write
// the receiver's port cannot take now waits in a small buffer and is tried
// again shortly; corrections the receiver cannot take in time are dropped,
// since old ones are of no use to it. A lost or refused connection is tried
// again after 1 s, then 2, 4, ... up to 60 s.
class NtripClient : public WatchedInput, public CorrectionsFeed {
 public:
  static constexpr int64_t kGgaIntervalMicros = 10'000'000;
  static constexpr int64_t kConnectTimeoutMicros = 10'000'000;
  // A stream silent this long is taken as lost.
  static constexpr int64_t kSilenceMicros = 30'000'000;
  static constexpr int64_t kFirstRetryMicros = 1'000'000;
  static constexpr int64_t kLastRetryMicros = 60'000'000;
  static constexpr size_t kMaxPending = 16 * 1024;

  NtripClient(NtripMount mount, Channel& receiver, TimeSource& time);
  ~NtripClient() override;
  NtripClient(const NtripClient&) = delete;
  NtripClient& operator=(const NtripClient&) = delete;

  int watchedDescriptor() const override;
  bool wantsOutput() const override { return stage_ == Stage::connecting; }
  int64_t serviceDueInMicros() const override;
  void service() override;
  bool hasInput() const override { return false; }

  void hearGga(std::string_view line) override;
  CorrectionsReport report() override;
  std::string shownSource() const override { return shownUrl(mount_); }

 private:
  enum class Stage { waiting, resolving, connecting, streaming };

  void startLookup();
  void takeLookup();
  // Connects to the next address of the lookup; false when none is left.
  void connectNext();
  void connected();
  void readCaster();
  void toReceiver(std::string_view bytes);
  void flushPending();
  void sendGga();
  // Gives up the connection for `why` and waits before the next attempt.
  void fail(std::string why);
  void closeSocket();
  int64_t now() const { return time_.monotonicMicros(); }

  NtripMount mount_;
  Channel& receiver_;
  TimeSource& time_;
  Stage stage_ = Stage::waiting;
  int64_t stageSince_ = 0;
  int64_t retryAt_ = 0;
  int64_t retryDelay_ = kFirstRetryMicros;
  int fd_ = -1;
  std::shared_ptr<NameLookup> lookup_;
  int64_t nextLookupCheck_ = 0;
  std::vector<sockaddr_storage> addresses_;
  std::vector<socklen_t> addressLengths_;
  size_t nextAddress_ = 0;
  int lastConnectError_ = 0;
  std::unique_ptr<NtripReply> reply_;
  std::string problem_;
  std::string latestGga_;
  bool ggaSent_ = false;
  int64_t ggaSentAt_ = 0;
  int64_t lastCasterBytes_ = 0;
  // Corrections on their way to the receiver, and what reached it.
  std::string pending_;
  int64_t pendingRetryAt_ = 0;
  std::string data_;
  int64_t lastWritten_ = 0;
  bool flowing_ = false;
  int64_t flowSince_ = 0;
  // Bytes written in each of the last seconds, by second.
  std::array<uint64_t, 10> perSecond_{};
  int64_t bucketSecond_ = 0;
};

}  // namespace fixlog
