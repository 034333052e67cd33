// The table of options and the one reading of a value for both protocols.
#include "frontend/options.h"

#include <array>
#include <cstdio>
#include <string>

#include "book/book.h"
#include "frontend/report.h"
#include "frontend/scan.h"
#include "frontend/session.h"
#include "search/strength.h"
#include "search/tt.h"

namespace {

// The rows' settings: each applies a value the table has checked.
void SetHash(Session& session, const OptionValue& value) {
  // Nothing is kept in session.options for this row: HashNow reads the size back from
  // HashMemoryMB, so a message quotes the table's own figure.
  ResizeTable(session.protocol, value.number, "Hash", true);
}
void ClearHash(Session&, const OptionValue&) { TTClear(); }
void SetPonder(Session& session, const OptionValue& value) { session.options.ponder = value.number != 0; }
void SetThreads(Session&, const OptionValue&) {}  // one thread is all there is
void SetMoveOverhead(Session& session, const OptionValue& value) { session.options.moveOverheadMs = value.number; }
void SetOwnBook(Session& session, const OptionValue& value) { session.options.ownBook = value.number != 0; }
void SetBookFile(Session& session, const OptionValue& value) {
  // The value is only a view into the caller's text, so the path is copied into a string of its
  // own before the book is opened.
  if (!OpenBookAt(std::string(value.text))) {
    PrintComment(session.protocol, "Book File %.*s cannot be read: no book until another is named",
                 int(value.text.size()), value.text.data());
  }
}
void SetMultiPv(Session& session, const OptionValue& value) { session.options.multiPv = value.number; }
void SetLimitStrength(Session& session, const OptionValue& value) { session.options.limitStrength = value.number != 0; }
void SetStrengthElo(Session& session, const OptionValue& value) { session.options.strengthElo = value.number; }

// The rows' current values, for the messages that keep them.
int NoValue(const Session&) { return 0; }
int HashNow(const Session&) { return HashMemoryMB; }
int PonderNow(const Session& session) { return session.options.ponder; }
int ThreadsNow(const Session&) { return 1; }
int MoveOverheadNow(const Session& session) { return session.options.moveOverheadMs; }
int OwnBookNow(const Session& session) { return session.options.ownBook; }
int MultiPvNow(const Session& session) { return session.options.multiPv; }
int LimitStrengthNow(const Session& session) { return session.options.limitStrength; }
int StrengthEloNow(const Session& session) { return session.options.strengthElo; }

// MAX_MOVES is also the upper end of the MultiPV row, so changing the constant would change what
// UCI is told and where SpinValue clamps; the build stops here instead.
static_assert(MAX_MOVES == 218, "MultiPV's maximum is the most moves a position has");

// Every option, in the order the protocols announce them. UCI's Move
// Overhead is 10 ms, for a GUI's own delays and a network's; xboard's is 0,
// so that its clock rule stays as it always was.
const auto OPTIONS = std::to_array<OptionRow>({
    {"Hash", OptionType::SPIN, IN_UCI, DEFAULT_HASH_MB, DEFAULT_HASH_MB, TT_MIN_MB, TT_MAX_MB, OutOfRange::KEEP, {},
     HashNow, SetHash},
    {"Clear Hash", OptionType::BUTTON, IN_UCI, 0, 0, 0, 0, OutOfRange::KEEP, {}, NoValue, ClearHash},
    {"Ponder", OptionType::CHECK, IN_UCI, 0, 0, 0, 1, OutOfRange::KEEP, {}, PonderNow, SetPonder},
    {"Threads", OptionType::SPIN, IN_BOTH, 1, 1, 1, 1, OutOfRange::KEEP, {}, ThreadsNow, SetThreads},
    {"Move Overhead", OptionType::SPIN, IN_BOTH, 10, 0, 0, 5000, OutOfRange::KEEP, {}, MoveOverheadNow,
     SetMoveOverhead},
    {"OwnBook", OptionType::CHECK, IN_BOTH, 1, 1, 0, 1, OutOfRange::KEEP, {}, OwnBookNow, SetOwnBook},
    {"Book File", OptionType::FILE, IN_BOTH, 0, 0, 0, 0, OutOfRange::KEEP, "book.bin", NoValue, SetBookFile},
    {"MultiPV", OptionType::SPIN, IN_UCI, 1, 1, 1, MAX_MOVES, OutOfRange::CLAMP, {}, MultiPvNow, SetMultiPv},
    {"UCI_LimitStrength", OptionType::CHECK, IN_BOTH, 0, 0, 0, 1, OutOfRange::KEEP, {}, LimitStrengthNow,
     SetLimitStrength},
    {"UCI_Elo", OptionType::SPIN, IN_BOTH, STRENGTH_ELO_DEFAULT, STRENGTH_ELO_DEFAULT, STRENGTH_ELO_MIN,
     STRENGTH_ELO_MAX, OutOfRange::CLAMP, {}, StrengthEloNow, SetStrengthElo},
});

// The row of a name as the protocol writes it, or null.
const OptionRow* RowOf(OptionProtocol protocol, std::string_view name) {
  const bool uci = protocol == OptionProtocol::UCI;
  for (const OptionRow& row : OPTIONS) {
    // A row the protocol is not offered counts as absent. "Hash" from xboard finds no row although
    // UCI has one, and SetOptionByName then ignores it.
    if ((row.offer & (uci ? IN_UCI : IN_XBOARD)) == 0) continue;
    // UCI's "ownbook" finds OwnBook; from xboard the same spelling finds nothing.
    if (uci ? SameAnyCase(row.name, name) : row.name == name) return &row;
  }
  return nullptr;
}

// A check's value: UCI's true or false in any case, xboard's whole number
// (0 off, anything else on); -1 for anything else.
int CheckValue(OptionProtocol protocol, std::string_view text) {
  std::string_view rest = text;
  if (protocol == OptionProtocol::XBOARD) {
    int number = 0;
    // The condition covers both tests, a number and no word after it. So "0" gives 0, "2" gives 1,
    // and "1 x" gives -1 because a word is left over.
    return TakeInt(rest, false, number) && TakeWord(rest).empty() ? number != 0 : -1;
  }
  const std::string_view word = TakeWord(rest);
  // A second word spoils the value: "true false" gives -1 rather than the first word's answer.
  if (!TakeWord(rest).empty()) return -1;
  return SameAnyCase(word, "true") ? 1 : SameAnyCase(word, "false") ? 0 : -1;
}

// A spin's value, checked against its range; false when the old value stays.
bool SpinValue(const Session& session, const OptionRow& row, std::string_view text, int& number) {
  const int name = int(row.name.size()), size = int(text.size());
  std::string_view rest = text;
  // The number must stand alone. On failure, whatever is in `number` is of no use, since false
  // makes the caller return before the setter runs.
  if (!TakeInt(rest, false, number) || !TakeWord(rest).empty()) {
    PrintComment(session.protocol, "%.*s %.*s: not a number; it stays %i", name, row.name.data(), size,
                 text.data(), row.current(session));
    return false;
  }
  // Both ends belong to the range, so Threads, with 1 to 1, takes 1 and nothing else.
  if (number >= row.min && number <= row.max) return true;
  // With Move Overhead at 10, a value of 6000 is over 5000: the message says it stays 10, and
  // false keeps the setter from running.
  if (row.outOfRange == OutOfRange::KEEP) {
    PrintComment(session.protocol, "%.*s %i: not %i to %i; it stays %i", name, row.name.data(), number, row.min,
                 row.max, row.current(session));
    return false;
  }
  // The number asked for is saved before it is overwritten, because the message names both.
  // MultiPV 500 becomes 218 and MultiPV 0 becomes 1; true then lets the setter apply the clamped
  // number.
  const int asked = number;
  number = number < row.min ? row.min : row.max;
  PrintComment(session.protocol, "%.*s %i: from %i to %i; it is %i", name, row.name.data(), asked, row.min,
               row.max, number);
  return true;
}

}  // namespace

