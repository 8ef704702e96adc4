#include "linux_backends/control_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

namespace fixlog {
namespace {

// Each test in a directory of its own, made the working directory (the
// socket's name is relative to it).
class ControlSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fixlog-ctl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }

  // Asks from another thread while this one answers, as the recorder's wait
  // would; the reply, or the error's text.
  std::string askAnswered(ControlSocket& server, const std::string& request) {
    auto asked = std::async(std::launch::async, [&request] {
      try {
        return askRecorder(request);
      } catch (const ControlSocketError& error) {
        return std::string("refused: ") + error.what();
      }
    });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      pollfd ready{server.watchedDescriptor(), POLLIN, 0};
      if (poll(&ready, 1, 10) == 1) server.service();
    }
    return asked.get();
  }

  std::string refusal(const std::string& request) {
    try {
      askRecorder(request);
    } catch (const ControlSocketError& error) {
      return error.what();
    }
    return "asked";
  }

  std::string dir;
  char previous[4096];
};

TEST_F(ControlSocketTest, AnswersItsOwnUserOwnerOnly) {
  ControlSocket server;
  std::string seen;
  server.setHandler([&seen](std::string_view request) {
    seen = request;
    return std::string("ok: fine");
  });
  EXPECT_EQ(askAnswered(server, "status"), "ok: fine");
  EXPECT_EQ(seen, "status");
  struct stat status {};
  ASSERT_EQ(lstat(ControlSocket::kName, &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ControlSocketTest, ASecondRecorderInTheDirectoryIsRefused) {
  ControlSocket first;
  try {
    ControlSocket second;
    ADD_FAILURE() << "a second recorder was let in";
  } catch (const ControlSocketError& error) {
    EXPECT_STREQ(error.what(), "another FIXLOG is recording in this directory");
  }
}

TEST_F(ControlSocketTest, NoneRecordingAndAStaleSocket) {
  EXPECT_EQ(refusal("status"), "no FIXLOG is recording in this directory");
  // A socket left by a recorder that died: nobody listens, and the next
  // recorder takes the name.
  const int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, ControlSocket::kName);
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  EXPECT_EQ(refusal("status"), "no FIXLOG is recording in this directory");
  ControlSocket server;
  server.setHandler([](std::string_view) { return std::string("ok: here"); });
  EXPECT_EQ(askAnswered(server, "status"), "ok: here");
}

// A link planted as FIXLOG.CTL is never followed, by the recorder or by the
// one who asks; nor is a socket of another user's asked.
TEST_F(ControlSocketTest, APlantedLinkOrAnotherUsersSocketIsRefused) {
  {
    ASSERT_EQ(mkdir("elsewhere", 0700), 0);
    ASSERT_EQ(chdir("elsewhere"), 0);
    ControlSocket real;
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(symlink("elsewhere/FIXLOG.CTL", ControlSocket::kName), 0);
    EXPECT_EQ(refusal("status"), "FIXLOG.CTL is a link: not followed (remove it)");
    // The recorder records without a socket, and leaves the link alone.
    ControlSocket server;
    EXPECT_EQ(server.problem(), "FIXLOG.CTL is a link: not followed (remove it)");
    server.setHandler([](std::string_view) { return std::string("ok"); });
    EXPECT_EQ(server.watchedDescriptor(), -1);
  }
  struct stat link {};
  ASSERT_EQ(lstat(ControlSocket::kName, &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(unlink(ControlSocket::kName), 0);
  if (geteuid() != 0) GTEST_SKIP() << "giving a socket to another user needs root";
  ControlSocket server;
  ASSERT_EQ(chown(ControlSocket::kName, 65534, 65534), 0);
  EXPECT_EQ(refusal("status"), "FIXLOG.CTL belongs to another user: not used");
}

}  // namespace
}  // namespace fixlog
