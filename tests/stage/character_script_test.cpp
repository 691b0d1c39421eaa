// A character's talking and idle states, and its costumes.
#include <gtest/gtest.h>

#include "platform/ui/animator.h"
#include "stage/stage_fixture.h"

using namespace sb;

namespace {

// Emma is put on stage for each test, and her script is then driven directly or through the stage.
// Talking is read from the animator's state and its "isTalking" flag, and clothes from the
// pictures in her renderers. The scripts are reached through RefScript's static slots, which
// building the stage fills.
class CharacterTest : public sb::testing::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        stage = &buildStage();
        // The animator has no state until its character is active, so Emma has to be on stage
        // before a test reads state().
        stage->ActivateItem("Emma");
        emma = RefScript::emmaCharScr;
        // A failed assertion in SetUp keeps the test body from running, so the tests can use emma
        // and her animator without checking them.
        ASSERT_NE(emma, nullptr);
        ASSERT_NE(emma->anim, nullptr);
    }
    std::string state() const { return emma->anim->currentState(); }
    bool talking() const { return emma->anim->GetBool("isTalking"); }
    // The path of the picture a part shows, "" for none.
    static std::string shows(SpriteRenderer* r) { return r && r->sprite ? r->sprite->path : ""; }
    RefScript* stage = nullptr;
    CharacterScript* emma = nullptr;
};

TEST_F(CharacterTest, TalkingAndIdleStatesFollowTheEmotion) {
    struct Case {
        const char* emotion;
        const char* whileTyping;
        const char* afterTyping;
        bool talkingAfter;
    };
    const Case cases[] = {
        {"NORMAL", "NORMAL", "IDDLENORMAL", false},
        {"HAPPY", "HAPPY", "IDDLEHAPPY", false},
        {"SAD", "SAD", "IDDLESAD", false},
        {"ANGRY", "ANGRY", "IDDLEANGRY", false},
        // No idle state: the thinking state goes on, and so does "isTalking".
        {"THINKING", "THINKING", "THINKING", true},
    };
    for (const Case& c : cases) {
        // Puts Emma back into the normal idle state with "isTalking" off, so that no row leans on
        // the one before it.
        emma->StopTalking("NORMAL");
        emma->StartTalking(c.emotion);
        // Checked before any Step, because the state has to change within StartTalking itself and
        // not a frame later.
        EXPECT_EQ(state(), c.whileTyping) << c.emotion;
        EXPECT_TRUE(talking()) << c.emotion;
        engine.Step(kFrame);
        emma->StopTalking(c.emotion);
        EXPECT_EQ(state(), c.afterTyping) << c.emotion;
        EXPECT_EQ(talking(), c.talkingAfter) << c.emotion;
    }
}

TEST_F(CharacterTest, AHappyPassageAfterAThinkingOneEndsTheThinking) {
    emma->StartTalking("THINKING");
    // On its own this ends nothing, as there is no idle state for thinking. Only the next call,
    // whose idle state exists, stops the thinking and clears the flag.
    emma->StopTalking("THINKING");
    emma->StopTalking("HAPPY");  // the next passage starts
    EXPECT_EQ(state(), "IDDLEHAPPY");
    EXPECT_FALSE(talking());
}

TEST_F(CharacterTest, TheTalkingStateAnimatesTheFace) {
    SpriteRenderer* face = stage->emmaChar->Find("face")->GetComponent<SpriteRenderer>();
    emma->StartTalking("HAPPY");
    // The talking state begins with the mouth open, with no frame needed to show it; 0.15 seconds
    // later the closed mouth has taken over.
    EXPECT_EQ(shows(face), "characters/Emma/face_happy_talk.svg");
    engine.Step(0.15);
    EXPECT_EQ(shows(face), "characters/Emma/face_happy.svg");
}

TEST_F(CharacterTest, AnOffStageCharacterIgnoresStopTalking) {
    CharacterScript* nick = RefScript::nickCharScr;
    ASSERT_FALSE(stage->nickChar->activeSelf());
    nick->StopTalking("SAD");
    // The empty name shows that Nick's animator has not entered any state, so the call was ignored
    // and not stored for later.
    EXPECT_EQ(nick->anim->currentState(), "");
    EXPECT_FALSE(nick->anim->GetBool("isTalking"));
}

TEST_F(CharacterTest, AnEmotionWithoutAStateChangesNothing) {
    // Emma is first moved off the normal idle state, so that a fall back to IDDLENORMAL could not
    // pass for "nothing changed".
    emma->StopTalking("HAPPY");
    LogCapture log;
    emma->StopTalking("SURPRISED");
    EXPECT_EQ(state(), "IDDLEHAPPY");
    // The state's name is made by putting IDDLE before the emotion, and the log gives that full
    // name, not just the emotion.
    EXPECT_TRUE(log.ContainsText("has no state IDDLESURPRISED"));
}

