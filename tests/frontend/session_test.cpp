// The session's shared steps on a record of their own: the table of options
// in both protocols (announcements, values kept, clamped and refused with
// their messages), the clock with its Move Overhead and moves to go, and the
// one hearing of the input that every protocol's search uses.
#include "frontend/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "frontend/input.h"
#include "frontend/options.h"
#include "frontend/report.h"

namespace {

// Sets an option and returns what the engine said.
std::string Set(Session& session, OptionProtocol protocol, const char* name, const char* value) {
  testing::internal::CaptureStdout();
  SetOptionByName(session, protocol, name, value);
  return testing::internal::GetCapturedStdout();
}

std::string Announced(OptionProtocol protocol) {
  testing::internal::CaptureStdout();
  AnnounceOptions(protocol);
  return testing::internal::GetCapturedStdout();
}

TEST(Options, EachProtocolAnnouncesItsRowsFromTheOneTable) {
  const std::string uci = Announced(OptionProtocol::UCI), xboard = Announced(OptionProtocol::XBOARD);
  EXPECT_NE(uci.find("option name Hash type spin default 64 min 1 max 2047\n"), std::string::npos);
  EXPECT_NE(uci.find("option name Move Overhead type spin default 10 min 0 max 5000\n"), std::string::npos);
  EXPECT_NE(uci.find("option name Book File type string default book.bin\n"), std::string::npos);
  EXPECT_NE(uci.find("option name Clear Hash type button\n"), std::string::npos);
  EXPECT_EQ(xboard.find("Hash"), std::string::npos);  // xboard has "memory"
  EXPECT_NE(xboard.find("feature option=\"Move Overhead -spin 0 0 5000\"\n"), std::string::npos);
  EXPECT_NE(xboard.find("feature option=\"OwnBook -check 1\"\n"), std::string::npos);
  EXPECT_NE(xboard.find("feature option=\"Book File -file book.bin\"\n"), std::string::npos);
}

// The messages take the session's protocol's comment form (xboard's here).
TEST(Options, ValuesAreCheckedOnceForBothProtocols) {
  struct Case {
    OptionProtocol protocol;
    const char *name, *value, *said;
    int elo, overhead, multiPv;
    bool ownBook;
  };
  const Case cases[] = {
      {OptionProtocol::UCI, "uci_elo", "1400", "", 1400, 0, 1, true},  // UCI names in any case
      {OptionProtocol::XBOARD, "uci_elo", "1400", "", 1500, 0, 1, true},  // xboard's exactly
      {OptionProtocol::XBOARD, "UCI_Elo", "2000", "# UCI_Elo 2000: from 1350 to 1800; it is 1800\n", 1800, 0, 1, true},
      {OptionProtocol::UCI, "UCI_Elo", "abc", "# UCI_Elo abc: not a number; it stays 1500\n", 1500, 0, 1, true},
      {OptionProtocol::UCI, "Move Overhead", "64.5", "# Move Overhead 64.5: not a number; it stays 0\n", 1500, 0, 1,
       true},
      {OptionProtocol::UCI, "Move Overhead", "6000", "# Move Overhead 6000: not 0 to 5000; it stays 0\n", 1500, 0, 1,
       true},
      {OptionProtocol::XBOARD, "Move Overhead", "30", "", 1500, 30, 1, true},
      {OptionProtocol::UCI, "MultiPV", "999", "# MultiPV 999: from 1 to 218; it is 218\n", 1500, 0, 218, true},
      {OptionProtocol::XBOARD, "MultiPV", "3", "", 1500, 0, 1, true},  // not an xboard option
      {OptionProtocol::UCI, "OwnBook", "FALSE", "", 1500, 0, 1, false},
      {OptionProtocol::XBOARD, "OwnBook", "0", "", 1500, 0, 1, false},
      {OptionProtocol::UCI, "OwnBook", "maybe", "# OwnBook maybe: not true or false; it stays true\n", 1500, 0, 1, true},
      {OptionProtocol::XBOARD, "OwnBook", "yes", "# OwnBook yes: not 1 or 0; it stays 1\n", 1500, 0, 1, true},
      {OptionProtocol::UCI, "No Such Option", "1", "", 1500, 0, 1, true},
  };
  for (const Case& c : cases) {
    Session session;
    EXPECT_EQ(Set(session, c.protocol, c.name, c.value), c.said) << c.name << " " << c.value;
    EXPECT_EQ(session.options.strengthElo, c.elo) << c.name << " " << c.value;
    EXPECT_EQ(session.options.moveOverheadMs, c.overhead) << c.name << " " << c.value;
    EXPECT_EQ(session.options.multiPv, c.multiPv) << c.name << " " << c.value;
    EXPECT_EQ(session.options.ownBook, c.ownBook) << c.name << " " << c.value;
  }
}

// The overhead comes off the clock first; moves to go share the rest.
TEST(Clock, OverheadAndMovesToGo) {
  Session session;
  SetClock(session, 30000, 0);
  EXPECT_EQ(session.clock.budgetMs, 3000);
  EXPECT_EQ(session.clock.emergencyMs, 75000);
  session.options.moveOverheadMs = 10;
  SetClock(session, 100, 0, 1);  // 990 ms for one move: two fifths of it
  EXPECT_EQ(session.clock.budgetMs, 396);
  EXPECT_EQ(ClockMoveTime(session).emergencyMs, 693);  // seven tenths
}

// A pipe the input reads, for the hearing of lines.
class Hearing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(ends_), 0);
    InputFrom(ends_[0]);
    SetLineLimit(255, LongLines::SPLIT);
    LookFromStart();
  }
  void TearDown() override {
    if (ends_[1] >= 0) close(ends_[1]);
    close(ends_[0]);
    InputFrom(STDIN_FILENO);
  }
  void Write(const std::string& text) { ASSERT_EQ(write(ends_[1], text.data(), text.size()), ssize_t(text.size())); }
  void End() {
    close(ends_[1]);
    ends_[1] = -1;
  }
  int ends_[2] = {-1, -1};
};

