// Legal move generation. Candidates come from the attack tables; a candidate
// is kept when the mover's king is not attacked after it. Moves of unpinned
// pieces while not in check need no test; everything else (king moves, pinned
// pieces, evasions, en passant) is tested exactly.
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/castling.h"
#include "board/makemove.h"
#include "eval/values.h"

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
  Bitboard pinned;  // own pieces that may be pinned to the king
  Move* out;
  int count;
  bool scored;
};

// Own pieces standing alone between the king and an enemy slider on a line.
Bitboard PinnedPieces(const Position& pos, int side, int kingSq, Bitboard occ) {
  const Bitboard own = pos[side], enemy = pos[!side];
  Bitboard pinned = 0;
  const Bitboard rookLike = enemy & (pos[ROOK] | pos[QUEEN]);
  const Bitboard bishopLike = enemy & (pos[BISHOP] | pos[QUEEN]);
  const Bitboard r1 = RookAttacks(kingSq, occ);
  for (Bitboard p = RookAttacks(kingSq, occ & ~(r1 & own)) & ~r1 & rookLike; p; p &= p - 1) {
    pinned |= RookAttacks(BitScan(p), occ) & r1 & own;
  }
  const Bitboard b1 = BishopAttacks(kingSq, occ);
  for (Bitboard p = BishopAttacks(kingSq, occ & ~(b1 & own)) & ~b1 & bishopLike; p; p &= p - 1) {
    pinned |= BishopAttacks(BitScan(p), occ) & b1 & own;
  }
  return pinned;
}

// The exact test for the generator's candidates.
inline bool LeavesKingSafe(GenContext& g, Move m) { return ::LeavesKingSafe(g.pos, g.mailbox, g.side, m); }

// Appends m (with its ordering score when the list is to be sorted); without
// a list it only counts. A list never takes more than MAX_MOVES: no position
// of a real game has more legal moves, but a set-up position can (fifteen
// queens), and those extra moves are dropped rather than written past the list.
inline void Append(GenContext& g, Move m, int score) {
  if (g.out == nullptr) {
    ++g.count;
  } else if (g.count < MAX_MOVES) {
    g.out[g.count++] = g.scored ? WithScore(m, score) : m;
  }
}

// Ordering score of a piece move: captures by victim then cheaper result, quiet moves by square-value gain.
inline int OrderScore(const GenContext& g, int from, int to, int piece, int newpiece, int captured) {
  if (captured != EMPTY) return 16 * PieceValue[captured] - PieceValue[newpiece];
  return SquareValue(g.side, newpiece, to) - SquareValue(g.side, piece, from);
}

// Target squares of one own piece before the kind restriction.
inline Bitboard Targets(const GenContext& g, int piece, int from, int kind) {
  switch (piece) {
    case PAWN: {
      Bitboard t = 0;
      const Bitboard empty = ~g.occ;
      if (kind != GEN_CAPTURES) {
        const int push = g.side == WHITE ? from + 8 : from - 8;
        const Bitboard single = StepTargets[g.side == WHITE ? STEP_WHITE_PUSH : STEP_BLACK_PUSH][from] & empty;
        t |= single;
        if (single && RankOf(from) == (g.side == WHITE ? 1 : 6)) {
          const int dbl = g.side == WHITE ? push + 8 : push - 8;
          t |= SetMask[dbl] & empty;
        }
      }
      if (kind != GEN_QUIETS) t |= StepTargets[g.side == WHITE ? STEP_WHITE_CAPTURE : STEP_BLACK_CAPTURE][from] & g.enemy;
      return t;
    }
    case KNIGHT: return StepTargets[STEP_KNIGHT][from];
    case BISHOP: return BishopAttacks(from, g.occ);
    case ROOK: return RookAttacks(from, g.occ);
    case QUEEN: return RookAttacks(from, g.occ) | BishopAttacks(from, g.occ);
    default: return StepTargets[STEP_KING][from];
  }
}

// The moves of every own piece, pawns first, lowest squares first.
void PieceMoves(GenContext& g, int kind) {
  const Bitboard allowed = kind == GEN_ALL ? ~g.own : kind == GEN_CAPTURES ? g.enemy : ~g.occ;
  const Bitboard lastRank = LastRank(g.side);
  for (int piece = PAWN; piece <= KING; ++piece) {
    for (Bitboard pieces = g.own & g.pos[piece]; pieces; pieces &= pieces - 1) {
      const int from = BitScan(pieces);
      const bool mustTest = g.inCheck || piece == KING || (g.pinned & SetMask[from]);
      const Bitboard kingOcc = g.occ & ClearMask[from];
      for (Bitboard t = Targets(g, piece, from, kind) & allowed; t; t &= t - 1) {
        const int to = BitScan(t);
        const int captured = int(g.mailbox[to]);
        const int newpiece = (piece == PAWN && (lastRank & SetMask[to])) ? QUEEN : piece;
        const Move m = PackMove(from, to, to, piece, newpiece, captured, g.rights);
        if (mustTest) {
          if (piece == KING && !g.inCheck) {
            if (AttackedWithOcc(g.pos, !g.side, to, kingOcc)) continue;
          } else if (!LeavesKingSafe(g, m)) {
            continue;
          }
        }
        Append(g, m, g.scored ? OrderScore(g, from, to, piece, newpiece, captured) : 0);
      }
    }
  }
}

