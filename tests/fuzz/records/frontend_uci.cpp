// frontend/uci.cpp for the fuzz targets, with its records bound to the names
// of session_records.h.
#include "frontend/uci.cpp"

#include "session_records.h"

// A field added to GoCommand must be added to the reset too.
static_assert(sizeof(GoCommand) == sizeof(SearchRequest) + 8, "GoCommand has a field the reset does not know");

namespace records {
bool& PonderOption = ::PonderOption;
int& MultiPvLines = ::MultiPvLines;
MoveList& OnlyMoves = ::OnlyMoves;
SearchRequest& GoingRequest = ::Going.request;
SearchEnd& GoingOwnEnd = ::Going.ownEnd;
bool& GoingPonder = ::Going.ponder;
bool& GoQueued = ::GoQueued;
}  // namespace records
