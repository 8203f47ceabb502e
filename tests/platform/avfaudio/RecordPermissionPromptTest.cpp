/*
 * Tests RecordPermissionPrompt by itself, driving it with ask and answerMayHaveArrived and
 * answering through FakePrompts. Repeated asks share the prompt that is up. A button answer is
 * written with the same bytes the store writes for that code. Closing or destroying the prompt
 * leaves the store undetermined, and an answer already on record, or arriving from elsewhere,
 * keeps or takes the prompt down. The last test builds prompt content from a bundle's Info.json,
 * checking which name heads the prompt, where the detail comes from, and the fixed button order.
 */
#include "platform/avfaudio/RecordPermissionPrompt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "tests/platform/avfaudio/FakePrompts.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using namespace avfaudio;
using talvorin::test::FakePrompts;
using State = FakePrompts::State;

// Used both to build the prompt and to compare what was shown, proving the content is passed
// through unchanged.
display::PromptContent sampleContent() {
  return {"\u201CSample\u201D would like to access the microphone.",
          "To hear you.",
          {"Don't Allow", "OK"},
          RecordPermissionPrompt::kOKButton};
}

class RecordPermissionPromptTest : public ::testing::Test {
 protected:
  // Takes the store by value so a test can supply a different one. The presenter captures this, so
  // every prompt lands in the fixture's prompts.
  RecordPermissionPrompt makePrompt(RecordPermissionStore recordIn) {
    return RecordPermissionPrompt(
        std::move(recordIn), sampleContent(),
        [this](const display::PromptContent& content, display::PromptHandler handler) {
          return prompts.present(content, std::move(handler));
        });
  }

  talvorin::test::ScopedTemporaryDirectory temporary;
  RecordPermissionStore store{temporary.path() / "state"};
  FakePrompts prompts;
};

TEST_F(RecordPermissionPromptTest, RequestsWhileThePromptIsUpShareIt) {
  auto prompt = makePrompt(store);
  // Three asks while the first prompt is up present only once.
  prompt.ask();
  prompt.ask();
  prompt.ask();
  ASSERT_EQ(prompts.shown().size(), 1u);
  EXPECT_EQ(prompts.shown()[0].content, sampleContent());
  EXPECT_TRUE(prompt.isUp());
}

