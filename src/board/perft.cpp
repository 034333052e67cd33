// Move-path counters over the engine's own generator, make and unmake.
#include "board/perft.h"

#include "board/makemove.h"
#include "board/movegen.h"

void Perft(Position& pos, Mailbox& mailbox, int side, int depth, int maxDepth, MoveArg lastMove) {
  // Every visited position counts once. A node one ply above the limit only
  // needs the number of its children, each of which counts once and stops.
  ++NodeCount;
  if (depth >= maxDepth) return;
  if (depth == maxDepth - 1) {
    NodeCount += uint32_t(CountLegalMoves(pos, mailbox, side, lastMove));
    return;
  }
  MoveList list;
  const int n = GenerateMoves(pos, mailbox, list, side, lastMove);
  for (int i = 0; i < n; ++i) {
    MakeMove(pos, mailbox, list[i], side, WITHOUT_KEY, lastMove);
    Perft(pos, mailbox, !side, depth + 1, maxDepth, list[i]);
    UnmakeMove(pos, mailbox, list[i], side, WITHOUT_KEY, 0);
  }
}

uint64_t PerftLeaves(Position& pos, Mailbox& mailbox, int side, int depth, MoveArg lastMove) {
  if (depth <= 0) return 1;
  if (depth == 1) return uint64_t(CountLegalMoves(pos, mailbox, side, lastMove));
  MoveList list;
  const int n = GenerateMoves(pos, mailbox, list, side, lastMove);
  uint64_t leaves = 0;
  for (int i = 0; i < n; ++i) {
    MakeMove(pos, mailbox, list[i], side, WITHOUT_KEY, lastMove);
    leaves += PerftLeaves(pos, mailbox, !side, depth - 1, list[i]);
    UnmakeMove(pos, mailbox, list[i], side, WITHOUT_KEY, 0);
  }
  return leaves;
}
