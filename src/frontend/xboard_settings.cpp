// The xboard protocol's settings commands, each the few lines that read it.
#include "frontend/xboard_settings.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "frontend/engine_name.h"
#include "frontend/options.h"
#include "frontend/scan.h"
#include "search/tt.h"

namespace {

// "time": the engine's clock, and from it the budget of the next move and
// the limit of the emergency stop.
void ReadClock(XboardSession& x, std::string_view line) {
  ScanNumbers(line, "time", false, {&x.clockTime});
  SetClock(x.shared, x.clockTime, x.incrementMs);
  x.clockGiven = true;
}

// "level MOVES BASE INCREMENT": the base is minutes, or minutes and seconds
// as "M:SS" (only its minutes are kept, as the clock until the next "time"),
// the increment seconds with an optional fraction ("0.5"). The scan stops at
// the first field that does not read, leaving that setting and the later
// ones as they were. A "level" ends a fixed time per move.
void SetLevel(XboardSession& x, std::string_view line) {
  x.fixedMoveMs = -1;
  if (!TakeLiteral(line, "level") || !TakeInt(line, false, x.movesPerSession) || !TakeInt(line, false, x.clockTime)) {
    return;
  }
  int seconds = 0;
  if (TakeLiteral(line, ":") && !TakeInt(line, false, seconds)) return;
  TakeDecimal(line, 1000, x.incrementMs);
}

// "st SECONDS": every move takes this long (a fraction allowed), until "level".
void SetMoveTime(XboardSession& x, std::string_view line) {
  int64_t ms = 0;
  if (!TakeLiteral(line, "st") || !TakeDecimal(line, 1000, ms)) return;
  x.fixedMoveMs = std::max<int64_t>(0, ms);
  x.clockGiven = true;
}

// "memory": a new, empty table of the asked size, or the old size kept when
// that size cannot be used; the comment line then gives the size the table
// has (in the command's megabytes, and in entries). The same size again
// empties the table in place; a table that an earlier shortage left smaller
// than its setting is asked for again, and a shortage is said as for any size.
void SetMemory(const XboardSession& x, std::string_view line) {
  int megabytes = HashMemoryMB;
  ScanNumbers(line, "memory", true, {&megabytes});
  ResizeTable(x.shared.protocol, megabytes, "memory", false);
}

// "option NAME=VALUE": the setting of an option of the feature lines, the
// name as announced, the value up to the line's end without the blanks
// around it.
void SetOption(XboardSession& x, std::string_view line) {
  TakeWord(line);  // the command word
  SkipBlanks(line);
  const size_t equals = line.find('=');
  std::string_view name = line.substr(0, equals), value;
  if (equals != std::string_view::npos) value = line.substr(equals + 1);
  SkipBlanks(value);
  while (!name.empty() && COMMAND_BLANKS.find(name.back()) != std::string_view::npos) name.remove_suffix(1);
  while (!value.empty() && COMMAND_BLANKS.find(value.back()) != std::string_view::npos) value.remove_suffix(1);
  SetOptionByName(x.shared, OptionProtocol::XBOARD, name, value);
}

// The feature lines that answer "protover". With ping=1 xboard sends
// "ping N" after each game's set-up and drops any move that reaches it before
// the "pong N", so that the move of a game that ended while the engine
// thought never counts as the first move of the next game.
// With nps=1 a front end may count the engine's time in nodes ("nps"); with
// exclude=1 it may leave root moves out of an analysis ("exclude", "include").
// The options (frontend/options.h) come before done=1, so that xboard has
// them all before it sends the settings of its command line ("-firstOptions").
constexpr std::array<const char*, 12> FEATURE_LINES = {
    "feature myname=\"" ENGINE_NAME "\"", "feature reuse=1", "feature setboard=1", "feature memory=1",
    "feature smp=1",                      "feature usermove=1", "feature san=0",   "feature time=1",
    "feature debug=1",                    "feature ping=1",     "feature nps=1",   "feature exclude=1",
};

// "protover": the feature lines.
void SendFeatures() {
  for (const char* feature : FEATURE_LINES) std::printf("%s\n", feature);
  AnnounceOptions(OptionProtocol::XBOARD);
  std::printf("feature done=1\n");
}

// "ping N": "pong N" with the same text. Every command before the ping has
// been carried out when the pong is printed.
void AnswerPing(std::string_view line) {
  const std::string_view number = ScanArgument(line, "ping");
  std::printf("pong%s%.*s\n", number.empty() ? "" : " ", int(number.size()), number.data());
}

}  // namespace

void ForgetSearchLimits(XboardSession& x) {
  x.maxDepth = MAX_DEPTH_DEFAULT;
  x.depthGiven = false;
  x.nodesPerSecond = 0;
}

bool RunSetting(XboardSession& x, Command command, std::string_view line) {
  switch (command) {
    case CMD_XBOARD:
      x.xboardMode = true;
      std::fputs("feature done=0\n", stdout);
      return true;
    case CMD_PROTOVER: SendFeatures(); return true;
    case CMD_TIME: ReadClock(x, line); return true;
    case CMD_OTIM: ScanNumbers(line, "otim", false, {&x.opponentTime}); return true;
    case CMD_LEVEL: SetLevel(x, line); return true;
    case CMD_SD:
      ScanNumbers(line, "sd", true, {&x.maxDepth});
      x.depthGiven = true;
      return true;
    case CMD_ST: SetMoveTime(x, line); return true;
    case CMD_NPS:
      ScanNumbers(line, "nps", false, {&x.nodesPerSecond});
      x.nodesPerSecond = std::max(x.nodesPerSecond, 0);
      return true;
    case CMD_HARD: x.ponderMode = true; return true;
    case CMD_EASY: x.ponderMode = false; return true;
    case CMD_MEMORY: SetMemory(x, line); return true;
    case CMD_CORES: ScanNumbers(line, "cores", true, {&x.coreCount}); return true;
    case CMD_PING: AnswerPing(line); return true;
    case CMD_OPTION: SetOption(x, line); return true;
    default: return false;
  }
}
