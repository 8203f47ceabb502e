// Loaded with LD_PRELOAD into the whole-process tests: every listen() waits a little first, so
// that the moment between a socket's bind() and its listen(), when a start that connects is
// refused, lasts long enough for simultaneous starts to meet in it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/socket.h>
#include <time.h>

int listen(int socket, int backlog) {
  static int (*next)(int, int) = 0;
  if (next == 0) next = (int (*)(int, int))dlsym(RTLD_NEXT, "listen");
  const struct timespec pause = {0, 50 * 1000 * 1000};
  nanosleep(&pause, 0);
  return next(socket, backlog);
}
