// Where the input buffer's bytes come from, the one platform call of the
// input: a descriptor through poll and read in the native builds
// (frontend/input_device.cpp); JavaScript in the WebAssembly build
// (web/input_device_web.cpp, which CMake compiles instead).
#pragma once

#include <unistd.h>

#include <cstddef>

// Waits until fd has bytes ready, or its end or an error, up to waitMs
// milliseconds (0: not at all; -1: as long as it takes): poll's answer, > 0
// ready (ReadBytes says which), 0 nothing in time, < 0 an error in errno.
int WaitReadable(int fd, int waitMs);
// Reads up to `size` bytes into `to`: read's answer, the count, 0 at the end
// of input, < 0 an error in errno (EAGAIN: nothing yet).
ssize_t ReadBytes(int fd, char* to, size_t size);
