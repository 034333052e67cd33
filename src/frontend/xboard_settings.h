// The xboard protocol's settings commands: the clock ("time", "otim",
// "level", "st", "nps"), the depth ("sd"), the table ("memory"), "cores",
// the options ("option NAME=VALUE"), pondering ("hard", "easy"), "ping", and
// the protocol's own lines ("xboard", "protover"). None of them reads the
// game or starts a search, so a pondering search may run them as they come.
#pragma once

#include <string_view>

#include "frontend/xboard_commands.h"
#include "frontend/xboard_session.h"

// Runs `command` when it is one of these settings; false (nothing done) otherwise.
bool RunSetting(XboardSession& x, Command command, std::string_view line);
// "new" starts a game as the protocol says: no depth limit from "sd", and
// the wall clock again after "nps".
void ForgetSearchLimits(XboardSession& x);
