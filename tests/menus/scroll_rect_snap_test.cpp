// The snapping list: snap positions, the nearest screen with ties to the top, stepping
// without wrapping, constant-speed snaps, the end of a drag, and the items' scale rule.
#include "menus/scroll_rect_snap.h"

#include <gtest/gtest.h>

#include "menus/scroll_menu_scaller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/ui/ui.h"

using namespace sb;

namespace {

// Runs a real list in a headless engine and checks where it comes to rest. The fixture builds a
// canvas, a view and its content. A test then calls FocusOn, which sets up the shared static snap
// points; steps and drags choose targetV and raise LerpV, and frames are run until LerpV drops.
// Because the points and isInited are static, they are reset around every fixture test. The
// remaining tests check the nearest-point search and the items' scale without the fixture.
constexpr double kFrame = 1.0 / 60;

class ScrollRectSnapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        engine.SetScreenSize({1080, 1920});
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        view = canvas->AddChild("List");
        view->SetSize({600, 400});
        snap = view->AddComponent<ScrollRectSnap>();
        scroll = view->AddComponent<ScrollRect>();
        // Turned off here so that a later check can show the set-up turning it on.
        scroll->inertia = false;
        SceneObject* content = view->AddChild("Content");
        // 2000 of content in a view of 400 leaves 1600 to scroll: with five screens, 400 or 0.25
        // of the range for each step.
        content->SetSize({600, 2000});
        scroll->content = content;
        snap->screens = 5;
        // This frame does not set up the snap points; the first FocusOn does, and a step before it
        // is refused.
        engine.Step(kFrame);
    }
    void TearDown() override { StaticState::ResetAll(); }
    // 1 is the top of the list and 0 the bottom, so moving to a later screen lowers it.
    float position() const { return scroll->verticalNormalizedPosition(); }
    // Frames until the snap ends, at most `limit`.
    int framesToSettle(int limit = 600) {
        int n = 0;
        // The limit, ten seconds of frames by default, keeps a snap that never ends from hanging
        // the test.
        while (snap->LerpV && n < limit) {
            engine.Step(kFrame);
            ++n;
        }
        return n;
    }

    Engine engine;
    SceneObject* view = nullptr;
    ScrollRectSnap* snap = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectSnapTest, FiveScreensSnapAtQuarters) {
    snap->FocusOn(0);
    ASSERT_TRUE(ScrollRectSnap::isInited);
    // Point i lies at 1 - i / 4, so screen 3 is at 0.25.
    EXPECT_EQ(ScrollRectSnap::points, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f}));
    EXPECT_FLOAT_EQ(snap->stepSize, 0.25f);
    EXPECT_TRUE(scroll->inertia);
    for (int i = 0; i < 5; ++i) {
        // FocusOn jumps: the position is right with no frame run, and no snap is left going.
        snap->FocusOn(i);
        EXPECT_NEAR(position(), ScrollRectSnap::points[static_cast<std::size_t>(i)], 1e-5f);
        EXPECT_FALSE(snap->LerpV);
    }
}

TEST_F(ScrollRectSnapTest, OneScreenHasOnePointAtTheBottom) {
    // Changed before the first FocusOn, since the points are worked out there.
    snap->screens = 1;
    snap->FocusOn(0);
    EXPECT_EQ(ScrollRectSnap::points, std::vector<float>{0.0f});
}

TEST(FindNearest, TiesGoToTheLowerIndex) {
    const std::vector<float> points{1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    // 0.875 lies midway between 1.0 and 0.75 and goes to index 0. Values beyond either end, such
    // as -3 and 7, take the end screen.
    const std::pair<float, int> cases[] = {{1.0f, 0},   {0.875f, 0}, {0.8f, 1},
                                           {0.625f, 1}, {0.49f, 2},  {0.125f, 3},
                                           {0.0f, 4},   {-3.0f, 4},  {7.0f, 0}};
    for (auto [f, expected] : cases)
        EXPECT_EQ(ScrollRectSnap::FindNearest(f, points), expected) << f;
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.3f, {}), 0);
}

TEST_F(ScrollRectSnapTest, StepsNeverWrap) {
    struct Case {
        int from;
        bool next;
        float to;
    };
    // At the last screen a next step targets 0.0 again, and at the first a previous step targets
    // 1.0.
    const Case cases[] = {{0, true, 0.75f},  {2, true, 0.25f}, {4, true, 0.0f},
                          {4, false, 0.25f}, {1, false, 1.0f}, {0, false, 1.0f}};
    for (const Case& c : cases) {
        snap->FocusOn(c.from);
        c.next ? snap->MoveToNext() : snap->MoveToPrevious();
        EXPECT_FLOAT_EQ(snap->snapSpeed, 0.5f);
        EXPECT_FLOAT_EQ(snap->targetV, c.to) << c.from << (c.next ? " next" : " previous");
        framesToSettle();
        EXPECT_NEAR(position(), c.to, 1e-5f);
    }
}

