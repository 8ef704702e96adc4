#include "linux_backends/disk_files.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/operation_error.h"
#include "testing/failure_of.h"

namespace fixlog {
namespace {

namespace fs = std::filesystem;

class DiskFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "fixlog-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  static std::string rawContents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
  DiskFileSystem files;
};

TEST_F(DiskFilesTest, CreateMakesANewFileAndKeepsTheBytesAsWritten) {
  std::string name = path("SURVEY.000");
  mode_t oldMask = ::umask(022);
  auto file = files.create(name);
  ::umask(oldMask);
  EXPECT_EQ(rawContents(name), "");

  file->write("-4823.456 ");
  file->write("12330.123\r\n");
  // On disk before any sync or close: nothing waits in a buffer of ours.
  EXPECT_EQ(rawContents(name), "-4823.456 12330.123\r\n");
  file->sync();
  file->write(std::string("\0\xf8\r\n", 4));
  file->close();
  file->close();
  EXPECT_EQ(files.readWhole(name), std::string("-4823.456 12330.123\r\n\0\xf8\r\n", 25));

  struct stat info;
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Whatever already has the name is left as it is: a file, a link to another
// file (which a root-run recorder would otherwise destroy), a dangling link
// (which would create its target), a FIFO, a special file.
TEST_F(DiskFilesTest, CreateNeverEmptiesOrFollowsWhatIsThere) {
  std::ofstream(path("SURVEY.000")) << "an older recording";
  std::ofstream(path("precious")) << "someone else's file";
  fs::create_symlink(path("precious"), path("LINK.000"));
  fs::create_symlink(path("target"), path("DANGLE.000"));
  ASSERT_EQ(::mkfifo(path("PIPE.000").c_str(), 0600), 0);
  for (const std::string& name : {path("SURVEY.000"), path("LINK.000"), path("DANGLE.000"),
                                  path("PIPE.000"), std::string("/dev/null")}) {
    EXPECT_EQ(failureOf([&] { files.create(name); }), "File already open") << name;
    EXPECT_TRUE(files.exists(name)) << name;
  }
  EXPECT_EQ(rawContents(path("SURVEY.000")), "an older recording");
  EXPECT_EQ(rawContents(path("precious")), "someone else's file");
  EXPECT_FALSE(fs::exists(path("target")));
  EXPECT_FALSE(files.exists(path("SURVEY.001")));
  EXPECT_FALSE(files.exists(""));
}

TEST_F(DiskFilesTest, RenameMovesTheNameItselfAndNeverReplaces) {
  std::ofstream(path("precious")) << "someone else's file";
  fs::create_symlink(path("precious"), path("LINK.000"));
  files.rename(path("LINK.000"), path("LINK.000.~1~"));
  EXPECT_TRUE(fs::is_symlink(path("LINK.000.~1~")));  // the link, not its target
  EXPECT_FALSE(files.exists(path("LINK.000")));
  EXPECT_EQ(rawContents(path("precious")), "someone else's file");

  std::ofstream(path("A.000")) << "a";
  std::ofstream(path("B.000")) << "b";
  EXPECT_EQ(failureOf([&] { files.rename(path("A.000"), path("B.000")); }), "File already open");
  EXPECT_EQ(rawContents(path("B.000")), "b");
  EXPECT_EQ(failureOf([&] { files.rename(path("NONE.000"), path("C.000")); }), "Path not found");

  std::vector<std::string> names = files.namesBeside(path("A.000"));
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {path("."),     path(".."),           path("A.000"),
                                             path("B.000"), path("LINK.000.~1~"), path("precious")};
  EXPECT_EQ(names, expected);
}

TEST_F(DiskFilesTest, WritingAfterCloseFails) {
  auto file = files.create(path("A.000"));
  file->close();
  EXPECT_EQ(failureOf([&] { file->write("x"); }), "Device I/O error");
}

// A file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored) fails a write with
// EFBIG, which is a full disk to the recorder. The write that crosses the
// limit could keep what fits: the file goes back to its last line end, so it
// never ends in a cut line, and one that holds nothing again counts as never
// written. Cases: where the limit falls, what was written, what stays.
TEST_F(DiskFilesTest, AWriteThatFailsPartWayLeavesNoCutLine) {
  struct Case {
    rlim_t limit;
    std::vector<std::string> writes;  // the last one fails
    std::string kept;
  };
  const std::vector<Case> cases = {
      {12, {"4823.456 -12330.123 "}, ""},
      {30,
       {"4823.456 -12330.123 101500\r\n", "4823.457 -12330.124 "},
       "4823.456 -12330.123 101500\r\n"},
      // Whole groups of the unfinished line go too: the line is the record.
      {40, {"a,b\r\n", "4823.457 -12330.124 ", "4823.458 -12330.125 "}, "a,b\r\n"},
      // Two lines in one write, cut in the second.
      {8, {"a,b\r\nc,d\r\n"}, "a,b\r\n"},
  };
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string name = path("SURVEY." + std::to_string(i));
    auto file = files.create(name);
    struct rlimit small = before;
    small.rlim_cur = c.limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (size_t w = 0; w + 1 < c.writes.size(); ++w) file->write(c.writes[w]);
    const std::string failure = failureOf([&] { file->write(c.writes.back()); });
    const std::string again = failureOf([&] { file->write(std::string(c.limit + 1, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(failure, "Disk full") << i;
    EXPECT_EQ(again, "Disk full") << i;
    EXPECT_EQ(rawContents(name), c.kept) << i;
    EXPECT_EQ(file->anyWritten(), !c.kept.empty()) << i;
    // Room again: the file goes on from its last line end.
    file->write("e,f\r\n");
    EXPECT_EQ(rawContents(name), c.kept + "e,f\r\n") << i;
    file->close();
  }
  ::sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(DiskFilesTest, RoomToWriteSeesTheDirectory) {
  EXPECT_TRUE(files.roomToWrite(path("SURVEY.000")));
  EXPECT_FALSE(files.roomToWrite(path("missing/SURVEY.000")));
  fs::create_directory(dir / "sub");
  EXPECT_TRUE(files.roomToWrite(path("sub/SURVEY.000")));
  // A read-only file system (/proc is mounted so).
  EXPECT_FALSE(files.roomToWrite("/proc/SURVEY.000"));
}

TEST_F(DiskFilesTest, OpenFailuresNameTheirCause) {
  std::ofstream(path("plain")) << "x";
  fs::create_directory(path("sub"));
  struct Case {
    const char* what;
    std::string name;
    const char* onCreate;
    const char* onRead;
  };
  const Case cases[] = {
      {"missing file", path("NOFILE.CFG"), "", "File not found"},
      {"missing directory", path("nodir/SURVEY.000"), "Path not found", "Path not found"},
      {"file as directory", path("plain/SURVEY.000"), "Path not found", "Path not found"},
      {"directory", path("sub"), "Permission denied", "Permission denied"},
      {"empty name", "", "Bad file name", "Bad file name"},
      {"NUL in name", path(std::string("A\0B.000", 7)), "Bad file name", "Bad file name"},
      {"name too long", path(std::string(300, 'N')), "Bad file name", "Bad file name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { files.readWhole(c.name); }), c.onRead) << c.what;
    EXPECT_EQ(failureOf([&] { files.create(c.name); }), c.onCreate) << c.what;
  }
}

// Only a regular file is read. A FIFO would hold open() until a writer
// came, and a device such as /dev/zero never ends: both are refused at once.
TEST_F(DiskFilesTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  for (const char* name : {"fifo", "zero"}) {
    EXPECT_EQ(failureOf([&] { files.readWhole(path(name)); }), "Bad file name") << name;
    EXPECT_EQ(failureOf([&] { files.openForReading(path(name)); }), "Bad file name") << name;
  }
  try {
    files.readWhole(path("fifo"));
    ADD_FAILURE() << "a FIFO was read";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.detail(), path("fifo") + ": not a regular file");
  }
  fs::create_directory(path("sub"));
  EXPECT_EQ(failureOf([&] { files.openForReading(path("sub")); }), "Permission denied");
  // A whole read stops at its limit: a sparse giant costs no more than that.
  std::ofstream(path("huge")) << "x";
  fs::resize_file(path("huge"), DiskFileSystem::kMaxWholeBytes + 4096);
  EXPECT_EQ(files.readWhole(path("huge")).size(), DiskFileSystem::kMaxWholeBytes);
}

// Every line end makes the data durable and looks whether the file still has
// a name: one deleted meanwhile fails the sync, one renamed goes on.
TEST_F(DiskFilesTest, AFileDeletedWhileWrittenFailsItsNextSync) {
  auto renamed = files.create(path("MOVED.000"));
  renamed->write("one\r\n");
  fs::rename(path("MOVED.000"), path("elsewhere"));
  EXPECT_NO_THROW(renamed->sync());
  renamed->close();

  auto deleted = files.create(path("GONE.000"));
  deleted->write("one\r\n");
  EXPECT_NO_THROW(deleted->sync());
  fs::remove(path("GONE.000"));
  deleted->write("two\r\n");
  try {
    deleted->sync();
    ADD_FAILURE() << "the sync of a deleted file succeeded";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Device I/O error");
    EXPECT_EQ(e.detail(), path("GONE.000") + ": deleted while it was being written");
  }
  deleted->close();
}

// A companion file (the quality file) is not the record: deleted, it still
// takes its rows and syncs; only the data file's deletion is a failure.
TEST_F(DiskFilesTest, ACompanionFileDeletedWhileWrittenStillSyncs) {
  auto companion = files.createCompanion(path("GONE.000.csv"));
  companion->write("one\r\n");
  EXPECT_NO_THROW(companion->sync());
  fs::remove(path("GONE.000.csv"));
  companion->write("two\r\n");
  EXPECT_NO_THROW(companion->sync());
  EXPECT_TRUE(companion->anyWritten());
  companion->close();
  EXPECT_FALSE(fs::exists(path("GONE.000.csv")));
  // Created new like any other: a name taken is refused.
  std::ofstream(path("TAKEN.csv")) << "x";
  try {
    files.createCompanion(path("TAKEN.csv"));
    ADD_FAILURE() << "a companion file was created over an existing one";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "File already open");
  }
}

// The last line rewritten in place, longer or shorter; a write after it follows it.
TEST_F(DiskFilesTest, ATailRewrittenInPlaceReplacesEverythingAfterItsOffset) {
  const std::string name = path("ROWS.000.csv");
  auto file = files.createCompanion(name);
  file->write("head\r\n1,a\r\n");
  file->rewriteFrom(6, "1,a,0.4,1.2\r\n");
  EXPECT_EQ(rawContents(name), "head\r\n1,a,0.4,1.2\r\n");
  file->write("2,c\r\n");
  file->rewriteFrom(19, "2,d\r\n");
  file->rewriteFrom(6, "1,b\r\n");
  EXPECT_EQ(rawContents(name), "head\r\n1,b\r\n");
  file->write("2,c\r\n");
  file->close();
  EXPECT_EQ(rawContents(name), "head\r\n1,b\r\n2,c\r\n");
}

// The event log is never renamed away to make room for a data file.
TEST_F(DiskFilesTest, RenameRefusesTheFileKeptClear) {
  std::ofstream(path("FIXLOG.LOG")) << "an event\n";
  const int log = ::open(path("FIXLOG.LOG").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(log, 0);
  files.keepClearOf(log);
  EXPECT_EQ(failureOf([&] { files.rename(path("FIXLOG.LOG"), path("FIXLOG.LOG.~1~")); }),
            "File already open");
  EXPECT_EQ(rawContents(path("FIXLOG.LOG")), "an event\n");
  // A link to it is only a name: moving the link leaves the log where it is.
  fs::create_symlink("FIXLOG.LOG", path("SURVEY.000"));
  EXPECT_NO_THROW(files.rename(path("SURVEY.000"), path("SURVEY.000.~1~")));
  ::close(log);
  EXPECT_NO_THROW(files.create(path("SURVEY.000")));
  EXPECT_EQ(rawContents(path("FIXLOG.LOG")), "an event\n");
}

TEST_F(DiskFilesTest, AFileOpenForReadingGivesItsBytesInPieces) {
  std::string text(20000, 'a');
  text[19999] = 'z';
  std::ofstream(path("FIXLOG.CFG"), std::ios::binary) << text;
  auto file = files.openForReading(path("FIXLOG.CFG"));
  std::string read;
  char buffer[4096];
  for (size_t got; (got = file->read(buffer, sizeof buffer)) > 0;) read.append(buffer, got);
  EXPECT_EQ(read, text);
}

TEST(FileFailureFor, ErrorsTheTestsCannotProvoke) {
  EXPECT_STREQ(fileFailureFor(EDQUOT, false), "Disk full");
  EXPECT_STREQ(fileFailureFor(ENOSPC, true), "Disk full");
  EXPECT_STREQ(fileFailureFor(ELOOP, true), "Permission denied");
  EXPECT_STREQ(fileFailureFor(EROFS, true), "Permission denied");
  EXPECT_STREQ(fileFailureFor(EACCES, true), "Permission denied");
  EXPECT_STREQ(fileFailureFor(EPERM, false), "Permission denied");
  EXPECT_STREQ(fileFailureFor(EILSEQ, true), "Bad file name");
  EXPECT_STREQ(fileFailureFor(EINVAL, true), "Bad file name");
  EXPECT_STREQ(fileFailureFor(EIO, false), "Device I/O error");
  EXPECT_STREQ(fileFailureFor(EMFILE, true), "Device I/O error");
}

}  // namespace
}  // namespace fixlog
