// The frame loop: lifecycle order, delayed calls, routines, removal and scene loading.
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/services/host_channel.h"

using namespace sb;

namespace {

// Recorders have no link to the fixture, so they write through this pointer. It is set from SetUp
// to TearDown and null outside that span, which makes note do nothing.
std::vector<std::string>* g_calls = nullptr;

// Turns each hook call into one "tag.hook" entry, so a whole order of calls across several objects
// can be compared as one list, such as "p.Awake", "p.OnEnable".
struct Recorder : Component {
    std::string tag;
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    void note(const char* what) {
        if (g_calls) g_calls->push_back(tag + "." + what);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    // The members are destroyed after TearDown, in reverse order: calls first, then engine. With
    // the pointer cleared here, a hook run while the engine is destroyed cannot write to the
    // vector that has already gone.
    void TearDown() override { g_calls = nullptr; }
    Engine engine;
    std::vector<std::string> calls;
};

TEST_F(EngineTest, LifecycleRunsInItsDocumentedOrder) {
    // The last argument creates the object inactive. The child is under it and so inactive in the
    // hierarchy too, which lets both components be added without a hook running.
    SceneObject* parent = engine.CreateObject("parent", nullptr, false);
    SceneObject* child = parent->AddChild("child");
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(calls.empty()) << "nothing runs while the object is inactive";

    // Activation goes down the tree at once, inside SetActive: the parent gets both Awake and
    // OnEnable before the child gets either.
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
    calls.clear();

    // Start is a pass of its own over all new components before the first Update, so the child has
    // started by the time the parent updates.
    engine.Step(0.016);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Start", "c.Start", "p.Update", "c.Update"}));
    calls.clear();

    // Both switches act before the next Step, so the two OnDisable calls and the two OnEnable
    // calls come ahead of that frame's updates.
    parent->SetActive(false);
    parent->SetActive(true);
    engine.Step(0.016);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnEnable",
                                               "c.OnEnable", "p.Update", "c.Update"}))
        << "Awake and Start run once only";
    calls.clear();

    // Destroy only marks the object. The next Step still updates parent and child, then disables
    // both, and only then destroys both.
    parent->Destroy();
    EXPECT_NE(engine.FindObject("parent"), nullptr) << "removal waits for the end of the frame";
    engine.Step(0.016);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Update", "c.Update", "p.OnDisable",
                                               "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(engine.FindObject("parent"), nullptr);
}

TEST_F(EngineTest, ComponentAddedToActiveObjectAwakesAtOnceAndStartsNextFrame) {
    SceneObject* o = engine.CreateObject("o");
    o->AddComponent<Recorder>("r");
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    engine.Step(0.016);
    // Entry 2 is the first one after Awake and OnEnable. at() throws if the frame added nothing,
    // which fails the test instead of reading past the end.
    EXPECT_EQ(calls.at(2), "r.Start");
}

// OnDestroy is paired with Awake: a component whose object was never active had no Awake, so its
// removal stays silent.
TEST_F(EngineTest, NeverActivatedComponentGetsNoDestroyHook) {
    SceneObject* o = engine.CreateObject("o", nullptr, false);
    o->AddComponent<Recorder>("r");
    o->Destroy();
    engine.Step(0.016);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EngineTest, ActiveInHierarchyFollowsParents) {
    SceneObject* a = engine.CreateObject("a");
    SceneObject* b = a->AddChild("b");
    a->SetActive(false);
    // Deactivating the parent leaves the child's own flag set; only the combined state, which also
    // asks the parents, turns false.
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    SceneObject loose("loose");
    EXPECT_FALSE(loose.activeInHierarchy()) << "an object outside any scene is a template";
}

// Has no hooks of its own; it gives tests a plain component on which to call Invoke, StartRoutine
// and OnMessage.
struct Host : Component {};

