// The line and word scanner every reader of input text shares: words split
// at blanks, literals, and numbers read the way sscanf reads them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

// The blanks of the C locale, which delimit the words and numbers of a command line.
inline constexpr std::string_view COMMAND_BLANKS = " \t\n\v\f\r";
// The blanks between the fields of FEN text: a vertical tab or a form feed
// there belongs to the field it stands in (and so makes the field unreadable).
inline constexpr std::string_view FEN_BLANKS = " \t\r\n";

// Drops leading blanks, as a blank in a scan format or a %d/%i/%s conversion does.
void SkipBlanks(std::string_view& text, std::string_view blanks = COMMAND_BLANKS);
// The next word, like %s; empty when only blanks remain.
std::string_view TakeWord(std::string_view& text, std::string_view blanks = COMMAND_BLANKS);
// Matches a literal at the very start of text (no blanks skipped), consuming it.
bool TakeLiteral(std::string_view& text, std::string_view literal);
// An integer like %d (anyBase false: decimal) or %i (anyBase true: 0x for hex,
// a leading 0 for octal). A number out of the int range is clamped to it.
// False, with nothing stored, when no digit follows.
bool TakeInt(std::string_view& text, bool anyBase, int& value);
// A decimal number with an optional fraction ("3", "0.5", "-1.25"), in units
// of 1/scale: with scale 1000, "0.5" gives 500. Digits past the unit are
// dropped, and the value is clamped to +-10^15. False, with nothing stored,
// when no digit follows.
bool TakeDecimal(std::string_view& text, int64_t scale, int64_t& value);
// Scans "<command> N N ..." into targets in order, as sscanf does: the command
// must open the line, and the first number that does not scan stops the scan,
// leaving it and the later targets unchanged.
void ScanNumbers(std::string_view line, std::string_view command, bool anyBase, std::initializer_list<int*> targets);
// Whether two words are the same but for the case of their letters (UCI's
// option names and values).
bool SameAnyCase(std::string_view a, std::string_view b);
// The word after "<command> " (the move of "usermove", the result of
// "result"), or empty when the line does not open with the command.
std::string_view ScanArgument(std::string_view line, std::string_view command);
