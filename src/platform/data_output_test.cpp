#include "platform/data_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/number_format.h"

namespace fixlog {
namespace {

// Keeps what was written and how much of it had been made durable.
class MemoryFile : public OutputFile {
 public:
  void write(std::string_view bytes) override {
    content.append(bytes);
    ++writes;
  }
  void sync() override { synced = content.size(); }
  void rewriteFrom(uint64_t offset, std::string_view bytes) override {
    content.resize(offset);
    content.append(bytes);
  }
  void close() override {}
  bool discardIfUnwritten() override { return false; }
  bool anyWritten() const override { return !content.empty(); }

  std::string content;
  size_t synced = 0;
  int writes = 0;
};

TEST(DataOutput, LineEndOnlyAtTheEndOfTheStatement) {
  MemoryFile file;
  writeText(file, formatMasked(toSingle(49 + 16.45 / 60), "##.#####"), true);
  writeText(file, "  ", true);
  writeText(file, formatMasked(-123.5, "###.#####"), true);
  writeText(file, "  ", true);
  EXPECT_EQ(file.content, "49.27417  %-123.50000  ");
  EXPECT_EQ(file.synced, 0u);

  writeText(file, "184503", false);
  EXPECT_EQ(file.content, "49.27417  %-123.50000  184503\r\n");
  EXPECT_EQ(file.synced, file.content.size());
  // The last item and its line end go in one write.
  EXPECT_EQ(file.writes, 5);
}

TEST(DataOutput, EmptyTextEndingTheStatementIsAnEmptyLine) {
  MemoryFile file;
  writeText(file, "", false);
  writeText(file, "", true);
  EXPECT_EQ(file.content, "\r\n");
  EXPECT_EQ(file.synced, 2u);
  EXPECT_EQ(file.writes, 1);  // nothing is handed over for an empty item
}

TEST(DataOutput, LongLinesAreNeverBroken) {
  MemoryFile file;
  std::string tag(300, 'x');
  writeText(file, tag, true);
  writeText(file, tag, false);
  EXPECT_EQ(file.content, tag + tag + "\r\n");
}

// A line end goes in the one write whatever the line's length, on either side
// of what fits on the stack.
TEST(DataOutput, TheLineEndJoinsItsLineAtAnyLength) {
  for (const std::size_t length : {0u, 1u, 509u, 510u, 511u, 512u, 4000u}) {
    MemoryFile file;
    const std::string line(length, 'y');
    writeText(file, line, false);
    EXPECT_EQ(file.content, line + "\r\n") << length;
    EXPECT_EQ(file.writes, 1) << length;
    EXPECT_EQ(file.synced, length + 2) << length;  // all of it durable
  }
}

}  // namespace
}  // namespace fixlog
