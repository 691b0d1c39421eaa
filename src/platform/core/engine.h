// platform/core: how a frame runs. Scene objects, components, routines, delayed calls,
// action lists, class-level state reset, clock, random, log, input, vectors, application.
//
// The frame loop and the services it owns: scenes, time, delayed calls, routines, input
// delivery and deferred removal. One Engine per process (tests make a fresh one each);
// it is reached through Engine::Current().
//
// One Step(dt), in this order:
//   1. fetches and frame pumps, then host callbacks, delivered by object name;
//   2. input: queued pointer and key events, delivered to the controls under the pointer;
//   3. Start of components that have not started yet;
//   4. Update of every active component;
//   5. delayed calls that are due, earliest first;
//   6. routines waiting for a next frame, seconds or a condition;
//   7. drawing (the frontend's hook);
//   8. routines waiting for the end of the frame;
//   9. removals, then a scene switch whose activation was allowed.
// The clock is injected: the app passes real frame time, tests fixed steps.
//
// While the application is paused (a full-screen ad of the host covers it, as when a
// phone sends the game to the background), game time stands still and only the overlay
// root runs: its input, Start, Update and routines. The scene is still drawn beneath.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace sb {

struct Sprite;  // platform/ui: what the frontend draws; the engine only holds them

// A background scene load. The scene is built in the frame after the request; progress
// then stays at 0.9 until activation is allowed, and the switch happens at the end of a
// frame.
class SceneLoad {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return name_; }

  private:
    friend class Engine;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    std::unique_ptr<SceneObject> root_;
};

class Engine {
  public:
    using SceneBuilder = std::function<void(SceneObject& root)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();  // the most recently created live engine
    static bool Exists();

    void Step(double dt);
    // How long, in game seconds, the scene would go without anything of its own happening
    // if nothing came from outside (input, the host): the earliest delayed call, routine
    // waiting seconds, or change a component says it has coming (SecondsUntilChange).
    // 0 when something wants the very next frame: a routine waiting a frame or a
    // condition, a component starting or going, a scene loading. A frontend with nothing
    // new to show sleeps that long.
    double SecondsUntilDue() const;
    static constexpr double kNothingDue = 1e30;

    // Time: game time since the engine started, the last frame's duration, frame count.
    double time() const { return time_; }
    float deltaTime() const { return static_cast<float>(dt_); }
    std::int64_t frameCount() const { return frame_; }

    // Screen size in pixels, set by the frontend (tests may set it too). Scenes lay
    // themselves out for it as they are built; platform/ui's RelayoutScene lays a running
    // one out again for a new size.
    Vec2 screenSize() const { return screen_; }
    void SetScreenSize(Vec2 s) { screen_ = s; }
    // The screen size the active scene is laid out for: the one it was built at, until it
    // is laid out again.
    Vec2 sceneLayoutSize() const { return sceneLayout_; }
    void SetSceneLayoutSize(Vec2 s) { sceneLayout_ = s; }
    // The scene `name` built on a root of its own at screen size `size`, never awoken and
    // never live (what a relayout compares); null when no such scene is registered. The
    // screen size is back as it was afterwards.
    std::unique_ptr<SceneObject> BuildScratch(const std::string& name, Vec2 size);

    Input& input() { return input_; }

