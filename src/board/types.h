// Shared board types: squares, colour and piece codes, the eleven-word
// Position, the Mailbox, the packed Move, the single-square masks, move lists
// and the node counter. Every other unit builds on these.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "board/build.h"

using Bitboard = uint64_t;
using HashKey = uint64_t;
using Move = uint64_t;  // packed fields, see PackMove

// How the hot functions take a Move or a HashKey: by value in engine-x64; by
// reference in engine-x86, whose callers would otherwise store the value on
// the stack in two 32-bit halves for the callee to read back in one 64-bit
// load, which the processor cannot forward from the two stores. Every
// out-of-line function called at each node of the search or of perft takes
// them so (the front end, the book and the root's start take a plain Move).
// A function that reads the value more than once first copies it into a
// local (`const Move move = moveArg;`): a Move is a uint64_t like every word
// of a Position and a Mailbox, so a reference would have to be read again
// after each store to the board; the copy is read once. In engine-x64 the
// copy is free.
using MoveArg = std::conditional_t<NATIVE_64BIT, Move, const Move&>;
using KeyArg = std::conditional_t<NATIVE_64BIT, HashKey, const HashKey&>;

// Squares: a1 = 0, b1 = 1, ..., h8 = 63. File = sq & 7, rank index = sq >> 3.
constexpr int FileOf(int sq) { return sq & 7; }
constexpr int RankOf(int sq) { return sq >> 3; }

// Square names, two ranks a line.
// clang-format off
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1, A2, B2, C2, D2, E2, F2, G2, H2, A3, B3, C3, D3, E3, F3, G3, H3, A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5, A6, B6, C6, D6, E6, F6, G6, H6, A7, B7, C7, D7, E7, F7, G7, H7, A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on
static_assert(H1 == 7 && A8 == 56 && H8 == 63);

// Colour codes double as the indices of the two colour words of a Position.
enum Colour : int { WHITE = 0, BLACK = 1 };

// Colourless piece codes; they index the piece words of a Position.
enum PieceCode : int { PAWN = 2, KNIGHT = 3, BISHOP = 4, ROOK = 5, QUEEN = 6, KING = 7, EMPTY = 8 };

// The three named words of a Position besides the colour and piece words.
enum PositionWord : int { CASTLE_RIGHTS = 9, HASH_KEY = 10, POSITION_WORDS = 11 };

// Castle-right bits held in Position[CASTLE_RIGHTS].
enum CastleRight : int { CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8 };

// Position: [WHITE], [BLACK] colour sets; [PAWN]..[KING] piece sets of both
// colours; [EMPTY] always 0; [CASTLE_RIGHTS]; [HASH_KEY].
using Position = std::array<uint64_t, POSITION_WORDS>;
// Mailbox: the piece code on each square (EMPTY when none); colour comes from the Position.
using Mailbox = std::array<uint64_t, 64>;

static_assert(sizeof(Position) == 11 * 8, "a Position is eleven 64-bit words");
static_assert(sizeof(Mailbox) == 64 * 8, "a Mailbox is one 64-bit entry per square");

// Scores, in centipawns, are signed 16-bit numbers wherever they are kept or
// passed on: a wider int is read as its low 16 bits, sign-extended.
constexpr int Score16(int score) { return int16_t(score); }
// A child's score seen from its parent: read in 16 bits, then negated.
constexpr int ParentScore(int childScore) { return -Score16(childScore); }

// Move layout: from 0-5, to 6-11, capsq 12-17, piece 18-21, newpiece 22-25,
// captured 26-29, rights 30-33, score 34-63 (16-bit signed, sign-extended),
// where the root keeps each root move's score between iterations
// (search/move_order.h).
enum MoveField : int {
  FROM_SHIFT = 0, TO_SHIFT = 6, CAPSQ_SHIFT = 12, PIECE_SHIFT = 18, NEWPIECE_SHIFT = 22, CAPTURED_SHIFT = 26,
  RIGHTS_SHIFT = 30, MOVE_SCORE_SHIFT = 34
};
constexpr Move NO_MOVE = 0;
// The fields that name a move: from, to, capsq, piece, newpiece, captured.
constexpr Move MOVE_ID_MASK = (Move(1) << RIGHTS_SHIFT) - 1;
// The castle rights the move was made under, which unmaking it restores.
constexpr Move MOVE_RIGHTS_MASK = Move(15) << RIGHTS_SHIFT;
// Every field but the score.
constexpr Move MOVE_FIELDS_MASK = (Move(1) << MOVE_SCORE_SHIFT) - 1;
static_assert(MOVE_ID_MASK == 0x3fffffff && MOVE_FIELDS_MASK == (MOVE_ID_MASK | MOVE_RIGHTS_MASK));

// The fields below the rights fit one 32-bit word, which a 32-bit build then
// assembles in one register.
constexpr Move PackMove(uint32_t from, uint32_t to, uint32_t capsq, uint32_t piece, uint32_t newpiece,
                        uint32_t captured, uint64_t rights) {
  return Move(from << FROM_SHIFT | to << TO_SHIFT | capsq << CAPSQ_SHIFT | piece << PIECE_SHIFT |
              newpiece << NEWPIECE_SHIFT | captured << CAPTURED_SHIFT) |
         rights << RIGHTS_SHIFT;
}

