// frontend/input.cpp for the fuzz targets, with its record's fields bound
// to the names of session_records.h.
#include "frontend/input.cpp"

#include "session_records.h"

namespace records {
InputArray& InputBytes = In.bytes;
size_t& InputHead = In.head;
size_t& InputTail = In.tail;
int& InputFd = In.fd;
bool& InputEndRead = In.ended;
size_t& InputSeen = In.seen;
size_t& InputLastFrom = In.lastFrom;
size_t& InputLastEnd = In.lastEnd;
size_t& InputMaxLength = In.maxLength;
LongLines& InputRule = In.rule;
bool& InputDiscarding = In.discarding;
std::array<size_t, 16>& InputRefused = In.refused;
size_t& InputRefusedCount = In.refusedCount;
InputArray& InputLineCopy = In.line;
}  // namespace records
