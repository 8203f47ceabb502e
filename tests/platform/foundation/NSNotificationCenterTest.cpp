/*
 * Checks the notification center: which observers a post reaches and in what order, how an
 * observed object is matched, and what happens when observers are removed, added or post again
 * from inside a block. Each test owns its own center and collects labels in calls through the
 * observe helper. An expectation is therefore the exact sequence of blocks that ran. The default
 * center is checked separately, as one instance that stops the process on a post made off the main
 * thread.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives the tests distinct objects to post with and to observe.
class Thing final : public NSObject {};

// Each observer appends its label to `calls` when called.
class NSNotificationCenterTest : public ::testing::Test {
 protected:
  // The block captures this and the label, so it must not outlive the fixture; a nullptr object
  // means any object.
  std::shared_ptr<NSNotificationObserver> observe(const std::string& label, std::string name,
                                                  const Id& object = nullptr) {
    return center.addObserverForName(
        std::move(name), object, [this, label](const NSNotification&) { calls.push_back(label); });
  }

  NSNotificationCenter center;
  std::vector<std::string> calls;
};

TEST_F(NSNotificationCenterTest, CallsTheMatchingObserversInTheOrderAdded) {
  // The labels do not give the order: the observer added first is called first, and the one for
  // "Pong" is not called at all.
  observe("third-added", "Ping");
  observe("other name", "Pong");
  observe("second", "Ping");
  center.postNotificationName("Ping", nullptr);
  EXPECT_THAT(calls, ElementsAre("third-added", "second"));
}

TEST_F(NSNotificationCenterTest, HandsTheBlockTheNameAndObjectPosted) {
  auto thing = std::make_shared<Thing>();
  std::vector<NSNotification> received;
  center.addObserverForName("Ping", nullptr,
                            [&](const NSNotification& note) { received.push_back(note); });
  center.postNotificationName("Ping", thing);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].name, "Ping");
  // The object arrives as the same pointer that was posted.
  EXPECT_EQ(received[0].object, thing);
}

TEST_F(NSNotificationCenterTest, AnObserverOfAnObjectHearsOnlyThatObject) {
  auto observed = std::make_shared<Thing>();
  auto other = std::make_shared<Thing>();
  struct Case {
    const char* what;
    Id observedObject;
    Id postedObject;
    bool called;
  };
  const Case cases[] = {
      {"any object, posted with one", nullptr, observed, true},
      {"any object, posted with none", nullptr, nullptr, true},
      {"that object", observed, observed, true},
      {"another object", observed, other, false},
      {"posted with none", observed, nullptr, false},
  };
  // A nullptr observed object hears every post of the name, with or without an object; a given
  // object hears only posts of that very object.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    auto observer = observe("observer", "Ping", c.observedObject);
    center.postNotificationName("Ping", c.postedObject);
    EXPECT_EQ(calls.size(), c.called ? 1u : 0u);
    // Each case removes its observer, so the next case starts with none.
    center.removeObserver(observer);
  }
}

TEST_F(NSNotificationCenterTest, DoesNotKeepTheObservedObjectAliveNorMistakeAnotherForIt) {
  auto observed = std::make_shared<Thing>();
  std::weak_ptr<Thing> watch = observed;
  observe("observer", "Ping", observed);
  // The center must not hold a strong reference: once the test's pointer goes, the object is
  // destroyed.
  observed.reset();
  EXPECT_TRUE(watch.expired());
  // Made after the observed one went, possibly where it was.
  auto successor = std::make_shared<Thing>();
  // A new object may take the freed address, yet it must still not be taken for the observed one.
  center.postNotificationName("Ping", successor);
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(NSNotificationCenterTest, ARemovedObserverIsNotCalledAgain) {
  auto observer = observe("removed", "Ping");
  observe("kept", "Ping");
  center.removeObserver(observer);
  // Removing twice, or removing nullptr, changes nothing.
  center.removeObserver(observer);
  center.removeObserver(nullptr);
  center.postNotificationName("Ping", nullptr);
  EXPECT_THAT(calls, ElementsAre("kept"));
}

TEST_F(NSNotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalledAfterwards) {
  std::shared_ptr<NSNotificationObserver> later;
  std::shared_ptr<NSNotificationObserver> self;
  // self is assigned when addObserverForName returns, before any post, so the block can remove
  // itself as well as later.
  self = center.addObserverForName("Ping", nullptr, [&](const NSNotification&) {
    calls.push_back("remover");
    center.removeObserver(later);
    center.removeObserver(self);
  });
  later = observe("later", "Ping");
  observe("last", "Ping");
  center.postNotificationName("Ping", nullptr);
  center.postNotificationName("Ping", nullptr);
  // later was removed before its turn in the first post and is skipped. The remover removed
  // itself, so the second post reaches only last.
  EXPECT_THAT(calls, ElementsAre("remover", "last", "last"));
}

TEST_F(NSNotificationCenterTest, AnObserverAddedDuringAPostHearsOnlyLaterPosts) {
  bool added = false;
  center.addObserverForName("Ping", nullptr, [&](const NSNotification&) {
    calls.push_back("adder");
    if (!added) observe("added", "Ping");
    added = true;
  });
  center.postNotificationName("Ping", nullptr);
  EXPECT_THAT(calls, ElementsAre("adder"));
  center.postNotificationName("Ping", nullptr);
  // The observer added during the first post is not called in it. From the second post on, it runs
  // after the adder, as the last one added.
  EXPECT_THAT(calls, ElementsAre("adder", "adder", "added"));
}

TEST_F(NSNotificationCenterTest, APostFromWithinABlockIsDeliveredInFullFirst) {
  center.addObserverForName("Outer", nullptr, [&](const NSNotification&) {
    calls.push_back("outer");
    center.postNotificationName("Inner", nullptr);
    calls.push_back("outer done");
  });
  observe("inner", "Inner");
  center.postNotificationName("Outer", nullptr);
  // The inner post runs all of its observers before the outer block goes on.
  EXPECT_THAT(calls, ElementsAre("outer", "inner", "outer done"));
}

TEST(NSNotificationCenterDefaultTest, IsOneCentre) {
  EXPECT_EQ(&NSNotificationCenter::defaultCenter(), &NSNotificationCenter::defaultCenter());
}

TEST(NSNotificationCenterDeathTest, UseOffTheMainThreadStopsTheProcessWithAMessage) {
  // The threadsafe style runs the statement in a fresh run of the test binary, which a statement
  // that starts a thread needs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread([] {
          NSNotificationCenter::defaultCenter().postNotificationName("Ping", nullptr);
        }).join();
      },
      "NSNotificationCenter::postNotificationName called off the main thread");
}

}  // namespace
