// The two stage slots, the cast, the aspect rule and the camera glide.
#include <gtest/gtest.h>

#include "platform/ui/camera.h"
#include "stage/stage_fixture.h"

using namespace sb;

namespace {

// Each test gets a newly built stage and drives it by character name, then compares places with
// the two slots. left() and right() read the slot objects at the time of the call, so the
// expectations hold wherever the stage puts its slots.
class CastTest : public sb::testing::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        // buildStage returns a reference, so the fixture only borrows the stage and never deletes
        // it.
        stage = &buildStage();
    }
    Vec3 left() const { return stage->leftCharPos->position(); }
    Vec3 right() const { return stage->rightCharPos->position(); }
    RefScript* stage = nullptr;
};

TEST_F(CastTest, TheFirstNamedStandsLeftTheSecondRightAThirdWhereItStands) {
    // Taken before Chris is named, since afterwards there would be nothing to show whether
    // ActivateItem had moved him.
    const Vec3 ownPlace = stage->chrisChar->position();
    // The three spellings differ in case on purpose: the order of the calls decides the slot, and
    // the case of the name plays no part.
    stage->ActivateItem("Emma");
    stage->ActivateItem("STEPHEN");
    stage->ActivateItem("chris");
    EXPECT_EQ(stage->emmaChar->position(), left());
    EXPECT_EQ(stage->stehpenChar->position(), right());
    EXPECT_TRUE(stage->chrisChar->activeSelf());
    EXPECT_EQ(stage->chrisChar->position(), ownPlace);
    EXPECT_TRUE(stage->isLeftTaken);
    EXPECT_TRUE(stage->isRightTaken);
}

TEST_F(CastTest, NamingACharacterOnStageAgainMovesNothing) {
    stage->ActivateItem("Nick");
    // Nick is pushed off his slot by hand, so that a second placing would show as a jump back to
    // the left.
    stage->nickChar->SetPosition({-3, -5, 0});
    stage->ActivateItem("Nick");
    EXPECT_EQ(stage->nickChar->position(), (Vec3{-3, -5, 0}));
    // A repeated name must not use up the right slot either, or the next character would find no
    // free place.
    EXPECT_FALSE(stage->isRightTaken);
}

TEST_F(CastTest, DeactivateAllFreesTheSlotsDeactivateCharactersKeepsThem) {
    stage->ActivateItem("Nataly");
    stage->ActivateItem("Samantha");
    LogCapture log;
    // This hides the characters but leaves isLeftTaken and isRightTaken set, so Oliver below is
    // treated as a third character and keeps his own place.
    stage->DeactivateCharacters();
    EXPECT_TRUE(log.Contains("deactivated"));
    EXPECT_FALSE(stage->natalyChar->activeSelf());
    EXPECT_FALSE(stage->samanthaChar->activeSelf());
    stage->ActivateItem("Oliver");
    EXPECT_NE(stage->oliverChar->position(), left()) << "both slots still count as taken";
    EXPECT_NE(stage->oliverChar->position(), right());

    // Unlike the call above, this clears both flags as well, so the next character named, Simon,
    // stands left again.
    stage->DeactivateAll();
    EXPECT_FALSE(stage->isLeftTaken);
    EXPECT_FALSE(stage->isRightTaken);
    for (SceneObject* c : stage->castObjects()) EXPECT_FALSE(c->activeSelf()) << c->name();
    stage->ActivateItem("Simon");
    EXPECT_EQ(stage->simonChar->position(), left());
}

TEST_F(CastTest, CharactersAreKnownByTheNamesOfTheCurrentLanguage) {
    stage->SwapNameset("local_it");
    // Swapping replaces the names and does not add to them: "stefano" now finds Stephen's script,
    // and the English name finds nothing.
    EXPECT_EQ(stage->GetCharScript("stefano"), RefScript::stephenCharScr);
    EXPECT_EQ(stage->GetCharScript("Stephen"), nullptr);
    stage->SwapNameset("local_ru");
    EXPECT_EQ(stage->GetCharScript("СЕМЁН"), RefScript::simonCharScr) << "upper-cased as Unicode";
    EXPECT_EQ(stage->GetCharScript("Narrator"), nullptr);
    // Without this check, the Russian lookup above could pass by comparing one null with another.
    EXPECT_NE(RefScript::simonCharScr, nullptr);
}

