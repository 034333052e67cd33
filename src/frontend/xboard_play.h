// The xboard protocol's game flow: the set-up, the engine's own move
// ("go"), the opponent's move ("usermove") and its answer, the expected
// reply ("hint"), and pondering on it after the engine's move. While the
// engine's own search runs, the lines that arrive are judged here: each
// waits for the move but "?".
#pragma once

#include <string_view>

#include "frontend/xboard_session.h"

// "new" and "setboard": the position of the FEN, an empty table, a fresh
// game. Only "new" leaves force mode. A position the engine cannot play is
// refused and the old game set aside.
void SetUpGame(XboardSession& x, std::string_view fen, bool leaveForceMode);
// A search of the game position at the options' strength; its end is kept for the status line.
SearchResult SearchGame(XboardSession& x, SearchRequest request);
// The engine's own move's request: a fixed time ("st"), the clock ("time"),
// or with neither since start-up but an "sd", the depth alone.
SearchRequest OwnMoveRequest(const XboardSession& x);
// "go": the engine moves for the side to move (out of force mode, before its first reply).
void EngineMove(XboardSession& x);
// "usermove": the opponent's move, shown, then the engine's answer unless in force mode.
void OpponentMove(XboardSession& x, std::string_view line);
// "hint": the reply the engine expects, when it has one.
void SendHint(XboardSession& x);
// "result": a mate the engine found is announced.
void ReportResult(const XboardSession& x);
// Pondering, when it is due and no input waits; see the file's comment.
void Ponder(XboardSession& x);
