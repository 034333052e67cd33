// The move picker: the stages in which a node of the search meets its moves,
// and the one test that a move read from the transposition table may be
// played. Move ordering (search/move_order.h) scores and sorts each stage's
// list; the picker decides which list comes when, and generates a list only
// when the stage before it has not ended the node. The pickers are inline:
// they run for every move of the search.
#pragma once

#include "board/types.h"
#include "search/move_order.h"

// The stages of a node's moves, in the order the picker hands them out. A
// stage of killer moves or of history-ordered quiet moves would go between
// CAPTURES and QUIETS, handed out before the quiet list is generated.
enum class PickStage : uint8_t {
  START,      // nothing handed out yet
  HASH_MOVE,  // the node's first move, from the table or a reduced search
  CAPTURES,   // the legal captures, best victim first
  QUIETS,     // the legal non-captures, best square-value gain first
  DONE,       // every stage handed out
};

// The picker of one node: the stage it is in and that stage's list. Built
// by StartPicker or StartCaptures (the list is not cleared: it holds what
// the generator writes, and only that is read).
struct MovePicker {
  PickStage stage;
  int next;       // index in list of the next move to hand out
  int count;      // moves in list
  int generated;  // moves in all the lists generated so far
  Move hashMove;  // NO_MOVE when the node has none
  MoveList list;
};

// Readies the picker of an alpha-beta node whose first move is hashMove (a
// legal move, see LegalTableMove, or NO_MOVE); nothing is generated yet.
[[gnu::always_inline]] inline void StartPicker(MovePicker& p, MoveArg hashMove) {
  p.stage = PickStage::START;
  p.next = 0;
  p.count = 0;
  p.generated = 0;
  p.hashMove = hashMove;
}

// The next move of the node, or NO_MOVE once every stage is handed out: the
// hash move, then the captures, then the quiet moves, whose list is
// generated only on the call after the last capture. A list move that is
// the same move as `skip` is passed over: the node passes its best move so
// far, which is the hash move until another move raises alpha. p.stage
// tells which stage the returned move belongs to.
[[gnu::always_inline]] inline Move NextMove(MovePicker& p, Position& pos, Mailbox& mailbox, int side,
                                            MoveArg lastMove, MoveArg skipArg) {
  const Move skip = skipArg;  // a local copy: see MoveArg
  for (;;) {
    while (p.next < p.count) {
      const Move move = p.list[p.next++];
      if (!SameMove(move, skip)) return move;
    }
    switch (p.stage) {
      case PickStage::START:
        p.stage = PickStage::HASH_MOVE;
        if (p.hashMove != NO_MOVE) return p.hashMove;
        break;
      case PickStage::HASH_MOVE:
        p.stage = PickStage::CAPTURES;
        p.next = 0;
        p.count = OrderedCaptures(pos, mailbox, p.list, side, lastMove);
        p.generated += p.count;
        break;
      case PickStage::CAPTURES:
        p.stage = PickStage::QUIETS;
        p.next = 0;
        p.count = OrderedQuiets(pos, mailbox, p.list, side);
        p.generated += p.count;
        break;
      case PickStage::QUIETS:
      case PickStage::DONE:
        p.stage = PickStage::DONE;
        return NO_MOVE;
    }
  }
}

// True once the picker has handed out everything and found no legal move at
// all: checkmate or stalemate. (A hash move is legal, so it is in a list too.)
[[gnu::always_inline]] inline bool NoLegalMove(const MovePicker& p) {
  return p.stage == PickStage::DONE && p.generated == 0;
}

// Readies the picker of a capture-search node, which has the captures stage
// alone, and generates it at once: the number of captures, which the node
// needs before its first one (none means the static score stands).
[[gnu::always_inline]] inline int StartCaptures(MovePicker& p, Position& pos, Mailbox& mailbox, int side,
                                                MoveArg lastMove) {
  p.stage = PickStage::CAPTURES;
  p.next = 0;
  p.count = OrderedCaptures(pos, mailbox, p.list, side, lastMove);
  p.generated = p.count;
  p.hashMove = NO_MOVE;
  return p.count;
}

// The next capture of a picker begun by StartCaptures, or NO_MOVE after the last.
[[gnu::always_inline]] inline Move NextCapture(MovePicker& p) {
  return p.next < p.count ? p.list[p.next++] : NO_MOVE;
}

// The legal move of `side` that `tableMove` (a transposition table entry's
// move) names in this position, or NO_MOVE when it names none, as a key
// collision can make it do. The move returned is the generator's move: the
// same identifying fields, and the rights field holding the position's
// castle rights, which unmaking it restores; its score field is empty. The
// root finds the entry of its scored list with SameMove. Leaves pos as it was.
Move LegalTableMove(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, MoveArg tableMove);