TEST_F(RecordPermissionPromptTest, ThePersonsAnswerIsRecordedAsTheCommandRecordsIt) {
  struct Case {
    std::size_t button;
    std::uint32_t recorded;
  };
  const Case cases[] = {{RecordPermissionPrompt::kOKButton, kRecordPermissionGranted},
                        {RecordPermissionPrompt::kDontAllowButton, kRecordPermissionDenied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(store.reset());
    auto prompt = makePrompt(store);
    prompt.ask();
    // answerLast calls the handler synchronously, so isUp and the store already reflect the answer
    // on the next line.
    prompts.answerLast(c.button);
    EXPECT_FALSE(prompt.isUp());
    EXPECT_EQ(store.read(), c.recorded);

    // The same bytes as the store writes for `talvorinctl mic allow|deny`.
    RecordPermissionStore reference(temporary.path() / "reference");
    // A separate store writes the same code, so the two files can be compared byte for byte.
    ASSERT_TRUE(reference.write(c.recorded));
    std::ifstream written(store.filePath()), expected(reference.filePath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              std::string(std::istreambuf_iterator<char>(expected), {}));
  }
}

TEST_F(RecordPermissionPromptTest, ClosingWithoutAnAnswerRecordsNothingAndTheNextRequestAsksAgain) {
  auto prompt = makePrompt(store);
  prompt.ask();
  // Closing with no button records nothing, so the store still reads undetermined.
  prompts.answerLast(std::nullopt);
  EXPECT_FALSE(prompt.isUp());
  EXPECT_EQ(store.read(), kRecordPermissionUndetermined);

  // Because nothing was recorded, asking again presents a second prompt that is up.
  prompt.ask();
  ASSERT_EQ(prompts.shown().size(), 2u);
  EXPECT_EQ(prompts.shown()[1].state, State::up);
}

TEST_F(RecordPermissionPromptTest, OnlyAnAnswerOnRecordSparesThePrompt) {
  struct Case {
    const char* label;
    std::optional<std::string> file;  // the store's file; none: no file
    bool asks;
  };
  // Only a grant or a denial on record spares the prompt; no file, an undetermined code, and
  // unparseable content all ask.
  const Case cases[] = {
      {"granted", "grnt\n", false},      {"denied", "deny\n", false},
      {"no answer", std::nullopt, true}, {"reset to undetermined", "undt\n", true},
      {"damaged", "garbage\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(store.reset());
    // Writes the store's file directly through the temporary directory, under the store's "state"
    // directory.
    if (c.file) temporary.writeFile("state/record-permission", *c.file);
    // A FakePrompts per case so the count covers this case's ask alone.
    FakePrompts fresh;
    RecordPermissionPrompt prompt(
        store, sampleContent(),
        [&fresh](const display::PromptContent& content, display::PromptHandler handler) {
          return fresh.present(content, std::move(handler));
        });
    prompt.ask();
    EXPECT_EQ(fresh.shown().size(), c.asks ? 1u : 0u);
  }
}

TEST_F(RecordPermissionPromptTest, AnAnswerRecordedElsewhereTakesThePromptDown) {
  auto prompt = makePrompt(store);
  prompt.ask();
  ASSERT_TRUE(store.write(kRecordPermissionDenied));  // `talvorinctl mic deny`
  // The prompt rereads the store, finds the denial and dismisses itself, so the fake shows it
  // dismissed, not answered, and the denial stays in place.
  prompt.answerMayHaveArrived();
  EXPECT_FALSE(prompt.isUp());
  EXPECT_EQ(prompts.shown()[0].state, State::dismissed);
  EXPECT_EQ(store.read(), kRecordPermissionDenied);
}

TEST_F(RecordPermissionPromptTest, AnOlderAnswerSinceResetLeavesThePromptUp) {
  // The grant is on record when the prompt is made but reset before ask, so ask finds the store
  // undetermined and prompts.
  ASSERT_TRUE(store.write(kRecordPermissionGranted));
  auto prompt = makePrompt(store);
  ASSERT_TRUE(store.reset());  // `talvorinctl mic reset`
  prompt.ask();
  // A request made before the reset hears the old answer now.
  prompt.answerMayHaveArrived();
  // The store reads undetermined when answerMayHaveArrived looks, so the prompt stays up.
  EXPECT_TRUE(prompt.isUp());
  EXPECT_EQ(prompts.shown()[0].state, State::up);
}

TEST_F(RecordPermissionPromptTest, WithoutADisplayNobodyIsAskedUntilOneCanAsk) {
  // present returns nullptr, so ask leaves nothing up; once asking is possible, the same prompt
  // object presents.
  prompts.canAsk = false;
  auto prompt = makePrompt(store);
  prompt.ask();
  EXPECT_FALSE(prompt.isUp());
  prompts.canAsk = true;
  prompt.ask();
  EXPECT_TRUE(prompt.isUp());
}

TEST_F(RecordPermissionPromptTest, DestroyingItTakesThePromptDownUnanswered) {
  {
    // Leaving the scope destroys the prompt and the Prompt it holds, marking it dismissed without
    // writing the store.
    auto prompt = makePrompt(store);
    prompt.ask();
  }
  EXPECT_EQ(prompts.shown()[0].state, State::dismissed);
  EXPECT_EQ(store.read(), kRecordPermissionUndetermined);
}

TEST_F(RecordPermissionPromptTest, AnAnswerThatCannotBeRecordedIsLoggedAndTheRequestsKeepWaiting) {
  // A regular file stands where the store's parent directory would be, so recording the answer
  // fails.
  temporary.writeFile("not-a-directory", "x");
  RecordPermissionStore unwritable(temporary.path() / "not-a-directory" / "state");
  auto prompt = makePrompt(unwritable);
  // Created before ask so the failure line is captured. The prompt still comes down, and one
  // console line names the file.
  console::Capture capture;
  prompt.ask();
  prompts.answerLast(RecordPermissionPrompt::kOKButton);
  EXPECT_FALSE(prompt.isUp());
  EXPECT_EQ(capture.count("Record permission: cannot record the answer in " +
                          unwritable.filePath().string()),
            1u);
}

TEST(RecordPermissionPromptContentTest, NamesTheApplicationAndGivesItsReason) {
  struct Case {
    const char* label;
    std::optional<std::string> info;  // Resources/Info.json; none: no such resource
    std::string heading;
    std::string detail;
  };
  // The heading's name falls from CFBundleDisplayName to CFBundleName to the bundle directory's
  // name without ".app". The detail is NSMicrophoneUsageDescription, or empty when it is absent.
  const Case cases[] = {
      {"display name first",
       R"({"CFBundleDisplayName": "Talvorin Desk", "CFBundleName": "Talvorin",
           "NSMicrophoneUsageDescription": "To take voice notes."})",
       "\u201CTalvorin Desk\u201D would like to access the microphone.", "To take voice notes."},
      {"bundle name next", R"({"CFBundleName": "Talvorin"})",
       "\u201CTalvorin\u201D would like to access the microphone.", ""},
      {"the bundle's directory last", std::nullopt,
       "\u201CSample\u201D would like to access the microphone.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh directory per case so an earlier case's Info.json cannot linger.
    talvorin::test::ScopedTemporaryDirectory temporary;
    const auto bundlePath = temporary.path() / "Sample.app";
    std::filesystem::create_directories(bundlePath / "Resources");
    if (c.info) temporary.writeFile("Sample.app/Resources/Info.json", *c.info);
    // The buttons and default come out the same in every case, whatever the bundle says.
    const auto content = RecordPermissionPrompt::contentFor(NSBundle(bundlePath.string()));
    EXPECT_EQ(content.heading, c.heading);
    EXPECT_EQ(content.detail, c.detail);
    ASSERT_EQ(content.buttons.size(), 2u);
    EXPECT_EQ(content.buttons[RecordPermissionPrompt::kDontAllowButton], "Don't Allow");
    EXPECT_EQ(content.buttons[RecordPermissionPrompt::kOKButton], "OK");
    EXPECT_EQ(content.defaultButton, RecordPermissionPrompt::kOKButton);
  }
}

}  // namespace
