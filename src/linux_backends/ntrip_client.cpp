/*
 * Carries correction data from an NTRIP caster to the receiver as a state machine driven by the
 * program's wait. Each call of service() does what the current stage allows: waiting starts a
 * lookup, resolving collects it, connecting checks the socket, and streaming moves bytes. Data
 * passes from the socket through reply_, which separates the caster's answer from the corrections,
 * into pending_ and on to the receiver's port. Failures meet in fail(), which returns to waiting
 * with a growing delay, while report() describes the flow from counters kept as bytes are written.
 */
#include "linux_backends/ntrip_client.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fixlog {
namespace {

// The system's reason in the operator's words: "connection refused", ...
std::string reasonOf(int error) {
  std::string text = std::strerror(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

constexpr int64_t kLookupPollMicros = 20'000;
constexpr int64_t kPendingRetryMicros = 10'000;
// At most this much is read from the caster a wake, so the receiver's
// lines never wait behind a burst of corrections.
constexpr size_t kMaxReadPerService = 64 * 1024;

}  // namespace

NtripClient::NtripClient(NtripMount mount, Channel& receiver, TimeSource& time)
    : mount_(std::move(mount)), receiver_(receiver), time_(time) {
  retryAt_ = now();  // the first attempt at once
}

NtripClient::~NtripClient() {
  closeSocket();
}

// While waiting or resolving there is no socket to watch; the times from serviceDueInMicros()
// drive those stages.
int NtripClient::watchedDescriptor() const {
  return stage_ == Stage::connecting || stage_ == Stage::streaming ? fd_ : -1;
}

// Gives the time to the nearest thing service() has to do, with 0 for something overdue. Its
// conditions must match those in service(): a deadline missing here would be acted on late.
int64_t NtripClient::serviceDueInMicros() const {
  const int64_t at = now();
  int64_t due = kNoDeadline;
  switch (stage_) {
    case Stage::waiting:
      due = std::max<int64_t>(0, retryAt_ - at);
      break;
    case Stage::resolving:
      due = std::max<int64_t>(0, nextLookupCheck_ - at);
      break;
    case Stage::connecting:
      due = std::max<int64_t>(0, stageSince_ + kConnectTimeoutMicros - at);
      break;
    case Stage::streaming: {
      const int64_t silentUntil = lastCasterBytes_ + kSilenceMicros;
      due = std::max<int64_t>(0, silentUntil - at);
      // A position not yet sent on this connection is due at once, a repeat 10 s after the last.
      // With 4 s gone since the last one and 12 s of silence, the dues are 6 s and 18 s, so 6 s
      // wins.
      if (!latestGga_.empty()) {
        due = std::min(due, ggaSent_ ? std::max<int64_t>(0, ggaSentAt_ + kGgaIntervalMicros - at)
                                     : int64_t{0});
      }
      break;
    }
  }
  if (!pending_.empty()) due = std::min(due, std::max<int64_t>(0, pendingRetryAt_ - at));
  return due;
}

void NtripClient::service() {
  // Leftover corrections are retried in whatever stage the client is, so a lost caster does not
  // hold back bytes already received.
  if (!pending_.empty() && now() >= pendingRetryAt_) flushPending();
  switch (stage_) {
    case Stage::waiting:
      if (now() >= retryAt_) startLookup();
      return;
    case Stage::resolving:
      takeLookup();
      return;
    case Stage::connecting: {
      pollfd ready{fd_, POLLOUT, 0};
      if (::poll(&ready, 1, 0) == 1) {
        int error = 0;
        socklen_t length = sizeof error;
        // Writable means that the connect has ended, well or badly; SO_ERROR says which.
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error == 0) return connected();
        lastConnectError_ = error;
        closeSocket();
        return connectNext();
      }
      if (now() - stageSince_ >= kConnectTimeoutMicros) {
        fail("no answer from the caster " + mount_.host + ":" + std::to_string(mount_.port));
      }
      return;
    }
    case Stage::streaming:
      readCaster();
      // readCaster() may have failed and closed the socket. Going on would send on a closed
      // descriptor or replace the reason already recorded.
      if (stage_ != Stage::streaming) return;
      if (now() - lastCasterBytes_ >= kSilenceMicros) {
        return fail("no corrections from the caster for 30 s");
      }
      if (!latestGga_.empty() && (!ggaSent_ || now() - ggaSentAt_ >= kGgaIntervalMicros)) {
        sendGga();
      }
      return;
  }
}

void NtripClient::startLookup() {
  lookup_ = startNameLookup(mount_.host, mount_.port);
  stage_ = Stage::resolving;
  stageSince_ = now();
  nextLookupCheck_ = stageSince_ + kLookupPollMicros;
}

void NtripClient::takeLookup() {
  int error = 0;
  {
    MutexLock lock(lookup_->mutex);
    if (!lookup_->finished) {
      nextLookupCheck_ = now() + kLookupPollMicros;
      // The lookup cannot be cancelled, so past the limit the client drops its share of it and
      // treats the attempt as failed.
      if (now() - stageSince_ < kConnectTimeoutMicros) return;
      error = EAI_AGAIN;
    } else {
      error = lookup_->error;
      addresses_.clear();
      addressLengths_.clear();
      for (addrinfo* a = lookup_->addresses; a; a = a->ai_next) {
        sockaddr_storage address{};
        // The addresses are copied because the lookup, which owns the list, is let go below, while
        // the connects may go on over several service calls.
        std::memcpy(&address, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof address));
        addresses_.push_back(address);
        addressLengths_.push_back(a->ai_addrlen);
      }
    }
  }
  lookup_.reset();
  if (error != 0) return fail("cannot find the caster's host " + mount_.host);
  nextAddress_ = 0;
  lastConnectError_ = ECONNREFUSED;
  connectNext();
}