// A judge that stops on "stop" (spent) and on "end" (kept), and lets the rest wait.
LineVerdict StopOnStop(Listener&, std::string_view line, const SearchProgress&) {
  if (line == "stop") return LineVerdict::INTERRUPTS;
  if (line == "end") return LineVerdict::STOPS;
  return LineVerdict::WAITS;
}

TEST_F(Hearing, WaitingLinesKeepTheirOrderAndAStopIsHeardBehindThem) {
  Listener listener;
  listener.judge = StopOnStop;
  Write("post\nstop\nping 1\n");
  EXPECT_EQ(Hear(&listener, {}).kind, HeardKind::STOP);
  InputLine line;
  ASSERT_TRUE(TakeLine(line));
  EXPECT_EQ(line.text, "post\n");  // the spent stop has left; the rest waits in order
  ASSERT_TRUE(TakeLine(line));
  EXPECT_EQ(line.text, "ping 1\n");
}

TEST_F(Hearing, TheEndOfInputStopsAPromptSearchNotAnOwnMoveUntilItsLimit) {
  Listener prompt, inTurn;
  prompt.judge = inTurn.judge = StopOnStop;
  inTurn.listening = Listening::IN_TURN;
  inTurn.orphanLimitMs = 60000;
  Write("post\n");
  End();
  SearchProgress at;
  at.elapsedMs = 500;
  while (!InputEnded() && at.elapsedMs < 1000) {
    EXPECT_EQ(Hear(&inTurn, at).kind, HeardKind::NOTHING);  // the line waits, the end is read
    ++at.elapsedMs;
  }
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(Hear(&inTurn, at).kind, HeardKind::NOTHING);
  at.elapsedMs = 1000;
  inTurn.orphanedAtMs = -1;
  EXPECT_EQ(Hear(&inTurn, at).kind, HeardKind::NOTHING);
  EXPECT_EQ(inTurn.orphanedAtMs, 1000);
  at.elapsedMs = 60999;
  EXPECT_EQ(Hear(&inTurn, at).kind, HeardKind::NOTHING);
  at.elapsedMs = 61000;
  EXPECT_EQ(Hear(&inTurn, at).kind, HeardKind::STOP);  // a minute after the end of input
  LookFromStart();
  EXPECT_EQ(Hear(&prompt, at).kind, HeardKind::STOP);
}

TEST_F(Hearing, ALineIsJudgedUpToItsNul) {
  Listener listener;
  listener.judge = StopOnStop;
  Write(std::string("end\0junk\n", 9));
  EXPECT_EQ(Hear(&listener, {}).kind, HeardKind::STOP);
  EXPECT_EQ(CommandText(std::string_view("go\0x\n", 5)), "go");
}

}  // namespace
