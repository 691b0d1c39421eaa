// Pointer input reaching controls, and the user-interface elements' own behaviour.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/animator.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui.h"

using namespace sb;

namespace {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        engine.SetScreenSize({1080, 1920});
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // A button centred at a screen point (pixels from the bottom left).
    Button* button(const char* name, Vec2 centre, Vec2 size, int* clicks,
                   SceneObject* parent = nullptr) {
        SceneObject* o = (parent ? parent : canvas)->AddChild(name);
        o->SetSize(size);
        o->SetPosition({centre.x, centre.y, 0});
        Button* b = o->AddComponent<Button>();
        b->AddListener([clicks] { ++*clicks; });
        return b;
    }
    Engine engine;
    SceneObject* canvas;
};

TEST_F(UiTest, TapClicksTheTopmostButtonUnderThePointer) {
    int under = 0, over = 0;
    button("Under", {540, 960}, {400, 200}, &under);
    button("Over", {540, 960}, {200, 100}, &over);
    engine.input().QueueTap({540, 960});
    engine.Step(0.016);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    engine.input().QueueTap({700, 960});  // only the lower button is there
    engine.Step(0.016);
    EXPECT_EQ(under, 1);
}

TEST_F(UiTest, ButtonIgnoresClicksWhenNotInteractableOrInactiveAndPanelsBlock) {
    int clicks = 0;
    Button* b = button("B", {540, 960}, {200, 100}, &clicks);
    b->interactable = false;
    engine.input().QueueTap({540, 960});
    engine.Step(0.016);
    EXPECT_EQ(clicks, 0);

    b->interactable = true;
    SceneObject* panel = canvas->AddChild("Panel");
    panel->SetSize({1080, 1920});
    panel->SetPosition({540, 960, 0});
    panel->AddComponent<Image>();  // a full-screen image catches the pointer
    engine.input().QueueTap({540, 960});
    engine.Step(0.016);
    EXPECT_EQ(clicks, 0);

    panel->SetActive(false);
    engine.input().QueueTap({540, 960});
    engine.Step(0.016);
    EXPECT_EQ(clicks, 1);

    b->gameObject()->SetActive(false);
    EXPECT_FALSE(b->Press());
}

TEST_F(UiTest, ReleaseOutsideThePressedButtonIsNoClick) {
    int clicks = 0;
    button("B", {540, 960}, {200, 100}, &clicks);
    engine.input().QueuePress({540, 960});
    engine.input().QueueRelease({540, 1500});
    engine.Step(0.016);
    EXPECT_EQ(clicks, 0);
}

struct Swiper : Component {
    int presses = 0;
    std::vector<Vec2> dragEnds;
    bool HandlesPress() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool IsRaycastTarget() const override { return true; }
    void OnPointerDown(const PointerEvent&) override { ++presses; }
    void OnEndDrag(const PointerEvent& e) override { dragEnds.push_back(e.position - e.pressPosition); }
};

TEST_F(UiTest, PressAndDragEndReachTheControlUnderThePointerAndItsAncestors) {
    SceneObject* carousel = canvas->AddChild("Carousel");
    carousel->SetSize({1080, 600});
    carousel->SetPosition({540, 960, 0});
    Swiper* s = carousel->AddComponent<Swiper>();
    SceneObject* item = carousel->AddChild("Item");  // a picture inside the carousel
    item->SetSize({300, 300});
    item->AddComponent<Image>();

    engine.input().QueuePress({540, 960});
    engine.input().QueueMove({400, 965});
    engine.input().QueueRelease({300, 970});
    engine.Step(0.016);
    EXPECT_EQ(s->presses, 1);
    ASSERT_EQ(s->dragEnds.size(), 1u);
    EXPECT_FLOAT_EQ(s->dragEnds[0].x, -240);

    int clicks = 0;
    engine.input().QueueTap({540, 960});  // a tap is not a drag
    engine.Step(0.016);
    EXPECT_EQ(s->dragEnds.size(), 1u);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, PrimaryPressAndBackKeyAreReadableForOneFrame) {
    engine.input().QueuePress({100, 200});
    engine.input().QueueBack();
    engine.Step(0.016);
    EXPECT_TRUE(engine.input().primaryPressedThisFrame());
    EXPECT_TRUE(engine.input().backPressedThisFrame());
    EXPECT_EQ(engine.input().pointerPosition(), (Vec2{100, 200}));
    engine.Step(0.016);
    EXPECT_FALSE(engine.input().primaryPressedThisFrame());
    EXPECT_FALSE(engine.input().backPressedThisFrame());
    EXPECT_TRUE(engine.input().primaryHeld());
}