// A name is not a unique key: cancelling it drops every pending call under it, and scheduling it
// again adds a call instead of replacing the earlier one.
TEST_F(EngineTest, DelayedCallCancelledByNameNeverFiresAndOneScheduledTwiceFiresTwice) {
    Host* h = engine.CreateObject("h")->AddComponent<Host>();
    int shown = 0, checked = 0;
    h->Invoke("ShowAd", 1.4, [&] { ++shown; });
    h->Invoke("DoCheckup", 1.0, [&] { ++checked; });
    h->Invoke("DoCheckup", 2.0, [&] { ++checked; });
    EXPECT_TRUE(h->IsInvoking("DoCheckup"));
    h->CancelInvoke("DoCheckup");
    EXPECT_FALSE(h->IsInvoking("DoCheckup"));
    h->Invoke("ShowAd", 1.5, [&] { ++shown; });
    // Forty steps of 0.1 reach time 4.0, well past the latest due time of 2.0, so a cancelled call
    // that was still queued would have fired by now.
    for (int i = 0; i < 40; ++i) engine.Step(0.1);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(shown, 2);
}

TEST_F(EngineTest, DelayedCallsFireInOrderOfDueTimeAndKeepScheduleWhileInactive) {
    SceneObject* o = engine.CreateObject("o");
    Host* h = o->AddComponent<Host>();
    std::string order;
    // The later call is scheduled first, so firing in the order of scheduling would give "ba".
    h->Invoke("b", 0.5, [&] { order += "b"; });
    h->Invoke("a", 0.2, [&] { order += "a"; });
    o->SetActive(false);
    // Time reaches 0.3, past 0.2 but not 0.5; the next step reaches 0.6. The object is inactive
    // all along, which does not hold its delayed calls back.
    engine.Step(0.3);
    EXPECT_EQ(order, "a");
    engine.Step(0.3);
    EXPECT_EQ(order, "ab");
}

TEST_F(EngineTest, DelayedCallsOfARemovedObjectAreDropped) {
    SceneObject* o = engine.CreateObject("o");
    int fired = 0;
    o->AddComponent<Host>()->Invoke("later", 0.5, [&] { ++fired; });
    o->Destroy();
    // Ten steps reach time 1.0, twice the delay. The object goes at the end of the first step,
    // before the call is due at 0.5.
    for (int i = 0; i < 10; ++i) engine.Step(0.1);
    EXPECT_EQ(fired, 0);
}

// Shows one letter per two ends of frame, and a final "!" that marks the routine as having run to
// its end.
struct Typist : Component {
    std::string shown;
    std::string text = "abcd";
    Routine Type() {
        // The loop holds iterators into the member across its waits, so the component must outlive
        // the routine and text must not change while it runs.
        for (char c : text) {
            shown += c;
            co_await EndOfFrame();
            co_await EndOfFrame();
        }
        shown += "!";
    }
};

