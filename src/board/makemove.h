// Playing a move on the Position and Mailbox in place, and taking it back.
// The board part is reversed on unmake; the castle rights come back from the
// move's rights field and the key from the caller. Both are inline: they run
// at every node, and in their callers' bodies the move's fields stay in
// registers and the key work drops out where the caller needs none.
#pragma once

#include "board/castling.h"
#include "board/hash.h"
#include "board/types.h"

// Whether a make or unmake looks after Position[HASH_KEY]: the search does;
// the legality tests and the counters never read the key, and a game move
// takes its key from scratch.
enum KeyUpdate : int { WITHOUT_KEY = 0, WITH_KEY = 1 };

// Castle rights kept after a move from or to a square: a king or rook leaving
// its home square, or a capture on a rook's corner, drops the matching rights.
constexpr std::array<uint8_t, 64> RIGHTS_KEPT = [] {
  std::array<uint8_t, 64> t{};
  for (auto& v : t) v = 15;
  for (const auto& wings : CASTLINGS) {
    for (const Castling& c : wings) {
      t[c.kingFrom] &= uint8_t(~c.right);
      t[c.rookFrom] &= uint8_t(~c.right);
    }
  }
  return t;
}();
static_assert(RIGHTS_KEPT[E1] == (15 & ~(CASTLE_WK | CASTLE_WQ)) && RIGHTS_KEPT[A8] == (15 & ~CASTLE_BQ) &&
              RIGHTS_KEPT[E4] == 15);

inline void SetSquare(Bitboard& b, int sq) { b |= SetMask[sq]; }
inline void ClearSquare(Bitboard& b, int sq) { b &= ClearMask[sq]; }

// Moves the castling rook of `side` from one square to another (there on
// make, back on unmake).
inline void ShiftRook(Position& pos, Mailbox& mailbox, int side, int from, int to) {
  ClearSquare(pos[side], from);
  ClearSquare(pos[ROOK], from);
  mailbox[from] = EMPTY;
  SetSquare(pos[side], to);
  SetSquare(pos[ROOK], to);
  mailbox[to] = ROOK;
}

// Flips the mover's bits between `from` (as piece) and `to` (as newpiece):
// on make the mover stands on `from` and nothing of its colour or of newpiece
// is on `to` once a capture is taken off, so the flip moves it; unmake, on
// the position make left, flips it back.
inline void FlipMover(Position& pos, int side, int from, int to, int piece, int newpiece) {
  const Bitboard fromTo = SetMask[from] | SetMask[to];
  pos[side] ^= fromTo;
  if (piece == newpiece) {
    pos[piece] ^= fromTo;
  } else {
    pos[piece] ^= SetMask[from];
    pos[newpiece] ^= SetMask[to];
  }
}

// Castle rights after a move from `from` to `to`. A right is only ever set
// while its king and rook stand at home (the set-up drops any other), so a
// move from a king or rook home square is that king or rook leaving, and a
// move onto a rook corner is a capture of that rook: a rook captured on its
// corner takes its right with it, so a later rook there cannot castle.
inline uint32_t RightsAfter(uint32_t rights, int from, int to) { return rights & RIGHTS_KEPT[from] & RIGHTS_KEPT[to]; }


