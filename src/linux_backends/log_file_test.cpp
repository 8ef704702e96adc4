#include "linux_backends/log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fixlog {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fixlog-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string dir;
};

TEST_F(LogFileTest, AppendsLinesToWhatIsThere) {
  const std::string path = dir + "/FIXLOG.LOG";
  {
    LogFile log(path);
    EXPECT_TRUE(log.append("one"));
  }
  LogFile again(path);
  EXPECT_TRUE(again.append("two"));
  EXPECT_EQ(slurp(path), "one\ntwo\n");  // on disk at once, before the file closes
  EXPECT_EQ(again.problem(), "");
}

TEST_F(LogFileTest, AFileThatCannotBeWrittenSaysWhy) {
  LogFile missing(dir + "/no/such/dir/FIXLOG.LOG");
  EXPECT_FALSE(missing.append("lost"));
  EXPECT_EQ(missing.problem(), dir + "/no/such/dir/FIXLOG.LOG: No such file or directory");

  // A FIFO that nobody reads is refused at once instead of holding up the start.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LogFile unread(fifo);
  EXPECT_FALSE(unread.append("lost"));
  EXPECT_EQ(unread.problem(), fifo + ": No such device or address");

  LogFile full("/dev/full");
  EXPECT_FALSE(full.append("lost"));
  EXPECT_EQ(full.problem(), "/dev/full: No space left on device");
}

// The program refuses a log that is one of its own files (FIXLOG.DEV, say):
// the file is left as it was and the reason is the problem reported.
TEST_F(LogFileTest, ALogRefusedLeavesItsFileAlone) {
  const std::string device = dir + "/FIXLOG.DEV";
  std::ofstream(device) << "COM1 = /dev/ttyUSB0\n";
  ASSERT_EQ(link(device.c_str(), (dir + "/LOG").c_str()), 0);
  LogFile log(dir + "/LOG");
  EXPECT_TRUE(log.isFile(device));
  EXPECT_FALSE(log.isFile(dir + "/FIXLOG.CFG"));
  log.refuse("it is FIXLOG.DEV");
  EXPECT_FALSE(log.append("lost"));
  EXPECT_EQ(log.problem(), dir + "/LOG: it is FIXLOG.DEV");
  EXPECT_EQ(log.descriptor(), -1);
  EXPECT_EQ(slurp(device), "COM1 = /dev/ttyUSB0\n");
}

// A link planted as the log is refused, whether it points at a file or at
// nothing; the file it names is left as it was, and never created.
TEST_F(LogFileTest, ALinkAsTheLogIsRefused) {
  const std::string other = dir + "/other";
  std::ofstream(other) << "someone else's\n";
  ASSERT_EQ(symlink(other.c_str(), (dir + "/FIXLOG.LOG").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/nothing").c_str(), (dir + "/DANGLING.LOG").c_str()), 0);
  for (const char* name : {"/FIXLOG.LOG", "/DANGLING.LOG"}) {
    LogFile log(dir + name);
    EXPECT_FALSE(log.append("lost")) << name;
    EXPECT_EQ(log.problem(), dir + name + ": a symbolic link, never followed");
  }
  EXPECT_EQ(slurp(other), "someone else's\n");
  struct stat info;
  EXPECT_NE(lstat((dir + "/nothing").c_str(), &info), 0);
}

// Stderr that nobody reads never holds the recorder up: a line the pipe cannot
// take at once is dropped (the descriptor itself stays blocking), and the next
// line that goes out says how many were.
TEST(StreamSink, AFullPipeDropsLinesAndSaysSoLater) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Filled through a non-blocking description of its own, as far as it goes.
  const int filler =
      open(("/proc/self/fd/" + std::to_string(fds[1])).c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  size_t filled = 0;
  while (write(filler, block.data(), block.size()) > 0) filled += block.size();
  close(filler);
  ASSERT_EQ(fcntl(fds[1], F_GETFL) & O_NONBLOCK, 0);

  StreamSink sink(fds[1]);
  EXPECT_TRUE(sink.append("file opened SURVEY.000"));  // returns: dropped, not waited for
  EXPECT_TRUE(sink.append("fix none"));
  std::string drained(filled, '\0');
  size_t got = 0;
  while (got < filled) got += static_cast<size_t>(read(fds[0], drained.data() + got, filled - got));
  EXPECT_TRUE(sink.append("end Ctrl+Z"));
  char tail[200] = {};
  const ssize_t n = read(fds[0], tail, sizeof tail);
  EXPECT_EQ(std::string(tail, static_cast<size_t>(n)),
            "(2 lines not shown: stderr was full)\nend Ctrl+Z\n");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace fixlog