int UciDefaultOf(std::string_view name) {
  const OptionRow* row = RowOf(OptionProtocol::UCI, name);
  // A result of 0 does not tell an unknown name from a row whose default is 0, such as Ponder.
  return row != nullptr ? row->uciDefault : 0;
}

void AnnounceOptions(OptionProtocol protocol) {
  const bool uci = protocol == OptionProtocol::UCI;
  for (const OptionRow& row : OPTIONS) {
    // The same test as in RowOf, so a protocol is told of exactly the options it can set.
    if ((row.offer & (uci ? IN_UCI : IN_XBOARD)) == 0) continue;
    // The defaults come from the table, not from the session: Move Overhead is announced as 10 to
    // UCI and 0 to xboard whatever its value is now.
    const int name = int(row.name.size()), fallback = uci ? row.uciDefault : row.xboardDefault;
    const int text = int(row.defaultText.size());
    if (uci) {
      std::printf("option name %.*s type ", name, row.name.data());
      switch (row.type) {
        case OptionType::SPIN: std::printf("spin default %i min %i max %i\n", fallback, row.min, row.max); break;
        case OptionType::CHECK: std::printf("check default %s\n", fallback ? "true" : "false"); break;
        case OptionType::FILE: std::printf("string default %.*s\n", text, row.defaultText.data()); break;
        case OptionType::BUTTON: std::printf("button\n"); break;
      }
      // The UCI line is complete here; without this the row would be printed a second time in
      // xboard's form.
      continue;
    }
    // This opens a quote that each case below must close along with the line, giving for example
    // feature option="Move Overhead -spin 0 0 5000". A new option type needs a case in both
    // switches.
    std::printf("feature option=\"%.*s ", name, row.name.data());
    switch (row.type) {
      case OptionType::SPIN: std::printf("-spin %i %i %i\"\n", fallback, row.min, row.max); break;
      case OptionType::CHECK: std::printf("-check %i\"\n", fallback); break;
      case OptionType::FILE: std::printf("-file %.*s\"\n", text, row.defaultText.data()); break;
      case OptionType::BUTTON: std::printf("-button\"\n"); break;
    }
  }
}

