// The move picker: its stages in order, the hash move handed out once, the
// quiet list generated only after the last capture, the no-legal-move test,
// the capture search's captures-only picker, and the table-move test.
#include "search/move_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/board_fixture.h"

namespace {

// Queen and pawn can take: the captures are a4c6, d3e4, a4e4, in that order.
constexpr const char* THREE_CAPTURES_FEN = "4k3/8/2r5/8/Q3n3/3P4/8/4K3 w - - 0 1";

// One move as the picker handed it out: its text and its stage.
struct Picked {
  std::string text;
  PickStage stage;
  bool operator==(const Picked&) const = default;
};
void PrintTo(const Picked& p, std::ostream* os) { *os << p.text << "/" << int(p.stage); }

// Every move the picker hands out on Board, skipping `skip`.
std::vector<Picked> PickAll(Move hashMove, Move skip) {
  MovePicker p;
  StartPicker(p, hashMove);
  std::vector<Picked> picked;
  for (Move m; (m = NextMove(p, Board.pos, Board.mailbox, Board.side, Board.lastMove, skip)) != NO_MOVE;) {
    picked.push_back({MoveText(m), p.stage});
  }
  return picked;
}

// What the picker should hand out: `first` (when given) as the hash move,
// then move ordering's captures and quiet moves, each without `skip`.
std::vector<Picked> Expected(Move first, Move skip) {
  std::vector<Picked> expected;
  if (first != NO_MOVE) expected.push_back({MoveText(first), PickStage::HASH_MOVE});
  MoveList list;
  const int captures = OrderedCaptures(Board.pos, Board.mailbox, list, Board.side, Board.lastMove);
  for (int i = 0; i < captures; ++i) {
    if (!SameMove(list[i], skip)) expected.push_back({MoveText(list[i]), PickStage::CAPTURES});
  }
  const int quiets = OrderedQuiets(Board.pos, Board.mailbox, list, Board.side);
  for (int i = 0; i < quiets; ++i) {
    if (!SameMove(list[i], skip)) expected.push_back({MoveText(list[i]), PickStage::QUIETS});
  }
  return expected;
}

TEST(MovePicker, HashMoveThenCapturesThenQuietsEachMoveOnce) {
  struct Case { const char* fen; const char* hash; const char* skip; };
  const Case cases[] = {
      {THREE_CAPTURES_FEN, "e1f1", "e1f1"},    // a quiet hash move leaves the quiet list
      {THREE_CAPTURES_FEN, "d3e4", "d3e4"},    // a capture leaves the captures
      {THREE_CAPTURES_FEN, "", ""},            // no hash move: the lists alone
      {THREE_CAPTURES_FEN, "", "a4c6"},        // the node's best so far is passed over
      {KIWIPETE_FEN, "e1g1", "e1g1"},          // castling
      {CHECKS_FEN, "d7c8q", "d7c8q"},          // a capture-promotion, beside the others and castling
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    const Position before = Board.pos;
    const Move hash = *c.hash ? MoveNamed(c.hash) : NO_MOVE;
    const Move skip = *c.skip ? MoveNamed(c.skip) : NO_MOVE;
    const std::vector<Picked> picked = PickAll(hash, skip);
    EXPECT_EQ(picked, Expected(hash, skip)) << c.fen << " " << c.hash;
    // Every legal move once, but a skipped move that is not the hash move.
    const int legal = CountLegalMoves(Board.pos, Board.mailbox, Board.side, Board.lastMove);
    EXPECT_EQ(int(picked.size()), hash == NO_MOVE && skip != NO_MOVE ? legal - 1 : legal) << c.fen << " " << c.hash;
    EXPECT_EQ(Board.pos, before);
  }
  // The fixed order of the small position, spelt out.
  SetUpFen(THREE_CAPTURES_FEN);
  const std::vector<Picked> picked = PickAll(MoveNamed("e1f1"), MoveNamed("e1f1"));
  ASSERT_GE(picked.size(), 5u);
  EXPECT_EQ(std::vector<Picked>(picked.begin(), picked.begin() + 4),
            (std::vector<Picked>{{"e1f1", PickStage::HASH_MOVE}, {"a4c6", PickStage::CAPTURES},
                                 {"d3e4", PickStage::CAPTURES}, {"a4e4", PickStage::CAPTURES}}));
  EXPECT_EQ(picked[4].stage, PickStage::QUIETS);
}

TEST(MovePicker, GeneratesEachListOnlyWhenItsStageComes) {
  SetUpFen(THREE_CAPTURES_FEN);
  constexpr Move UNWRITTEN = ~Move(0);
  MovePicker p;
  p.list.fill(UNWRITTEN);
  const Move hash = MoveNamed("e1f1");
  StartPicker(p, hash);
  const auto next = [&] { return NextMove(p, Board.pos, Board.mailbox, WHITE, NO_MOVE, hash); };
  EXPECT_EQ(p.generated, 0);
  // The hash move comes before any list is generated.
  EXPECT_EQ(next(), hash);
  EXPECT_EQ(p.list[0], UNWRITTEN);
  EXPECT_EQ(p.generated, 0);
  // After the last capture the quiet list is not there yet: the generator
  // has written the three captures and nothing behind them.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MoveCaptured(next()), i == 0 ? ROOK : KNIGHT) << i;
    EXPECT_EQ(p.stage, PickStage::CAPTURES) << i;
  }
  EXPECT_EQ(p.generated, 3);
  EXPECT_EQ(p.list[3], UNWRITTEN);
  // The next call generates it.
  const Move quiet = next();
  EXPECT_EQ(p.stage, PickStage::QUIETS);
  EXPECT_EQ(MoveCaptured(quiet), EMPTY);
  EXPECT_NE(p.list[3], UNWRITTEN);
  EXPECT_FALSE(NoLegalMove(p));
}

