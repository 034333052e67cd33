// The engine's options, one row each, for both protocols: UCI's "option
// name ..." lines and "setoption", xboard's "feature option=..." lines and
// "option NAME=VALUE" are all read from the one table. A row holds the
// option's name, type, defaults, range and setting; the checks of a value
// and their messages are written once, here.
#pragma once

#include <cstdint>
#include <string_view>

struct Session;

// The kind of value an option takes.
enum class OptionType : uint8_t {
  SPIN,    // a whole number in a range
  CHECK,   // on or off: UCI's true/false, xboard's 1/0
  FILE,    // a path: UCI's "string", xboard's "-file"
  BUTTON,  // no value: the setting is an action
};

// Which protocols offer an option.
enum OptionOffer : uint8_t { IN_UCI = 1, IN_XBOARD = 2, IN_BOTH = IN_UCI | IN_XBOARD };

// What a spin does with a number outside its range.
enum class OutOfRange : uint8_t {
  KEEP,   // the old value stays, and the engine says so
  CLAMP,  // the nearer end is taken, and the engine says so
};

// A value the table has checked: for a spin a number in range, for a check 0
// or 1, for a file its text.
struct OptionValue {
  int number = 0;
  std::string_view text;
};

struct OptionRow {
  std::string_view name;
  OptionType type;
  uint8_t offer;
  int uciDefault;     // a spin's number or a check's 0/1, as UCI announces it
  int xboardDefault;  // the same for xboard (Move Overhead is 0 there, so that its clock rule stays)
  int min, max;       // a spin's range
  OutOfRange outOfRange;
  std::string_view defaultText;  // a file's default
  // The option's value now, for the messages that keep it.
  int (*current)(const Session& session);
  // Applies a checked value.
  void (*set)(Session& session, const OptionValue& value);
};

// The protocol whose words an option line is in.
enum class OptionProtocol : uint8_t { UCI, XBOARD };

// UCI's default of the option named `name` (0 for a name the table lacks).
int UciDefaultOf(std::string_view name);
// The announcement lines of the options `protocol` offers.
void AnnounceOptions(OptionProtocol protocol);
// Sets the option named `name` (UCI: in any case; xboard: exactly) to the
// text `value`. A value the option cannot take keeps or clamps it, and the
// engine says so in the protocol's comment form; an unknown name is ignored,
// as an unknown command is.
void SetOptionByName(Session& session, OptionProtocol protocol, std::string_view name, std::string_view value);
