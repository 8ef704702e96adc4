#include "platform/number_format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// A non-negative decimal value as significant digits and the count of digits
// before the point: value = 0.digits x 10^pointPos. Zero is the single digit
// "0" with pointPos 1, so that it prints as "0" in every form.
struct Decimal {
  std::string digits;
  int pointPos = 1;

  bool isZero() const { return digits == "0"; }
};

void stripTrailingZeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits == "0") d.pointPos = 1;
}

// The magnitude written with 16 significant digits, correctly rounded.
// std::to_chars with a precision rounds exactly, as printf's "%.15e" does, and
// is several times quicker; its digits are the true 16-digit form.
Decimal sixteenDigits(double value) {
  // A single beyond its range becomes infinite when stored; no decimal form
  // exists for it, and the program treats it as an overflow.
  if (!std::isfinite(value)) throw OperationError(failure::kOverflow);
  Decimal d;
  double magnitude = std::fabs(value);
  if (magnitude == 0) return d;
  char buf[40];
  const char* end =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 15).ptr;
  // buf is "d.ddddddddddddddde[+-]xx[x]".
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, 15);
  const char* exponent = buf + 18;
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, end, d.pointPos);
  ++d.pointPos;
  stripTrailingZeros(d);
  return d;
}

// Keeps the first `count` significant digits, rounding half up on the first
// dropped digit alone. A count of zero or less gives zero (callers that need
// the special case of zero kept digits handle it themselves).
Decimal roundTo(Decimal d, int count) {
  if (d.isZero() || static_cast<int>(d.digits.size()) <= count) return d;
  if (count <= 0) return Decimal{};
  bool up = d.digits[count] >= '5';
  d.digits.resize(count);
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.pointPos;
    }
  }
  stripTrailingZeros(d);
  return d;
}

// The digit `offsetFromFirst` places after the first significant digit; the
// places beyond the stored digits on either side are zeros.
char digitAt(const Decimal& d, int offsetFromFirst) {
  if (offsetFromFirst < 0 || offsetFromFirst >= static_cast<int>(d.digits.size())) return '0';
  return d.digits[offsetFromFirst];
}

std::string exponentText(int exponent) {
  std::string text = exponent < 0 ? "-" : "+";
  int magnitude = std::abs(exponent);
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

// Positional text of `d` with exactly `decimals` digits after the point and at
// least one digit ("0") before it.
std::string fixedText(const Decimal& d, int decimals) {
  std::string text;
  if (d.pointPos > 0 && !d.isZero()) {
    for (int i = 0; i < d.pointPos; ++i) text += digitAt(d, i);
  } else {
    text = "0";
  }
  text += '.';
  int first = d.isZero() ? 0 : d.pointPos;
  for (int i = 0; i < decimals; ++i) text += d.isZero() ? '0' : digitAt(d, first + i);
  return text;
}

std::string numberTextOf(double value, int significant, char exponentLetter) {
  std::string text = value < 0 ? "-" : " ";
  Decimal d = roundTo(sixteenDigits(value), significant);
  int n = static_cast<int>(d.digits.size());
  int k = d.pointPos - n;  // power of ten of the last digit
  if (std::abs(k) <= significant && n + k <= significant) {
    if (k >= 0) {
      text += d.digits;
      text.append(k, '0');
    } else if (n + k > 0) {
      text += d.digits.substr(0, n + k);
      text += '.';
      text += d.digits.substr(n + k);
    } else {
      text += '.';
      text.append(-(n + k), '0');
      text += d.digits;
    }
    return text;
  }
  text += d.digits[0];
  if (n > 1) {
    text += '.';
    text += d.digits.substr(1);
  }
  text += exponentLetter;
  text += exponentText(d.pointPos - 1);
  return text;
}

}  // namespace

