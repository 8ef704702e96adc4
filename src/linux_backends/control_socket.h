#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/event_wait.h"

namespace fixlog {

// The recorder's control socket, FIXLOG.CTL in its working directory, for
// `fixlog --tag` and `fixlog --status`: a Unix socket of packets (one request,
// one reply), owner-only, answered only to a peer of the same user. The
// directory is locked while it lives, so a second FIXLOG in the same
// directory is refused. A directory that takes no socket (a FAT memory
// stick) or holds something else under the name still records: only the
// socket is missing, and problem() says why.
class ControlSocket : public WatchedInput {
 public:
  static constexpr const char* kName = "FIXLOG.CTL";
  // Gives the reply to one request; runs on the program thread.
  using Handler = std::function<std::string(std::string_view request)>;

  // Locks the working directory and listens. Throws ControlSocketError when
  // another FIXLOG records here. Without a socket (FIXLOG.CTL is something
  // else than a socket of this user's, never followed if a link; the
  // directory takes none) it only holds the lock.
  ControlSocket();
  ~ControlSocket() override;
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

  // The requests are answered from now on (until then, they wait).
  void setHandler(Handler handler) { handler_ = std::move(handler); }

  // Why there is no socket; empty when there is one.
  const std::string& problem() const { return problem_; }

  int watchedDescriptor() const override { return handler_ ? listening_ : -1; }
  // Takes the requests waiting, answering each without blocking the program
  // for more than a moment.
  void service() override;
  bool hasInput() const override { return false; }

 private:
  void answer(int connection);

  int directory_ = -1;
  int listening_ = -1;
  std::string problem_;
  Handler handler_;
};

class ControlSocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `fixlog --tag` and `--status`: sends one request to the FIXLOG recording in
// the working directory and gives its reply. Throws ControlSocketError when
// there is none, or when FIXLOG.CTL is a link or not this user's, or the peer
// is another user's.
std::string askRecorder(std::string_view request);

}  // namespace fixlog
