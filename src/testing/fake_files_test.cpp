/*
 * Checks that the in-memory file system keeps bytes and raises chosen failures as a disk would.
 * Each test builds its own FakeFileSystem, so nothing passes between tests. Within a test the
 * order matters, since contents and failure settings carry over from step to step.
 */
#include "testing/fake_files.h"

#include <gtest/gtest.h>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// The fake stands in for the disk in many tests, so it must fail the way the
// disk does: a full disk keeps what fitted, a closed file stays released.

TEST(FakeFileSystem, CreateMakesANewFileAndWritesShowAtOnce) {
  FakeFileSystem files;
  files.setFile("OLD.000", "old contents");
  // setFile makes the name exist, and create refuses an existing name before clearing its
  // contents.
  EXPECT_THROW(files.create("OLD.000"), OperationError);
  EXPECT_EQ(files.contents("OLD.000"), "old contents");
  auto file = files.create("SURVEY.000");
  EXPECT_EQ(files.contents("SURVEY.000"), "");
  file->write("4823.456 ");
  file->write("\r\n");
  file->sync();
  EXPECT_EQ(files.contents("SURVEY.000"), "4823.456 \r\n");
  auto record = files.lastOpened("SURVEY.000");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->writes, (std::vector<std::string>{"4823.456 ", "\r\n"}));
  // The one sync came after both writes: 9 + 2 = 11 bytes.
  EXPECT_EQ(record->syncPoints, (std::vector<size_t>{11}));
  EXPECT_EQ(files.openCount(), 1);
  file->close();
  file->close();
  EXPECT_EQ(record->closes, 2);
  EXPECT_EQ(files.openCount(), 0);
  EXPECT_THROW(file->write("x"), std::logic_error);
}

TEST(FakeFileSystem, ChosenFailures) {
  FakeFileSystem files;
  try {
    files.readWhole("FIXLOG.CFG");
    ADD_FAILURE();
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "File not found");
  }

  files.failCreate("A:\\X.000", failure::kPathNotFound);
  EXPECT_THROW(files.create("A:\\X.000"), OperationError);
  EXPECT_FALSE(files.exists("A:\\X.000"));
  files.failCreate("A:\\X.000", std::nullopt);
  EXPECT_NE(files.create("A:\\X.000"), nullptr);

  auto file = files.create("B.000");
  // Room for 5 bytes: "abc" leaves 2, so "defg" stores "de" and raises, and the later "h" finds no
  // room.
  files.failWritesAfter(5);
  file->write("abc");
  try {
    file->write("defg");
    ADD_FAILURE();
  } catch (const OperationError& e) {
    EXPECT_EQ(e.message(), "Disk full");
  }
  EXPECT_EQ(files.contents("B.000"), "abcde");
  EXPECT_THROW(file->write("h"), OperationError);

  // The file is marked released before the failure is raised, and raising uses the failure up, so
  // the second close returns quietly.
  files.failNextClose(failure::kDeviceIoError);
  EXPECT_THROW(file->close(), OperationError);
  EXPECT_FALSE(files.lastOpened("B.000")->open);
  file->close();  // released already: no second failure
}

}  // namespace
}  // namespace fixlog
