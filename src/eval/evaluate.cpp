// Static evaluation: material, piece-square tables, the pawn term, pawn-count
// adjustments for knights and rooks, the bishop pair; and the mate test.
#include "eval/evaluate.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/movegen.h"

namespace {

using Board = std::array<int16_t, 64>;

// The printed boards below are seen from White: rank 8 on the first line,
// file a in the first column, each number the value a White piece standing
// on that square receives. Black reads the board turned through 180 degrees.
// clang-format off
constexpr Board PAWN_BOARD = {
     0,   0,   0,   0,   0,   0,   0,   0,
    50,  50,  50,  50,  50,  50,  50,  50,
    30,  30,  30,  30,  30,  30,  30,  30,
     5,   5,   5,  10,  10,   5,   5,   5,
     3,   3,   3,   8,   8,   3,   3,   3,
     2,   2,   2,   2,   2,   2,   2,   2,
     0,   0,   0,  -5,  -5,   0,   0,   0,
     0,   0,   0,   0,   0,   0,   0,   0,
};
constexpr Board KNIGHT_BOARD = {
   -50, -40, -30, -30, -30, -30, -40, -50,
   -40, -20,   0,   0,   0,   0, -20, -40,
   -30,   0,  10,  15,  15,  10,   0, -30,
   -30,   5,  15,  20,  20,  15,   5, -30,
   -30,   0,  15,  20,  20,  15,   0, -30,
   -30,   5,  10,  15,  15,  10,   5, -30,
   -40, -20,   0,   5,   5,   0, -20, -40,
   -50, -40, -30, -30, -30, -30, -40, -50,
};
constexpr Board BISHOP_BOARD = {
   -20, -10, -10, -10, -10, -10, -10, -20,
   -10,   0,   0,   0,   0,   0,   0, -10,
   -10,   0,   5,  10,  10,   5,   0, -10,
   -10,   5,   5,  10,  10,   5,   5, -10,
   -10,   0,  10,  10,  10,  10,   0, -10,
   -10,  10,  10,  10,  10,  10,  10, -10,
   -10,   5,   0,   0,   0,   0,   5, -10,
   -20, -10, -10, -10, -10, -10, -10, -20,
};
constexpr Board ROOK_BOARD = {
     0,   0,   0,   0,   0,   0,   0,   0,
     5,  10,  10,  10,  10,  10,  10,   5,
    -5,   0,   0,   0,   0,   0,   0,  -5,
    -5,   0,   0,   0,   0,   0,   0,  -5,
    -5,   0,   0,   0,   0,   0,   0,  -5,
    -5,   0,   0,   0,   0,   0,   0,  -5,
    -5,   0,   0,   0,   0,   0,   0,  -5,
     0,   0,   0,   5,   5,   0,   0,   0,
};
constexpr Board QUEEN_BOARD = {
   -20, -10, -10,  -5,  -5, -10, -10, -20,
   -10,   0,   0,   0,   0,   0,   0, -10,
   -10,   0,   5,   5,   5,   5,   0, -10,
    -5,   0,   5,   5,   5,   5,   0,  -5,
    -5,   0,   5,   5,   5,   5,   0,   0,
   -10,   0,   5,   5,   5,   5,   5, -10,
   -10,   0,   0,   0,   0,   5,   0, -10,
   -20, -10, -10,  -5,  -5, -10, -10, -20,
};
constexpr Board KING_BOARD = {};
// Added for every piece of every type, kings and pawns included.
constexpr Board COMMON_BOARD = {
     0,   0,   5,   5,   5,   5,   0,   0,
     5,   0,   5,   5,   5,   5,   0,   5,
     0,   0,  10,   5,   5,  10,   0,   0,
     0,   5,   5,  10,  10,   5,   5,   0,
     0,   5,   5,  10,  10,   5,   5,   0,
     0,   0,  10,   5,   5,  10,   0,   0,
     0,   0,   5,   5,   5,   5,   0,   0,
     0,   0,   5,   5,   5,   5,   0,   0,
};
// clang-format on

// Table entry i is read by a White piece on square i ^ 63 and by a Black
// piece on square i. White's square s = 63 - i sits on printed line i >> 3 at
// column 7 - (i & 7), so entry i is printed cell i ^ 7.
constexpr Board FromPrinted(const Board& printed) {
  Board t{};
  for (int i = 0; i < 64; ++i) t[i] = printed[i ^ 7];
  return t;
}

// PieceSquareTable[code] for codes 2 (pawn) to 7 (king); codes 0 and 1 unused.
constexpr std::array<Board, 8> PieceSquareTable = {
    Board{},         Board{},
    FromPrinted(PAWN_BOARD),  FromPrinted(KNIGHT_BOARD), FromPrinted(BISHOP_BOARD),
    FromPrinted(ROOK_BOARD),  FromPrinted(QUEEN_BOARD),  FromPrinted(KING_BOARD),
};
constexpr Board CommonSquareTable = FromPrinted(COMMON_BOARD);

// Indexed by the number of the piece's own pawns, 0 to 8.
constexpr std::array<int16_t, 9> KnightPawnAdjust = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
constexpr std::array<int16_t, 9> RookPawnAdjust = {15, 12, 9, 6, 3, 0, -3, -6, -9};

constexpr int PAWN_TERM_PENALTY = 10;
constexpr int BISHOP_PAIR_BONUS = 50;

}  // namespace

