// frontend/command_loop.cpp for the fuzz targets, with its records bound to
// the names of session_records.h.
#include "frontend/command_loop.cpp"

#include "session_records.h"

// A field added to OwnMoveListening must be added to the reset too.
static_assert(sizeof(OwnMoveListening) == 16, "OwnMoveListening has a field the reset does not know");

namespace records {
SearchProgress& LastProgress = ::LastProgress;
MoveList& ExcludedMoves = ::ExcludedMoves;
int& ExcludedCount = ::ExcludedCount;
unsigned& ExcludedAt = ::ExcludedAt;
bool& OwnListeningDepthOnly = ::OwnListening.depthOnly;
int64_t& OwnListeningOrphanedAtMs = ::OwnListening.orphanedAtMs;
bool& PonderHitHeard = ::PonderHitHeard;
bool& PonderDue = ::PonderDue;
int& PonderPly = ::PonderPly;
std::string& PonderedReply = ::PonderedReply;
}  // namespace records