TEST(MovePicker, NoLegalMoveOnlyWhenEveryStageCameUpEmpty) {
  struct Case { const char* fen; bool none; };
  const Case cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", true},    // checkmate
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true},    // stalemate
      {"7k/8/6K1/8/8/8/8/6Q1 b - - 0 1", false},   // one king move
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    MovePicker p;
    StartPicker(p, NO_MOVE);
    EXPECT_FALSE(NoLegalMove(p)) << c.fen;  // nothing asked yet
    while (NextMove(p, Board.pos, Board.mailbox, Board.side, NO_MOVE, NO_MOVE) != NO_MOVE) {
    }
    EXPECT_EQ(p.stage, PickStage::DONE) << c.fen;
    EXPECT_EQ(NoLegalMove(p), c.none) << c.fen;
    // Once done, it stays done.
    EXPECT_EQ(NextMove(p, Board.pos, Board.mailbox, Board.side, NO_MOVE, NO_MOVE), NO_MOVE) << c.fen;
  }
}

TEST(MovePicker, TheCaptureSearchGetsTheCapturesAlone) {
  SetUpFen(THREE_CAPTURES_FEN);
  MovePicker p;
  ASSERT_EQ(StartCaptures(p, Board.pos, Board.mailbox, WHITE, NO_MOVE), 3);
  std::vector<std::string> texts;
  for (Move m; (m = NextCapture(p)) != NO_MOVE;) texts.push_back(MoveText(m));
  EXPECT_EQ(texts, (std::vector<std::string>{"a4c6", "d3e4", "a4e4"}));
  EXPECT_EQ(NextCapture(p), NO_MOVE);
  // A king alone has no capture, whatever its quiet moves.
  SetUpFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(StartCaptures(p, Board.pos, Board.mailbox, WHITE, NO_MOVE), 0);
  EXPECT_EQ(NextCapture(p), NO_MOVE);
}

TEST(MovePicker, LegalTableMoveGivesTheGeneratorsMoveOrNone) {
  SetUpFen(KIWIPETE_FEN);
  const Position before = Board.pos;
  const Move castle = MoveNamed("e1g1");
  const Move capture = MoveNamed("e5f7");
  struct Case { const char* what; Move tableMove; Move expected; };
  const Case cases[] = {
      {"castling", castle, castle},
      {"a capture, its score field cleared", WithScore(capture, -77), capture},
      {"rights other than the position's", WithRights(capture, 3), NO_MOVE},
      {"from an empty square", PackMove(A3, A4, A4, QUEEN, QUEEN, EMPTY, 15), NO_MOVE},
      {"the other side's piece", PackMove(A8, B8, B8, ROOK, ROOK, EMPTY, 15), NO_MOVE},
      {"through a piece", PackMove(A1, A3, A3, ROOK, ROOK, EMPTY, 15), NO_MOVE},
      {"onto a square whose victim it misnames", PackMove(E5, F7, F7, KNIGHT, KNIGHT, KNIGHT, 15), NO_MOVE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LegalTableMove(Board.pos, Board.mailbox, WHITE, NO_MOVE, c.tableMove), c.expected) << c.what;
    EXPECT_EQ(Board.pos, before) << c.what;
  }
  // En passant is legal only right after the double step.
  SetUpFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  PlayMoves("d7d5");
  const Move enPassant = MoveNamed("e5d6");
  EXPECT_EQ(LegalTableMove(Board.pos, Board.mailbox, WHITE, Board.lastMove, enPassant), enPassant);
  EXPECT_EQ(LegalTableMove(Board.pos, Board.mailbox, WHITE, NO_MOVE, enPassant), NO_MOVE);
  // A king move into check (a pinned or exposed king) is refused.
  SetUpFen("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
  EXPECT_EQ(LegalTableMove(Board.pos, Board.mailbox, WHITE, NO_MOVE, PackMove(E1, E2, E2, KING, KING, EMPTY, 0)), NO_MOVE);
  EXPECT_NE(LegalTableMove(Board.pos, Board.mailbox, WHITE, NO_MOVE, PackMove(E1, D2, D2, KING, KING, ROOK, 0)), NO_MOVE);
}

}  // namespace
