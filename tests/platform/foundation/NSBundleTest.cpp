/*
 * Checks URLForResource on the main bundle, which SetUp points at a temporary root holding a
 * main.jsbundle file and a main.dir directory under Resources.
 */
#include "platform/foundation/NSBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class NSBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the process id keep concurrent test runs from sharing a root.
    root = std::filesystem::temp_directory_path() /
           ("bundle-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Resources" / "main.dir");
    std::ofstream(root / "Resources" / "main.jsbundle") << "1;";
    NSBundle::setMainBundlePathForTesting(root.string());
  }
  void TearDown() override {
    NSBundle::setMainBundlePathForTesting("");
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};

TEST_F(NSBundleTest, FindsAResourceByNameAndExtensionAndAsksAnewEachTime) {
  auto url = NSBundle::mainBundle()->URLForResource("main", "jsbundle");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->path(), (root / "Resources" / "main.jsbundle").string());
  std::filesystem::remove(root / "Resources" / "main.jsbundle");
  // Deleting the file makes the same query answer null, so no lookup is cached.
  EXPECT_EQ(NSBundle::mainBundle()->URLForResource("main", "jsbundle"), nullptr);
}

TEST_F(NSBundleTest, AnswersNoneForMissingOrNonFileResources) {
  EXPECT_EQ(NSBundle::mainBundle()->URLForResource("missing", "jsbundle"), nullptr);
  EXPECT_EQ(NSBundle::mainBundle()->URLForResource("main", "dir"), nullptr);
  // The .. name would lead back to the existing main.jsbundle, yet it is refused.
  EXPECT_EQ(NSBundle::mainBundle()->URLForResource("../Resources/main", "jsbundle"), nullptr);
}

}  // namespace
