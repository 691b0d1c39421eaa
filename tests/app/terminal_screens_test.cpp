// What a player in the terminal reads and what Enter alone does there, screen by screen:
// the loading screen, home, the chapter list, the story and the change room.
#include <gtest/gtest.h>

#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "menus/chapter_list.h"
#include "menus/main_menu_script.h"
#include "platform/storage/memory_settings_store.h"
#include "progress/progress.h"
#include "support/command_run.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Session options that start on the loading screen; tests that begin on the main scene copy them
// and switch `startOnLoadingScreen` off. The store goes in as a bare pointer, so callers declare
// it before the session, which makes it outlive the session.
PlaySession::Options fromLaunch(SettingsStore* store) {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.startOnLoadingScreen = true;
    o.store = store;
    return o;
}

// Returns the line that starts with `prefix`, prefix included and line break left out, or an empty
// string when there is none. Searching for a line break plus the prefix keeps a match in the
// middle of a line from counting, but it cannot see the screen's very first line, so that one is
// tested separately.
std::string lineOf(const std::string& screen, const std::string& prefix) {
    auto at = screen.find("\n" + prefix);
    if (at == std::string::npos)
        at = screen.rfind(prefix, 0) == 0 ? 0 : std::string::npos;
    else
        ++at;
    if (at == std::string::npos) return {};
    // On a last line without a line break `find` gives npos, and the huge length that results
    // makes `substr` take the rest of the screen.
    return screen.substr(at, screen.find('\n', at) - at);
}

// Runs what Enter stands for and says where it led.
std::string pressEnter(PlaySession& s) {
    std::string error;
    const PlaySession::EnterKey enter = s.Enter();
    // EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a string.
    EXPECT_TRUE(s.Run(enter.command, error)) << enter.command << ": " << error;
    // Gives the next screen time to come up before its name is read. The ad's expected "closes in
    // 4 s" is read after this wait, so another length can shift that number.
    s.Wait(1);
    return s.ScreenName();
}

}  // namespace

TEST(TerminalScreens, EnterAloneTakesThePlayerFromTheLoadingScreenIntoTheStory) {
    MemorySettingsStore store;
    PlaySession s(fromLaunch(&store));
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s.Enter().meaning, "wait for the game to load");
    s.Wait(4);
    struct Step {
        const char* meaning;  // what the help line says Enter does
        const char* leadsTo;  // the screen after it
    };
    // The rows form one chain: each meaning is checked on the screen the row before led to. "close
    // the ad" leads to "home", and "play" is then what Enter must mean at home.
    const Step steps[] = {
        {"continue", "ad: interstitial (closes in 4 s)"},
        {"close the ad", "home"},
        {"play", "chapters"},
        {"play this chapter", "splash"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(s.Enter().meaning, step.meaning) << s.Describe();
        EXPECT_EQ(pressEnter(s), step.leadsTo) << step.meaning;
    }
    s.Wait(3);
    EXPECT_EQ(s.ScreenName(), "story");
    EXPECT_EQ(s.Enter().command, "tap");
}

TEST(TerminalScreens, TheGemCountIsTheSavesFromTheFirstScreen) {
    MemorySettingsStore store;
    store.SetInt("gems", 3);
    PlaySession s(fromLaunch(&store));
    ASSERT_TRUE(s.ok()) << s.error();
    // Makes sure the count is read while loading is still shown, not from the main scene later on.
    EXPECT_EQ(s.ScreenName().rfind("loading", 0), 0u);
    EXPECT_EQ(lineOf(s.Describe(), "gems: "), "gems: 3");

    // A second, empty store shows the starting amount. It differs from the 3 saved above, so a
    // session that ignored its save would fail the first check.
    MemorySettingsStore fresh;
    PlaySession first(fromLaunch(&fresh));
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(lineOf(first.Describe(), "gems: "), "gems: 5") << "what a first start gives";
}

