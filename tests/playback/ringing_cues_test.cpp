// Ringing passages played one after another in the real main scene, tapped on as a player
// does: a passage stops the cue that sounded while it showed, never the one the next
// passage has just started.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "platform/audio/audio.h"
#include "stage/audio_manager.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

constexpr const char* kStory = R"(:: StoryTitle
Two Calls

:: Start [CHANGE]
BOSTON - Emma

[[Quiet]]

:: Quiet
Narrator: The harbour is calm.

[[First]]

:: First [INCOMING]
Narrator: The phone rings.

[[Again]]

:: Again [INCOMING]
Narrator: She lets it ring out, and it rings again at once.

[[Call]]

:: Call [OUTGOING]
Emma: I call her back myself.

[[Bell]]

:: Bell [SCHOOLRINGING]
Narrator: Far away, a school bell.

[[Answered]]

:: Answered
Narrator: Silence at last.

[[CHAPTEREND]]

:: CHAPTEREND
Narrator: The end.
)";

class RingingCues : public sb::testing::OwnStoryTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open(kStory));
        IntoChapter();
        session->Wait(1.5);
        sb::testing::closeAds(*session);
        session->Wait(2);
        ASSERT_TRUE(AudioManager::Instance && AudioManager::Instance->isAudioOn);
    }
    // Taps the text out and on to the next passage.
    void tapOn() {
        run("tap");
        run("tap");
    }
    static std::string at() {
        PassagScript* p = ChapterScript::currentPassage;
        return p ? p->gameObject()->name() : "(none)";
    }
    static AudioSource& ring() { return *AudioManager::Instance->ringingAsrc; }
};

TEST_F(RingingCues, EachRingingPassageAfterAnotherKeepsItsOwnCue) {
    ASSERT_EQ(at(), "Quiet");
    EXPECT_FALSE(ring().isPlaying());
    struct Step {
        const char* passage;
        AudioClipRef AudioManager::*clip;  // what sounds there; null for silence
    };
    const Step steps[] = {
        {"First", &AudioManager::ringingSound},
        {"Again", &AudioManager::ringingSound},        // the same cue, started again
        {"Call", &AudioManager::outgoingSound},        // another ringing cue
        {"Bell", &AudioManager::schoolRingSound},      // a cue the story does not stop itself
        {"Answered", &AudioManager::schoolRingSound},  // a bell rings on to its end
    };
    for (const Step& step : steps) {
        tapOn();
        ASSERT_EQ(at(), step.passage) << session->Describe();
        EXPECT_TRUE(ring().isPlaying()) << "silent at " << step.passage;
        EXPECT_EQ(ring().clip, AudioManager::Instance->*step.clip) << step.passage;
    }
}

TEST_F(RingingCues, LeavingTheLastRingingPassageStopsItsCue) {
    run("go Again");
    ASSERT_TRUE(ring().isPlaying());
    run("go Call");
    ASSERT_TRUE(ring().isPlaying());
    EXPECT_EQ(ring().clip, AudioManager::Instance->outgoingSound);
    // The story jumps to a passage with no cue: the outgoing call stops as its passage goes.
    run("go Answered");
    EXPECT_FALSE(ring().isPlaying()) << session->Describe();
}

}  // namespace
