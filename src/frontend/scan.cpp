// The line and word scanner: blanks, words, literals and sscanf-style numbers.
#include "frontend/scan.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Value of a digit in base, or -1.
constexpr int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // Letters get 10 to 15 whatever the base, so this test is what rejects them in decimal and
  // rejects '8' in octal.
  return v < base ? v : -1;
}

// True when c is one of blanks.
constexpr bool IsBlank(char c, std::string_view blanks) { return blanks.find(c) != std::string_view::npos; }

// Drops the blanks and the sign before a number; true for a minus.
bool TakeSign(std::string_view& t) {
  SkipBlanks(t);
  // Without a sign the blanks are still gone, so the caller finds its first digit at t[0].
  if (t.empty() || (t[0] != '+' && t[0] != '-')) return false;
  const bool negative = t[0] == '-';
  t.remove_prefix(1);
  return negative;
}

}  // namespace

void SkipBlanks(std::string_view& text, std::string_view blanks) {
  size_t n = 0;
  while (n < text.size() && IsBlank(text[n], blanks)) ++n;
  text.remove_prefix(n);
}

std::string_view TakeWord(std::string_view& text, std::string_view blanks) {
  SkipBlanks(text, blanks);
  size_t n = 0;
  while (n < text.size() && !IsBlank(text[n], blanks)) ++n;
  // The word is a view into the caller's buffer, valid only while that buffer lives; the blank
  // after it stays in text.
  const std::string_view word = text.substr(0, n);
  text.remove_prefix(n);
  return word;
}

bool TakeLiteral(std::string_view& text, std::string_view literal) {
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  return true;
}

bool TakeInt(std::string_view& text, bool anyBase, int& value) {
  // Work on a copy, so that a failed read leaves text with its blanks and sign still in place.
  std::string_view t = text;
  const bool negative = TakeSign(t);
  int base = 10;
  if (anyBase && !t.empty() && t[0] == '0') {
    base = 8;
    // The prefix counts only with a hex digit behind it: "0x1F" gives 31, while "0xg" reads as
    // octal 0 and leaves "xg".
    if (t.size() >= 3 && (t[1] == 'x' || t[1] == 'X') && DigitValue(t[2], 16) >= 0) {
      base = 16;
      t.remove_prefix(2);
    }
  }
  if (t.empty() || DigitValue(t[0], base) < 0) return false;
  // Saturate just past the int range; the digits are still consumed.
  constexpr int64_t CAP = int64_t(INT_MAX) + 2;
  int64_t magnitude = 0;
  while (!t.empty() && DigitValue(t[0], base) >= 0) {
    // Capping at each digit keeps the product within 64 bits however long the number is. CAP lies
    // beyond INT_MIN's magnitude too, so -2147483648 stays exact and anything lower clamps.
    magnitude = std::min(CAP, magnitude * base + DigitValue(t[0], base));
    t.remove_prefix(1);
  }
  value = int(std::clamp<int64_t>(negative ? -magnitude : magnitude, INT_MIN, INT_MAX));
  text = t;
  return true;
}

bool TakeDecimal(std::string_view& text, int64_t scale, int64_t& value) {
  std::string_view t = text;
  const bool negative = TakeSign(t);
  constexpr int64_t CAP = 1'000'000'000'000'000;
  int64_t whole = 0, fraction = 0, unit = scale;
  bool digits = false;
  while (!t.empty() && DigitValue(t[0], 10) >= 0) {
    whole = std::min(CAP, whole * 10 + DigitValue(t[0], 10));
    digits = true;
    t.remove_prefix(1);
  }
  if (!t.empty() && t[0] == '.') {
    t.remove_prefix(1);
    while (!t.empty() && DigitValue(t[0], 10) >= 0) {
      // With scale 1000, "1.2345" adds 200, 30 and 4; unit is then 1, so the 5 is consumed but
      // adds nothing.
      if (unit >= 10) {
        unit /= 10;
        fraction += DigitValue(t[0], 10) * unit;
      }
      digits = true;
      t.remove_prefix(1);
    }
  }
  // "5." and ".5" both pass, a lone "." or sign does not.
  if (!digits) return false;
  // With whole at its cap, scale 1000 makes 10^18, which still fits; a scale near 10,000 would
  // overflow before the min.
  const int64_t magnitude = std::min(CAP, whole * scale + fraction);
  value = negative ? -magnitude : magnitude;
  text = t;
  return true;
}

void ScanNumbers(std::string_view line, std::string_view command, bool anyBase, std::initializer_list<int*> targets) {
  // Only a prefix is matched and TakeInt needs no blank first, so the number may follow the
  // command directly.
  if (!TakeLiteral(line, command)) return;
  for (int* target : targets) {
    if (!TakeInt(line, anyBase, *target)) return;
  }
}

std::string_view ScanArgument(std::string_view line, std::string_view command) {
  if (!TakeLiteral(line, command)) return {};
  return TakeWord(line);
}

bool SameAnyCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
