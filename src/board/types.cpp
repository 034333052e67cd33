// Definition of the process-wide counter declared in types.h.
#include "board/types.h"

uint32_t NodeCount = 0;
