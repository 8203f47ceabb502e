#pragma once

// The dispatch calls as the application code makes them: queues, asynchronous, synchronous and
// delayed submission, and run-once guards.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"

// Queues are owned elsewhere: the main and global queues live for the whole process.
using dispatch_queue_t = dispatch::DispatchQueue*;
using dispatch_block_t = std::function<void()>;
// Nanoseconds on the dispatch clock; DISPATCH_TIME_NOW stands for the moment of the call.
using dispatch_time_t = std::uint64_t;

inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr std::int64_t NSEC_PER_SEC = 1'000'000'000;
inline constexpr std::int64_t NSEC_PER_MSEC = 1'000'000;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;

dispatch_queue_t dispatch_get_main_queue();
// The process's concurrent queue; the identifier and flags are accepted and not used.
dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags);

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
// Waits until the block has run on the queue. Called on the queue itself, it stops the process.
void dispatch_sync(dispatch_queue_t queue, const dispatch_block_t& block);
// A time `delta` nanoseconds after `when` (DISPATCH_TIME_NOW: the present moment).
dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta);
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);

// A run-once guard. Give it static storage; it is ready without any initialisation at run time.
struct dispatch_once_t {
  std::atomic<bool> done{false};
  std::mutex mutex;
};

// Runs the block once for the life of the token. A caller that arrives while the block runs waits
// for it to finish; every later caller returns after one atomic read.
template <class Block>
inline void dispatch_once(dispatch_once_t* token, Block&& block) {
  if (token->done.load(std::memory_order_acquire)) [[likely]] {
    return;
  }
  std::lock_guard lock(token->mutex);
  if (!token->done.load(std::memory_order_relaxed)) {
    std::forward<Block>(block)();
    token->done.store(true, std::memory_order_release);
  }
}
