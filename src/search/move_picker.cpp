// The move picker's out-of-line part: the legality test of a table move,
// which the alpha-beta nodes and the root share, and the table's reply
// that the front ends ask for.
#include "search/move_picker.h"

#include "board/movegen.h"
#include "search/search.h"
#include "search/tt.h"

// IsLegalMove compares the identifying fields with the generator's and
// insists on the position's rights in the rights field; only the score
// field is left to clear.
Move LegalTableMove(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, MoveArg tableMove) {
  return IsLegalMove(pos, mailbox, side, lastMove, tableMove) ? tableMove & MOVE_FIELDS_MASK : NO_MOVE;
}

Move TableReply(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove) {
  const auto entry = TTProbe(pos[HASH_KEY]);
  if (!entry || entry->move == NO_MOVE) return NO_MOVE;
  return LegalTableMove(pos, mailbox, side, lastMove, entry->move);
}