TEST_F(CastTest, AnUnknownOrAbsentSpeakerGivesTheLeftSlot) {
    stage->ActivateItem("Emma");
    stage->ActivateItem("Stephen");
    // GetChar returns a position and also sets characterToLookAt, so each pair of expectations has
    // to follow its own call.
    EXPECT_EQ(stage->GetChar("stephen"), right());
    EXPECT_EQ(stage->characterToLookAt, stage->stehpenChar);
    EXPECT_EQ(stage->GetChar("Narrator"), left());
    EXPECT_EQ(stage->characterToLookAt, stage->leftCharPos);
    // A known character who is off stage splits the two results: the position falls back to the
    // left slot, but characterToLookAt is still Oliver.
    EXPECT_EQ(stage->GetChar("Oliver"), left()) << "Oliver is not on stage";
    EXPECT_EQ(stage->characterToLookAt, stage->oliverChar);
}

// camOffset by the screen's width over its height, from a scene value of 0.4.
TEST(AspectRuleTest, KnownScreensSetTheOffsetOthersKeepTheSceneValue) {
    struct Case {
        Vec2 screen;
        float camOffset;
        const char* aspects;
        bool threeByFour;
    };
    // The aspect is width over height, so 750 by 1000 gives 0.75 and an offset of 2. Rows that
    // expect 0.4 match no rule, whether they lie between two known screens, as 0.6 does, or
    // exactly on a bound, as 0.725 does.
    const Case cases[] = {
        {{750, 1000}, 2, "Aspects0.75", true},
        {{1000, 1600}, 1, "Aspects0.625", false},
        {{1080, 1920}, 0, "Aspects0.5625", false},
        {{1000, 2000}, 0.4f, "Aspects0.5", false},
        {{1200, 2000}, 0.4f, "Aspects0.6", false},
        {{725, 1000}, 0.4f, "Aspects0.725", false},  // the bounds are exclusive
        {{1600, 1000}, 0.4f, "Aspects1.6", false},
    };
    for (const Case& c : cases) {
        // RefScript keeps static members, so each row starts from cleared statics and an engine of
        // its own.
        StaticState::ResetAll();
        Engine engine;
        engine.SetScreenSize(c.screen);
        engine.CreateObject("Main Camera")->AddComponent<Camera>();
        // Created inactive, so that camOffset can be given its scene value before SetActive(true)
        // lets the stage apply the aspect rule.
        SceneObject* o = engine.CreateObject("Stage", nullptr, false);
        auto* stage = o->AddComponent<RefScript>();
        stage->camOffset = 0.4f;
        LogCapture log;
        o->SetActive(true);
        EXPECT_EQ(stage->camOffset, c.camOffset) << c.aspects;
        EXPECT_TRUE(log.Contains(c.aspects)) << c.aspects;
        EXPECT_EQ(log.Contains("its 3;4"), c.threeByFour) << c.aspects;
    }
    StaticState::ResetAll();
}

// Every test starts with Emma left, Stephen right and the camera on the left framing. FocusCamera
// then picks a target from the speaker's place and starts a glide, which Step moves on frame by
// frame until it arrives and its routine ends.
class CameraTest : public sb::testing::StageTest {
  protected:
    // A 3:4 screen, so that camOffset is 2 and the framings differ from the slots.
    void SetUp() override {
        StageTest::SetUp();
        stage = &buildStage({750, 1000});
        stage->ActivateItem("Emma");
        stage->ActivateItem("Stephen");
        stage->CenterCamera();
    }
    float camX() const { return camera()->position().x; }
    // The slots are at -2.3 and 2.3, and the offset of 2 pulls each framing toward the middle, to
    // -0.3 and 0.3.
    const float leftFraming = -2.3f + 2;
    const float rightFraming = 2.3f - 2;
    RefScript* stage = nullptr;
};

TEST_F(CameraTest, CenterCameraTakesTheLeftFraming) {
    // The framing constants are worked out for an offset of 2, so the test stops here if the
    // screen gave another.
    ASSERT_EQ(stage->camOffset, 2);
    EXPECT_EQ(camera()->position(), (Vec3{leftFraming, 0, -10}));
}

