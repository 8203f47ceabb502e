/*
 * Plays a simulated drag as a chain of main-queue tasks that share one Drag record. simulate fills
 * the record and asks canHandleSession, then sessionDidEnter; moveOverView then asks
 * sessionDidUpdate until the update count is reached. endDrag chooses the closing calls from the
 * last proposal and the ending. Each task looks up the view's drop interaction and delegate
 * afresh, and finish hands the outcome to the completion when the chain stops.
 */
#include "platform/uikit/UIDropSimulator.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropProposal.h"

namespace {

// Shared by every queued step; each pending task holds a pointer to it, so the view and session
// live until the last step runs.
struct Drag {
  std::shared_ptr<UIView> view;
  std::shared_ptr<UIDropSession> session;
  UIDropSimulation simulation;
  std::function<void(UIDropSimulationOutcome)> completion;
  // The number of sessionDidUpdate calls made so far, compared with simulation.updates.
  int updatesDone = 0;
  // Stays null when no update ran, and endDrag reads that as cancel.
  std::shared_ptr<UIDropProposal> lastProposal;
};
using DragPointer = std::shared_ptr<Drag>;

// One question to the delegate; it decides what comes next.
using Step = std::function<void(UIDropInteractionDelegate&, UIDropInteraction&, DragPointer)>;

void finish(const DragPointer& drag, UIDropSimulationOutcome outcome) {
  if (drag->completion) drag->completion(outcome);
}

// Asks in a main-queue task of its own, so that what the previous answer queued runs first.
// A view that has lost its drop interaction or delegate meanwhile ends the drag.
void ask(DragPointer drag, Step step) {
  dispatch_async(dispatch_get_main_queue(), [drag = std::move(drag), step = std::move(step)] {
    std::shared_ptr<UIDropInteraction> interaction;
    if (drag->view) {
      // Only the first drop interaction among the view's interactions is used.
      for (const auto& candidate : drag->view->interactions()) {
        interaction = std::dynamic_pointer_cast<UIDropInteraction>(candidate);
        if (interaction) break;
      }
    }
    auto delegate = interaction ? interaction->delegate() : nullptr;
    // A missing view, interaction or delegate ends the drag at whichever step finds it, even
    // partway through the closing calls.
    if (!delegate) {
      finish(drag, UIDropSimulationOutcome::noDropTarget);
      return;
    }
    step(*delegate, *interaction, drag);
  });
}

using Call = void (UIDropInteractionDelegate::*)(UIDropInteraction&, UIDropSession&);

void askInTurn(DragPointer drag, std::vector<Call> calls, std::size_t next,
               UIDropSimulationOutcome outcome) {
  // Recursion through ask: each call in the list runs in a task of its own, and the outcome is
  // reported after the last one.
  if (next == calls.size()) {
    finish(drag, outcome);
    return;
  }
  const Call call = calls[next];
  ask(std::move(drag), [calls = std::move(calls), next, outcome, call](
                           UIDropInteractionDelegate& delegate, UIDropInteraction& interaction,
                           DragPointer d) mutable {
    (delegate.*call)(interaction, *d->session);
    askInTurn(std::move(d), std::move(calls), next + 1, outcome);
  });
}

void endDrag(DragPointer drag) {
  const auto operation =
      drag->lastProposal ? drag->lastProposal->operation() : UIDropOperation::cancel;
  const bool accepted = operation == UIDropOperation::copy || operation == UIDropOperation::move;
  const bool released = drag->simulation.ending == UIDropSimulation::Ending::releaseOverView;
  // Example: a copy proposal with releaseOverView gives performDrop, concludeDrop, sessionDidEnd
  // and dropped; the same proposal with leaveView gives sessionDidExit, sessionDidEnd and left.
  if (released && accepted) {
    askInTurn(std::move(drag),
              {&UIDropInteractionDelegate::performDrop, &UIDropInteractionDelegate::concludeDrop,
               &UIDropInteractionDelegate::sessionDidEnd},
              0, UIDropSimulationOutcome::dropped);
    return;
  }
  askInTurn(std::move(drag),
            {&UIDropInteractionDelegate::sessionDidExit, &UIDropInteractionDelegate::sessionDidEnd},
            0, released ? UIDropSimulationOutcome::notDropped : UIDropSimulationOutcome::left);
}

void moveOverView(DragPointer drag) {
  // With updates set to zero or less, no sessionDidUpdate is asked and the drag ends with no
  // proposal.
  if (drag->updatesDone >= drag->simulation.updates) {
    endDrag(std::move(drag));
    return;
  }
  ask(std::move(drag),
      [](UIDropInteractionDelegate& delegate, UIDropInteraction& interaction, DragPointer d) {
        d->lastProposal = delegate.sessionDidUpdate(interaction, *d->session);
        ++d->updatesDone;
        moveOverView(std::move(d));
      });
}

}  // namespace

std::shared_ptr<UIDropSession> UIDropSimulator::sessionWithFiles(
    const std::vector<std::string>& paths) {
  std::vector<std::shared_ptr<UIDragItem>> items;
  items.reserve(paths.size());
  for (const auto& path : paths) {
    auto provider = NSItemProvider::initWithContentsOfURL(NSURL::fileURLWithPath(path));
    // One unreadable path discards the items already made.
    if (!provider) return nullptr;
    items.push_back(UIDragItem::initWithItemProvider(std::move(provider)));
  }
  return std::make_shared<UIDropSession>(std::move(items));
}

void UIDropSimulator::simulate(std::shared_ptr<UIView> view, std::shared_ptr<UIDropSession> session,
                               UIDropSimulation simulation,
                               std::function<void(UIDropSimulationOutcome)> completion) {
  auto drag = std::make_shared<Drag>();
  drag->view = std::move(view);
  // A null session becomes an empty one, so each delegate call has a session to dereference.
  drag->session = session
                      ? std::move(session)
                      : std::make_shared<UIDropSession>(std::vector<std::shared_ptr<UIDragItem>>{});
  drag->simulation = simulation;
  drag->completion = std::move(completion);
  ask(std::move(drag),
      [](UIDropInteractionDelegate& delegate, UIDropInteraction& interaction, DragPointer d) {
        if (!delegate.canHandleSession(interaction, *d->session)) {
          finish(d, UIDropSimulationOutcome::refused);
          return;
        }
        // sessionDidEnter is queued as a separate task rather than called at once, so work that
        // canHandleSession queued runs first.
        ask(std::move(d),
            [](UIDropInteractionDelegate& later, UIDropInteraction& again, DragPointer next) {
              later.sessionDidEnter(again, *next->session);
              moveOverView(std::move(next));
            });
      });
}
