// The xboard protocol's analysis mode: the game position searched until a
// line arrives, the moves the front end leaves out of it ("exclude",
// "include"), and the status line (".").
#pragma once

#include <string_view>

#include "frontend/xboard_session.h"

// One analysis of the game position, until a line arrives or, with no move
// to analyse or the depth limit reached, until input waits.
void Analyse(XboardSession& x);
// "exclude MOVE", "include MOVE", "exclude all" and "include all".
void ChangeExclusions(XboardSession& x, std::string_view line, bool exclude);
// The number of root moves left out of a search of the game position as it stands.
int ExcludedNow(const XboardSession& x);
