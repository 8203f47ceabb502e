/*
 * Tests the drop simulator, which plays a drag session against a view's drop interaction delegate
 * on the main queue and reports how it ended through a completion callback. A recording delegate
 * logs each call and answers with a configurable acceptance and proposal. These tests fix the call
 * order for each way a drag can end. They also check that delegate calls start only once the main
 * queue runs, and that a refusal stops further questions. Views with no drop interaction are not
 * targets, the view is released when the simulation finishes, and file sessions keep order and
 * reject unreadable or relative paths.
 */
#include "platform/uikit/UIDropSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropProposal.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A drop target that records every question it is asked, and answers as configured.
class RecordingDropView final : public UIView, public UIDropInteractionDelegate {
 public:
  static std::shared_ptr<RecordingDropView> make() {
    auto view = std::make_shared<RecordingDropView>();
    view->addInteraction(UIDropInteraction::initWithDelegate(view));
    return view;
  }

  bool canHandleSession(UIDropInteraction&, UIDropSession& session) override {
    calls.push_back("canHandle");
    // Refuses when configured to, or when no item in the session is an image.
    return accept && session.hasItemsConformingToTypeIdentifiers({"public.image"});
  }
  void sessionDidEnter(UIDropInteraction&, UIDropSession&) override { calls.push_back("enter"); }
  std::shared_ptr<UIDropProposal> sessionDidUpdate(UIDropInteraction&, UIDropSession&) override {
    calls.push_back("update");
    // Work queued here must run before the platform's next call.
    dispatch_async(dispatch_get_main_queue(), [this] { calls.push_back("queued by update"); });
    return UIDropProposal::initWithDropOperation(proposal);
  }
  void sessionDidExit(UIDropInteraction&, UIDropSession&) override { calls.push_back("exit"); }
  void sessionDidEnd(UIDropInteraction&, UIDropSession&) override { calls.push_back("end"); }
  void performDrop(UIDropInteraction&, UIDropSession& session) override {
    calls.push_back("drop " + std::to_string(session.items().size()));
  }
  void concludeDrop(UIDropInteraction&, UIDropSession&) override { calls.push_back("conclude"); }

  bool accept = true;
  UIDropOperation proposal = UIDropOperation::copy;
  std::vector<std::string> calls;
};

class UIDropSimulatorTest : public ::testing::Test {
 protected:
  std::shared_ptr<UIDropSession> imageSession() {
    auto png = talvorin::test::writePNG(tmp.path() / "a.png", 2, 2);
    // Each call rewrites the same file, so every session holds one readable image item.
    return UIDropSimulator::sessionWithFiles({png.string()});
  }
  std::optional<UIDropSimulationOutcome> play(const std::shared_ptr<UIView>& view,
                                              std::shared_ptr<UIDropSession> session,
                                              UIDropSimulation simulation) {
    // Stays empty if the completion never fires, which the comparison against the expected outcome
    // would then expose.
    std::optional<UIDropSimulationOutcome> outcome;
    UIDropSimulator::simulate(view, std::move(session), simulation,
                              [&outcome](UIDropSimulationOutcome o) { outcome = o; });
    env.runUntilIdle();
    return outcome;
  }

  talvorin::test::TaskEnvironment env;
  talvorin::test::ScopedTemporaryDirectory tmp{/*asTMPDIR=*/true};
};

