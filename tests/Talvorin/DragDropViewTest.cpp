/*
 * Tests the drop-target view: that it is created with a single drop interaction whose delegate is
 * the view itself, which drags it accepts, which enter and exit events it sends while a drag
 * hovers and ends, how the runtime sets its event handlers by name, and that releasing it releases
 * its handlers. The fixture takes a view from a fresh manager, writes one PNG and one text file,
 * and drives drags either through the platform simulator in `drag` or by calling the delegate
 * methods directly. A `DropEventRecorder` stands in for each handler and keeps the events in the
 * order they arrive.
 */
#include "Talvorin/DragDropView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Talvorin/DragDropViewManager.h"
#include "platform/foundation/ObjCClass.h"
#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropProposal.h"
#include "platform/uikit/UIDropSimulator.h"
#include "tests/Talvorin/DropEventRecorder.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ending = UIDropSimulation::Ending;

class DragDropViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager is a temporary, so the view must stay alive on its own; the failed ASSERT ends
    // SetUp and the test is skipped rather than run with a null view.
    view = std::dynamic_pointer_cast<DragDropView>(DragDropViewManager().view());
    ASSERT_NE(view, nullptr);
    // A 4 by 3 pixel image; its size matters only in that the file decodes as an image.
    image = talvorin::test::writePNG(tmp.path() / "in" / "photo.png", 4, 3).string();
    text = tmp.writeFile("in/notes.txt", "words\n").string();
  }
  void handleAllEvents() {
    view->setOnDrop(recorder.callbackFor("onDrop"));
    view->setOnDragEnter(recorder.callbackFor("onDragEnter"));
    view->setOnDragExit(recorder.callbackFor("onDragExit"));
  }
  // Runs one simulated drag over the view and returns its outcome. The outcome starts as
  // `noDropTarget`, so it stays that way if the simulator never calls back; `runUntilIdle` drains
  // the queued tasks so that the callback, and any events, have arrived before the result is read.
  UIDropSimulationOutcome drag(const std::vector<std::string>& files, UIDropSimulation simulation) {
    UIDropSimulationOutcome outcome = UIDropSimulationOutcome::noDropTarget;
    UIDropSimulator::simulate(view, UIDropSimulator::sessionWithFiles(files), simulation,
                              [&](UIDropSimulationOutcome o) { outcome = o; });
    env.runUntilIdle();
    return outcome;
  }
  std::shared_ptr<UIDropInteraction> interaction() const {
    // `at(0)` throws if the view has no interactions, which makes a missing interaction fail
    // loudly instead of casting nothing.
    return std::dynamic_pointer_cast<UIDropInteraction>(view->interactions().at(0));
  }

  talvorin::test::TaskEnvironment env;
  talvorin::test::ScopedTemporaryDirectory tmp{/*asTMPDIR=*/true};
  talvorin::test::DropEventRecorder recorder;
  std::shared_ptr<DragDropView> view;
  std::string image;
  std::string text;
};

TEST_F(DragDropViewTest, ANewViewIsItsOwnInteractionsDelegateWithNoEventsSet) {
  EXPECT_EQ(view->frame(), CGRectZero);
  ASSERT_EQ(view->interactions().size(), 1u);
  ASSERT_NE(interaction(), nullptr);
  EXPECT_EQ(interaction()->delegate(), std::static_pointer_cast<UIDropInteractionDelegate>(view));
  EXPECT_EQ(interaction()->view(), view);
  EXPECT_FALSE(view->onDrop());
  EXPECT_FALSE(view->onDragEnter());
  EXPECT_FALSE(view->onDragExit());
  EXPECT_THAT(view->subviews(), IsEmpty());

  // Shows that a frame given at creation is kept, while the fixture's view starts at the zero
  // rectangle.
  auto framed = DragDropView::initWithFrame(CGRectMake(1, 2, 30, 40));
  EXPECT_EQ(framed->frame(), CGRectMake(1, 2, 30, 40));
}

TEST_F(DragDropViewTest, AcceptsOnlyDragsThatCarryAnImage) {
  handleAllEvents();
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool accepted;
  };
  const Case cases[] = {
      {"one image", {image}, true},
      {"text alone", {text}, false},
      {"an image and a text", {image, text}, true},
      {"a text and an image", {text, image}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.events.clear();
    // One hover update and then leaving the view. An accepted drag gives one enter for that
    // update, one exit when it leaves and a second exit when the session ends, the same pairing
    // checked directly in `ExitAndEndOfOneDragSendTwoExitEvents`. A refused drag sends nothing at
    // all.
    const auto outcome = drag(c.files, {1, Ending::leaveView});
    if (c.accepted) {
      EXPECT_EQ(outcome, UIDropSimulationOutcome::left);
      EXPECT_THAT(recorder.names(), ElementsAre("onDragEnter", "onDragExit", "onDragExit"));
    } else {
      EXPECT_EQ(outcome, UIDropSimulationOutcome::refused);
      EXPECT_THAT(recorder.names(), IsEmpty());
    }
  }
}

TEST_F(DragDropViewTest, HoveringSendsOneEmptyEnterPerUpdateAndAlwaysProposesACopy) {
  handleAllEvents();
  auto session = UIDropSimulator::sessionWithFiles({image});
  for (int update = 0; update < 3; ++update) {
    // Calls the delegate method directly: each call sends its own enter event and returns a fresh
    // proposal.
    auto proposal = view->sessionDidUpdate(*interaction(), *session);
    ASSERT_NE(proposal, nullptr);
    EXPECT_EQ(proposal->operation(), UIDropOperation::copy);
  }
  EXPECT_EQ(static_cast<unsigned long>(UIDropOperation::copy), 2u);
  ASSERT_THAT(recorder.names(), ElementsAre("onDragEnter", "onDragEnter", "onDragEnter"));
  for (const auto& event : recorder.events) {
    // An enter event carries a dictionary, but an empty one, never null.
    ASSERT_NE(event.body, nullptr);
    EXPECT_EQ(event.body->count(), 0u);
  }
}

