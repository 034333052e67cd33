// frontend/input.cpp for the fuzz targets, with its records bound to the
// names of session_records.h.
#include "frontend/input.cpp"

#include "session_records.h"

namespace records {
InputArray& InputBytes = ::Input;
size_t& InputHead = ::Head;
size_t& InputTail = ::Tail;
int& InputFd = ::Fd;
bool& InputEndRead = ::Ended;
size_t& InputSeen = ::Seen;
size_t& InputLastFrom = ::LastFrom;
size_t& InputLastEnd = ::LastEnd;
size_t& InputMaxLength = ::MaxLength;
LongLines& InputRule = ::Rule;
bool& InputDiscarding = ::Discarding;
std::array<size_t, 16>& InputRefused = ::Refused;
size_t& InputRefusedCount = ::RefusedCount;
InputArray& InputLineCopy = ::Line;
}  // namespace records
