#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIDropSession.h"
#include "platform/uikit/UIView.h"

// How a simulated drag ended for the view.
enum class UIDropSimulationOutcome {
  noDropTarget,  // the view has no drop interaction, or its delegate has gone
  refused,       // canHandleSession answered false: nothing more was asked
  dropped,       // released over the view after a copy or move proposal: performDrop ran
  notDropped,    // released over the view after any other proposal (or none)
  left,          // moved away from the view before it was released
};

struct UIDropSimulation {
  enum class Ending { releaseOverView, leaveView };
  int updates = 1;  // moves over the view before the ending
  Ending ending = Ending::releaseOverView;
};

// Plays a drag over a view as the platform's drag and drop would, for tests and for the command
// line: the view's first drop interaction's delegate is asked, in this order, canHandleSession;
// then (when it answered true) sessionDidEnter, sessionDidUpdate for each update, and then
//   - released after a copy or move proposal: performDrop, concludeDrop, sessionDidEnd;
//   - released after any other proposal, or leaving: sessionDidExit, sessionDidEnd.
// Each call is its own task on the main queue, so work that a call queues there runs between it
// and the next call, as it would between real events. The view is kept alive until the drag ends.
class UIDropSimulator {
 public:
  // A session with one item per file, each offering the file under its type judged by content.
  // None when any path is not a readable regular file.
  static std::shared_ptr<UIDropSession> sessionWithFiles(const std::vector<std::string>& paths);

  // Queues the drag on the main queue and returns at once; may be called from any thread. The
  // completion runs on the main queue after the last delegate call.
  static void simulate(std::shared_ptr<UIView> view, std::shared_ptr<UIDropSession> session,
                       UIDropSimulation simulation = {},
                       std::function<void(UIDropSimulationOutcome)> completion = {});
};
