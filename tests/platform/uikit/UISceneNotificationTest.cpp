/*
 * Checks which scene notifications UIScene::setActivationState posts on the default centre, in
 * what order, and in what state the scene is when each one is heard. Observers registered for one
 * scene at a time record the name and the scene's current state into heard. TearDown removes every
 * observer, so none outlive the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIScene.h"

namespace {

using State = UISceneActivationState;

// What an observer saw: the notification's name and the scene's state when it was posted.
struct Heard {
  std::string name;
  // Read inside the observer, so it shows whether a notification came before or after the change:
  // will-notifications see the old state, did-notifications the new one.
  State stateThen;
  bool operator==(const Heard&) const = default;
};

// Lets googletest print a Heard in failure messages as name@state, with the state as its number.
void PrintTo(const Heard& heard, std::ostream* out) {
  *out << heard.name << "@" << static_cast<int>(heard.stateThen);
}

// Copied into strings so that heard entries compare by text.
const std::string kWillEnterForeground(UISceneWillEnterForegroundNotification);
const std::string kDidActivate(UISceneDidActivateNotification);
const std::string kWillDeactivate(UISceneWillDeactivateNotification);
const std::string kDidEnterBackground(UISceneDidEnterBackgroundNotification);

class UISceneNotificationTest : public ::testing::Test {
 protected:
  // Observes the four notifications about `scene` only, on the default centre.
  void listenTo(const std::shared_ptr<UIScene>& scene) {
    // One observer per notification name, each filtered to this scene; the closure holds a shared
    // reference to the scene until the observer is removed.
    for (const auto& name :
         {kWillEnterForeground, kDidActivate, kWillDeactivate, kDidEnterBackground}) {
      observers.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
          name, scene, [this, scene](const NSNotification& note) {
            EXPECT_EQ(note.object, scene);
            heard.push_back({note.name, scene->activationState()});
          }));
    }
  }

  void TearDown() override {
    for (const auto& observer : observers)
      NSNotificationCenter::defaultCenter().removeObserver(observer);
  }

  // Grows by four with each listenTo call, and the registrations are removed only in TearDown.
  std::vector<std::shared_ptr<NSNotificationObserver>> observers;
  std::vector<Heard> heard;
};

TEST_F(UISceneNotificationTest, EachTransitionPostsThePlatformsNotificationsInOrder) {
  struct Case {
    State from;
    State to;
    std::vector<Heard> expected;
  };
  // Going from unattached to active posts willEnterForeground while the scene is still unattached,
  // then didActivate. Going from unattached to background posts only didEnterBackground. A change
  // to the same state posts nothing.
  const Case cases[] = {
      {State::background, State::foregroundInactive, {{kWillEnterForeground, State::background}}},
      {State::background,
       State::foregroundActive,
       {{kWillEnterForeground, State::background}, {kDidActivate, State::foregroundActive}}},
      {State::foregroundInactive,
       State::foregroundActive,
       {{kDidActivate, State::foregroundActive}}},
      {State::foregroundActive,
       State::foregroundInactive,
       {{kWillDeactivate, State::foregroundActive}}},
      {State::foregroundActive,
       State::background,
       {{kWillDeactivate, State::foregroundActive}, {kDidEnterBackground, State::background}}},
      {State::foregroundInactive, State::background, {{kDidEnterBackground, State::background}}},
      {State::unattached,
       State::foregroundActive,
       {{kWillEnterForeground, State::unattached}, {kDidActivate, State::foregroundActive}}},
      {State::unattached, State::background, {{kDidEnterBackground, State::background}}},
      {State::foregroundActive, State::unattached, {{kWillDeactivate, State::foregroundActive}}},
      {State::foregroundActive, State::foregroundActive, {}},
      {State::foregroundInactive, State::foregroundInactive, {}},
      {State::background, State::background, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to));
    // Each case gets a fresh scene. Observers from earlier cases stay registered but are filtered
    // to their own scenes, so they add nothing to heard.
    auto scene = std::make_shared<UIScene>(c.from);
    listenTo(scene);
    // Cleared after listening so that entries from the previous case do not count.
    heard.clear();
    scene->setActivationState(c.to);
    EXPECT_EQ(scene->activationState(), c.to);
    EXPECT_EQ(heard, c.expected);
  }
}

// Both scenes start active and only the other one changes, so the observers on scene must hear
// nothing.
TEST_F(UISceneNotificationTest, AnotherScenesChangeIsNotHeardAsThisOnes) {
  auto scene = std::make_shared<UIScene>(State::foregroundActive);
  auto other = std::make_shared<UIScene>(State::foregroundActive);
  listenTo(scene);
  other->setActivationState(State::background);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
