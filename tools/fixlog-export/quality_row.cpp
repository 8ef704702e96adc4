/*
 * Packs the rows of a quality file into one text with offsets, and hands out views into it. A
 * field is found from its row's start plus the ends of the fields around it, so add must append to
 * all three stores in step. Views from field point into the table's text: adding a row or
 * shrinking the table can leave them dangling, so a table is filled first and read afterwards.
 */
#include "quality_row.h"

#include <limits>

namespace fixlog::exporter {

QualityTable::QualityTable(std::vector<std::string> columns) : columns_(std::move(columns)) {}

std::optional<size_t> QualityTable::columnOf(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i] == name) return i;
  }
  return std::nullopt;
}

bool QualityTable::add(const std::vector<std::string>& fields) {
  if (fields.size() != columns_.size()) return false;
  size_t length = 0;
  for (const std::string& field : fields) length += field.size();
  // Field ends are kept in 16 bits, so a row may hold 65,535 bytes at most. Both checks come
  // before the first append, which keeps a refused row from leaving anything behind.
  if (length > std::numeric_limits<uint16_t>::max()) return false;
  rowStarts_.push_back(text_.size());
  size_t end = 0;
  for (const std::string& field : fields) {
    text_ += field;
    end += field.size();
    fieldEnds_.push_back(static_cast<uint16_t>(end));
  }
  return true;
}

// The row {"3", "0.7", "BUOY 7"} has the ends 1, 4 and 10, so column 1 is the 3 bytes from offset
// 1. Row and column must be in range; neither is checked.
std::string_view QualityTable::field(size_t row, size_t column) const {
  const uint16_t* ends = fieldEnds_.data() + row * columns_.size();
  const size_t begin = column == 0 ? 0 : ends[column - 1];
  return std::string_view(text_).substr(rowStarts_[row] + begin, ends[column] - begin);
}

void QualityTable::shrinkToFit() {
  text_.shrink_to_fit();
  rowStarts_.shrink_to_fit();
  fieldEnds_.shrink_to_fit();
}

QualityRow::QualityRow(std::shared_ptr<const QualityTable> table, size_t index)
    : table_(std::move(table)), index_(index) {}

QualityRow::QualityRow(
    std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  std::vector<std::string> columns, values;
  for (const auto& [column, value] : fields) {
    columns.emplace_back(column);
    values.emplace_back(value);
  }
  auto table = std::make_shared<QualityTable>(std::move(columns));
  // The handle stays empty when the values are too long for a row.
  if (table->add(values)) table_ = std::move(table);
}

std::string_view QualityRow::field(std::string_view column) const {
  if (!table_) return {};
  const auto index = table_->columnOf(column);
  return index ? table_->field(index_, *index) : std::string_view();
}

// Tells a missing column from an empty field, for which field gives the same empty view.
bool QualityRow::has(std::string_view column) const {
  return table_ && table_->columnOf(column);
}

}  // namespace fixlog::exporter