TEST_F(CameraTest, TheGlideTakesItsFirstStepAtOnceAndStopsOnTheTarget) {
    // FocusCamera takes the first step itself, so a frame has to run beforehand to give that step
    // its 0.01 seconds.
    engine.Step(0.01);  // steps of 0.3 units over the 0.6 between the framings
    stage->FocusCamera("Stephen");
    EXPECT_EQ(stage->targetPos, (Vec3{rightFraming, 0, -10}));
    EXPECT_NEAR(camX(), leftFraming + 0.3f, 1e-5);
    engine.Step(0.01);
    EXPECT_EQ(camera()->position(), (Vec3{rightFraming, 0, -10}));
    engine.Step(0.01);  // the glide sees it has arrived after the frame's wait
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_EQ(camera()->position(), (Vec3{rightFraming, 0, -10}));
}

TEST_F(CameraTest, ALongGlideTakesOneStepAFrame) {
    // CenterCamera has to be called again, because a new camOffset does not move the camera by
    // itself. With no offset the framings are the slots themselves.
    stage->camOffset = 0;
    stage->CenterCamera();
    const float step = 30 * 0.01f;  // 4.6 units in steps of 0.3
    engine.Step(0.01);
    stage->FocusCamera("Stephen");
    // 4.6 over 0.3 is a little more than 15, so the camera is at 2.2 in the fifteenth check. The
    // last Step of the loop makes the sixteenth, shortened move onto 2.3, and the Step after it
    // ends the routine.
    for (int frame = 1; frame <= 15; ++frame) {
        float expected = std::min(-2.3f + step * static_cast<float>(frame), 2.3f);
        EXPECT_NEAR(camX(), expected, 1e-4) << "frame " << frame;
        EXPECT_EQ(engine.routineCount(), 1u) << "frame " << frame;
        engine.Step(0.01);
    }
    EXPECT_EQ(camX(), 2.3f);
    engine.Step(0.01);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_EQ(camX(), 2.3f);
}

TEST_F(CameraTest, TwoGlidesMoveTwiceAsFastTowardTheNewestTarget) {
    stage->camOffset = 0;
    stage->CenterCamera();
    engine.Step(0.01);
    stage->FocusCamera("Stephen");
    // A second call does not stop the first glide. Both move the same camera, so each frame covers
    // 0.6 instead of 0.3.
    stage->FocusCamera("Stephen");
    EXPECT_NEAR(camX(), -2.3f + 0.6f, 1e-4);
    engine.Step(0.01);
    EXPECT_NEAR(camX(), -2.3f + 1.2f, 1e-4);
    EXPECT_EQ(engine.routineCount(), 2u);

    // A glide back to the left redirects the two under way as well.
    stage->FocusCamera("Emma");
    // The limit of 20 frames turns a glide that never arrives into a failed count below instead of
    // an endless loop.
    for (int i = 0; i < 20 && engine.routineCount() > 0; ++i) engine.Step(0.01);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_EQ(camX(), -2.3f);
}

TEST_F(CameraTest, ASpeakerNearTheMiddleKeepsTheTarget) {
    stage->ActivateItem("Chris");  // the third character stands mid-stage
    ASSERT_EQ(stage->chrisChar->position().x, 0);
    stage->FocusCamera("Chris");
    run(0.5);
    // CenterCamera moves the camera without setting targetPos, which is still zero here, so the
    // glide goes to the origin in z as well.
    EXPECT_EQ(camera()->position(), (Vec3{0, 0, 0})) << "no target was set yet";

    stage->FocusCamera("Stephen");
    run(0.5);
    stage->FocusCamera("Chris");
    run(0.5);
    EXPECT_EQ(camera()->position(), (Vec3{rightFraming, 0, -10}));
}

TEST_F(CameraTest, AnUnknownSpeakerGetsTheLeftFraming) {
    // The camera starts on the left framing, so it is sent right first; otherwise the final check
    // would hold without any move.
    stage->FocusCamera("Stephen");
    run(0.5);
    stage->FocusCamera("Narrator");
    run(0.5);
    EXPECT_EQ(camera()->position(), (Vec3{leftFraming, 0, -10}));
}

}  // namespace