// Starting shows "a" outside any frame. The end of frame 1 finishes the first wait and the end of
// frame 2 the second, so "ab" appears after step 2, "abc" after 4, "abcd" after 6 and "abcd!"
// after 8.
TEST_F(EngineTest, RoutineWaitingTwoEndsOfFrameStepsOncePerTwoFrames) {
    Typist* t = engine.CreateObject("t")->AddComponent<Typist>();
    t->StartRoutine(t->Type());
    EXPECT_EQ(t->shown, "a") << "a routine runs at once up to its first wait";
    std::vector<std::string> perFrame;
    for (int i = 0; i < 8; ++i) {
        engine.Step(0.016);
        perFrame.push_back(t->shown);
    }
    // The first wait ends with the frame it began in; after that, two frames per step.
    EXPECT_EQ(perFrame, (std::vector<std::string>{"a", "ab", "ab", "abc", "abc", "abcd", "abcd",
                                                  "abcd!"}));
    // A routine that has run off its end is taken off the engine's list, with no call to stop it.
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(EngineTest, DeactivatingOrRemovingTheObjectStopsItsRoutines) {
    SceneObject* o = engine.CreateObject("t");
    Typist* t = o->AddComponent<Typist>();
    t->StartRoutine(t->Type());
    o->SetActive(false);
    // Deactivation drops the routine inside SetActive, with no Step needed, unlike the removal
    // further down, which waits for the end of the frame.
    EXPECT_EQ(engine.routineCount(), 0u);
    for (int i = 0; i < 10; ++i) engine.Step(0.016);
    EXPECT_EQ(t->shown, "a");

    // A second object, removed while its routine waits: the routine ends with it.
    SceneObject* other = engine.CreateObject("u");
    Typist* u = other->AddComponent<Typist>();
    u->StartRoutine(u->Type());
    EXPECT_EQ(engine.routineCount(), 1u);
    other->Destroy();
    engine.Step(0.016);  // the routine steps once more before the removal at frame end
    EXPECT_EQ(engine.routineCount(), 0u);
    // These steps assert nothing themselves: they would resume the routine if it were still
    // scheduled, after its component has gone. For the same reason the component is not read
    // again.
    for (int i = 0; i < 10; ++i) engine.Step(0.016);
}

TEST_F(EngineTest, RoutineOnInactiveObjectIsRefusedWithALogLine) {
    LogCapture log;
    SceneObject* o = engine.CreateObject("sleeper", nullptr, false);
    Typist* t = o->AddComponent<Typist>();
    // The id 0 stands for "not started". Type() is still called to make the argument, but its body
    // does not run until the engine starts it, so the text checked below stays empty.
    EXPECT_EQ(t->StartRoutine(t->Type()), 0u);
    EXPECT_TRUE(log.ContainsText("sleeper"));
    EXPECT_EQ(t->shown, "");
}

// Notes the frame in which each kind of wait ended, so a test can check the timing as well as the
// order.
struct Waiter : Component {
    std::vector<std::string> marks;
    bool flag = false;
    Routine Waits() {
        co_await NextFrame();
        marks.push_back("next@" + std::to_string(engine().frameCount()));
        co_await Seconds(0.5);
        marks.push_back("seconds@" + std::to_string(engine().frameCount()));
        co_await Until([this] { return flag; });
        marks.push_back("until@" + std::to_string(engine().frameCount()));
    }
    // Switches off its own object while it is the routine being run. The engine must let it go on
    // to its next wait before dropping it, as its frame is still in use.
    Routine StopsItself() {
        co_await NextFrame();
        gameObject()->SetActive(false);
        marks.push_back("after stop");  // runs to the next wait, then is dropped
        co_await NextFrame();
        marks.push_back("never");
    }
};

// NextFrame ends in frame 1 at time 0.1. The half second then counts from there and is up at 0.6,
// in frame 6. The flag is set after frame 8, so Until first sees it in frame 9.
TEST_F(EngineTest, NextFrameSecondsAndUntilWaits) {
    Waiter* w = engine.CreateObject("w")->AddComponent<Waiter>();
    w->StartRoutine(w->Waits());
    for (int i = 0; i < 8; ++i) engine.Step(0.1);  // frames 1..8, time 0.8
    w->flag = true;
    engine.Step(0.1);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"next@1", "seconds@6", "until@9"}));
}

TEST_F(EngineTest, RoutineThatDeactivatesItsOwnObjectEndsSafely) {
    Waiter* w = engine.CreateObject("w")->AddComponent<Waiter>();
    w->StartRoutine(w->StopsItself());
    for (int i = 0; i < 4; ++i) engine.Step(0.1);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"after stop"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

// Thrower throws in each frame it updates, yet the frame must go on to the other object's delayed
// call. That call has a delay of 0 and must fire once over the two steps, not once per step.
TEST_F(EngineTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    LogCapture log;
    engine.CreateObject("bad")->AddComponent<Thrower>();
    int ran = 0;
    engine.CreateObject("good")->AddComponent<Host>()->Invoke("x", 0, [&] { ++ran; });
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_TRUE(log.ContainsText("boom"));
    EXPECT_EQ(ran, 1);
}

TEST_F(EngineTest, BackgroundLoadHoldsActivationBack) {
    // Registering only stores the function that fills the scene's root; the scene's objects are
    // made when it is loaded.
    engine.RegisterScene("mainScene", [](SceneObject& root) {
        root.AddChild("menu")->AddComponent<Recorder>("menu");
    });
    engine.CreateObject("loading")->AddComponent<Recorder>("loading");
    calls.clear();
    auto load = engine.LoadSceneAsync("mainScene");
    // Holding activation back stops the load at 0.9, neither done nor failed: the old scene keeps
    // running and nothing of the new one can be found.
    load->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) engine.Step(0.1);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(engine.FindObject("menu"), nullptr);
    EXPECT_NE(engine.FindObject("loading"), nullptr);
    // rfind with position 0 tests for a prefix: it gives 0 when the entry begins with "menu." and
    // npos otherwise.
    for (auto& c : calls) EXPECT_EQ(c.rfind("menu.", 0), std::string::npos) << c;

    load->allowSceneActivation = true;
    calls.clear();
    // One Step does the whole switch. The old scene gets its last Update and is taken down before
    // the new one wakes, and the new scene's Start and Update are left for the following frame.
    engine.Step(0.1);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(engine.sceneName(), "mainScene");
    EXPECT_EQ(engine.FindObject("loading"), nullptr);
    EXPECT_NE(engine.FindObject("menu"), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"loading.Update", "loading.OnDisable",
                                               "loading.OnDestroy", "menu.Awake",
                                               "menu.OnEnable"}));
}