void SetOptionByName(Session& session, OptionProtocol protocol, std::string_view name, std::string_view value) {
  const OptionRow* row = RowOf(protocol, name);
  if (row == nullptr) return;
  OptionValue checked;
  // The text goes along unchecked for every type, while the number stays 0 unless a case below
  // fills it in.
  checked.text = value;
  switch (row->type) {
    case OptionType::SPIN:
      // SpinValue has already printed its message when it returns false, so nothing more is said
      // here.
      if (!SpinValue(session, *row, value, checked.number)) return;
      break;
    case OptionType::CHECK:
      checked.number = CheckValue(protocol, value);
      // Only -1 marks a bad value, as 0 is a valid "off". With Ponder off, UCI's "maybe" is
      // answered with "Ponder maybe: not true or false; it stays false".
      if (checked.number < 0) {
        PrintComment(session.protocol, "%.*s %.*s: not %s; it stays %s", int(row->name.size()), row->name.data(),
                     int(value.size()), value.data(), protocol == OptionProtocol::UCI ? "true or false" : "1 or 0",
                     row->current(session) ? (protocol == OptionProtocol::UCI ? "true" : "1")
                                           : (protocol == OptionProtocol::UCI ? "false" : "0"));
        return;
      }
      break;
    // Nothing is checked for these two: SetBookFile itself reports a path that cannot be opened,
    // and ClearHash ignores the value. Their rows can use NoValue because only spins and checks
    // ask for the current value.
    case OptionType::FILE:
    case OptionType::BUTTON:
      break;
  }
  // The one place where a setter is called. Each refusal above returns first, so setters can store
  // the number without testing it again; a value equal to the current one is still applied.
  row->set(session, checked);
}
