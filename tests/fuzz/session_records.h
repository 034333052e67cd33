// The records that the front-end sources keep in their unnamed namespaces,
// reachable by name from the session targets' reset (session_stream.h). Each
// source is compiled for the fuzz targets from records/DIR_NAME.cpp, which
// includes the source whole (its object takes the place of the source's own,
// so calls between sources still cross objects and the --wrap options still
// reach them) and binds these references to its records. A record the
// source renames or drops fails that file's build, so the reset never
// silently misses one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/types.h"
#include "frontend/input.h"
#include "search/search.h"

namespace records {

// frontend/command_loop.cpp
extern SearchProgress& LastProgress;
extern MoveList& ExcludedMoves;
extern int& ExcludedCount;
extern unsigned& ExcludedAt;
extern bool& OwnListeningDepthOnly;  // OwnListening, an OwnMoveListening (a type of that source): its fields
extern int64_t& OwnListeningOrphanedAtMs;
extern bool& PonderHitHeard;
extern bool& PonderDue;
extern int& PonderPly;
extern std::string& PonderedReply;

// frontend/uci.cpp ("Going" is a GoCommand, a type of that source: its
// fields one by one)
extern bool& PonderOption;
extern int& MultiPvLines;
extern MoveList& OnlyMoves;
extern SearchRequest& GoingRequest;
extern SearchEnd& GoingOwnEnd;
extern bool& GoingPonder;
extern bool& GoQueued;

// frontend/session.cpp (KeptLines, an array of a type of that source, as its bytes)
extern std::byte* const KeptLinesBytes;
extern const size_t KeptLinesSize;
extern int& KeptCount;
extern void (*&ProtocolShow)(const ThinkingLine& line);
extern int& ShownLines;
extern uint64_t& ChoiceRandom;

// frontend/input.cpp
using InputArray = std::array<char, INPUT_BUFFER_SIZE>;
extern InputArray& InputBytes;
extern size_t& InputHead;
extern size_t& InputTail;
extern int& InputFd;
extern bool& InputEndRead;
extern size_t& InputSeen;
extern size_t& InputLastFrom;
extern size_t& InputLastEnd;
extern size_t& InputMaxLength;
extern LongLines& InputRule;
extern bool& InputDiscarding;
extern std::array<size_t, 16>& InputRefused;
extern size_t& InputRefusedCount;
extern InputArray& InputLineCopy;

}  // namespace records