TEST_F(UiTest, ScrollViewNormalisedPositionDragAndInertia) {
    SceneObject* view = canvas->AddChild("List");
    view->SetSize({800, 1000});
    view->SetPosition({540, 960, 0});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = view->AddChild("Content");
    scroll->content->SetSize({800, 3000});

    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(scroll->content->localPosition().y, 500 - 1500);  // tops meet
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5);
    scroll->SetVerticalNormalizedPosition(7);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "clamped to the content";

    // Dragging up by 400 pixels moves the content up: toward its bottom.
    engine.input().QueuePress({540, 900});
    engine.Step(0.016);
    engine.input().QueueMove({540, 1100});
    engine.Step(0.016);
    engine.input().QueueMove({540, 1300});
    engine.input().QueueRelease({540, 1300});
    engine.Step(0.016);
    float afterDrag = scroll->verticalNormalizedPosition();
    // The content followed the 400 pixels of the drag, and coasting began in that frame.
    EXPECT_LE(afterDrag, 1 - 400.0f / 2000 + 1e-4);
    engine.Step(0.016);
    float coasting = scroll->verticalNormalizedPosition();
    EXPECT_LT(coasting, afterDrag) << "inertia carries the content on";
    for (int i = 0; i < 600; ++i) engine.Step(0.016);
    EXPECT_FLOAT_EQ(scroll->velocity.Length(), 0) << "and it comes to rest";
    EXPECT_GE(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(UiTest, CameraAspectFollowsTheScreen) {
    SceneObject* cam = engine.CreateObject("Main Camera");
    cam->SetLocalPosition({2, 0, -10});
    Camera* c = cam->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), c);
    EXPECT_FLOAT_EQ(c->aspect(), 0.5625f);
    engine.SetScreenSize({1200, 1600});
    EXPECT_FLOAT_EQ(c->aspect(), 0.75f);
    Vec2 centre = c->WorldToScreen({2, 0, 0});
    EXPECT_EQ(centre, (Vec2{600, 800}));
    Vec3 back = c->ScreenToWorld({600, 1600});
    EXPECT_FLOAT_EQ(back.y, 5.0f);
}

TEST(Animator, PlaysNamedStatesFromANormalisedTimeAndIgnoresUnknownOnes) {
    Engine engine;
    SceneObject* who = engine.CreateObject("Chris");
    SceneObject* face = who->AddChild("face");
    auto* faceImg = face->AddComponent<Image>();
    auto sprite = [](const char* p) { return std::make_shared<const Sprite>(Sprite{p, 1, 1}); };
    auto* anim = who->AddComponent<Animator>();
    anim->AddState({"HAPPY", 0.2f, true, {{"face", {sprite("talk"), sprite("idle")}}}});
    anim->AddState({"IDDLEHAPPY", 1.0f, true, {{"face", {sprite("idle")}}}});
    anim->SetBool("isTalking", true);
    EXPECT_TRUE(anim->GetBool("isTalking"));
    EXPECT_FALSE(anim->GetBool("unset"));

    anim->Play("HAPPY", 0, 0.0f);
    EXPECT_EQ(faceImg->sprite->path, "talk");
    engine.Step(0.15);  // past half of the state's length: its second frame
    EXPECT_EQ(faceImg->sprite->path, "idle");
    engine.Step(0.1);  // looped back to the first frame
    EXPECT_EQ(faceImg->sprite->path, "talk");
    anim->Play("HAPPY", 0, 0.5f);
    EXPECT_EQ(faceImg->sprite->path, "idle");
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-6);

    anim->Play("NOSUCHSTATE");
    EXPECT_EQ(anim->currentState(), "HAPPY");
    anim->Play("IDDLEHAPPY", 1);
    EXPECT_EQ(anim->currentState(1), "IDDLEHAPPY");
}

TEST(AudioSource, PlayStopMuteAndOneShotsOverTheClip) {
    Engine engine;
    SilentAudioBackend backend;
    AudioBackend::Install(&backend);
    auto* src = engine.CreateObject("music")->AddComponent<AudioSource>();
    auto loop = std::make_shared<const AudioClip>(AudioClip{"boston", "Sounds/boston", 30});
    auto click = std::make_shared<const AudioClip>(AudioClip{"click", "Sounds/click", 0.1f});
    EXPECT_FALSE(src->isPlaying());
    src->clip = loop;
    src->loop = true;
    src->Play();
    src->PlayOneShot(click);
    src->PlayOneShot(click);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(backend.playingClips(), (std::vector<std::string>{"boston", "click", "click"}));
    engine.Step(0.2);
    EXPECT_EQ(backend.playingClips(), (std::vector<std::string>{"boston"})) << "one-shots end";
    src->SetMute(true);
    EXPECT_TRUE(backend.voices().front().muted);
    EXPECT_TRUE(src->isPlaying()) << "a muted source still plays";
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    src->loop = false;
    src->clip = click;
    src->Play();
    engine.Step(0.2);
    EXPECT_FALSE(src->isPlaying()) << "a clip that is not looped ends on its own";
    AudioBackend::Install(nullptr);
}

}  // namespace
