#include "platform/uikit/UIView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

}  // namespace
