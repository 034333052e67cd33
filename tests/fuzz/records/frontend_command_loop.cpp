// frontend/command_loop.cpp for the fuzz targets, with its records bound to
// the names of session_records.h.
#include "frontend/command_loop.cpp"

#include "session_records.h"

namespace records {
SearchProgress& LastProgress = ::LastProgress;
MoveList& ExcludedMoves = ::ExcludedMoves;
int& ExcludedCount = ::ExcludedCount;
unsigned& ExcludedAt = ::ExcludedAt;
bool& OwnMoveDropped = ::OwnMoveDropped;
bool& CommandQueued = ::CommandQueued;
bool& PonderDue = ::PonderDue;
int& PonderPly = ::PonderPly;
std::string& PonderedReply = ::PonderedReply;
}  // namespace records