TEST_F(EngineTest, PersistentObjectsSurviveASceneSwitch) {
    engine.RegisterScene("next", [](SceneObject&) {});
    SceneObject* audio = engine.CreateObject("AudioManager");
    audio->AddComponent<Recorder>("audio");
    engine.DontDestroyOnLoad(audio);
    // LoadScene switches before it returns, so no Step is needed. The kept object must be the very
    // same one, and must not be disabled and enabled again on the way.
    engine.LoadScene("next");
    EXPECT_EQ(engine.FindObject("AudioManager"), audio);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "audio.OnDisable"), 0);
}

TEST_F(EngineTest, UnknownSceneIsReportedNotLoaded) {
    LogCapture log;
    EXPECT_FALSE(engine.LoadScene("nowhere"));
    // The handle for an unknown scene is not null and is already done, so code that polls isDone()
    // does not wait for ever.
    EXPECT_TRUE(engine.LoadSceneAsync("nowhere")->isDone());
    EXPECT_TRUE(log.ContainsText("nowhere"));
}

TEST_F(EngineTest, MessagesReachTheComponentsThatRegisteredThem) {
    SceneObject* o = engine.CreateObject("AdManager");
    Host* h = o->AddComponent<Host>();
    std::string got;
    h->OnMessage("OnRewardVideoFinished", [&](const std::string& s) { got = s; });
    // The result tells whether a handler was registered under that name; an unknown message gives
    // false and leaves the handler's string alone.
    EXPECT_TRUE(o->SendMessage("OnRewardVideoFinished", "ok"));
    EXPECT_FALSE(o->SendMessage("Unknown"));
    EXPECT_EQ(got, "ok");
}

TEST_F(EngineTest, HostCallbacksReachTheNamedObjectOnTheNextFrame) {
    LogCapture log;
    SceneObject* o = engine.CreateObject("AdManager");
    std::vector<std::string> got;
    o->AddComponent<Host>()->OnMessage("RewardVideoFinished",
                                       [&](const std::string& s) { got.push_back(s); });
    // A callback names its object by text and is only queued here. The lookup comes in the next
    // Step, where a name that matches no object gives a log line and does not stop the other
    // callback.
    HostChannel::PostCallback("AdManager", "RewardVideoFinished", "done");
    HostChannel::PostCallback("Nobody", "RewardVideoFinished", "");
    EXPECT_TRUE(got.empty()) << "callbacks wait for the frame loop";
    engine.Step(0.016);
    EXPECT_EQ(got, (std::vector<std::string>{"done"}));
    EXPECT_TRUE(log.ContainsText("Nobody"));
}

