// The real main scene played through its controls, as a player plays it.
#include "app/play_session.h"
#include "menus/chapter_list.h"
#include "progress/wallet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>

#include <vector>

#include "app/story_walk.h"
#include "platform/core/engine.h"
#include "platform/core/static_state.h"
#include "platform/services/recording_browser.h"
#include "platform/storage/settings_store.h"
#include "story/chapter_control.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

PlaySession::Options options(const std::string& save = "") {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.saveDir = save;
    return o;
}

std::string sqlite(const std::string& db, const std::string& query) {
    std::string cmd = "sqlite3 -batch -noheader '" + db + "' \"" + query + "\" 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 512> buf{};
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        pclose(p);
    }
    return out;
}

TEST(PlaySession, FirstChapterFromAFreshInstallToItsEndThroughTheControls) {
    sb::testing::ScratchFolder save;
    {
        PlaySession s(options(save.str()));
        ASSERT_TRUE(s.ok()) << s.error();
        std::string error;
        EXPECT_EQ(Wallet::Current().Balance(), 5);
        sb::testing::closeAds(s);
        ASSERT_TRUE(s.Run("press Play", error)) << error << "\n" << s.Describe();
        // Only the first chapter is open: the second shows its lock.
        SceneObject* second = s.engine().FindObjectIncludingInactive("Chapter2");
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->Find("Lock")->activeSelf());
        ASSERT_TRUE(s.Run("press Play", error)) << error << "\n" << s.Describe();

        std::string trail;
        ASSERT_TRUE(sb::testing::WalkChapter(s, 0, trail)) << "stopped at " << trail << "\n"
                                                           << s.Describe();
        EXPECT_TRUE(Progress::ChapterUnlocked(1));
        EXPECT_EQ(Progress::LastPlayedPassage(0), "Start");
        EXPECT_TRUE(Progress::HasChapterUnlockTime(1));
        EXPECT_GE(Wallet::Current().Balance(), 1) << "the chapter's gem";
    }
    // The store file itself holds what the play wrote.
    const std::string db = (save.path() / "progress.db").string();
    std::string keys = sqlite(db, "SELECT key FROM sqlite_master;");
    std::string dump = sqlite(db, ".dump");
    for (const char* key : {"gems", "chapterUnlocked1", "chapterUnlockTime1", "lastPlayedPassage0"})
        EXPECT_NE(dump.find(key), std::string::npos) << key << "\n" << dump.substr(0, 2000);
    EXPECT_NE(dump.find("-85"), std::string::npos) << "the unlock moment is stored in its encoding";
}

TEST(PlaySession, UnknownCommandsAndControlsAreRefused) {
    PlaySession s(options());
    ASSERT_TRUE(s.ok()) << s.error();
    std::string error;
    EXPECT_FALSE(s.Run("dance", error));
    EXPECT_NE(error.find("unknown command"), std::string::npos);
    EXPECT_FALSE(s.Run("press Nowhere", error));
    EXPECT_NE(error.find("Nowhere"), std::string::npos);
    EXPECT_FALSE(s.Run("option 2", error));
    for (const char* bad : {"wait soon", "wait nan", "wait inf", "wait -1", "wait 1e9",
                            "advance-clock nan", "advance-clock -2", "option 7"})
        EXPECT_FALSE(s.Run(bad, error)) << bad;
}

// A session keeps what it writes (the store, the native-ads folder) in its save folder, and
// its temporary folders are private, gone when it ends, and gone at the next start when a
// killed run left them behind.
TEST(PlaySession, KeepsItsFilesInItsOwnFolders) {
    sb::testing::ScratchFolder tmp, save, stories;
    sb::testing::ScopedEnv tmpdir("TMPDIR", tmp.str().c_str());
    // A folder a killed run left: its process has ended.
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const auto stale = tmp.path() / ("stagebook-play-" + std::to_string(child) + "-Ab12Cd");
    std::filesystem::create_directories(stale / "Chapters");
    const auto live = tmp.path() / ("stagebook-play-" + std::to_string(getppid()) + "-Ab12Cd");
    std::filesystem::create_directories(live);
    // The bundled first chapter, played as an author's own story.
    std::filesystem::create_directories(stories.path() / "en");
    std::filesystem::copy_file(
        std::filesystem::path(STAGEBOOK_CONTENT_DIR) / "stories" / "en" / "CHAPTER1.txt",
        stories.path() / "en" / "CHAPTER1.txt");
    auto ownFolders = [&] {
        std::vector<std::filesystem::path> own;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path())) {
            if (e.path() == live) continue;
            own.push_back(e.path());
            EXPECT_EQ(std::filesystem::status(e.path()).permissions(),
                      std::filesystem::perms::owner_all)
                << e.path();
        }
        return own;
    };
    {
        PlaySession::Options o = options(save.str());
        o.storiesDir = stories.str();
        PlaySession s(o);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_FALSE(std::filesystem::exists(stale)) << "left by a killed run";
        EXPECT_TRUE(std::filesystem::exists(live)) << "its process still runs";
        EXPECT_TRUE(std::filesystem::is_directory(save.path() / "NativeAds"));
        EXPECT_TRUE(std::filesystem::exists(save.path() / "progress.db"));
        EXPECT_TRUE(ownFolders().empty()) << "the story is imported in memory";
    }
    {
        // Without a save folder the session's data folder is a temporary one of its own.
        PlaySession::Options o = options("");
        o.storiesDir = stories.str();
        PlaySession s(o);
        ASSERT_TRUE(s.ok()) << s.error();
        const auto own = ownFolders();
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(
            own[0].filename().string().find("stagebook-data-" + std::to_string(getpid()) + "-"), 0u)
            << own[0];
    }
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) left.push_back(e.path());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{live});
}

