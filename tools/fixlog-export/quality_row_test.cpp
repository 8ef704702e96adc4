#include "quality_row.h"

#include <gtest/gtest.h>

namespace fixlog::exporter {
namespace {

// Fields are found by the header's names in the rows that share it, empty
// ones included; a row of another width, or too long, is refused whole.
TEST(QualityTable, RowsShareTheirHeadersColumns) {
  auto table = std::make_shared<QualityTable>(std::vector<std::string>{"line", "hdop", "tag"});
  ASSERT_TRUE(table->add({"3", "0.7", "BUOY 7"}));
  ASSERT_TRUE(table->add({"4", "", "a, \"b\""}));
  EXPECT_FALSE(table->add({"5", "0.9"}));
  EXPECT_FALSE(table->add({"6", std::string(70000, 'x'), ""}));
  ASSERT_EQ(table->rowCount(), 2u);

  const QualityRow first(table, 0), second(table, 1);
  EXPECT_EQ(first.field("hdop"), "0.7");
  EXPECT_EQ(first.field("tag"), "BUOY 7");
  EXPECT_EQ(second.field("line"), "4");
  EXPECT_EQ(second.field("hdop"), "");
  EXPECT_TRUE(second.has("hdop"));
  EXPECT_EQ(second.field("tag"), "a, \"b\"");
  EXPECT_FALSE(second.has("station"));
  EXPECT_EQ(second.field("station"), "");
  EXPECT_TRUE(QualityRow().empty());
  EXPECT_EQ(QualityRow().field("hdop"), "");
  const QualityRow made = {{"quality", "4"}, {"fix", "3"}};
  EXPECT_EQ(made.field("fix"), "3");
}

}  // namespace
}  // namespace fixlog::exporter