    // Scenes. The active scene's root holds the scene's top-level objects; objects marked
    // persistent survive scene switches.
    SceneObject& sceneRoot() { return *activeRoot_; }
    SceneObject& persistentRoot() { return *persistentRoot_; }
    // Objects that keep running while the application is paused (the host's overlays).
    SceneObject& overlayRoot() { return *overlayRoot_; }
    void SetPaused(bool paused);
    // Told each time the application is paused or goes on (a full-screen ad comes and
    // goes), with the new state; one listener per owner, dropped by RemovePauseListener.
    void AddPauseListener(const void* owner, std::function<void(bool)> listener);
    void RemovePauseListener(const void* owner);
    bool paused() const { return paused_; }
    // Time that passes whether paused or not.
    double realTime() const { return realTime_; }
    const std::string& sceneName() const { return sceneName_; }
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr, bool active = true);
    void DontDestroyOnLoad(SceneObject* object);
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool LoadScene(const std::string& name);  // now: builds and switches at once
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
    // Finds an active object by name anywhere in the live scenes (null when absent).
    SceneObject* FindObject(std::string_view name) const;
    SceneObject* FindObjectIncludingInactive(std::string_view name) const;
    // The active canvases in the order they are drawn (the last is on top). While the
    // application is paused, input reaches only the overlay's canvases.
    std::vector<SceneObject*> CanvasesInDrawOrder(bool forInput = false) const;
    // The topmost object that catches the pointer at a screen point, or null.
    SceneObject* ObjectAt(Vec2 screenPos) const { return HitTest(screenPos); }

    // Called once per frame in phase 1, after the fetcher's own pump.
    void AddFramePump(std::function<void()> pump);
    // The frontend's drawing, phase 7.
    void SetDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }

    // Pictures the game expects to show soon on a renderer that does not show them yet (a
    // character not on stage yet, the splash's picture of the next place): a frontend
    // prepares them ahead, so they are ready the frame they show. Each call replaces the
    // list; a renderer that goes leaves it.
    struct PictureAhead {
        const Component* shownBy = nullptr;  // the sprite renderer or image that will show it
        std::shared_ptr<const Sprite> sprite;
    };
    void SetPicturesAhead(std::vector<PictureAhead> pictures) { ahead_ = std::move(pictures); }
    const std::vector<PictureAhead>& picturesAhead() const { return ahead_; }

    // Used by Component; game code calls the Component members.
    void ScheduleInvoke(Component* owner, const std::string& name, double delay,
                        std::function<void()> fn);
    void CancelInvokes(Component* owner, const std::string* name);
    bool HasInvoke(const Component* owner, const std::string& name) const;
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(Component* owner, RoutineId id);
    void StopRoutinesOf(Component* owner);
    std::size_t routineCount() const;
    void QueueDestroy(SceneObject* object);
    void ForgetComponent(Component* c);  // drops invokes, routines and pending starts
    void QueueStart(Component* c);

    // Runs a game callback, turning any exception into a log line so that one faulty
    // handler never stops the frame loop.
    static void Guard(const char* where, const std::function<void()>& fn);

  private:
    struct InvokeEntry {
        Component* owner;
        std::string name;
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        Routine routine;
        bool running = false;
        bool stopped = false;
    };

    void DeliverInput();
    bool RunsNow(const Component* c) const;
    void DeliverHostCallbacks();
    void RunStarts();
    void RunUpdates(SceneObject& o);
    void RunInvokes();
    void ResumeRoutines(bool endOfFrame);
    void Resume(RoutineEntry& entry);
    void DropStoppedRoutines();
    void RunRemovals();
    void ProcessSceneLoads();
    void SwitchTo(std::string name, std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> MakeRoot(const std::string& name);
    SceneObject* HitTest(Vec2 screenPos) const;

    double time_ = 0;
    double dt_ = 0;
    std::int64_t frame_ = 0;
    Vec2 screen_{1080, 1920};
    Vec2 sceneLayout_{1080, 1920};
    Input input_;
    std::unique_ptr<SceneObject> activeRoot_;
    std::unique_ptr<SceneObject> persistentRoot_;
    std::unique_ptr<SceneObject> overlayRoot_;
    bool paused_ = false;
    std::vector<std::pair<const void*, std::function<void(bool)>>> pauseListeners_;
    double realTime_ = 0;
    std::string sceneName_;
    std::map<std::string, SceneBuilder> builders_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    std::vector<std::function<void()>> pumps_;
    std::function<void()> draw_;
    std::vector<InvokeEntry> invokes_;
    std::uint64_t invokeSeq_ = 0;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineId nextRoutine_ = 1;
    int routinesBusy_ = 0;
    std::vector<Component*> pendingStarts_;
    std::vector<PictureAhead> ahead_;
    std::vector<SceneObject*> pendingRemovals_;
    // Pointer state between events.
    SceneObject* pressTarget_ = nullptr;
    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 pressPos_{};
    Vec2 lastPos_{};
    Engine* previous_ = nullptr;
};

}  // namespace sb
