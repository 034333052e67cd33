// The move picker's out-of-line part: the legality test of a table move,
// which the alpha-beta nodes, the root and the front ends share.
#include "search/move_picker.h"

#include "board/movegen.h"

// IsLegalMove compares the identifying fields with the generator's and
// insists on the position's rights in the rights field; only the score
// field is left to clear.
Move LegalTableMove(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, MoveArg tableMove) {
  return IsLegalMove(pos, mailbox, side, lastMove, tableMove) ? tableMove & MOVE_FIELDS_MASK : NO_MOVE;
}