TEST_F(DragDropViewTest, WithoutAnEnterHandlerHoveringSendsNothingAndStillProposesACopy) {
  view->setOnDragExit(recorder.callbackFor("onDragExit"));
  auto session = UIDropSimulator::sessionWithFiles({image});
  // The proposal does not depend on a handler being set.
  EXPECT_EQ(view->sessionDidUpdate(*interaction(), *session)->operation(), UIDropOperation::copy);
  EXPECT_THAT(recorder.names(), IsEmpty());
}

TEST_F(DragDropViewTest, ExitAndEndOfOneDragSendTwoExitEvents) {
  handleAllEvents();
  auto session = UIDropSimulator::sessionWithFiles({image});
  view->sessionDidExit(*interaction(), *session);
  view->sessionDidEnd(*interaction(), *session);
  ASSERT_THAT(recorder.names(), ElementsAre("onDragExit", "onDragExit"));
  EXPECT_EQ(recorder.events[0].body->count(), 0u);
}

TEST_F(DragDropViewTest, ClearingTheExitHandlerSilencesLaterExitsAndEnds) {
  handleAllEvents();
  auto session = UIDropSimulator::sessionWithFiles({image});
  view->sessionDidExit(*interaction(), *session);
  // Clearing the handler takes effect for the next exit, since the view reads its handler each
  // time it sends.
  view->setOnDragExit(nullptr);
  EXPECT_FALSE(view->onDragExit());
  view->sessionDidExit(*interaction(), *session);
  view->sessionDidEnd(*interaction(), *session);
  EXPECT_THAT(recorder.names(), ElementsAre("onDragExit"));
}

TEST_F(DragDropViewTest, ADropHoversCopiesAndEndsWithAnExit) {
  handleAllEvents();
  // Two hover updates and then a release, so the recorded names begin with two enters before
  // anything else arrives.
  EXPECT_EQ(drag({image}, {2, Ending::releaseOverView}), UIDropSimulationOutcome::dropped);
  // The drop event leaves only after the image copy finishes, so the test waits for it instead of
  // relying on one idle pass.
  ASSERT_TRUE(env.runUntil([&] { return recorder.eventsNamed("onDrop").size() == 1; }));
  // The exit comes inside the platform's end call; the drop event when its copy is done: the two
  // are not ordered against each other.
  auto names = recorder.names();
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 2),
              ElementsAre("onDragEnter", "onDragEnter"));
  EXPECT_THAT(
      names, ::testing::UnorderedElementsAre("onDragEnter", "onDragEnter", "onDragExit", "onDrop"));
}

TEST_F(DragDropViewTest, TheRuntimeSetsEventsByNameWithACallbackOrNone) {
  auto cls = NSClassFromString("DragDropView");
  ASSERT_NE(cls, nullptr);
  ASSERT_NE(cls->superclass(), nullptr);
  EXPECT_EQ(cls->superclass()->name(), "UIView");
  EXPECT_TRUE(view->isKindOfClass(*cls));
  auto made = std::dynamic_pointer_cast<DragDropView>(cls->newInstance());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->interactions().size(), 1u);

  // Sets each handler the way the runtime does, by selector name. For "onDrop" the string is first
  // "setonDrop:", and the assignment at index 3 turns it into "setOnDrop:".
  for (const char* event : {"onDrop", "onDragEnter", "onDragExit"}) {
    SCOPED_TRACE(event);
    std::string setter = std::string("set") + event + ":";
    setter[3] = 'O';
    const Id callback = RCTBubblingEventBlockObject::make(recorder.callbackFor(event));
    cls->sendInstanceMethod(*view, setter, std::span<const Id>(&callback, 1));
  }
  EXPECT_TRUE(view->onDrop());
  EXPECT_TRUE(view->onDragEnter());
  EXPECT_TRUE(view->onDragExit());
  // Calling the stored handler with null must reach the recorder unchanged, so the wrapped block
  // passes its body through as it is.
  view->onDrop()(nullptr);
  ASSERT_THAT(recorder.names(), ElementsAre("onDrop"));
  EXPECT_EQ(recorder.events[0].body, nullptr);

  // A default-constructed `Id` holds nothing; sending it clears only that one handler and leaves
  // the others set.
  const Id none;
  cls->sendInstanceMethod(*view, "setOnDrop:", std::span<const Id>(&none, 1));
  EXPECT_FALSE(view->onDrop());
  EXPECT_TRUE(view->onDragEnter());
}

TEST_F(DragDropViewTest, LettingTheViewGoLetsItsCallbacksGo) {
  auto tracker = std::make_shared<int>(0);
  // The lambda's capture is the only other owner of `tracker` once the local pointer is reset.
  view->setOnDragEnter([tracker](const std::shared_ptr<NSDictionary>&) {});
  std::weak_ptr<int> watch = tracker;
  tracker.reset();
  std::weak_ptr<DragDropView> watchView = view;
  // The fixture held the last reference to the view, so the view dies here, and with it the stored
  // callback and the `int` that callback owned.
  view.reset();
  EXPECT_TRUE(watchView.expired());
  EXPECT_TRUE(watch.expired());
}

TEST(DragDropViewDeathTest, MakingOneFromAnArchiveStopsTheProcess) {
  // Creating the view from an archive must end the process with a message containing "Fatal
  // error".
  EXPECT_DEATH(DragDropView::initWithCoder(nullptr), "Fatal error");
}

}  // namespace
