#include "platform/display/GLibMainQueueDriver.h"

#include <chrono>
#include <limits>

namespace display {
namespace {

struct MainQueueSource {
  GSource source;
  dispatch::RunLoop* loop;
};

// Tasks run per turn of the main context, so that events waiting beside a queue that keeps
// refilling itself still get their turn.
constexpr int kTasksPerDispatch = 64;

// Milliseconds until the time, rounded up so that the loop never wakes just before it; -1 (no
// timeout) for a clock that only moves when told to.
gint timeoutUntil(dispatch::TimePoint due) {
  if (dispatch::clock().isManual()) return -1;
  const auto remaining = due - dispatch::clock().now();
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
  if (milliseconds <= 0) return 0;
  return static_cast<gint>(std::min<long long>(milliseconds, std::numeric_limits<gint>::max()));
}

gboolean prepare(GSource* source, gint* timeout) {
  auto* self = reinterpret_cast<MainQueueSource*>(source);
  const auto next = self->loop->nextDueTime();
  if (!next) {
    *timeout = -1;
    return FALSE;
  }
  *timeout = timeoutUntil(*next);
  return *timeout == 0;
}

gboolean check(GSource* source) {
  auto* self = reinterpret_cast<MainQueueSource*>(source);
  const auto next = self->loop->nextDueTime();
  return next && *next <= dispatch::clock().now();
}

gboolean dispatchTasks(GSource* source, GSourceFunc, gpointer) {
  auto* self = reinterpret_cast<MainQueueSource*>(source);
  for (int i = 0; i < kTasksPerDispatch && self->loop->runOneReady(); ++i) {
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs kMainQueueSourceFuncs = {prepare, check, dispatchTasks, nullptr, nullptr, nullptr};

}  // namespace

GLibMainQueueDriver::GLibMainQueueDriver(dispatch::MainQueue& queue)
    : queue_(queue),
      context_(g_main_context_ref(g_main_context_default())),
      source_(g_source_new(&kMainQueueSourceFuncs, sizeof(MainQueueSource))) {
  reinterpret_cast<MainQueueSource*>(source_)->loop = &queue_.loop();
  g_source_set_name(source_, "com.apple.main-thread");
  g_source_attach(source_, context_);
  queue_.setDriver(this);
}

GLibMainQueueDriver::~GLibMainQueueDriver() {
  queue_.setDriver(nullptr);
  g_source_destroy(source_);
  g_source_unref(source_);
  g_main_context_unref(context_);
}

void GLibMainQueueDriver::run() {
  // Iterated rather than run as a GMainLoop: a stop that comes before the loop starts (a signal
  // during launching) must not be lost.
  while (!stopRequested_.exchange(false, std::memory_order_acq_rel)) {
    g_main_context_iteration(context_, TRUE);
  }
}

void GLibMainQueueDriver::wake() { g_main_context_wakeup(context_); }

void GLibMainQueueDriver::stop() {
  stopRequested_.store(true, std::memory_order_release);
  g_main_context_wakeup(context_);
}

}  // namespace display