// The first line of what the session says: the screen as a player names it.
std::string screenLine(const PlaySession& s) {
    std::string d = s.Describe();
    return d.substr(0, d.find('\n'));
}

std::string controlsLine(const PlaySession& s) {
    std::string d = s.Describe();
    auto at = d.find("controls:");
    return d.substr(at, d.find('\n', at) - at);
}

TEST(PlaySession, SaysWhichScreenShowsAsAPlayerWould) {
    PlaySession::Options o = options();
    o.startOnLoadingScreen = true;
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    std::string error;
    s.Wait(1.0);
    EXPECT_TRUE(std::regex_match(screenLine(s), std::regex(R"(screen: loading \(\d+%\))")))
        << screenLine(s);
    s.Wait(5);
    ASSERT_TRUE(s.Run("press Continue", error)) << error << "\n" << s.Describe();
    EXPECT_EQ(screenLine(s), "screen: ad: interstitial (closes in 5 s)");
    s.Wait(2);
    EXPECT_EQ(screenLine(s), "screen: ad: interstitial (closes in 3 s)");
    struct Step {
        const char* command;
        const char* screen;
    };
    ASSERT_TRUE(s.Run("press X", error)) << error;
    s.Wait(1);  // the main scene comes in; its own interstitial would follow too soon
    EXPECT_EQ(screenLine(s), "screen: home");
    const Step steps[] = {
        {"press ShopButton", "screen: shop"},
        {"press CloseButton", "screen: home"},
        {"press SettingsButton", "screen: settings"},
        {"press LanguageButton", "screen: settings: languages"},
        {"press BackButton", "screen: settings"},
        {"press CloseButton", "screen: home"},
        {"press Play", "screen: chapters"},
        {"press Play", "screen: splash"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(s.Run(step.command, error)) << step.command << ": " << error << "\n"
                                                << s.Describe();
        EXPECT_EQ(screenLine(s), step.screen) << step.command;
    }
    ASSERT_TRUE(sb::testing::OpenFirstChangeRoom(s)) << s.Describe();
    EXPECT_EQ(screenLine(s), "screen: change room");
    const std::string room = s.Describe();
    EXPECT_NE(room.find("change room: page Hair; Hair: "), std::string::npos) << room;
    EXPECT_NE(room.find(", Eyes: "), std::string::npos) << room;
    ASSERT_TRUE(s.Run("press Done", error)) << error;
    sb::testing::closeAds(s);
    EXPECT_EQ(screenLine(s), "screen: story");
    ASSERT_TRUE(s.Run("press MenuButton", error)) << error;
    EXPECT_EQ(screenLine(s), "screen: story menu");
}

TEST(PlaySession, ControlsAreListedUnderNamesThatStayAndThatPressAccepts) {
    PlaySession s(options());
    ASSERT_TRUE(s.ok()) << s.error();
    std::string error;
    sb::testing::closeAds(s);
    Progress::SetChapterUnlocked(1);
    ASSERT_TRUE(MainMenuScript::Instance);
    MainMenuScript::Instance->chapters->SetChapterUnlockTime(1);
    ASSERT_TRUE(s.Run("press Play", error)) << error;
    // The list opens on the waiting chapter: its countdown button goes by its name.
    const std::string first = controlsLine(s);
    EXPECT_NE(first.find("Timer"), std::string::npos) << first;
    EXPECT_EQ(first.find(":5"), std::string::npos) << first;
    s.Wait(3);
    EXPECT_EQ(controlsLine(s), first);
    // Every control listed is one press finds, on home too, where two badges read "+1".
    ASSERT_TRUE(s.Run("back", error)) << error;
    const std::string home = controlsLine(s);
    EXPECT_EQ(home.find("+1"), std::string::npos) << home;
    for (const auto& c : s.VisibleControls()) {
        std::vector<PlaySession::Control> all = s.VisibleControls();
        int matches = 0;
        for (const auto& o : all) matches += o.name == c.call || o.label == c.call;
        EXPECT_EQ(matches, 1) << c.call;
    }
    // The social page opens in a browser that only records it, never the user's own.
    RecordingBrowser browser;
    Browser::Install(&browser);
    const bool pressed = s.Run("press FacebookButton", error);
    Browser::Install(nullptr);
    ASSERT_TRUE(pressed) << error;
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0].rfind("https://", 0), 0u) << browser.opened()[0];
}

}  // namespace
