/*
 * Tells the main thread by its kernel thread id equalling the process id, cached once per thread.
 */
#include "platform/foundation/NSThread.h"

#include <sys/syscall.h>
#include <unistd.h>

bool NSThread::isMainThread() {
  static thread_local const bool isMain = syscall(SYS_gettid) == getpid();
  return isMain;
}
