// frontend/session.cpp for the fuzz targets, with its records bound to the
// names of session_records.h.
#include "frontend/session.cpp"

#include <type_traits>

#include "session_records.h"

static_assert(std::is_trivially_copyable_v<decltype(KeptLines)>, "KeptLines is reset as its bytes");

namespace records {
std::byte* const KeptLinesBytes = reinterpret_cast<std::byte*>(&::KeptLines);
const size_t KeptLinesSize = sizeof(::KeptLines);
int& KeptCount = ::KeptCount;
void (*&ProtocolShow)(const ThinkingLine& line) = ::ProtocolShow;
int& ShownLines = ::ShownLines;
uint64_t& ChoiceRandom = ::ChoiceRandom;
}  // namespace records
