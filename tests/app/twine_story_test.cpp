// A story written for Twine, without our stage conventions, played in the real main scene
// through its controls: where it stands before its first scene change, and how its endings
// close the chapter.
#include <gtest/gtest.h>

#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "menus/chapter_list.h"
#include "platform/ui/sprite_renderer.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Opens on plain text, then changes the scene once; two endings and no CHAPTEREND.
constexpr const char* kStory = R"(:: StoryTitle
A Walk to the Library

:: Start
Narrator: Morning. The flat is quiet.

[[Go out|Out]]

:: Out [CHANGE]
LIBRARY - Emma

[[Shelves]]

:: Shelves
Emma: (thinking) Poetry or maps?

[[Poetry|Poems]]
[[Maps]]

:: Poems
Narrator: You read until closing time.

:: Maps
Narrator: You plan a journey.
)";

// Each test begins with the chapter just started. The shortest way through kStory is Start, Out,
// Shelves and then one of the two endings, and the step counts expected below follow from it.
class TwineStory : public sb::testing::OwnStoryTest {
  protected:
    void SetUp() override {
        // A failed ASSERT inside Open returns from Open alone; this wrapper also stops SetUp, so
        // IntoChapter never runs on a session that did not start.
        ASSERT_NO_FATAL_FAILURE(Open(kStory));
        IntoChapter();
    }
    // Gives an empty string when the stage, its renderer or its sprite is missing, so a test fails
    // on the comparison instead of crashing on a null pointer.
    static std::string background() {
        RefScript* stage = RefScript::Instance;
        return stage && stage->thisRend && stage->thisRend->sprite ? stage->thisRend->sprite->path
                                                                   : "";
    }
    // Counts the cast members switched on, skipping empty slots. It needs the main scene to be
    // loaded.
    static int onStage() {
        int n = 0;
        for (SceneObject* c : RefScript::Instance->castObjects()) n += c && c->activeSelf();
        return n;
    }
};

TEST_F(TwineStory, OpensInTheDefaultLocationAloneThenItsOwnSceneChangeIsAFullOne) {
    session->Wait(2.0);  // the story screen comes up
    EXPECT_NE(background().find("BGS/ROOMD"), std::string::npos) << background();
    EXPECT_EQ(AudioManager::Instance->musicAsrc->clip, AudioManager::Instance->roomDAudio);
    EXPECT_EQ(onStage(), 0);
    EXPECT_EQ(Progress::LastPlayedPassage(0), "Start")
        << "the default location is no place the story asked for: no resume point";

    // One step from Start goes through Out, which holds just a scene change and a single link, and
    // stops at Shelves, where there is a choice.
    ASSERT_TRUE(run("advance 1"));
    EXPECT_EQ(session->output(), "advance: stopped at 'Shelves' after 1 step\n");
    EXPECT_NE(background().find("BGS/LIBRARY"), std::string::npos) << background();
    EXPECT_EQ(AudioManager::Instance->musicAsrc->clip, AudioManager::Instance->libraryAudio);
    EXPECT_TRUE(RefScript::Instance->emmaChar->activeSelf());
    // The saved place is Out, where the scene changed, and not Shelves, where the player now
    // stands.
    EXPECT_EQ(Progress::LastPlayedPassage(0), "Out")
        << "the story's own scene change saves its place";
}

TEST_F(TwineStory, AnEndingClosesTheChapterWithItsRewardAndUnlock) {
    // Read before playing, because the reward is checked as a difference and not as a fixed
    // balance.
    const int gems = Wallet::Current().Balance();
    // 1000 is just an upper limit. Start to Shelves, Shelves to Poems by the first option, and
    // Poems to the end make the 3 steps.
    ASSERT_TRUE(run("advance 1000"));
    EXPECT_EQ(session->output(), "advance: the chapter ended at 'Poems' after 3 steps\n");
    EXPECT_TRUE(Progress::ChapterUnlocked(1));
    EXPECT_TRUE(Progress::HasChapterUnlockTime(1));
    // Out was saved on the way, so this shows that finishing puts the resume point back to the
    // start.
    EXPECT_EQ(Progress::LastPlayedPassage(0), "Start");
    EXPECT_EQ(Wallet::Current().Balance(), gems + 1) << "the first finish's gem";
    EXPECT_TRUE(sb::testing::shown(MainMenuScript::Instance->chapters->chapterDoneMenu));
    EXPECT_EQ(onStage(), 0);
}

TEST_F(TwineStory, EveryEndingClosesTheChapter) {
    ASSERT_TRUE(run("advance 1"));
    EXPECT_EQ(session->output(), "advance: stopped at 'Shelves' after 1 step\n");
    // Takes Maps, the ending that advancing by first options would not reach.
    ASSERT_TRUE(run("option 2"));
    ASSERT_TRUE(run("advance 5"));
    EXPECT_EQ(session->output(), "advance: the chapter ended at 'Maps' after 1 step\n");
    EXPECT_TRUE(Progress::ChapterUnlocked(1));
}

TEST_F(TwineStory, AdvanceSaysWhyItCannotGoOn) {
    std::string error;
    // Calls the session directly, since the fixture's `run` reports a refused command as a test
    // failure and here the refusal is what is wanted.
    EXPECT_FALSE(session->Run("advance none", error));
    EXPECT_NE(error.find("advance needs a number"), std::string::npos) << error;
    EXPECT_FALSE(session->Run("advance 0", error));
    ASSERT_TRUE(run("advance 1000"));
    // Leaves the chapter's closing screen for the menus, where there is no passage to advance
    // from.
    ASSERT_TRUE(run("press Continue"));
    EXPECT_FALSE(session->Run("advance 1", error)) << "back on the menus";
    EXPECT_NE(error.find("no chapter is being played"), std::string::npos) << error;
}

}  // namespace
