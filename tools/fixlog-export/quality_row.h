#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixlog::exporter {

// The rows of one quality file: the header's column names held once, and
// every field of every row as one text. A day at 10 fixes a second is
// 864,000 rows of 24 fields; a string, or a map node, a field would be ten
// times the size of the text itself.
class QualityTable {
 public:
  explicit QualityTable(std::vector<std::string> columns);

  const std::vector<std::string>& columns() const { return columns_; }
  size_t rowCount() const { return rowStarts_.size(); }
  // The column's index, or nullopt when the file has no such column.
  std::optional<size_t> columnOf(std::string_view name) const;

  // Adds a row of one field a column; false (and nothing added) for any
  // other count, or a row longer than a row can be (64 KiB: the recorder's
  // rows are a few hundred bytes).
  bool add(const std::vector<std::string>& fields);
  std::string_view field(size_t row, size_t column) const;
  // Gives back what growing row by row reserved beyond the rows: up to as much again.
  void shrinkToFit();

 private:
  std::vector<std::string> columns_;
  std::string text_;
  std::vector<uint64_t> rowStarts_;  // where each row's fields begin in text_
  std::vector<uint16_t> fieldEnds_;  // each field's end from its row's start, row after row
};

// One row of a quality file, or none (empty). A small handle: copies share
// their file's table.
class QualityRow {
 public:
  QualityRow() = default;
  QualityRow(std::shared_ptr<const QualityTable> table, size_t index);
  // A row of the named fields in a table of its own: a row made by hand.
  QualityRow(std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

  bool empty() const { return !table_; }
  // The field of a column; empty when the row has no such column.
  std::string_view field(std::string_view column) const;
  bool has(std::string_view column) const;

 private:
  std::shared_ptr<const QualityTable> table_;
  size_t index_ = 0;
};

}  // namespace fixlog::exporter
