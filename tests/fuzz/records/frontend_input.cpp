// frontend/input.cpp for the fuzz targets, with a fresh input record for
// the reset of session_records.h.
#include "frontend/input.cpp"

#include "session_records.h"

void records::FreshInputBuffer() { In = InputBuffer{}; }
