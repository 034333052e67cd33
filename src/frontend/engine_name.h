// The engine's name line: the banner and "feature myname" print it, and the
// build takes the package name and version from it (first word, then the rest).
#pragma once

#define ENGINE_NAME "Brenvar 0174 QX"