std::string formatMasked(double value, std::string_view mask) {
  auto dot = mask.find('.');
  int before = static_cast<int>(dot == std::string_view::npos ? mask.size() : dot);
  int after = dot == std::string_view::npos ? 0 : static_cast<int>(mask.size() - dot - 1);
  bool negative = value < 0;
  std::string sign = negative ? "-" : "";

  Decimal exact = sixteenDigits(value);
  Decimal shown;
  int kept = exact.pointPos + after;
  if (exact.isZero() || kept < 0) {
    shown = Decimal{};
  } else if (kept == 0) {
    // Nothing is kept but the first dropped digit still decides between zero
    // and one unit in the last decimal place.
    if (exact.digits[0] >= '5') shown = Decimal{"1", 1 - after};
  } else {
    shown = roundTo(exact, kept);
  }

  std::string fixed = fixedText(shown, after);
  int integerDigits = static_cast<int>(fixed.find('.'));
  int length = static_cast<int>(sign.size()) + integerDigits;
  if (length <= before) return std::string(before - length, ' ') + sign + fixed;
  if (length - before <= 4) return "%" + sign + fixed;

  // Far too wide: a mantissa with one integer position fewer than the mask,
  // and the exponent that goes with it.
  int mantissaDigits = before - 1;
  Decimal m = roundTo(exact, mantissaDigits + after);
  Decimal mantissa = m;
  mantissa.pointPos = mantissaDigits;
  std::string text = "%";
  text += negative ? '-' : ' ';
  text += fixedText(mantissa, after);
  text += 'E';
  text += exponentText(m.pointPos - mantissaDigits);
  return text;
}

std::string numberText(float value) {
  return numberTextOf(static_cast<double>(value), 7, 'E');
}

std::string numberText(double value) {
  return numberTextOf(value, 16, 'D');
}

double parseNumber(std::string_view text) {
  // Caps that keep the counters far from overflow yet far beyond any exponent
  // a double can reach, so a huge value still reads as a huge value.
  constexpr long long kExponentCap = 1'000'000;
  constexpr int kMaxSignificant = 18;

  size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
      ++pos;
  };
  auto peek = [&]() -> char {
    skipBlanks();
    return pos < text.size() ? text[pos] : '\0';
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

  bool negative = false;
  if (char c = peek(); c == '+' || c == '-') {
    negative = c == '-';
    ++pos;
  }

  std::string significant;
  long long scale = 0;  // power of ten applied to `significant`
  bool seenPoint = false;
  for (char c = peek(); isDigit(c) || (c == '.' && !seenPoint); c = peek()) {
    ++pos;
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (significant.empty() && c == '0') {
      if (seenPoint) --scale;
      continue;
    }
    if (static_cast<int>(significant.size()) < kMaxSignificant) {
      significant += c;
      if (seenPoint) --scale;
    } else if (!seenPoint && scale < kExponentCap) {
      ++scale;  // an unused integer digit still counts for the magnitude
    }
  }

  if (char c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++pos;
    bool exponentNegative = false;
    if (char s = peek(); s == '+' || s == '-') {
      exponentNegative = s == '-';
      ++pos;
    }
    long long exponent = 0;
    for (char d = peek(); isDigit(d); d = peek()) {
      ++pos;
      if (exponent < kExponentCap) exponent = exponent * 10 + (d - '0');
    }
    scale += exponentNegative ? -exponent : exponent;
  }

  if (significant.empty()) return 0;
  // Up to 15 digits and a power of ten up to 22 are both exact doubles, so
  // one multiplication or division rounds once, exactly as strtod would: the
  // receiver's fields all take this way.
  constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (significant.size() <= 15 && scale >= -22 && scale <= 22) {
    double digits = 0;
    for (char c : significant) digits = digits * 10 + (c - '0');
    const double power = kExactPowers[scale < 0 ? -scale : scale];
    const double result = scale < 0 ? digits / power : digits * power;
    return negative ? -result : result;
  }
  std::string scientific = significant + "e" + std::to_string(scale);
  errno = 0;
  double result = std::strtod(scientific.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(result)) throw OperationError(failure::kOverflow);
  return negative ? -result : result;
}

}  // namespace fixlog
