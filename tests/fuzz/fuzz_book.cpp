// Fuzz target: an arbitrary file as "book.bin", probed for the initial
// position and for the position after 1. e4.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/attacks.h"
#include "book/book.h"
#include "frontend/position_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (InitBoardTables(), true);
  (void)ready;
  FILE* file = tmpfile();
  if (!file) return 0;
  if (size && fwrite(data, 1, size, file) != size) {
    fclose(file);
    return 0;
  }
  BookFile = file;
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"}) {
    FenPosition read;
    if (ReadFen(fen, WHITE, read) == FEN_READ) ProbeBook(read.pos, read.mailbox, read.side, NO_MOVE);
  }
  BookFile = nullptr;
  fclose(file);
  return 0;
}
