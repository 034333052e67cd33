// What the session targets' reset (session_stream.h) needs from the
// records that a source keeps in its unnamed namespace. The source is
// compiled for the fuzz targets from records/DIR_NAME.cpp, named as fuzz.sh
// names its object (frontend/input.cpp: frontend_input.cpp), which includes
// it whole (its object takes the place of the source's own, so calls between
// sources still cross objects and the --wrap options still reach them) and
// adds what is declared here. A record the source renames or drops fails
// that file's build, so the reset never silently misses one.
#pragma once

namespace records {

// frontend/input.cpp: its one record, InputBuffer In, as it is at start-up.
void FreshInputBuffer();

}  // namespace records