TEST_F(UIDropSimulatorTest, AsksTheDelegateInThePlatformsOrder) {
  using Ending = UIDropSimulation::Ending;
  struct Case {
    const char* name;
    UIDropOperation proposal;
    UIDropSimulation simulation;
    UIDropSimulationOutcome outcome;
    std::vector<std::string> calls;
  };
  const std::string q = "queued by update";
  // The first number in each simulation is how many updates are sent. With zero updates the drag
  // exits without a drop even over a copy proposal.
  const Case cases[] = {
      {"released after a copy proposal",
       UIDropOperation::copy,
       {1, Ending::releaseOverView},
       UIDropSimulationOutcome::dropped,
       {"canHandle", "enter", "update", q, "drop 1", "conclude", "end"}},
      {"hovering, then released",
       UIDropOperation::move,
       {3, Ending::releaseOverView},
       UIDropSimulationOutcome::dropped,
       {"canHandle", "enter", "update", q, "update", q, "update", q, "drop 1", "conclude", "end"}},
      {"released after a cancel proposal",
       UIDropOperation::cancel,
       {2, Ending::releaseOverView},
       UIDropSimulationOutcome::notDropped,
       {"canHandle", "enter", "update", q, "update", q, "exit", "end"}},
      {"released where drops are forbidden",
       UIDropOperation::forbidden,
       {1, Ending::releaseOverView},
       UIDropSimulationOutcome::notDropped,
       {"canHandle", "enter", "update", q, "exit", "end"}},
      {"released with no update",
       UIDropOperation::copy,
       {0, Ending::releaseOverView},
       UIDropSimulationOutcome::notDropped,
       {"canHandle", "enter", "exit", "end"}},
      {"leaving the view",
       UIDropOperation::copy,
       {2, Ending::leaveView},
       UIDropSimulationOutcome::left,
       {"canHandle", "enter", "update", q, "update", q, "exit", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = RecordingDropView::make();
    view->proposal = c.proposal;
    EXPECT_EQ(play(view, imageSession(), c.simulation), c.outcome);
    EXPECT_EQ(view->calls, c.calls);
  }
}

TEST_F(UIDropSimulatorTest, ARefusedDragIsAskedNothingMore) {
  auto view = RecordingDropView::make();
  view->accept = false;
  // A refusal at canHandle ends the drag without enter, exit or end.
  EXPECT_EQ(play(view, imageSession(), {}), UIDropSimulationOutcome::refused);
  EXPECT_THAT(view->calls, ElementsAre("canHandle"));
}

TEST_F(UIDropSimulatorTest, NothingHappensUntilTheMainQueueRuns) {
  auto view = RecordingDropView::make();
  // Calling without a simulation or completion uses defaults, which here produce one update
  // followed by a drop.
  UIDropSimulator::simulate(view, imageSession());
  EXPECT_THAT(view->calls, IsEmpty());
  env.runUntilIdle();
  EXPECT_THAT(view->calls, ElementsAre("canHandle", "enter", "update", "queued by update", "drop 1",
                                       "conclude", "end"));
}

TEST_F(UIDropSimulatorTest, AViewWithoutADropInteractionIsNoDropTarget) {
  // A plain view with no drop interaction and a null view both report noDropTarget.
  EXPECT_EQ(play(std::make_shared<UIView>(), imageSession(), {}),
            UIDropSimulationOutcome::noDropTarget);
  EXPECT_EQ(play(nullptr, imageSession(), {}), UIDropSimulationOutcome::noDropTarget);
}

TEST_F(UIDropSimulatorTest, KeepsTheViewAliveUntilTheDragEnds) {
  auto view = RecordingDropView::make();
  std::weak_ptr<RecordingDropView> watch = view;
  std::optional<UIDropSimulationOutcome> outcome;
  // The simulator receives the only strong reference to the view.
  UIDropSimulator::simulate(std::move(view), imageSession(), {},
                            [&](UIDropSimulationOutcome o) { outcome = o; });
  env.runUntilIdle();
  EXPECT_EQ(outcome, UIDropSimulationOutcome::dropped);
  // Expiry after the drag shows nothing keeps the view alive once the simulation has finished,
  // including its own drop interaction.
  EXPECT_TRUE(watch.expired());
}

TEST_F(UIDropSimulatorTest, SessionsFromFilesKeepTheirOrderAndRefuseUnreadablePaths) {
  auto a = talvorin::test::writePNG(tmp.path() / "a.png", 2, 2);
  auto b = tmp.writeFile("b.txt", "words");
  auto session = UIDropSimulator::sessionWithFiles({a.string(), b.string()});
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(session->items().size(), 2u);
  EXPECT_TRUE(
      session->items()[0]->itemProvider()->hasItemConformingToTypeIdentifier("public.image"));
  EXPECT_FALSE(
      session->items()[1]->itemProvider()->hasItemConformingToTypeIdentifier("public.image"));
  // Holds for the session because one of its two items is an image, even though the text item is
  // not.
  EXPECT_TRUE(session->hasItemsConformingToTypeIdentifiers({"public.image"}));
  // One missing file makes the whole session fail rather than yield a session of one item.
  EXPECT_EQ(UIDropSimulator::sessionWithFiles({a.string(), (tmp.path() / "missing").string()}),
            nullptr);
  EXPECT_EQ(UIDropSimulator::sessionWithFiles({"relative.png"}), nullptr);
}

}  // namespace
