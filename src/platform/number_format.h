#pragma once

#include <string>
#include <string_view>

namespace fixlog {

// Masked output of a value, as used for the data file's position fields:
// masks of the form "##.#####" (P integer positions, Q decimals). Takes a
// single widened exactly, or a double where the recorder keeps one. A value too
// wide for the mask is led by "%" (exponential form when far too wide).
std::string formatMasked(double value, std::string_view mask);

// Number-to-text: a sign position ("-" or a space), then the shortest form
// of 7 (single) or 16 (double) significant digits.
std::string numberText(float value);
std::string numberText(double value);

// Text-to-number in double precision. Blanks are ignored anywhere; reading
// stops at the first character that cannot belong to a number; no digits
// gives 0. A magnitude beyond double range raises OperationError("Overflow").
double parseNumber(std::string_view text);

// The value stored in a single-precision variable (nearest single).
inline float toSingle(double value) {
  return static_cast<float>(value);
}

}  // namespace fixlog