// The fields below the rights lie in the low 32-bit word, which is all a
// 32-bit build needs to read them.
constexpr uint32_t LowWord(Move m) { return uint32_t(m); }
constexpr int MoveFrom(Move m) { return int((LowWord(m) >> FROM_SHIFT) & 63); }
constexpr int MoveTo(Move m) { return int((LowWord(m) >> TO_SHIFT) & 63); }
constexpr int MoveCapsq(Move m) { return int((LowWord(m) >> CAPSQ_SHIFT) & 63); }
constexpr int MovePiece(Move m) { return int((LowWord(m) >> PIECE_SHIFT) & 15); }
constexpr int MoveNewpiece(Move m) { return int((LowWord(m) >> NEWPIECE_SHIFT) & 15); }
constexpr int MoveCaptured(Move m) { return int((LowWord(m) >> CAPTURED_SHIFT) & 15); }
constexpr int MoveRights(Move m) { return int((m >> RIGHTS_SHIFT) & 15); }
// The score read back as the signed 16-bit number in bits 34 to 49.
constexpr int MoveScore(Move m) { return int16_t(uint16_t(uint32_t(m >> 32) >> (MOVE_SCORE_SHIFT - 32))); }
// The same move with its score field replaced by the low 16 bits of score,
// sign-extended; built word by word (the low word is kept whole, the high
// word keeps the top two rights bits below the score).
constexpr Move WithScore(Move m, int score) {
  const uint32_t high = (uint32_t(m >> 32) & 3) | uint32_t(Score16(score)) << (MOVE_SCORE_SHIFT - 32);
  return Move(high) << 32 | LowWord(m);
}
static_assert(WithScore(MOVE_FIELDS_MASK, -2) == (MOVE_FIELDS_MASK | ~Move(0) << (MOVE_SCORE_SHIFT + 1)));
static_assert(MoveScore(WithScore(0, -32768)) == -32768 && MoveScore(WithScore(1, 32767)) == 32767);
// The same move with its rights field replaced by rights (0 to 15).
constexpr Move WithRights(Move m, uint64_t rights) { return (m & ~MOVE_RIGHTS_MASK) | rights << RIGHTS_SHIFT; }
// The identifying fields all lie in the low word.
constexpr bool SameMove(Move a, Move b) { return ((LowWord(a) ^ LowWord(b)) & MOVE_ID_MASK) == 0; }
static_assert(MOVE_ID_MASK >> 32 == 0);
// A king move of two squares: castling.
constexpr bool IsCastling(Move m) {
  return MovePiece(m) == KING && (MoveTo(m) - MoveFrom(m) == 2 || MoveFrom(m) - MoveTo(m) == 2);
}
// A pawn move of two ranks: to - from is 16 or -16, which are the values
// that leave to - from + 16 with no bit but the one of 32 (from -47 to 79).
constexpr bool IsDoublePush(Move m) {
  return MovePiece(m) == PAWN && ((MoveTo(m) - MoveFrom(m) + 16) & ~32) == 0;
}
static_assert([] {
  for (int from = 0; from < 64; ++from)
    for (int to = 0; to < 64; ++to)
      if (IsDoublePush(PackMove(from, to, to, PAWN, PAWN, EMPTY, 0)) != (to - from == 16 || from - to == 16))
        return false;
  return !IsDoublePush(PackMove(12, 28, 28, KNIGHT, KNIGHT, EMPTY, 0));
}(), "a double push is a pawn's step of 16 squares either way");

// Single-square masks; entry 64 is the empty set (SetMask) or the full set (ClearMask).
constexpr std::array<Bitboard, 65> SetMask = [] {
  std::array<Bitboard, 65> t{};
  for (int sq = 0; sq < 64; ++sq) t[sq] = Bitboard(1) << sq;
  t[64] = 0;
  return t;
}();
constexpr std::array<Bitboard, 65> ClearMask = [] {
  std::array<Bitboard, 65> t{};
  for (int sq = 0; sq < 65; ++sq) t[sq] = ~SetMask[sq];
  return t;
}();

// The edge files, which a pawn capture toward them cannot cross.
constexpr Bitboard FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;
// The first and the last rank: no pawn stands there, pawns promote there.
constexpr Bitboard RANK_1 = 0xff, RANK_8 = RANK_1 << 56;
constexpr Bitboard PROMOTION_RANKS = RANK_1 | RANK_8;
// The rank on which the pawns of `side` promote.
constexpr Bitboard LastRank(int side) { return side == WHITE ? RANK_8 : RANK_1; }

// The squares beside each square on its rank (one or two): where a pawn
// stands that may take a pawn which has just made a double step to sq.
constexpr std::array<Bitboard, 64> BesideMask = [] {
  std::array<Bitboard, 64> t{};
  for (int sq = 0; sq < 64; ++sq) {
    if (FileOf(sq) > 0) t[sq] |= SetMask[sq - 1];
    if (FileOf(sq) < 7) t[sq] |= SetMask[sq + 1];
  }
  return t;
}();
static_assert(BesideMask[A4] == SetMask[B4] && BesideMask[E5] == (SetMask[D5] | SetMask[F5]));

// A caller-owned list of moves: the most legal moves any chess position has.
constexpr int MAX_MOVES = 218;
using MoveList = std::array<Move, MAX_MOVES>;

// The node counter the board's perft shares with the search: the nodes of
// the current search or perft count.
extern uint32_t NodeCount;