// SquareValue folded into one table per side: [side][code][square], so the
// hot loops (evaluation, move ordering) do a single lookup per piece.
constexpr SquareValueTables SquareValueTable = [] {
  SquareValueTables t{};
  for (int code = PAWN; code <= KING; ++code)
    for (int sq = 0; sq < 64; ++sq) {
      int w = sq ^ 63, b = sq;
      t[WHITE][code][sq] = int16_t(PieceValue[code] + PieceSquareTable[code][w] + CommonSquareTable[w]);
      t[BLACK][code][sq] = int16_t(PieceValue[code] + PieceSquareTable[code][b] + CommonSquareTable[b]);
    }
  return t;
}();

namespace {

// Number of set bits of a set that has few of them.
inline int SparseCount(Bitboard set) {
  int n = 0;
  for (; set; set &= set - 1) ++n;
  return n;
}

// The terms of one side beyond its pieces' square values, from that side's
// point of view: the pawn term, the pawn-count adjustments, the bishop pair.
// Pawn terms use shifted sets: a shift drops squares that would leave the
// board, so pawns on the first or last rank are handled soundly.
int PawnAndCountTerms(const Position& pos, int side, int pawnCount, int knights, int rooks, int bishops) {
  const Bitboard own = pos[side], other = pos[side ^ 1];
  const Bitboard pawns = pos[PAWN] & own;
  // Pawns with an own pawn directly behind them, and pawns with any enemy
  // piece directly in front of them.
  const Bitboard doubled = side == WHITE ? pawns & (pawns << 8) : pawns & (pawns >> 8);
  const Bitboard blocked = side == WHITE ? pawns & (other >> 8) : pawns & (other << 8);
  int score = -PAWN_TERM_PENALTY * (SparseCount(doubled) + SparseCount(blocked));
  // More than 8 pawns only arises from a hand-made setup; use the 8-pawn entry.
  const int n = std::min(pawnCount, 8);
  score += KnightPawnAdjust[n] * knights + RookPawnAdjust[n] * rooks;
  if (bishops >= 2) score += BISHOP_PAIR_BONUS;
  return score;
}

// True when `side` has a legal move: the legal-only generator counts at
// least one (counting, it writes no list and orders nothing).
bool HasLegalMove(Position& pos, Mailbox& mailbox, int side) {
  return CountLegalMoves(pos, mailbox, side, NO_MOVE) > 0;
}

}  // namespace

// White's score; with mateTest set, a side to move without a legal move is mated.
int Evaluate(Position& pos, Mailbox& mailbox, int side, bool mateTest) {
  return EvaluateWithSums(pos, mailbox, side, mateTest, EvalSumsOf(pos));
}

// The sums of the pieces, counted square by square.
EvalSums EvalSumsOf(const Position& pos) {
  EvalSums sums{};
  for (int side = WHITE; side <= BLACK; ++side) {
    for (int code = PAWN; code <= KING; ++code) {
      for (Bitboard b = pos[code] & pos[side]; b; b &= b - 1) {
        sums.squares += side == WHITE ? SquareValue(side, code, BitScan(b)) : -SquareValue(side, code, BitScan(b));
        ++sums.count[side][code];
      }
    }
  }
  return sums;
}

// Evaluate with the square values and counts from the running sums: the same
// integers summed in another order.
int EvaluateWithSums(Position& pos, Mailbox& mailbox, int side, bool mateTest, const EvalSums& sums) {
  if (mateTest && !HasLegalMove(pos, mailbox, side)) return side == WHITE ? -MateScore : MateScore;
  const auto& w = sums.count[WHITE];
  const auto& b = sums.count[BLACK];
  return sums.squares + PawnAndCountTerms(pos, WHITE, w[PAWN], w[KNIGHT], w[ROOK], w[BISHOP]) -
         PawnAndCountTerms(pos, BLACK, b[PAWN], b[KNIGHT], b[ROOK], b[BISHOP]);
}