// The call is due at game time 0.5, of which 0.1 passes before the pause. After it, three steps
// reach 0.4 and fire nothing; the fourth reaches 0.5.
TEST_F(EngineTest, WhilePausedGameTimeStandsStillAndOnlyTheOverlayRuns) {
    engine.CreateObject("game")->AddComponent<Recorder>("game");
    engine.CreateObject("ad", &engine.overlayRoot())->AddComponent<Recorder>("ad");
    Host* h = engine.CreateObject("timer")->AddComponent<Host>();
    int fired = 0;
    h->Invoke("ReadRewardFlag", 0.5, [&] { ++fired; });
    engine.Step(0.1);
    calls.clear();

    engine.SetPaused(true);
    for (int i = 0; i < 20; ++i) engine.Step(0.1);
    EXPECT_DOUBLE_EQ(engine.time(), 0.1);
    // Real time goes on through the pause: 0.1 before it plus 20 steps of 0.1. The tolerance takes
    // up the rounding of 21 additions.
    EXPECT_NEAR(engine.realTime(), 2.1, 1e-9);
    EXPECT_EQ(fired, 0) << "a delayed call waits out the pause";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "game.Update"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ad.Update"), 20);

    engine.SetPaused(false);
    for (int i = 0; i < 3; ++i) engine.Step(0.1);
    EXPECT_EQ(fired, 0);
    engine.Step(0.1);
    EXPECT_EQ(fired, 1) << "0.5 seconds of game time after it was asked";
}

}  // namespace

namespace {

struct Idle : Component {};
// Parameters live in the routine's frame; a lambda's captures would not.
Routine waitFor(const bool* done) {
    co_await Until([done] { return *done; });
}
// Reports a change of its own that the engine cannot see among delayed calls and routines. The
// value stays fixed unless a test sets it, so it does not count down with time.
struct Countdown : Component {
    double left = 0.7;
    double SecondsUntilChange() const override { return left; }
};

// What a frontend with nothing new to show may sleep for: the earliest thing due, and no
// sleep at all while something wants the next frame.
TEST(EngineIdle, TheSceneSaysHowLongItGoesWithoutAFrame) {
    Engine engine;
    engine.Step(0.016);
    SceneObject* o = engine.CreateObject("Menu");
    o->AddComponent<Idle>();
    // A new component wants the next frame for its Start, so one step has to pass before the
    // engine can report that nothing is due.
    engine.Step(0.016);
    EXPECT_GE(engine.SecondsUntilDue(), Engine::kNothingDue / 2) << "nothing is due";

    auto* idle = o->GetComponent<Idle>();
    idle->Invoke("Later", 2.0, [] {});
    EXPECT_NEAR(engine.SecondsUntilDue(), 2.0, 1e-6);
    // The lambda object is gone at the end of this statement while its routine still waits. That
    // works because it captures nothing. The routine's 0.5 now comes before the call due in 2.0.
    idle->StartRoutine([]() -> Routine { co_await Seconds(0.5); }());
    EXPECT_NEAR(engine.SecondsUntilDue(), 0.5, 1e-6);
    engine.Step(0.25);
    EXPECT_NEAR(engine.SecondsUntilDue(), 0.25, 1e-6) << "time moves the due times on";

    SceneObject* timer = engine.CreateObject("Timer");
    timer->AddComponent<Countdown>()->left = 0.1;
    // This step lets the new component start, or the answer would be 0. It also brings the
    // routine's remaining wait from 0.25 to 0.24, the figure that shows once the timer is
    // inactive.
    engine.Step(0.01);
    EXPECT_NEAR(engine.SecondsUntilDue(), 0.1, 1e-6) << "a component's own change counts";
    timer->SetActive(false);
    EXPECT_NEAR(engine.SecondsUntilDue(), 0.24, 1e-6) << "an inactive one does not";

    // A routine waiting for the next frame, or for a condition, wants every frame.
    idle->StartRoutine([]() -> Routine { co_await NextFrame(); }());
    EXPECT_EQ(engine.SecondsUntilDue(), 0);
    engine.Step(0.016);
    bool done = false;
    idle->StartRoutine(waitFor(&done));
    EXPECT_EQ(engine.SecondsUntilDue(), 0);
    done = true;
    engine.Step(0.016);
    // The condition held in that step, so its routine has ended and only timed waits remain.
    EXPECT_GT(engine.SecondsUntilDue(), 0);

    // A component added this frame starts in the next one.
    engine.CreateObject("New")->AddComponent<Idle>();
    EXPECT_EQ(engine.SecondsUntilDue(), 0);
}

}  // namespace
