// Definitions of the process-wide records declared in types.h.
#include "board/types.h"

std::array<HashKey, KEY_HISTORY_SIZE> KeyHistory{};
int GamePly = 0;
int RepetitionFloor = 0;

int MaxDepth = MAX_DEPTH_DEFAULT;
uint32_t NodeCount = 0;
