/*
 * Checks that RCTMethodSignature::parse splits method text into a selector, parameter types, a
 * first part, whether a promise is returned and how many arguments JavaScript passes. The
 * rejection test lists text that must produce no signature at all.
 */
#include "runtime/RCTMethodSignature.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAreArray;

TEST(RCTMethodSignatureTest, ReadsSelectorTypesAndPromiseShape) {
  // In the table, a promise is expected only where a resolve block is followed by a reject block
  // at the end. writeToAppGroup has three types, so it expects a promise and 3 - 2 = 1 JavaScript
  // argument. swap has the blocks in the other order, so it expects no promise and two ordinary
  // arguments.
  struct Case {
    const char* text;
    const char* selector;
    std::vector<std::string> types;
    const char* firstPart;
    bool returnsPromise;
    std::size_t jsArguments;
  } cases[] = {
      {"reloadWidget", "reloadWidget", {}, "reloadWidget", false, 0},
      {"  showSplash  ", "showSplash", {}, "showSplash", false, 0},
      {"writeToAppGroup:(NSString *)json resolver:(RCTPromiseResolveBlock)resolve "
       "rejecter:(RCTPromiseRejectBlock)reject",
       "writeToAppGroup:resolver:rejecter:",
       {"NSString*", "RCTPromiseResolveBlock", "RCTPromiseRejectBlock"},
       "writeToAppGroup",
       true,
       1},
      {"checkMic:(RCTPromiseResolveBlock)resolve reject:(RCTPromiseRejectBlock)reject",
       "checkMic:reject:",
       {"RCTPromiseResolveBlock", "RCTPromiseRejectBlock"},
       "checkMic",
       true,
       0},
      {"setValue:(nonnull NSNumber *)value",
       "setValue:",
       {"nonnullNSNumber*"},
       "setValue",
       false,
       1},
      {"swap:(RCTPromiseRejectBlock)a with:(RCTPromiseResolveBlock)b",
       "swap:with:",
       {"RCTPromiseRejectBlock", "RCTPromiseResolveBlock"},
       "swap",
       false,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto signature = RCTMethodSignature::parse(c.text);
    // ASSERT stops the case before the optional is dereferenced when parsing fails.
    ASSERT_TRUE(signature.has_value());
    EXPECT_EQ(signature->selector, c.selector);
    // The expected "nonnullNSNumber*" shows that every space inside a type is dropped, including
    // the one after the qualifier, and surrounding spaces are trimmed, as with "  showSplash  ".
    EXPECT_THAT(signature->parameterTypes, ElementsAreArray(c.types));
    EXPECT_EQ(signature->firstPart, c.firstPart);
    EXPECT_EQ(signature->returnsPromise(), c.returnsPromise);
    EXPECT_EQ(signature->javaScriptArgumentCount(), c.jsArguments);
  }
}

TEST(RCTMethodSignatureTest, RejectsTextThatIsNotASignature) {
  // These cover, in order: empty text, a colon with no name before it, an unclosed parenthesis, a
  // parameter without a parenthesised type, two words with no colon, and a type with no parameter
  // name after it.
  for (const char* text :
       {"", ":(NSString *)x", "a:(NSString *x", "a:x", "two words", "a:(NSString *)"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(RCTMethodSignature::parse(text).has_value());
  }
}

}  // namespace