void NtripClient::connectNext() {
  while (nextAddress_ < addresses_.size()) {
    const sockaddr_storage& address = addresses_[nextAddress_];
    const socklen_t length = addressLengths_[nextAddress_];
    // Advanced before the attempt, so a later call goes on with the next address. With two
    // addresses, a first connect in progress leaves this at 1; if it is then refused, service()
    // comes back here and tries the second.
    ++nextAddress_;
    fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      lastConnectError_ = errno;
      continue;
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      return connected();
    }
    if (errno == EINPROGRESS) {
      stage_ = Stage::connecting;
      // Restarts the clock, so each address has its own 10 s.
      stageSince_ = now();
      return;
    }
    lastConnectError_ = errno;
    closeSocket();
  }
  // Reached when the list is used up; the reason given is that of the last address tried.
  fail("the caster " + mount_.host + ":" + std::to_string(mount_.port) + ": " +
       reasonOf(lastConnectError_));
}

void NtripClient::connected() {
  const std::string request = ntripRequest(mount_);
  // A fresh connection's buffer takes the request whole.
  if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
      static_cast<ssize_t>(request.size())) {
    return fail("the caster " + mount_.host + " took no request");
  }
  stage_ = Stage::streaming;
  stageSince_ = now();
  lastCasterBytes_ = now();
  // A new parser for each connection, so nothing half read from the last one is carried over.
  reply_ = std::make_unique<NtripReply>(mount_);
  // latestGga_ outlives a reconnect, and clearing this flag has it sent to the new connection at
  // once.
  ggaSent_ = false;
  // Leftover bytes written between connections can have set this again, so it is cleared here and
  // the rate is counted from the new stream's first write.
  flowing_ = false;
}

void NtripClient::readCaster() {
  char buffer[4096];
  size_t taken = 0;
  // Tested before each read, so full reads of 4096 bytes stop after 16; what is left stays in the
  // socket for a later call.
  while (taken < kMaxReadPerService) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      taken += static_cast<size_t>(n);
      lastCasterBytes_ = now();
      data_.clear();
      reply_->feed(std::string_view(buffer, static_cast<size_t>(n)), data_);
      if (reply_->state() == NtripReply::State::refused) return fail(reply_->problem());
      // The last problem stays on show through the retries until a caster really streams again.
      if (reply_->state() == NtripReply::State::streaming) problem_.clear();
      if (!data_.empty()) toReceiver(data_);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    return fail(n == 0 ? "the caster closed the connection"
                       : "the connection to the caster failed: " + reasonOf(errno));
  }
}

