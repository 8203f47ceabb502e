#pragma once

// The main thread is the process's initial thread: the one that runs main and the main queue.
class NSThread {
 public:
  static bool isMainThread();
};
