/*
 * Checks which addresses may be opened, what happens to refused ones, and how a replacement
 * browser is installed. The current browser and the quit flag are static state, so the tests that
 * touch them call ResetAll before and after to keep from affecting one another.
 */
#include "platform/services/browser.h"

#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/services/recording_browser.h"

using sb::Browser;

TEST(Browser, OnlyWebAndMailAddressesMayBeOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:support@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"example.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Browser::IsOpenable(c.url), c.openable) << c.url;
}

TEST(Browser, SystemBrowserRefusesOtherAddressesWithALogLine) {
    sb::SystemBrowser browser;
    sb::LogCapture log;
    browser.OpenURL("file:///etc/passwd");
    browser.OpenURL("-x https://example.org");
    // Comparing the full list shows that each refusal writes one line, with the address exactly as
    // given.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Browser: refused to open file:///etc/passwd",
                                        "Browser: refused to open -x https://example.org"}));
}

TEST(Browser, RecordingBrowserIsCurrentOnceInstalled) {
    sb::StaticState::ResetAll();
    EXPECT_NE(dynamic_cast<sb::SystemBrowser*>(Browser::Current()), nullptr);
    sb::RecordingBrowser recording;
    Browser::Install(&recording);
    Browser::Current()->OpenURL("https://example.org/page");
    Browser::Current()->OpenURL("mailto:a@example.org");
    EXPECT_EQ(recording.opened(),
              (std::vector<std::string>{"https://example.org/page", "mailto:a@example.org"}));
    // Install was given the address of a local object, so the reset must come before that object
    // goes out of scope.
    sb::StaticState::ResetAll();
    EXPECT_NE(Browser::Current(), &recording);
}

TEST(Application, QuitSetsAFlagForTheAppLoop) {
    sb::StaticState::ResetAll();
    EXPECT_FALSE(sb::Application::QuitRequested());
    // Quit returns to its caller. The flag stays set until a reset, and the app loop has to ask
    // for it.
    sb::Application::Quit();
    EXPECT_TRUE(sb::Application::QuitRequested());
    sb::StaticState::ResetAll();
    EXPECT_FALSE(sb::Application::QuitRequested());
}