TEST(TerminalScreens, TheChapterListSaysTheShownChaptersTitleStateAndCountdown) {
    struct Case {
        const char* catalogue;
        const char* open;     // the first chapter's line
        const char* waiting;  // a fragment of the waiting second chapter's line
        const char* price;    // the price of opening it now, as drawn
    };
    // The Arabic row's `open` is just the line's prefix, so for that language the first check asks
    // no more than that a chapter line is there.
    const Case cases[] = {
        {"local_en", "chapter: Chapter 1: Welcome to Boston; Play", "; Opens in 0", ": 3 gems"},
        // Arabic-Indic digits, as the countdown label draws them, in the price too.
        {"local_ar", "chapter: ", "\xD9\xA0\xD9\xA2:\xD9\xA0\xD9\xA0:", ": \xD9\xA3 gems"},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        store.SetString("UsedLanguage", c.catalogue);
        PlaySession::Options o = fromLaunch(&store);
        o.startOnLoadingScreen = false;
        PlaySession s(o);
        ASSERT_TRUE(s.ok()) << s.error();
        sb::testing::closeAds(s);
        std::string error;
        ASSERT_TRUE(s.Run(s.Enter().command, error)) << error;
        const std::string open = lineOf(s.Describe(), "chapter: ");
        EXPECT_EQ(open.rfind(c.open, 0), 0u) << open;
        // Leaves the list, so that it is opened afresh once the second chapter's state has
        // changed.
        ASSERT_TRUE(s.Run("back", error)) << error;

        // Chapter indexes start at 0, so 1 is the second chapter. It is unlocked and given an
        // unlock time, which together make it the waiting chapter.
        Progress::SetChapterUnlocked(1);
        MainMenuScript::Instance->chapters->SetChapterUnlockTime(1);
        s.Wait(1.5);
        ASSERT_TRUE(s.Run(s.Enter().command, error)) << error;
        const std::string waiting = lineOf(s.Describe(), "chapter: ");
        EXPECT_NE(waiting.find(c.waiting), std::string::npos) << c.catalogue << ": " << waiting;
        EXPECT_NE(waiting.find(c.price), std::string::npos) << c.catalogue << ": " << waiting;
        // Fails if the list still shows the first chapter.
        EXPECT_NE(waiting, open);
    }
}

TEST(TerminalScreens, TheChangeRoomNamesEveryPagesItemInThePlayersLanguage) {
    MemorySettingsStore store;
    store.SetString("UsedLanguage", "local_de");
    PlaySession::Options o = fromLaunch(&store);
    o.startOnLoadingScreen = false;
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    sb::testing::closeAds(s);
    std::string error;
    // The first Enter opens the chapter list and the second starts the chapter.
    // OpenFirstChangeRoom then plays on from there; it presses Play itself only when the game menu
    // is hidden and no ad shows.
    ASSERT_TRUE(s.Run(s.Enter().command, error)) << error;
    ASSERT_TRUE(s.Run(s.Enter().command, error)) << error;
    ASSERT_TRUE(sb::testing::OpenFirstChangeRoom(s)) << s.Describe();
    const std::string line = lineOf(s.Describe(), "change room: ");
    // An empty line would pass the loop below, which checks only that English names are absent.
    ASSERT_FALSE(line.empty()) << s.Describe();
    // Every page's item as the catalogue names it, the pages not opened yet included.
    for (const char* english : {"Eyes", "Hair", "Lips"})
        EXPECT_EQ(line.find(std::string(english) + ":"), std::string::npos) << line;
    EXPECT_NE(line.find("Augen: Grün"), std::string::npos) << "a page not opened yet: " << line;
}

TEST(TerminalScreens, EnterAtHomeInTheTerminalPlays) {
    sb::testing::ScratchFolder dir;
    // Of the five line breaks after "wait 4", the first ends that command and the other four are
    // empty lines, each an Enter pressed alone. The save lies in a scratch folder, so the player
    // starts without earlier progress.
    sb::testing::CommandRun r = sb::testing::RunStagebook(
        "play --save '" + (dir.path() / "save").string() + "' <<'EOF'\nwait 4\n\n\n\n\nquit\nEOF");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Enter: continue"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Enter: play"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("screen: chapters"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("chapter: Chapter 1"), std::string::npos) << r.output;
}
