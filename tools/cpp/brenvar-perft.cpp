// Developer tool: standard perft over the engine's own generator, make and unmake.
//   brenvar-perft [--divide] DEPTH FEN
// With --divide, one line "<move> <count>" per root move; always a last line "nodes <N>".
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"

namespace {

// Counts the leaf positions a FEN leads to at a given depth. After the arguments are checked, the
// board tables are built, the FEN is read, and the tree is counted whole or split by root move.
// Bad arguments and a refused FEN return 2 with a message on stderr, so stdout carries only
// counts.
int Usage() {
  std::fprintf(stderr, "usage: brenvar-perft [--divide] DEPTH FEN\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  bool divide = false;
  if (arg < argc && std::string_view(argv[arg]) == "--divide") {
    divide = true;
    ++arg;
  }
  // The FEN must arrive as one quoted argument, since its spaces would otherwise split it.
  if (argc - arg != 2) return Usage();
  char* end = nullptr;
  const long depth = std::strtol(argv[arg], &end, 10);
  // Rejects text without digits and trailing characters such as "5x"; a number too large for long
  // saturates and fails the upper limit.
  if (end == argv[arg] || *end != '\0' || depth < 0 || depth > 64) return Usage();

  InitBoardTables();
  std::FILE* out = stdout;
  FenPosition fen;
  if (const FenRefusal refusal = ReadFen(argv[arg + 1], WHITE, fen); refusal != FEN_READ) {
    std::fprintf(stderr, "brenvar-perft: refused FEN (%s): %s\n", FenRefusalText(refusal), argv[arg + 1]);
    return 2;
  }
  uint64_t total = 0;
  // Depth 0 has no root moves to list, so it takes the other branch even with --divide.
  if (divide && depth > 0) {
    MoveList list;
    const int n = GenerateMoves(fen.pos, fen.mailbox, list, fen.side, fen.lastMove);
    for (int i = 0; i < n; ++i) {
      MakeMove(fen.pos, fen.mailbox, list[i], fen.side, WITHOUT_KEY, fen.lastMove);
      const uint64_t count = PerftLeaves(fen.pos, fen.mailbox, !fen.side, int(depth) - 1, list[i]);
      // The list belongs to the root position, which must be restored before the next move is
      // made.
      UnmakeMove(fen.pos, fen.mailbox, list[i], fen.side, WITHOUT_KEY, 0);
      std::fprintf(out, "%s %llu\n", MoveText(list[i]).c_str(), static_cast<unsigned long long>(count));
      total += count;
    }
  } else {
    total = PerftLeaves(fen.pos, fen.mailbox, fen.side, int(depth), fen.lastMove);
  }
  std::fprintf(out, "nodes %llu\n", static_cast<unsigned long long>(total));
  return 0;
}
