/*
 * Cuts, cleans and quotes byte strings without shared state. The cutting functions check their
 * arguments through illegal() before converting to size_t, where a negative number would become a
 * huge one. csvField builds on appendCsvField, so both quote alike.
 */
#include "state/text_ops.h"

#include <cstdio>

#include "state/operation_error.h"

namespace fixlog::text {

namespace {
[[noreturn]] void illegal() {
  throw OperationError(failure::kIllegalFunctionCall);
}
}  // namespace

std::string left(std::string_view s, long n) {
  if (n < 0) illegal();
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string right(std::string_view s, long n) {
  if (n < 0) illegal();
  size_t count = static_cast<size_t>(n);
  // Handled first because s.size() - count would wrap below zero: right("ab", 5) returns all of
  // "ab".
  if (count >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - count));
}

std::string mid(std::string_view s, long start, long length) {
  if (start < 1) illegal();
  size_t from = static_cast<size_t>(start - 1);
  // substr throws when from passes the end, so such a start gives an empty text here.
  if (from >= s.size()) return {};
  if (length < 0) return std::string(s.substr(from));
  return std::string(s.substr(from, static_cast<size_t>(length)));
}

std::string oneLine(std::string_view s) {
  std::string line(s);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

std::string withControlsEscaped(std::string_view s, size_t limit) {
  std::string out;
  for (char c : s) {
    // Where char is signed, bytes from 0x80 up would be negative and count as controls below 32.
    const auto code = static_cast<unsigned char>(c);
    const bool control = code < 32 || code == 127;
    // The limit does not count the dots: "ab\ncd" at 4 stops because 2 + 4 > 4, giving "ab...".
    if (out.size() + (control ? 4 : 1) > limit) return out + "...";
    if (control) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string csvField(std::string_view field) {
  std::string quoted;
  appendCsvField(quoted, field);
  return quoted;
}

void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace fixlog::text