void NtripClient::toReceiver(std::string_view bytes) {
  // The caster answers: the wait before the next attempt starts afresh.
  retryDelay_ = kFirstRetryMicros;
  if (receiver_.receiverPath() != ReceiverPath::open)
    return;  // the port is closed (a pause) or read-only
  // Drops the old backlog whole to make room for the newer bytes: with 14,000 waiting, another
  // 4,000 would pass 16,384, so just the 4,000 are kept.
  if (pending_.size() + bytes.size() > kMaxPending) pending_.clear();  // too old to use
  pending_.append(bytes.substr(0, kMaxPending));
  flushPending();
}

void NtripClient::flushPending() {
  if (receiver_.receiverPath() != ReceiverPath::open) {
    pending_.clear();
    return;
  }
  const size_t written = receiver_.sendToReceiver(pending_);
  pendingRetryAt_ = now() + kPendingRetryMicros;
  if (written == 0) return;
  // A partial write leaves the rest in place, in order, for the next try.
  pending_.erase(0, written);
  const int64_t at = now();
  lastWritten_ = at;
  if (!flowing_) flowSince_ = at;
  flowing_ = true;
  const int64_t second = at / 1'000'000;
  if (second != bucketSecond_) {
    // The seconds that passed without a write count none.
    for (int64_t s = bucketSecond_ + 1; s <= second && s <= bucketSecond_ + 10; ++s) {
      perSecond_[static_cast<size_t>(s % 10)] = 0;
    }
    // After a gap of more than ten seconds no slot is still current.
    if (second > bucketSecond_ + 10) perSecond_.fill(0);
    bucketSecond_ = second;
  }
  perSecond_[static_cast<size_t>(second % 10)] += written;
}

void NtripClient::hearGga(std::string_view line) {
  std::string gga = ggaForCaster(line);
  // A line that yields nothing for the caster leaves the last good position in place.
  if (!gga.empty()) latestGga_ = std::move(gga);
}

void NtripClient::sendGga() {
  // Marked as sent before the attempt, so a full socket does not make the position due again at
  // once and keep waking the program.
  ggaSent_ = true;
  ggaSentAt_ = now();
  // A GGA the socket cannot take now waits for the next one.
  if (::send(fd_, latestGga_.data(), latestGga_.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
      errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    fail("the connection to the caster failed: " + reasonOf(errno));
  }
}

void NtripClient::fail(std::string why) {
  closeSocket();
  reply_.reset();
  lookup_.reset();
  problem_ = std::move(why);
  flowing_ = false;
  stage_ = Stage::waiting;
  retryAt_ = now() + retryDelay_;
  // Doubles the delay for the next failure: 1, 2, 4, 8, 16, 32, then 60 s, as 64 is over the
  // limit.
  retryDelay_ = std::min(retryDelay_ * 2, kLastRetryMicros);
}

void NtripClient::closeSocket() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

CorrectionsReport NtripClient::report() {
  CorrectionsReport report;
  const int64_t at = now();
  // A read-only port is said at once, before the caster has sent anything.
  if (receiver_.receiverPath() == ReceiverPath::readOnly) {
    report.problem = "a gpsd:// port only reads: they cannot reach the receiver";
  } else {
    report.problem = problem_;
  }
  // The stage is tested too because leftover bytes can still reach the receiver, and set flowing_,
  // after the caster is lost.
  report.flowing = flowing_ && stage_ == Stage::streaming;
  report.ageMicros = lastWritten_ ? at - lastWritten_ : 0;
  const int64_t second = at / 1'000'000;
  uint64_t total = 0;
  for (int64_t s = second - 9; s <= second; ++s) {
    // Counts just the slots that belong to the window. If the last write was in second 100 and it
    // is now 103, seconds 94 to 100 are added; slots 1 to 3 still hold 91 to 93 and are passed
    // over.
    if (s <= bucketSecond_ && s > bucketSecond_ - 10)
      total += perSecond_[static_cast<size_t>(s % 10)];
  }
  // Over the seconds the stream has run, up to the last ten.
  const int64_t seconds =
      std::clamp<int64_t>(flowSince_ ? second - flowSince_ / 1'000'000 + 1 : 10, 1, 10);
  report.bytesPerSecond = static_cast<double>(total) / static_cast<double>(seconds);
  return report;
}

}  // namespace fixlog