// Plays move for `side`; WITH_KEY keeps Position[HASH_KEY] equal to the key
// computed from scratch (lastMove is the move that produced pos).
[[gnu::always_inline]] inline void MakeMove(Position& pos, Mailbox& mailbox, MoveArg moveArg, int side,
                                            KeyUpdate updateKey, MoveArg lastMoveArg) {
  const Move move = moveArg, lastMove = lastMoveArg;  // local copies: see MoveArg
  const int from = MoveFrom(move), to = MoveTo(move), capsq = MoveCapsq(move);
  const int piece = MovePiece(move), newpiece = MoveNewpiece(move), captured = MoveCaptured(move);
  const int other = !side;
  // The rights never exceed 15, so the low word holds them all. A 32-bit
  // build writes the word as two 32-bit halves; reading the low half alone
  // takes it straight from the last store instead of waiting for both.
  const uint32_t rightsBefore = uint32_t(pos[CASTLE_RIGHTS]);
  // The old en-passant term depends on the pawns before the move.
  const bool oldEnPassant = updateKey && HasEnPassantTerm(pos, side, lastMove);

  // 1. Castling moves the rook first; the king moves in step 3.
  int rookFrom = -1, rookTo = -1;
  if (IsCastling(move)) {
    rookFrom = CastlingRookFrom(from, to);
    rookTo = CastlingRookTo(from, to);
  }
  if (rookFrom >= 0) ShiftRook(pos, mailbox, side, rookFrom, rookTo);
  // 2. The captured piece leaves capsq (behind `to` for en passant).
  if (captured != EMPTY) {
    mailbox[capsq] = EMPTY;
    ClearSquare(pos[other], capsq);
    ClearSquare(pos[captured], capsq);
  }
  // 3. The moving piece; a promotion swaps the pawn for the new piece.
  mailbox[to] = uint64_t(newpiece);
  mailbox[from] = EMPTY;
  FlipMover(pos, side, from, to, piece, newpiece);
  // 4. Castle rights.
  const uint32_t rightsAfter = RightsAfter(rightsBefore, from, to);
  pos[CASTLE_RIGHTS] = rightsAfter;
  // 5. The unused word stays zero.
  pos[EMPTY] = 0;

  if (!updateKey) return;
  uint64_t key = pos[HASH_KEY];
  // The rights' keys before and after: a key per right, so only the rights
  // that changed take part (nothing, for most moves).
  const uint32_t rightsChanged = (rightsBefore ^ rightsAfter) & 15;
  if (rightsChanged) key ^= CastleRightsKey(int(rightsChanged));
  key ^= TurnKey();  // the side-to-move term flips whichever side moved
  if (oldEnPassant) key ^= EnPassantKey(FileOf(MoveTo(lastMove)));
  if (rookFrom >= 0) key ^= PieceKey(PieceKind(side, ROOK), rookFrom) ^ PieceKey(PieceKind(side, ROOK), rookTo);
  key ^= PieceKey(PieceKind(side, piece), from);
  if (captured != EMPTY) key ^= PieceKey(PieceKind(other, captured), capsq);
  key ^= PieceKey(PieceKind(side, newpiece), to);
  if (HasEnPassantTerm(pos, other, move)) key ^= EnPassantKey(FileOf(to));
  pos[HASH_KEY] = key;
}

// Takes back move made by `side`; WITH_KEY puts savedKey back.
[[gnu::always_inline]] inline void UnmakeMove(Position& pos, Mailbox& mailbox, MoveArg moveArg, int side,
                                              KeyUpdate restoreKey, KeyArg savedKey) {
  const Move move = moveArg;  // a local copy: see MoveArg
  const int from = MoveFrom(move), to = MoveTo(move), capsq = MoveCapsq(move);
  const int piece = MovePiece(move), newpiece = MoveNewpiece(move), captured = MoveCaptured(move);

  // 1. The castling rook goes back to its corner.
  if (IsCastling(move)) ShiftRook(pos, mailbox, side, CastlingRookTo(from, to), CastlingRookFrom(from, to));
  // 2. The piece goes back from `to` to `from`, before the captured piece
  // returns to its square (which may be `to`).
  FlipMover(pos, side, from, to, piece, newpiece);
  mailbox[to] = EMPTY;
  // 3. The captured piece returns.
  if (captured != EMPTY) {
    mailbox[capsq] = uint64_t(captured);
    SetSquare(pos[!side], capsq);
    SetSquare(pos[captured], capsq);
  }
  // 4. The moving piece is on `from` again.
  mailbox[from] = uint64_t(piece);
  // 5.-7. Rights from the move, key from the caller, the unused word zero.
  pos[CASTLE_RIGHTS] = uint64_t(MoveRights(move));
  if (restoreKey) pos[HASH_KEY] = savedKey;
  pos[EMPTY] = 0;
}
