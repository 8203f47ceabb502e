#include "platform/uikit/UIView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Deep enough that one stack frame per level would overflow the main thread's stack.
constexpr int kDeepChain = 200000;

// A chain of views, each the only subview of the one before; the answer holds the top only.
std::shared_ptr<UIView> makeChain(int depth, std::weak_ptr<UIView>* leaf) {
  auto top = std::make_shared<UIView>();
  std::shared_ptr<UIView> bottom = top;
  for (int i = 1; i < depth; ++i) {
    auto next = std::make_shared<UIView>();
    bottom->addSubview(next);
    bottom = next;
  }
  *leaf = bottom;
  return top;
}

TEST(UIViewTreeTest, ADeepTreeIsReleasedWhole) {
  std::weak_ptr<UIView> leaf;
  auto top = makeChain(kDeepChain, &leaf);
  ASSERT_FALSE(leaf.expired());
  top.reset();
  EXPECT_TRUE(leaf.expired());
}

TEST(UIViewTreeTest, ASubviewHeldElsewhereKeepsItsSubviewsWhenItsSuperviewGoes) {
  auto top = std::make_shared<UIView>();
  auto middle = std::make_shared<UIView>();
  auto bottom = std::make_shared<UIView>();
  auto sibling = std::make_shared<UIView>();
  top->addSubview(middle);
  middle->addSubview(bottom);
  top->addSubview(sibling);
  std::weak_ptr<UIView> weakSibling = sibling;
  sibling.reset();
  top.reset();
  EXPECT_TRUE(weakSibling.expired());
  EXPECT_EQ(middle->superview(), nullptr);
  EXPECT_THAT(middle->subviews(), ElementsAre(bottom));
  EXPECT_EQ(bottom->superview(), middle);
}

TEST(UIViewTreeTest, AViewIsNeverAddedInsideItself) {
  // a holds b, b holds c; each case tries to put a view inside itself or its own subtree.
  struct Case {
    const char* name;
    int parent;
    int child;
  } cases[] = {{"a into a", 0, 0}, {"a into b", 1, 0}, {"a into c", 2, 0}, {"b into c", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<UIView>> views = {
        std::make_shared<UIView>(), std::make_shared<UIView>(), std::make_shared<UIView>()};
    views[0]->addSubview(views[1]);
    views[1]->addSubview(views[2]);
    views[c.parent]->addSubview(views[c.child]);
    EXPECT_EQ(views[0]->superview(), nullptr);
    EXPECT_THAT(views[0]->subviews(), ElementsAre(views[1]));
    EXPECT_THAT(views[1]->subviews(), ElementsAre(views[2]));
    EXPECT_THAT(views[2]->subviews(), IsEmpty());
  }
}

TEST(UIViewTreeTest, AViewMovesIntoASiblingsSubtree) {
  auto a = std::make_shared<UIView>();
  auto b = std::make_shared<UIView>();
  auto c = std::make_shared<UIView>();
  auto d = std::make_shared<UIView>();
  a->addSubview(b);
  a->addSubview(c);
  c->addSubview(d);
  d->addSubview(b);
  EXPECT_THAT(a->subviews(), ElementsAre(c));
  EXPECT_THAT(d->subviews(), ElementsAre(b));
  EXPECT_EQ(b->superview(), d);
}

TEST(UIViewTreeTest, SubviewsKeepTheirOrderThroughRemovalsAndAdditions) {
  // Adds new views, moves views to the front end, removes views (from the front, the end and the
  // middle), in a fixed pseudo-random sequence checked against a plain list. The subviews are
  // read only now and then, so that removals pile up between reads.
  auto parent = std::make_shared<UIView>();
  auto other = std::make_shared<UIView>();
  std::vector<std::shared_ptr<UIView>> expected;
  std::uint32_t state = 12345;
  auto next = [&](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  for (int step = 0; step < 5000; ++step) {
    const auto choice = next(10);
    if (expected.empty() || choice < 4) {
      auto view = std::make_shared<UIView>();
      parent->addSubview(view);
      expected.push_back(view);
    } else if (choice < 8) {
      const auto at = expected.begin() + next(static_cast<std::uint32_t>(expected.size()));
      (*at)->removeFromSuperview();
      EXPECT_EQ((*at)->superview(), nullptr);
      expected.erase(at);
    } else if (choice < 9) {
      const auto at = expected.begin() + next(static_cast<std::uint32_t>(expected.size()));
      auto view = *at;
      parent->addSubview(view);  // to the end
      expected.erase(at);
      expected.push_back(view);
    } else {
      const auto at = expected.begin() + next(static_cast<std::uint32_t>(expected.size()));
      other->addSubview(*at);  // taken by another view
      EXPECT_EQ((*at)->superview(), other);
      expected.erase(at);
    }
    if (step % 7 == 0) {
      ASSERT_EQ(parent->subviews(), expected) << "after step " << step;
    }
  }
  EXPECT_EQ(parent->subviews(), expected);
  for (const auto& view : expected) EXPECT_EQ(view->superview(), parent);
}

}  // namespace
