// The native builds' input device: a descriptor, through poll and read.
#include "frontend/input_device.h"

#include <poll.h>

int WaitReadable(int fd, int waitMs) {
  pollfd in{fd, POLLIN, 0};
  return poll(&in, 1, waitMs);
}

ssize_t ReadBytes(int fd, char* to, size_t size) { return read(fd, to, size); }
