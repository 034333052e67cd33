// Legal move generation. Candidates come from the attack tables; a candidate
// is kept when the mover's king is not attacked after it. That is decided
// from the position for every move but en passant, which is played on the
// board and tested: pinned pieces keep to their pin line, a side in check
// captures or blocks the single checker, and king moves are tested for attack
// with the king off the board. The kept moves and their order are those of
// playing every candidate and testing the king.
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/castling.h"
#include "board/makemove.h"

namespace {

enum GenKind { GEN_ALL, GEN_CAPTURES, GEN_QUIETS };

// Everything one generator call needs about the position, computed once.
struct GenContext {
  Position& pos;
  Mailbox& mailbox;
  int side;
  uint64_t rights;
  Bitboard occ, own, enemy;
  int kingSq;
  bool inCheck;
  Bitboard pinned;   // own pieces standing alone between the king and an enemy slider
  Bitboard evasion;  // in check: the squares a piece other than the king may move to
  Move* out;
  int count;
};

// The squares strictly between two squares on one line, given that the
// squares between are empty in occ and `rookLine` tells the kind of line.
inline Bitboard Between(int a, int b, Bitboard occ, bool rookLine) {
  return rookLine ? RookAttacks(a, occ) & RookAttacks(b, occ) : BishopAttacks(a, occ) & BishopAttacks(b, occ);
}

// Own pieces standing alone between the king and an enemy slider on a line.
Bitboard PinnedPieces(const Position& pos, int side, int kingSq, Bitboard occ, Bitboard r1, Bitboard b1) {
  const Bitboard own = pos[side], enemy = pos[!side];
  Bitboard pinned = 0;
  const Bitboard rookLike = enemy & (pos[ROOK] | pos[QUEEN]);
  const Bitboard bishopLike = enemy & (pos[BISHOP] | pos[QUEEN]);
  // Only a slider on an open-board line through the king can pin.
  if (rookLike & RookAttacks(kingSq, 0)) {
    ForEachSquare(RookAttacks(kingSq, occ & ~(r1 & own)) & ~r1 & rookLike,
                  [&](int pinner) { pinned |= RookAttacks(pinner, occ) & r1 & own; });
  }
  if (bishopLike & BishopAttacks(kingSq, 0)) {
    ForEachSquare(BishopAttacks(kingSq, occ & ~(b1 & own)) & ~b1 & bishopLike,
                  [&](int pinner) { pinned |= BishopAttacks(pinner, occ) & b1 & own; });
  }
  return pinned;
}

// The line through the king and a piece pinned to it, the piece's own square
// included: the only squares the pinned piece may move to.
inline Bitboard PinLine(int kingSq, int from) {
  const bool rookLine = FileOf(kingSq) == FileOf(from) || RankOf(kingSq) == RankOf(from);
  return (rookLine ? RookAttacks(kingSq, 0) & RookAttacks(from, 0) : BishopAttacks(kingSq, 0) & BishopAttacks(from, 0)) |
         SetMask[from];
}

// The exact test for the generator's candidates.
inline bool LeavesKingSafe(GenContext& g, MoveArg m) { return ::LeavesKingSafe(g.pos, g.mailbox, g.side, m); }

// Appends m; without a list it only counts. A list never takes more than
// MAX_MOVES: no position of a real game has more legal moves, but a set-up
// position can (fifteen queens), and those extra moves are dropped rather
// than written past the list.
inline void Append(GenContext& g, Move m) {
  if (g.out == nullptr) {
    ++g.count;
  } else if (g.count < MAX_MOVES) {
    g.out[g.count++] = m;
  }
}

// Target squares of one own piece before the kind restriction.
template <int PIECE, int KIND>
inline Bitboard Targets(const GenContext& g, int from) {
  if constexpr (PIECE == PAWN) {
    Bitboard t = 0;
    const Bitboard empty = ~g.occ;
    if constexpr (KIND != GEN_CAPTURES) {
      const int push = g.side == WHITE ? from + 8 : from - 8;
      const Bitboard single = StepTargets[g.side == WHITE ? STEP_WHITE_PUSH : STEP_BLACK_PUSH][from] & empty;
      t |= single;
      if (single && RankOf(from) == (g.side == WHITE ? 1 : 6)) {
        const int dbl = g.side == WHITE ? push + 8 : push - 8;
        t |= SetMask[dbl] & empty;
      }
    }
    if constexpr (KIND != GEN_QUIETS) {
      t |= StepTargets[g.side == WHITE ? STEP_WHITE_CAPTURE : STEP_BLACK_CAPTURE][from] & g.enemy;
    }
    return t;
  } else if constexpr (PIECE == KNIGHT) {
    return StepTargets[STEP_KNIGHT][from];
  } else if constexpr (PIECE == BISHOP) {
    return BishopAttacks(from, g.occ);
  } else if constexpr (PIECE == ROOK) {
    return RookAttacks(from, g.occ);
  } else if constexpr (PIECE == QUEEN) {
    return RookAttacks(from, g.occ) | BishopAttacks(from, g.occ);
  } else {
    return StepTargets[STEP_KING][from];
  }
}

// The run-time form of Targets, for the legality test of a single move.
template <int KIND>
Bitboard TargetsOf(const GenContext& g, int piece, int from) {
  switch (piece) {
    case PAWN: return Targets<PAWN, KIND>(g, from);
    case KNIGHT: return Targets<KNIGHT, KIND>(g, from);
    case BISHOP: return Targets<BISHOP, KIND>(g, from);
    case ROOK: return Targets<ROOK, KIND>(g, from);
    case QUEEN: return Targets<QUEEN, KIND>(g, from);
    default: return Targets<KING, KIND>(g, from);
  }
}

// The own pieces of one code that may have a move of the kind: for captures,
// only pawns standing diagonally behind an enemy piece.
template <int PIECE, int KIND>
inline Bitboard Movers(const GenContext& g) {
  const Bitboard pieces = g.own & g.pos[PIECE];
  if constexpr (PIECE == PAWN && KIND == GEN_CAPTURES) {
    const Bitboard capturers = g.side == WHITE ? ((g.enemy & ~FILE_H) >> 7) | ((g.enemy & ~FILE_A) >> 9)
                                               : ((g.enemy & ~FILE_A) << 7) | ((g.enemy & ~FILE_H) << 9);
    return pieces & capturers;
  } else {
    return pieces;
  }
}

// The number of legal moves of the given unpinned pawns onto allowed squares
// (promotions to a queen alone), counted a whole set at a time: each pawn's
// targets as Targets<PAWN> finds them.
inline int UnpinnedPawnMoveCount(const GenContext& g, Bitboard pawns, Bitboard allowed) {
  const Bitboard empty = ~g.occ, targets = allowed;
  Bitboard single, dbl, left, right;
  if (g.side == WHITE) {
    single = (pawns << 8) & empty;
    dbl = ((single & (RANK_1 << 16)) << 8) & empty;
    left = ((pawns & ~FILE_A) << 7) & g.enemy;
    right = ((pawns & ~FILE_H) << 9) & g.enemy;
  } else {
    single = (pawns >> 8) & empty;
    dbl = ((single & (RANK_1 << 40)) >> 8) & empty;
    left = ((pawns & ~FILE_A) >> 9) & g.enemy;
    right = ((pawns & ~FILE_H) >> 7) & g.enemy;
  }
  return PopCount(single & targets) + PopCount(dbl & targets) + PopCount(left & targets) + PopCount(right & targets);
}

// The moves of every own piece of one code onto allowed squares, lowest
// squares first. A piece other than the king keeps the targets that leave its
// king safe: along its pin line when pinned, and in check only the squares
// that PieceMoves allows it (none in double check). The king's targets are
// tested for attack with the king taken off the board. Inline in PieceMoves,
// so that one call generates a whole list with the context in registers.
template <int PIECE, int KIND>
[[gnu::always_inline]] inline void PieceMovesOf(GenContext& g, Bitboard allowed) {
  const Bitboard lastRank = LastRank(g.side);
  Bitboard movers = Movers<PIECE, KIND>(g);
  if constexpr (PIECE == PAWN) {
    if (g.out == nullptr) {
      g.count += UnpinnedPawnMoveCount(g, movers & ~g.pinned, allowed);
      movers &= g.pinned;
    }
  }
  ForEachSquare(movers, [&](int from) {
    Bitboard targets = Targets<PIECE, KIND>(g, from) & allowed;
    if (!targets) return;  // most pieces, when only captures are asked for: no pin test
    if constexpr (PIECE != KING) {
      if (g.pinned & SetMask[from]) targets &= PinLine(g.kingSq, from);
      // Counting only: every target left is one legal move (promotions are to a queen alone).
      if (g.out == nullptr) {
        g.count += PopCount(targets);
        return;
      }
    }
    const Bitboard kingOcc = g.occ & ClearMask[from];
    ForEachSquare(targets, [&](int to) {
      if constexpr (PIECE == KING) {
        if (AttackedWithOcc(g.pos, !g.side, to, kingOcc)) return;
      }
      const int captured = int(g.mailbox[to]);
      const int newpiece = (PIECE == PAWN && (lastRank & SetMask[to])) ? QUEEN : PIECE;
      Append(g, PackMove(from, to, to, PIECE, newpiece, captured, g.rights));
    });
  });
}

// The moves of every own piece, pawns first.
template <int KIND>
void PieceMoves(GenContext& g) {
  const Bitboard allowed = KIND == GEN_ALL ? ~g.own : KIND == GEN_CAPTURES ? g.enemy : ~g.occ;
  // In check, a piece other than the king may only take the checker or block.
  const Bitboard evading = allowed & g.evasion;
  PieceMovesOf<PAWN, KIND>(g, evading);
  PieceMovesOf<KNIGHT, KIND>(g, evading);
  PieceMovesOf<BISHOP, KIND>(g, evading);
  PieceMovesOf<ROOK, KIND>(g, evading);
  PieceMovesOf<QUEEN, KIND>(g, evading);
  PieceMovesOf<KING, KIND>(g, allowed);
}

// En-passant captures after a double push of the last move.
void EnPassantMoves(GenContext& g, MoveArg lastMove) {
  if (!IsDoublePush(lastMove)) return;
  const int d = MoveTo(lastMove);
  for (Bitboard p = BesideMask[d] & g.own & g.pos[PAWN]; p; p &= p - 1) {
    const int from = BitScan(p);
    const int to = g.side == WHITE ? d + 8 : d - 8;
    const Move m = PackMove(from, to, d, PAWN, PAWN, g.mailbox[d], g.rights);
    if (LeavesKingSafe(g, m)) Append(g, m);
  }
}

// Castling, king side first, by the generator's castling rule.
void CastlingMoves(GenContext& g) {
  if (g.kingSq != KingHome(g.side) || g.inCheck) return;
  for (const Castling& c : CASTLINGS[g.side]) {
    if (!GeneratorAllowsCastling(g.pos, g.mailbox, g.side, c)) continue;
    Append(g, PackMove(c.kingFrom, c.kingTo, c.kingTo, KING, KING, EMPTY, g.rights));
  }
}

// The generator's view of the position: occupancy, king, check and pins.
GenContext MakeContext(Position& pos, Mailbox& mailbox, int side, Move* out) {
  const Bitboard occ = pos[WHITE] | pos[BLACK];
  const Bitboard enemy = pos[!side];
  const int kingSq = BitScan(pos[side] & pos[KING]);
  const Bitboard r1 = RookAttacks(kingSq, occ), b1 = BishopAttacks(kingSq, occ);
  const Bitboard rookCheckers = r1 & enemy & (pos[ROOK] | pos[QUEEN]);
  const Bitboard bishopCheckers = b1 & enemy & (pos[BISHOP] | pos[QUEEN]);
  const Bitboard checkers =
      rookCheckers | bishopCheckers |
      (enemy & ((pos[KNIGHT] & StepOrigins[STEP_KNIGHT][kingSq]) |
                (pos[PAWN] & StepOrigins[side == WHITE ? STEP_BLACK_CAPTURE : STEP_WHITE_CAPTURE][kingSq]) |
                (pos[KING] & StepOrigins[STEP_KING][kingSq])));
  Bitboard evasion = ~Bitboard(0);
  if (checkers) {
    if (checkers & (checkers - 1)) {
      evasion = 0;  // double check: only the king moves
    } else {
      const int c = BitScan(checkers);
      evasion = checkers;
      if (rookCheckers | bishopCheckers) evasion |= Between(kingSq, c, occ, rookCheckers != 0);
    }
  }
  const Bitboard pinned = PinnedPieces(pos, side, kingSq, occ, r1, b1);
  return GenContext{pos,    mailbox, side, pos[CASTLE_RIGHTS], occ, pos[side], enemy, kingSq, checkers != 0,
                    pinned, evasion, out,  0};
}

// The view that the targets of one piece need (occupancy and sides), without
// the check and pin analysis: for the single-move test, which decides the
// king's safety by playing the move.
GenContext TargetContext(Position& pos, Mailbox& mailbox, int side) {
  const Bitboard occ = pos[WHITE] | pos[BLACK];
  const int kingSq = BitScan(pos[side] & pos[KING]);
  return GenContext{pos, mailbox, side, pos[CASTLE_RIGHTS], occ, pos[side], pos[!side], kingSq, false,
                    0,   ~Bitboard(0), nullptr, 0};
}

// The generator behind the public entry points.
int Generate(Position& pos, Mailbox& mailbox, Move* out, int side, MoveArg lastMove, int kind) {
  GenContext g = MakeContext(pos, mailbox, side, out);
  if (kind == GEN_ALL) {
    PieceMoves<GEN_ALL>(g);
  } else if (kind == GEN_CAPTURES) {
    PieceMoves<GEN_CAPTURES>(g);
  } else {
    PieceMoves<GEN_QUIETS>(g);
  }
  if (kind != GEN_QUIETS) EnPassantMoves(g, lastMove);
  if (kind != GEN_CAPTURES) CastlingMoves(g);
  return g.count;
}

}  // namespace

int GenerateMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove) {
  return Generate(pos, mailbox, list.data(), side, lastMove, GEN_ALL);
}

int GenerateCaptures(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove) {
  return Generate(pos, mailbox, list.data(), side, lastMove, GEN_CAPTURES);
}

int GenerateQuiets(Position& pos, Mailbox& mailbox, MoveList& list, int side) {
  return Generate(pos, mailbox, list.data(), side, NO_MOVE, GEN_QUIETS);
}

int CountLegalMoves(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove) {
  return Generate(pos, mailbox, nullptr, side, lastMove, GEN_ALL);
}

bool LeavesKingSafe(Position& pos, Mailbox& mailbox, int side, MoveArg move) {
  MakeMove(pos, mailbox, move, side, WITHOUT_KEY, NO_MOVE);
  const bool safe = !InCheck(pos, side);
  UnmakeMove(pos, mailbox, move, side, WITHOUT_KEY, 0);
  return safe;
}

bool IsLegalMove(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, MoveArg moveArg) {
  const Move move = moveArg;  // a local copy: see MoveArg
  const int from = MoveFrom(move), to = MoveTo(move), capsq = MoveCapsq(move);
  const int piece = MovePiece(move), newpiece = MoveNewpiece(move), captured = MoveCaptured(move);
  if (piece < PAWN || piece > KING || int(mailbox[from]) != piece || !(pos[side] & SetMask[from])) return false;
  if (MoveRights(move) != int(pos[CASTLE_RIGHTS] & 15)) return false;
  // Castling and en passant are rare: compare against the generator's own list.
  const bool castling = IsCastling(move);
  const bool enPassant = piece == PAWN && capsq != to;
  if (castling || enPassant) {
    MoveList list;
    const int n = Generate(pos, mailbox, list.data(), side, castling ? NO_MOVE : lastMove,
                           castling ? GEN_QUIETS : GEN_CAPTURES);
    for (int i = 0; i < n; ++i) {
      if (SameMove(list[i], move)) return true;
    }
    return false;
  }
  GenContext g = TargetContext(pos, mailbox, side);
  const Bitboard lastRank = LastRank(side);
  if (capsq != to || int(mailbox[to]) != captured) return false;
  if (captured == EMPTY ? (g.occ & SetMask[to]) != 0 : (g.enemy & SetMask[to]) == 0) return false;
  if (newpiece != ((piece == PAWN && (lastRank & SetMask[to])) ? QUEEN : piece)) return false;
  if (!(TargetsOf<GEN_ALL>(g, piece, from) & ~g.own & SetMask[to])) return false;
  return LeavesKingSafe(g, move);
}