TEST_F(CharacterTest, OnlySimonAndChrisChangeForTheBall) {
    auto body = [](CharacterScript* c) { return shows(c->clothesRends.bodyRend); };
    auto arms = [](CharacterScript* c) {
        return shows(c->clothesRends.armLRend) + " " + shows(c->clothesRends.armRRend);
    };
    // The stage dresses the whole cast, on stage or off. Nick and Emma go through the same change
    // but end up in their default clothes, having no others.
    stage->EquipAltClothes();
    EXPECT_EQ(body(RefScript::simonCharScr), "characters/Simon/body_ball.svg");
    EXPECT_EQ(arms(RefScript::chrisCharScr),
              "characters/Chris/arm_left_ball.svg characters/Chris/arm_right_ball.svg");
    EXPECT_EQ(body(RefScript::nickCharScr), "characters/Nick/body_default.svg");
    EXPECT_EQ(body(RefScript::emmaCharScr), "characters/Emma/body_default.svg");
    EXPECT_FALSE(stage->simonChar->activeSelf()) << "dressed off stage";

    stage->ResetAllCharsClothes();
    EXPECT_EQ(body(RefScript::simonCharScr), "characters/Simon/body_default.svg");
    EXPECT_EQ(arms(RefScript::chrisCharScr),
              "characters/Chris/arm_left_default.svg characters/Chris/arm_right_default.svg");
}

TEST_F(CharacterTest, ScenesCallTheCostumesByName) {
    // The message is matched by its text, so renaming either method would break its callers
    // without a compile error. The stage's method and the character's are spelled differently, and
    // each must be sent as it is spelled.
    stage->gameObject()->SendMessage("EquipAltClothes");
    EXPECT_EQ(shows(RefScript::chrisCharScr->clothesRends.bodyRend),
              "characters/Chris/body_ball.svg");
    // Simon is dressed for the ball first, so that the default body below can only come from the
    // second message.
    stage->simonChar->SendMessage("EqupAltClothes");
    stage->simonChar->SendMessage("EquipDefaultClothes");
    EXPECT_EQ(shows(RefScript::simonCharScr->clothesRends.bodyRend),
              "characters/Simon/body_default.svg");
}

TEST_F(CharacterTest, AnEmptyPictureOrRendererDressesInNothing) {
    // This copies the pointers and not the renderers, so dressing the copy changes what Emma
    // herself shows.
    SetRenderers rends = emma->clothesRends;
    // The order is body, right arm, left arm, for sprites and renderers alike. A null sprite
    // clears the picture and does not keep the old one.
    SetSprites clothes{nullptr, emma->defaultClothes.armRSprite, emma->defaultClothes.armLSprite};
    rends.SetNewClothes(clothes);
    EXPECT_EQ(shows(rends.bodyRend), "");
    EXPECT_EQ(shows(rends.armRRend), "characters/Emma/arm_right_default.svg");

    // A null renderer is skipped, so only the left arm is cleared here and the right arm keeps the
    // picture from the first change.
    SetRenderers partial{nullptr, nullptr, rends.armLRend};
    partial.SetNewClothes(SetSprites{});
    EXPECT_EQ(shows(rends.armLRend), "");
    EXPECT_EQ(shows(rends.armRRend), "characters/Emma/arm_right_default.svg");
}

TEST_F(CharacterTest, TheSlotsOutliveTheDirectorWhileEmmaLives) {
    CharacterScript* simon = RefScript::simonCharScr;
    stage->gameObject()->Destroy();
    // Destroy is followed by a frame so that the old stage is gone before the next one starts.
    engine.Step(kFrame);
    SceneObject* o = engine.CreateObject("Stage2", nullptr, false);
    auto* second = o->AddComponent<RefScript>();  // knows no characters
    o->SetActive(true);
    // The new stage takes over Instance at once but leaves the character slots alone while Emma
    // lives. Had it filled them from its own fields, which are unset, they would now be null.
    EXPECT_EQ(RefScript::Instance, second);
    EXPECT_EQ(RefScript::simonCharScr, simon);
    EXPECT_EQ(RefScript::emmaCharScr, emma);

    // Once the characters are gone, the next director fetches its own.
    engine.sceneRoot().Find("Cast")->Destroy();
    engine.Step(kFrame);
    // The slots read as null once their characters are destroyed, and that is what lets the next
    // stage fill them.
    EXPECT_EQ(RefScript::emmaCharScr, nullptr);
    EXPECT_EQ(RefScript::simonCharScr, nullptr);
    SceneObject* cast = engine.CreateObject("OtherCast");
    SceneObject* other = cast->AddChild("OtherEmma");
    auto* otherScript = other->AddComponent<CharacterScript>();
    SceneObject* o3 = engine.CreateObject("Stage3", nullptr, false);
    auto* third = o3->AddComponent<RefScript>();
    // Set while the stage is still inactive, because it fetches its characters when it is
    // activated.
    third->emmaChar = other;
    o3->SetActive(true);
    EXPECT_EQ(RefScript::emmaCharScr, otherScript);
}

}  // namespace
