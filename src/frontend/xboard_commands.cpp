// The table of the xboard protocol's command words.
#include "frontend/xboard_commands.h"

#include <array>

#include "frontend/scan.h"

namespace {

struct CommandWord {
  std::string_view word;
  Command command;
};
// "protover" and "usermove" are found anywhere in the word, as front ends
// that prefix them are still understood; every other word must match whole.
constexpr std::array<CommandWord, 33> COMMAND_WORDS = {{
    {"perft", CMD_PERFT}, {"test", CMD_TEST},       {"xboard", CMD_XBOARD},     {"time", CMD_TIME},
    {"otim", CMD_OTIM},   {"level", CMD_LEVEL},     {"new", CMD_NEW},           {"setboard", CMD_SETBOARD},
    {"quit", CMD_QUIT},   {"random", CMD_RANDOM},   {"force", CMD_FORCE},       {"hint", CMD_HINT},
    {"white", CMD_WHITE}, {"black", CMD_BLACK},     {"sd", CMD_SD},             {"st", CMD_ST},
    {"nps", CMD_NPS},     {"hard", CMD_HARD},       {"easy", CMD_EASY},         {"analyze", CMD_ANALYZE},
    {"exit", CMD_EXIT},   {".", CMD_STATUS},        {"memory", CMD_MEMORY},     {"cores", CMD_CORES},
    {"go", CMD_GO},       {"undo", CMD_UNDO},       {"remove", CMD_REMOVE},     {"ping", CMD_PING},
    {"result", CMD_RESULT}, {"?", CMD_MOVE_NOW},
    {"option", CMD_OPTION}, {"exclude", CMD_EXCLUDE}, {"include", CMD_INCLUDE},
}};

}  // namespace

Command CommandOf(std::string_view word) {
  if (word.empty()) return CMD_NONE;
  if (word.find("protover") != std::string_view::npos) return CMD_PROTOVER;
  for (const CommandWord& entry : COMMAND_WORDS) {
    if (word == entry.word) return entry.command;
  }
  return word.find("usermove") != std::string_view::npos ? CMD_USERMOVE : CMD_NONE;
}

Command CommandOfLine(std::string_view line) { return CommandOf(TakeWord(line)); }
