// Time control: the engine's two clocks, the per-move budget formula, and the
// deadline and the stops of a search.
//
// The two clocks, and why each is the kind it is:
// - The deadline of a move lies on the time of day (system_clock): the budget
//   is a share of the game clock, which the front end keeps in the same time.
// - The printed search times and the emergency stop use the steady clock,
//   which no adjustment of the time of day moves: a printed time never runs
//   backwards, and the stop fires neither early nor never.
// They can disagree only while the time of day is stepped during a search,
// and then only about whether one more iteration starts: the deadline is
// read between iterations alone, and nothing that an iteration prints or
// returns depends on it.
#include "search/timer.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "search/nodes.h"
#include "search/search.h"

namespace {

// Milliseconds on the steady (monotonic) wall clock.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The steady clock's reading as the process starts (before main).
const int64_t ProcessStartMs = SteadyMs();

}  // namespace

// Time of day: whole milliseconds since the epoch (for the move deadline).
int64_t TimeOfDayMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Elapsed wall time since the process started, not processor time (for the
// printed search times and the emergency stop).
int64_t ProcessClockMs() { return SteadyMs() - ProcessStartMs; }

// Increment in milliseconds plus a hundredth of the remaining time counted in
// whole seconds, with truncating division; worked in 64 bits and clamped to
// the int range so that no clock value can overflow it.
int BudgetFromClock(int clockTime, int64_t incrementMs) {
  const int64_t budget = incrementMs + int64_t(clockTime / 100) * 10;
  return int(std::clamp<int64_t>(budget, INT_MIN, INT_MAX));
}

// A quarter of the remaining clock, in milliseconds (0 for a clock at or
// below 0). Why a quarter: the budget is a hundredth of the clock (plus the
// increment) and a move overruns it by at most the iteration it started, so
// in 1311 moves of 20 games at 40 moves in 20 s against fairymax, searched
// without this stop, the median move took 1.8% of the clock, 99% took at
// most 10.4%, and the only moves above 15% were the eight whose last
// iteration blew up (24% to 89%; the 89% move was 8.3 s of 9.3 s left). A
// quarter is 25 times the budget, above every ordinary move, and a move cut
// there leaves three quarters of the clock, so even ten cut moves in a row
// within one 40-move session leave 5% of it. With an increment the budget
// itself passes a quarter of the clock once the clock falls below about four
// increments; the stop then keeps each move within the quarter.
int64_t EmergencyLimitFromClock(int clockTime) {
  return std::max<int64_t>(0, int64_t(clockTime) * 10 / EMERGENCY_SHARE_DIVISOR);
}

// With moves to go, the clock must last that many moves. A move's budget is
// two fifths of its even share (a move overruns its budget by the iteration
// it started, often to twice or more of it), never less than the budget
// without them, and the emergency limit one and a half shares (with the
// increment), at most seven tenths of the clock. Forty to go keep the usual
// budget of a hundredth, and the limit is 3.75% in place of the quarter;
// one to go starts iterations for two fifths of the clock and may use seven
// tenths. Measured in 8 games at 40 moves in 30 s (fastchess, both builds):
// with a budget of a share (move 2 of a control used 2.15 s of 28.7 s, and
// most moves ran to the limit), a control ended with 50 ms a move.
MoveTime MoveTimeOfClock(int clockTime, int64_t incrementMs, int movesToGo) {
  MoveTime time;
  time.budgetMs = BudgetFromClock(clockTime, incrementMs);
  time.emergencyMs = EmergencyLimitFromClock(clockTime);
  if (movesToGo <= 0 || clockTime <= 0) return time;
  const int64_t clockMs = int64_t(clockTime) * 10;
  const int64_t moves = movesToGo;
  time.budgetMs = std::max(time.budgetMs, clockMs * 2 / (5 * moves));
  time.emergencyMs = std::min(clockMs * 7 / 10, clockMs * 3 / (2 * moves) + incrementMs);
  return time;
}

// A tenth of the move, at most 100 ms. The front end counts the move's time
// from its own sending to its own reading, and flags a move that comes after
// it: at 1 s a move under xboard on a machine with more busy processes than
// cores, a margin of 25 ms still let 72 of 100 games be lost on time (the
// reading of the move line and the start of the search alone took 9 ms, the
// stop and the reply 23 ms).
int64_t FixedMoveMargin(int64_t fixedMs) { return std::min<int64_t>(fixedMs / 10, 100); }

namespace {

// Nodes that stand for `ms` milliseconds at nodesPerSecond ("nps"), at least 1.
int64_t NodesOfMs(int64_t ms, int nodesPerSecond) {
  return std::max<int64_t>(1, std::min<int64_t>(ms, INT64_MAX / 4 / std::max(nodesPerSecond, 1)) * nodesPerSecond / 1000);
}

}  // namespace

// The deadline is read after the start, so that what the start costs counts
// against the budget; the stop is due the emergency limit after the start,
// and never while the clock sets none.
// A fixed time ("st") is a deadline and a stop at once, both a margin short
// of it; "nps" turns the time limits into node counts. A search that ends by
// its depth, or when it is told, has no time limit at all.
SearchLimits LimitsOfMove(const SearchRequest& request, int64_t startMs) {
  const MoveTime& time = request.time;
  SearchLimits limits{};
  limits.maxDepth = request.maxDepth;
  limits.sureDepth = request.sureDepth;
  limits.nodeLimit = request.nodeLimit;
  limits.noDeadline = false;
  limits.deadlineMs = TimeOfDayMs() + time.budgetMs;
  limits.deadlineNodes = NEVER_NODES;
  limits.stopAtMs = time.emergencyMs >= 0 ? startMs + time.emergencyMs : NEVER_MS;
  if (request.end != SearchEnd::CLOCK) {
    limits.noDeadline = true;
    limits.stopAtMs = NEVER_MS;
    return limits;
  }
  int64_t softMs = time.budgetMs, hardMs = time.emergencyMs;
  if (time.fixedMs >= 0) {
    softMs = hardMs = time.fixedMs - FixedMoveMargin(time.fixedMs);
    limits.deadlineMs = TimeOfDayMs() + softMs;
    limits.stopAtMs = startMs + hardMs;
  }
  if (time.nodesPerSecond > 0) {
    limits.noDeadline = true;
    limits.stopAtMs = NEVER_MS;
    limits.deadlineNodes = softMs <= 0 ? 0 : NodesOfMs(softMs, time.nodesPerSecond);
    if (hardMs >= 0 && limits.nodeLimit == 0) {
      limits.nodeLimit = uint32_t(std::min<int64_t>(NodesOfMs(hardMs, time.nodesPerSecond), UINT32_MAX));
    }
  }
  return limits;
}

// A ponder hit: the search has been running since startMs, and from now on it
// is the engine's own move. A clock's budget counts from the start of the
// search, since the time spent pondering was the opponent's and the engine's
// clock only starts now: a search that has used its budget stops at once, one
// that has not gets the rest of it, and the iteration begun while pondering
// is abandoned when it runs out (the deadline alone is read only between
// iterations). The emergency limit and a fixed time per move count from the
// hit, as the front end's clock does; "nps" starts afresh at the hit.
SearchLimits LimitsAfterPonderHit(const SearchLimits& pondering, const Heard& hit, int64_t startMs, int64_t nowMs) {
  SearchRequest own;
  own.maxDepth = pondering.maxDepth;
  own.sureDepth = pondering.sureDepth;
  own.nodeLimit = pondering.nodeLimit;
  own.end = hit.end;
  own.time = hit.time;
  SearchLimits limits = LimitsOfMove(own, nowMs);
  if (hit.end != SearchEnd::CLOCK || hit.time.fixedMs >= 0 || hit.time.nodesPerSecond > 0) return limits;
  limits.deadlineMs -= nowMs - startMs;
  limits.stopAtMs = std::min(limits.stopAtMs, startMs + hit.time.budgetMs);
  return limits;
}

// The root asks before each iteration, while s.progress.depth still names
// the last one begun: the iterations up to the sure depth start regardless.
bool DeadlinePassed(SearchState& s) {
  if (s.progress.depth < s.limits.sureDepth) return false;
  if (int64_t(NodeCount) >= s.limits.deadlineNodes) {
    s.stop = StopReason::DEADLINE;
    return true;
  }
  if (s.limits.noDeadline || TimeOfDayMs() < s.limits.deadlineMs) return false;
  s.stop = StopReason::DEADLINE;
  return true;
}

namespace {

// Whether the emergency stop (or a fixed time's stop) is due at now: never
// inside an iteration up to the sure depth.
bool EmergencyDue(const SearchState& s, int64_t now) {
  const bool sure = s.progress.depth >= 1 && s.progress.depth <= s.limits.sureDepth;
  return s.limits.stopAtMs != NEVER_MS && now >= s.limits.stopAtMs && !sure;
}

// The part of a poll without the input: the node limit and the clock. The
// next poll comes after the usual interval, or at the first node past the
// node limit when that is nearer: a limit of N nodes lets an iteration of
// exactly N nodes finish. Returns the clock's reading.
int64_t CheckLimits(SearchState& s) {
  s.pollLeft = STOP_POLL_INTERVAL;
  if (s.limits.nodeLimit != 0) {
    if (NodeCount > s.limits.nodeLimit) {
      s.stop = StopReason::NODE_LIMIT;
      throw SearchAbandoned{};
    }
    s.pollLeft = uint32_t(std::min<uint64_t>(STOP_POLL_INTERVAL, uint64_t(s.limits.nodeLimit) - NodeCount + 1));
  }
  const int64_t now = ProcessClockMs();
  if (EmergencyDue(s, now)) {
    s.stop = StopReason::EMERGENCY;
    throw SearchAbandoned{};
  }
  return now;
}

// Input is looked at once a millisecond at most: what the front end does to
// look is a system call, the clock reading is not.
bool HearingDue(const SearchState& s, int64_t now) { return s.listener.hear != nullptr && now != s.listenedAtMs; }

}  // namespace

int64_t ShownSearchMs(const SearchState& s, const SearchRequest& request) {
  const int nodesPerSecond = request.time.nodesPerSecond;
  if (request.end != SearchEnd::CLOCK || nodesPerSecond <= 0) return ProcessClockMs() - s.startMs;
  return int64_t(NodeCount) * 1000 / nodesPerSecond;
}

// Kept out of line so that the search's nodes carry only the counter test.
void CheckStop(SearchState& s) {
  const int64_t now = CheckLimits(s);
  s.hearDue = false;
  if (!HearingDue(s, now)) return;
  s.listenedAtMs = now;
  s.progress.elapsedMs = now - s.startMs;
  s.progress.nodes = NodeCount;
  const Heard heard = s.listener.hear(s.listener.context, s.progress);
  if (heard.kind == HeardKind::STOP) {
    s.stop = StopReason::INPUT;
    throw SearchAbandoned{};
  }
  if (heard.kind != HeardKind::PONDER_HIT) return;
  s.ponderHit = true;
  s.limits = LimitsAfterPonderHit(s.limits, heard, s.startMs, now);
  if (EmergencyDue(s, now)) {
    s.stop = StopReason::EMERGENCY;
    throw SearchAbandoned{};
  }
}

void CheckStopUnheard(SearchState& s) {
  if (HearingDue(s, CheckLimits(s))) s.hearDue = true;
}