TEST_F(ScrollRectSnapTest, AStepTakesHalfASecondAtConstantSpeed) {
    snap->FocusOn(0);
    snap->MoveToNext();
    engine.Step(kFrame);
    float first = 1.0f - position();
    engine.Step(kFrame);
    float second = 1.0f - position() - first;
    // At 0.5 of the range per second, one frame covers 0.5 / 60, about 0.0083.
    EXPECT_NEAR(first, 0.5f / 60, 1e-4f);
    EXPECT_NEAR(second, first, 1e-4f);
    // Two frames have already run. The whole step is 0.25 / 0.0083 = 30 frames, with one to spare
    // for rounding.
    int frames = 2 + framesToSettle();
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_NEAR(position(), 0.75f, 1e-5f);
}

TEST_F(ScrollRectSnapTest, SnapBackGoesToTheNearestAtTheScenesSpeed) {
    snap->snapSpeed = 2.0f;
    snap->FocusOn(0);
    scroll->SetVerticalNormalizedPosition(0.625f);  // halfway: the upper screen
    snap->SnapBackToSame();
    EXPECT_FLOAT_EQ(snap->targetV, 0.75f);
    // Unlike a step, which sets the speed to 0.5, snapping back leaves the speed as it was set.
    EXPECT_FLOAT_EQ(snap->snapSpeed, 2.0f);
    framesToSettle();
    EXPECT_NEAR(position(), 0.75f, 1e-5f);
}

TEST_F(ScrollRectSnapTest, TheEndOfADragSnaps) {
    snap->snapSpeed = 1.0f;
    snap->FocusOn(2);
    PointerEvent e{{540, 900}, {540, 960}, {0, 0}};
    view->GetComponent<ScrollRectSnap>()->OnBeginDrag(e);
    e.delta = {0, 300};  // content up: towards the bottom screens
    snap->OnDrag(e);
    snap->OnEndDrag(e);
    EXPECT_TRUE(snap->LerpV);
    framesToSettle();
    // Any screen would pass this check, as the position is compared with the point nearest to
    // itself; the next one rules out the starting screen at 0.5.
    EXPECT_NEAR(position(),
                ScrollRectSnap::points[static_cast<std::size_t>(
                    ScrollRectSnap::FindNearest(position(), ScrollRectSnap::points))],
                1e-5f);
    EXPECT_LT(position(), 0.5f);
}

TEST_F(ScrollRectSnapTest, StepsBeforeSetUpAndBadScreensAreLoggedNotFollowed) {
    LogCapture log;
    snap->MoveToNext();
    EXPECT_FALSE(snap->LerpV);
    EXPECT_TRUE(log.ContainsText("not set up"));
    snap->FocusOn(9);
    EXPECT_TRUE(log.ContainsText("no screen 9"));
}

TEST(ScrollMenuScallerRule, ScaleByDistanceFromTheOrigin) {
    // Full size up to 0.4083511, then 0.4083511 / d, never below 0.75. The floor is reached at
    // 0.4083511 / 0.75 = 0.5444681.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f},        {0.2f, 1.0f},
                                             {0.4083511f, 1.0f},  {0.5f, 0.4083511f / 0.5f},
                                             {0.5444681f, 0.75f}, {1.0f, 0.75f}};
    for (auto [d, k] : cases) EXPECT_NEAR(ScrollMenuScaller::ScaleAt(d), k, 1e-5f) << d;
}

TEST(ScrollMenuScallerRule, SetsTheItemsScaleEachFrame) {
    StaticState::ResetAll();
    Engine engine;
    SceneObject* item = engine.CreateObject("Item");
    item->AddComponent<ScrollMenuScaller>();
    item->SetLocalPosition({0.6f, 0.8f, 5.0f});  // 1 unit away in x and y
    engine.Step(kFrame);
    Vec3 s = item->localScale();
    EXPECT_FLOAT_EQ(s.x, 0.75f);
    EXPECT_FLOAT_EQ(s.y, 0.75f);
    // Only x and y carry the scale; z is set to zero.
    EXPECT_FLOAT_EQ(s.z, 0.0f);
    StaticState::ResetAll();
}

}  // namespace
