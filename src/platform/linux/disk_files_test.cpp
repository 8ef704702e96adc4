/*
 * Runs DiskFileSystem against real files in a temporary directory, and against device files for
 * conditions that are hard to stage, such as a full disk. Most failure checks go through failureOf
 * and compare the message a user would see, with an empty string where the call should succeed.
 * Error codes that cannot be provoked this way are passed straight to fileFailureFor.
 */
#include "platform/linux/disk_files.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "state/operation_error.h"
#include "testing/failure_of.h"

namespace fixlog {
namespace {

namespace fs = std::filesystem;

// Each test gets a new directory of its own, removed afterwards, so no test sees another's files.
// path() places a name inside it; a test that passes a bare string to the file system bypasses
// that directory.
class DiskFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "fixlog-files-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // holds the real name only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Reads with a plain stream, not with the class under test, and in binary so that CR, LF and NUL
  // come back unchanged. A file that cannot be opened reads as empty.
  static std::string rawContents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
  DiskFileSystem files;
};

TEST_F(DiskFilesTest, CreateTruncatesAndKeepsTheBytesAsWritten) {
  std::string name = path("SURVEY.000");
  std::ofstream(name) << "an older and longer recording";
  // The mode bits checked at the end depend on the process's umask, so it is fixed for the create
  // and then put back.
  mode_t oldMask = ::umask(022);
  auto file = files.create(name);
  ::umask(oldMask);
  EXPECT_EQ(rawContents(name), "");

  file->write("-4823.456 ");
  file->write("12330.123\r\n");
  // On disk before any sync or close: nothing waits in a buffer of ours.
  EXPECT_EQ(rawContents(name), "-4823.456 12330.123\r\n");
  file->sync();
  // The explicit length is needed because the leading NUL would otherwise end the string at once.
  file->write(std::string("\0\xf8\r\n", 4));
  file->close();
  // A second close must do nothing, as OutputFile promises.
  file->close();
  // 21 bytes from the first two writes and 4 from the third make 25.
  EXPECT_EQ(files.readWhole(name), std::string("-4823.456 12330.123\r\n\0\xf8\r\n", 25));

  struct stat info;
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  // 0666 with the umask 022 taken away leaves 0644.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(DiskFilesTest, WritingAfterCloseFails) {
  auto file = files.create(path("A.000"));
  file->close();
  EXPECT_EQ(failureOf([&] { file->write("x"); }), "Device I/O error");
}

TEST_F(DiskFilesTest, AFullDiskFailsTheWriteItself) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  auto file = files.create("/dev/full");
  // /dev/full refuses every write with ENOSPC. The error has to come from write() itself, which it
  // can only do if nothing is buffered until close.
  EXPECT_EQ(failureOf([&] { file->write("4823.456"); }), "Disk full");
  file->close();
}

TEST_F(DiskFilesTest, SyncOfASpecialFileIsNoFailure) {
  if (::access("/dev/null", W_OK) != 0) GTEST_SKIP() << "no /dev/null here";
  auto file = files.create("/dev/null");
  file->write("x\r\n");
  // fdatasync reports EINVAL for a file that does not support syncing; sync() must not turn that
  // into a failure.
  EXPECT_NO_THROW(file->sync());
  file->close();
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
  // In the first row an empty onCreate means that creating succeeds. The empty name is given
  // without path(), which would turn it into the directory itself. The NUL name needs its length
  // of 7 to keep what follows the NUL, and 300 characters exceed the usual limit of 255 for one
  // name.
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
    // Reading comes before creating: in the first row create() makes the file, and a read after
    // that would find it.
    EXPECT_EQ(failureOf([&] { files.readWhole(c.name); }), c.onRead) << c.what;
    EXPECT_EQ(failureOf([&] { files.create(c.name); }), c.onCreate) << c.what;
  }
}

// Only a regular file is read. A FIFO would hold open() until a writer
// came, and a device such as /dev/zero never ends: both are refused at once.
TEST_F(DiskFilesTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  // "zero" is a link, so the refusal must depend on what the link leads to.
  for (const char* name : {"fifo", "zero"}) {
    EXPECT_EQ(failureOf([&] { files.readWhole(path(name)); }), "Bad file name") << name;
    EXPECT_EQ(failureOf([&] { files.openForReading(path(name)); }), "Bad file name") << name;
  }
  // failureOf gives only the message, so the exception is caught by hand to check the detail,
  // which names the file and the cause.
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
  // Extends the one-byte file to 4096 bytes past the limit without writing data, so the read below
  // has more to take than it may return.
  fs::resize_file(path("huge"), DiskFileSystem::kMaxWholeBytes + 4096);
  EXPECT_EQ(files.readWhole(path("huge")).size(), DiskFileSystem::kMaxWholeBytes);
}

// A data file is never created where the open would wait (a FIFO nobody
// reads), nor over the event log.
TEST_F(DiskFilesTest, CreateRefusesAFifoNobodyReadsAndTheFileKeptClear) {
  ASSERT_EQ(::mkfifo(path("PIPE.000").c_str(), 0600), 0);
  EXPECT_EQ(failureOf([&] { files.create(path("PIPE.000")); }), "Bad file name");

  std::ofstream(path("FIXLOG.LOG")) << "an event\n";
  const int log = ::open(path("FIXLOG.LOG").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(log, 0);
  // The log is identified by its open descriptor alone; no name is passed.
  files.keepClearOf(log);
  // A different name leading to the same file: comparing names as given would miss it.
  fs::create_symlink("FIXLOG.LOG", path("SURVEY.000"));
  EXPECT_EQ(failureOf([&] { files.create(path("SURVEY.000")); }), "File already open");
  EXPECT_EQ(failureOf([&] { files.create(path("FIXLOG.LOG")); }), "File already open");
  // Shows that the refusals came before anything was emptied.
  EXPECT_EQ(rawContents(path("FIXLOG.LOG")), "an event\n");
  ::close(log);
  // An unrelated name must still be accepted while the log is kept clear.
  EXPECT_NO_THROW(files.create(path("SURVEY.001")));
}

TEST_F(DiskFilesTest, AFileOpenForReadingGivesItsBytesInPieces) {
  // 20000 bytes need at least five reads of 4096. The differing last byte makes a lost or
  // misplaced tail visible.
  std::string text(20000, 'a');
  text[19999] = 'z';
  std::ofstream(path("FIXLOG.CFG"), std::ios::binary) << text;
  auto file = files.openForReading(path("FIXLOG.CFG"));
  std::string read;
  char buffer[4096];
  // Only the count returned is appended, so pieces of any size are accepted; 0 marks the end of
  // the file.
  for (size_t got; (got = file->read(buffer, sizeof buffer)) > 0;) read.append(buffer, got);
  EXPECT_EQ(read, text);
}

// Calls the mapping directly, since a quota, a read-only disk or a failing device cannot be
// arranged from a test. Codes without a message of their own, such as EMFILE, are expected to give
// "Device I/O error".
TEST(FileFailureFor, ErrorsTheTestsCannotProvoke) {
  EXPECT_STREQ(fileFailureFor(EDQUOT, false), "Disk full");
  EXPECT_STREQ(fileFailureFor(ENOSPC, true), "Disk full");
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
