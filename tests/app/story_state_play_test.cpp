// The story state played in the real main scene through its controls: a choice in
// chapter 1 recalled in chapter 2, the state kept with the resume point through a restart
// of the game, starting over restoring what the chapter began with, a damaged stored state
// reset, and passages that send the reader to each other stopping by themselves.
#include <gtest/gtest.h>

#include <string>

#include "app/play_session.h"
#include "platform/storage/settings_store.h"
#include "progress/progress.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Chapter 1 sets the gift by the choice taken; chapter 2 recalls it. A location change in
// chapter 2 keeps its resume point.
constexpr const char* kChapter1 = R"(:: Start
Narrator: (set: $visits to 1)A gift for Nataly.

[[Choose]]

:: Choose
Emma: (thinking) A rose or a book?

[[The rose|Rose]]
[[The book|Book]]

:: Rose
Narrator: (set: $gift to "rose")Emma buys a red rose.

[[CHAPTEREND]]

:: Book
Narrator: (set: $gift to "book")Emma buys a thick book.

[[CHAPTEREND]]

:: CHAPTEREND
Narrator: Done.
)";

constexpr const char* kChapter2 = R"(:: Start
Narrator: (set: $visits to it + 1)Next day.

[[Recall]]

:: Recall
Nataly: (happy) (if: $gift is "rose")[The rose is still fresh!](else-if: $gift is "book")[I read your book all night.](else:)[Hi.] Visit $visits.

[[Move]]

:: Move [CHANGE]
LIBRARY - Nataly

[[After]]

:: After
Narrator: (set: $visits to it + 10)Later: $visits.

[[CHAPTEREND]]

:: CHAPTEREND
Narrator: Done.
)";

class StoryStatePlay : public ::testing::Test {
  protected:
    void SetUp() override {
        stories.Write("en/CHAPTER1.txt", kChapter1);
        stories.Write("en/CHAPTER2.txt", kChapter2);
        open();
    }
    void open() {
        session.reset();
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.storiesDir = stories.str();
        o.saveDir = save.str();
        session = std::make_unique<PlaySession>(o);
        ASSERT_TRUE(session->ok()) << session->error();
        closeAd();
    }
    void closeAd() {
        for (int i = 0; i < 3 && session->Describe().find("screen: ad:") != std::string::npos; ++i)
            run("press X");
    }
    bool run(const std::string& command) {
        std::string error;
        bool ok = session->Run(command, error);
        if (!ok) ADD_FAILURE() << command << ": " << error << "\n" << session->Describe();
        return ok;
    }
    // Taps until the story shows `what`, or gives up.
    bool tapUntil(const std::string& what, int taps = 12) {
        for (int i = 0; i < taps; ++i) {
            if (screen().find(what) != std::string::npos) return true;
            closeAd();
            if (screen().find("screen: story") != std::string::npos)
                run("tap");
            else
                session->Wait(0.5);
        }
        return screen().find(what) != std::string::npos;
    }
    std::string screen() { return session->Describe(); }
    void playChapter1(const char* option) {
        run("press Play");
        run("press Play");
        session->Wait(2);
        closeAd();
        ASSERT_TRUE(tapUntil("A rose or a book?")) << screen();
        run(option);
        ASSERT_TRUE(tapUntil("screen: chapter done")) << screen();
        run("press Continue");
    }
    void startChapter2() {
        run("advance-clock 3");
        session->Wait(1);
        closeAd();
        if (screen().find("screen: home") != std::string::npos) run("press Play");
        run("press Play");
        session->Wait(2);
        closeAd();
    }
    sb::testing::ScratchFolder stories, save;
    std::unique_ptr<PlaySession> session;
};

TEST_F(StoryStatePlay, AChoiceOfChapterOneIsRecalledInChapterTwo) {
    playChapter1("option 2");
    startChapter2();
    EXPECT_TRUE(tapUntil("I read your book all night. Visit 2.")) << screen();
    EXPECT_EQ(screen().find("The rose"), std::string::npos);
    EXPECT_EQ(screen().find("(if:"), std::string::npos);
}

TEST_F(StoryStatePlay, TheResumePointKeepsItsStateAndStartingOverRestoresTheChaptersOwn) {
    playChapter1("option 1");
    startChapter2();
    ASSERT_TRUE(tapUntil("The rose is still fresh! Visit 2.")) << screen();
    // Past the change of place the resume point is saved; the game closes and opens again.
    ASSERT_TRUE(tapUntil("Later: 12.")) << screen();
    open();
    run("advance-clock 6");  // the new session's clock starts where the first one did
    session->Wait(1);
    run("press Play");
    run("press Play");
    ASSERT_NE(screen().find("continue or start over?"), std::string::npos) << screen();
    run("press Continue");
    session->Wait(2);
    closeAd();
    EXPECT_TRUE(tapUntil("Later: 12.")) << screen();

    // Starting over begins from what chapter 1 left: one visit, the rose.
    run("press MenuButton");
    run("press Home");
    session->Wait(3);
    closeAd();
    if (screen().find("screen: home") != std::string::npos) run("press Play");
    run("press Play");
    run("press Start over");
    session->Wait(2);
    closeAd();
    EXPECT_TRUE(tapUntil("The rose is still fresh! Visit 2.")) << screen();
}

TEST_F(StoryStatePlay, ADamagedStoredStateStartsAfreshAndTheChapterPlays) {
    playChapter1("option 1");
    SettingsStore::Current().SetString(Progress::ChapterKey("storyStateAtStart", 1), "{not json");
    startChapter2();
    EXPECT_TRUE(tapUntil("Hi. Visit 1.")) << screen();
}

TEST(StoryStatePlayLoops, PassagesThatSendTheReaderToEachOtherStopByThemselves) {
    sb::testing::ScratchFolder stories;
    stories.Write("en/CHAPTER1.txt", R"(:: StoryData
{"format": "Harlowe", "start": "Ping"}

:: Ping
(go-to: "Pong")

:: Pong
Round and round.(if: $never)[[[Leave->Out]]](go-to: "Ping")

:: Out
Out at last.
)");
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.storiesDir = stories.str();
    PlaySession session(o);
    ASSERT_TRUE(session.ok()) << session.error();
    std::string error;
    for (const char* c : {"press X", "press Play", "press Play"}) session.Run(c, error);
    session.Wait(6);
    const std::string shown = session.Describe();
    EXPECT_NE(shown.find("screen:"), std::string::npos);
    EXPECT_EQ(shown.find("(go-to:"), std::string::npos) << shown;
}

}  // namespace
