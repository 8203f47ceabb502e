/*
 * Logs one line saying the application host is not built yet, then exits with 0.
 */
#include "platform/foundation/NSLog.h"

int main() {
  NSLog("Talvorin: the application host is not built yet; nothing to run.");
  return 0;
}