// En-passant captures after a double push of the last move.
void EnPassantMoves(GenContext& g, Move lastMove) {
  if (!IsDoublePush(lastMove)) return;
  const int d = MoveTo(lastMove);
  for (Bitboard p = BesideMask[d] & g.own & g.pos[PAWN]; p; p &= p - 1) {
    const int from = BitScan(p);
    const int to = g.side == WHITE ? d + 8 : d - 8;
    const Move m = PackMove(from, to, d, PAWN, PAWN, g.mailbox[d], g.rights);
    if (LeavesKingSafe(g, m)) Append(g, m, 1500);
  }
}

// Castling, king side first, by the generator's castling rule.
void CastlingMoves(GenContext& g) {
  if (g.kingSq != KingHome(g.side) || g.inCheck) return;
  for (const Castling& c : CASTLINGS[g.side]) {
    if (!GeneratorAllowsCastling(g.pos, g.mailbox, g.side, c)) continue;
    const int score = SquareValue(g.side, KING, c.kingFrom) - SquareValue(g.side, KING, c.kingTo) +
                      SquareValue(g.side, ROOK, c.rookFrom) - SquareValue(g.side, ROOK, c.rookTo);
    Append(g, PackMove(c.kingFrom, c.kingTo, c.kingTo, KING, KING, EMPTY, g.rights), score);
  }
}

// Descending score; equal scores keep their generation order.
void SortMoves(Move* list, int n) {
  for (int i = 1; i < n; ++i) {
    const Move m = list[i];
    const int s = MoveScore(m);
    int j = i - 1;
    while (j >= 0 && MoveScore(list[j]) < s) {
      list[j + 1] = list[j];
      --j;
    }
    list[j + 1] = m;
  }
}

// The generator's view of the position: occupancy, king, check and pins.
GenContext MakeContext(Position& pos, Mailbox& mailbox, int side, Move* out, bool scored) {
  const Bitboard occ = pos[WHITE] | pos[BLACK];
  const int kingSq = BitScan(pos[side] & pos[KING]);
  const bool inCheck = InCheck(pos, side) != 0;
  const Bitboard pinned = PinnedPieces(pos, side, kingSq, occ);
  return GenContext{pos, mailbox, side, pos[CASTLE_RIGHTS], occ, pos[side], pos[!side], kingSq, inCheck, pinned,
                    out, 0, scored};
}

// The generator behind the public entry points.
int Generate(Position& pos, Mailbox& mailbox, Move* out, int side, Move lastMove, int kind, bool scored) {
  GenContext g = MakeContext(pos, mailbox, side, out, scored);
  PieceMoves(g, kind);
  if (kind != GEN_QUIETS) EnPassantMoves(g, lastMove);
  if (kind != GEN_CAPTURES) CastlingMoves(g);
  if (scored) SortMoves(out, g.count);
  return g.count;
}

}  // namespace

int GenerateMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, Move lastMove) {
  return Generate(pos, mailbox, list.data(), side, lastMove, GEN_ALL, true);
}

int GenerateCaptures(Position& pos, Mailbox& mailbox, MoveList& list, int side, Move lastMove) {
  return Generate(pos, mailbox, list.data(), side, lastMove, GEN_CAPTURES, true);
}

int GenerateQuiets(Position& pos, Mailbox& mailbox, MoveList& list, int side) {
  return Generate(pos, mailbox, list.data(), side, NO_MOVE, GEN_QUIETS, true);
}

int ListLegalMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, Move lastMove) {
  return Generate(pos, mailbox, list.data(), side, lastMove, GEN_ALL, false);
}

int CountLegalMoves(Position& pos, Mailbox& mailbox, int side, Move lastMove) {
  return Generate(pos, mailbox, nullptr, side, lastMove, GEN_ALL, false);
}

bool LeavesKingSafe(Position& pos, Mailbox& mailbox, int side, Move move) {
  MakeMove(pos, mailbox, move, side, WITHOUT_KEY, NO_MOVE);
  const bool safe = !InCheck(pos, side);
  UnmakeMove(pos, mailbox, move, side, WITHOUT_KEY, 0);
  return safe;
}

int CompareMoves(Move a, Move b) { return MoveScore(b) - MoveScore(a); }

bool IsLegalMove(Position& pos, Mailbox& mailbox, int side, Move lastMove, Move move) {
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
                           castling ? GEN_QUIETS : GEN_CAPTURES, false);
    for (int i = 0; i < n; ++i) {
      if (SameMove(list[i], move)) return true;
    }
    return false;
  }
  GenContext g = MakeContext(pos, mailbox, side, nullptr, false);
  const Bitboard lastRank = LastRank(side);
  if (capsq != to || int(mailbox[to]) != captured) return false;
  if (captured == EMPTY ? (g.occ & SetMask[to]) != 0 : (g.enemy & SetMask[to]) == 0) return false;
  if (newpiece != ((piece == PAWN && (lastRank & SetMask[to])) ? QUEEN : piece)) return false;
  if (!(Targets(g, piece, from, GEN_ALL) & ~g.own & SetMask[to])) return false;
  return LeavesKingSafe(g, move);
}
