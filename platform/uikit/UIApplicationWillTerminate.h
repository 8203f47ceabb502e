#pragma once

#include <cstdint>
#include <functional>

// What the system announces as UIApplicationWillTerminateNotification: the application is about
// to end. Observers run on the main thread once the main loop has stopped, while the process's
// queues still run, in the order they were added; each end of the main loop runs them once.
// An observer ends what it runs (threads, queues) and returns; nothing it does may wait for the
// main loop to turn again.

// Adds an observer; the answer removes it again. Any thread.
std::uint64_t UIApplicationAddWillTerminateObserver(std::function<void()> observer);
void UIApplicationRemoveWillTerminateObserver(std::uint64_t token);
// Runs the observers (UIApplicationMain does, when its loop has stopped). Main thread.
void UIApplicationPostWillTerminate();
