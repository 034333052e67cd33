// Fuzz target: a "setboard" line followed by move texts. Every accepted
// position and every accepted move must keep the board consistent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"

namespace {

// The colour and piece words agree with each other and with the Mailbox.
void CheckConsistent(const FenPosition& game) {
  const Position& p = game.pos;
  if (p[WHITE] & p[BLACK]) __builtin_trap();
  Bitboard pieces = 0;
  for (int code = PAWN; code <= KING; ++code) {
    if (pieces & p[code]) __builtin_trap();
    pieces |= p[code];
  }
  if (pieces != (p[WHITE] | p[BLACK]) || p[EMPTY] != 0) __builtin_trap();
  for (int sq = 0; sq < 64; ++sq) {
    const uint64_t code = game.mailbox[sq];
    if ((pieces & SetMask[sq]) ? (code < PAWN || code > KING || !(p[code] & SetMask[sq])) : code != EMPTY) __builtin_trap();
  }
  if (p[HASH_KEY] != HashKeyOf(p, game.side, game.lastMove)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (InitBoardTables(), true);
  (void)ready;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  const std::string_view fen = input.substr(0, lineEnd);
  FenPosition game;
  // The key read holds an en-passant file only with the double step as
  // lastMove, so it is the key from scratch, and stays so move by move.
  if (ReadFen(fen, WHITE, game) != FEN_READ) return 0;
  CheckConsistent(game);
  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const Move m = ParseLegalMove(text, game.pos, game.mailbox, game.side, game.lastMove);
    if (m == NO_MOVE) continue;
    MakeMove(game.pos, game.mailbox, m, game.side, WITH_KEY, game.lastMove);
    game.lastMove = m;
    game.side = !game.side;
    CheckConsistent(game);
    MoveList list;
    GenerateMoves(game.pos, game.mailbox, list, game.side, game.lastMove);
  }
  return 0;
}
