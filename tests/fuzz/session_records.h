// The records that input.cpp keeps in its unnamed namespace, reachable by
// name from the session targets' reset (session_stream.h). The source is
// compiled for the fuzz targets from records/frontend_input.cpp, which
// includes it whole (its object takes the place of the source's own, so
// calls between sources still cross objects and the --wrap options still
// reach them) and binds these references to its records. A record the
// source renames or drops fails that file's build, so the reset never
// silently misses one. A source that keeps more such records gets a file of
// its own there, named as fuzz.sh names its object (frontend/input.cpp:
// frontend_input.cpp).
#pragma once

#include <array>
#include <cstddef>

#include "frontend/input.h"

namespace records {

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
