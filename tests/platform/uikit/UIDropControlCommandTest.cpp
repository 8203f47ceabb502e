/*
 * Tests the drop command, which takes a JSON request of absolute file paths and an optional
 * whole-number tag and delivers the files as one drag to a drop-taking view in the key window. The
 * fixture puts two counting drop views, tagged 5 and 9, inside the root controller's view. Each
 * helper call runs the command and then drains the task environment, so queued drop work has
 * finished before counts are checked. Replies are "ok" or an "error ..." string, and the refused
 * requests deliver nothing.
 */
#include "platform/uikit/UIDropControlCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropProposal.h"
#include "platform/uikit/UIDropSession.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Takes every drop and remembers how many items each one brought.
class CountingDropView final : public UIView, public UIDropInteractionDelegate {
 public:
  // The interaction's delegate is the view itself, so one object both sits in the hierarchy and
  // answers the drop questions.
  static std::shared_ptr<CountingDropView> make(long tag) {
    auto view = std::make_shared<CountingDropView>();
    view->setTag(tag);
    view->addInteraction(UIDropInteraction::initWithDelegate(view));
    return view;
  }
  // Always proposing copy means every drag that reaches this view ends in performDrop.
  std::shared_ptr<UIDropProposal> sessionDidUpdate(UIDropInteraction&, UIDropSession&) override {
    return UIDropProposal::initWithDropOperation(UIDropOperation::copy);
  }
  void performDrop(UIDropInteraction&, UIDropSession& session) override {
    // Records the session's item count, so one drag of two files shows up as a single entry of 2,
    // not two entries of 1.
    drops.push_back(session.items().size());
  }
  std::vector<std::size_t> drops;
};

class UIDropControlCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key window holds a plain view with the two drop views inside it.
    auto content = std::make_shared<UIView>();
    content->addSubview(first);
    content->addSubview(second);
    auto controller = std::make_shared<UIViewController>();
    controller->setView(content);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }
  // The command's reply is taken before draining, then the queue runs so the drop itself has
  // landed when the caller inspects the views.
  std::string drop(const std::string& argument) {
    std::string reply = uikit::makeDropCommand()(argument);
    env.runUntilIdle();
    return reply;
  }
  std::string image(const char* name) {
    // A 2x2 PNG is enough to be a readable image file; the returned path is absolute because it
    // lives under the temporary directory.
    return talvorin::test::writePNG(tmp.path() / name, 2, 2).string();
  }

  talvorin::test::TaskEnvironment env;
  talvorin::test::ScopedTemporaryDirectory tmp;
  std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRect{{0, 0}, {800, 600}});
  std::shared_ptr<CountingDropView> first = CountingDropView::make(5);
  std::shared_ptr<CountingDropView> second = CountingDropView::make(9);
};

TEST_F(UIDropControlCommandTest, DropsAllTheFilesAsOneDragOnTheFirstOrTheTaggedView) {
  const auto a = image("a.png");
  const auto b = image("b b.png");
  // With no tag the first drop-taking view in the tree receives both files, and the space in "b
  // b.png" must survive the request encoding.
  EXPECT_EQ(drop(uikit::dropRequest({a, b}, std::nullopt)->substr(5)), "ok");
  EXPECT_THAT(first->drops, ElementsAre(2u));
  EXPECT_EQ(drop(uikit::dropRequest({a}, 9)->substr(5)), "ok");
  EXPECT_THAT(second->drops, ElementsAre(1u));
  // The tagged drop went only to view 9; the earlier drop count on view 5 is untouched.
  EXPECT_THAT(first->drops, ElementsAre(2u));
}

TEST_F(UIDropControlCommandTest, FindsATaggedViewAtTheBottomOfADeepTree) {
  // Deep enough that one stack frame per level would overflow the main thread's stack.
  constexpr int kDepth = 200000;
  // The tagged view sits under the untagged chain hung beneath view 5. Its tag must win over view
  // 5, which is found first and takes drops.
  auto deepest = CountingDropView::make(77);
  std::shared_ptr<UIView> bottom = first;
  for (int i = 0; i < kDepth; ++i) {
    auto next = std::make_shared<UIView>();
    bottom->addSubview(next);
    bottom = next;
  }
  bottom->addSubview(deepest);
  const std::string request = R"({"paths": [")" + image("a.png") + R"("], "tag": )";
  EXPECT_EQ(drop(request + "77}"), "ok");
  // Tag 78 matches nothing, so no view is chosen even though untagged drop views exist.
  EXPECT_EQ(drop(request + "78}"), "error no view with that tag takes drops");
  EXPECT_THAT(deepest->drops, ElementsAre(1u));
  EXPECT_THAT(first->drops, IsEmpty());
}

TEST_F(UIDropControlCommandTest, RefusesRequestsItCannotCarryOut) {
  const auto a = image("a.png");
  struct Case {
    std::string argument;
    const char* reply;
  } cases[] = {
      {"", "error drop needs {\"paths\": [...]}"},
      {"/tmp/a.png", "error drop needs {\"paths\": [...]}"},
      {R"({"paths": []})", "error drop needs {\"paths\": [...]}"},
      {R"({"paths": ["relative.png"]})", "error drop needs absolute paths"},
      {R"({"paths": [7]})", "error drop needs absolute paths"},
      {R"({"paths": ["/no/such/file.png"]})", "error not a readable file"},
      {R"({"paths": [")" + a + R"("], "tag": "5"})", "error a tag is a whole number"},
      {R"({"paths": [")" + a + R"("], "tag": 77})", "error no view with that tag takes drops"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    // Replies are checked straight away without draining, since a refused request must answer
    // synchronously.
    EXPECT_EQ(uikit::makeDropCommand()(c.argument), c.reply);
  }
  // Draining afterwards shows that no refused request left a drop queued for later.
  env.runUntilIdle();
  EXPECT_THAT(first->drops, IsEmpty());
  EXPECT_THAT(second->drops, IsEmpty());
}

TEST_F(UIDropControlCommandTest, APathThatIsNotUTF8CannotTravel) {
  // A 0xFF byte can never occur in UTF-8, so no request is built at all.
  EXPECT_FALSE(uikit::dropRequest({"/tmp/\xff.png"}, std::nullopt).has_value());
}

}  // namespace
