#include "recorder/backup_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_files.h"

namespace fixlog {
namespace {

// Backups are numbered one above the highest kept so far, whatever lies
// between; names that only look alike do not count.
TEST(BackupName, IsOneAboveTheHighestKept) {
  const struct {
    std::vector<std::string> present;
    const char* backup;
  } cases[] = {
      {{"SURVEY.000"}, "SURVEY.000.~1~"},
      {{"SURVEY.000", "SURVEY.000.~1~"}, "SURVEY.000.~2~"},
      {{"SURVEY.000", "SURVEY.000.~2~", "SURVEY.000.~9~"}, "SURVEY.000.~10~"},
      {{"SURVEY.000", "SURVEY.000.~x~", "SURVEY.000.~~", "SURVEY.001.~7~", "SURVEY.000.~3"},
       "SURVEY.000.~1~"},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    for (const std::string& name : c.present) files.setFile(name, "x");
    EXPECT_EQ(backupName(files, "SURVEY.000"), c.backup) << c.present.back();
  }
}

}  // namespace
}  // namespace fixlog
