// The desktop's voices, synthesised without a sound card.
#include "platform/services/speech.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace sb {
namespace {

TEST(Speech, EveryLanguageOfTheGameHasAVoiceAndAMissingOneIsLoggedOnce) {
    LogCapture log;
    // OpenSystemVoices gives null in a build without the speech library, and the test then skips,
    // so such a build does not fail here.
    std::unique_ptr<Speech> voices = Speech::OpenSystemVoices(false);
    if (!voices) GTEST_SKIP() << "built without espeak-ng";
    for (const char* code : {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"})
        EXPECT_TRUE(voices->Speak("1", code)) << code;
    EXPECT_FALSE(voices->Speak("Hello", "xx-nowhere"));
    // This second request for the same unknown code must fail without a new log line, as the count
    // below allows one line for both calls.
    EXPECT_FALSE(voices->Speak("Hello again", "xx-nowhere"));
    EXPECT_TRUE(log.ContainsText("no voice for \"xx-nowhere\""));
    int lines = 0;
    for (const std::string& l : log.lines()) lines += l.find("xx-nowhere") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(voices->Speak("Back to English", "en")) << "a missing voice leaves the last one";
}

}  // namespace
}  // namespace sb
