#include "platform/core/engine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/services/host_channel.h"
#include "platform/storage/fetcher.h"
#include "platform/ui/ui.h"

namespace sb {
namespace {
Engine* g_current = nullptr;
constexpr float kDragThreshold = 12.0f;  // pixels before a press becomes a drag
}  // namespace

Engine::Engine() {
    previous_ = g_current;
    g_current = this;
    persistentRoot_ = MakeRoot("DontDestroyOnLoad");
    persistentRoot_->rootActive_ = true;
    persistentRoot_->RefreshActive();
    overlayRoot_ = MakeRoot("Overlay");
    overlayRoot_->rootActive_ = true;
    overlayRoot_->RefreshActive();
    activeRoot_ = MakeRoot("");
    activeRoot_->rootActive_ = true;
    activeRoot_->RefreshActive();
}

void Engine::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // A copy: a listener may remove itself.
    auto listeners = pauseListeners_;
    for (auto& [owner, listener] : listeners) listener(paused);
}

void Engine::AddPauseListener(const void* owner, std::function<void(bool)> listener) {
    RemovePauseListener(owner);
    pauseListeners_.emplace_back(owner, std::move(listener));
}

void Engine::RemovePauseListener(const void* owner) {
    std::erase_if(pauseListeners_, [owner](const auto& l) { return l.first == owner; });
}

bool Engine::RunsNow(const Component* c) const {
    if (!paused_) return true;
    const SceneObject* o = c ? c->gameObject() : nullptr;
    return o && o->IsChildOf(overlayRoot_.get());
}

Engine::~Engine() {
    // Tear down without running game hooks: the process or test is ending.
    routines_.clear();
    invokes_.clear();
    pendingStarts_.clear();
    loads_.clear();
    activeRoot_.reset();
    persistentRoot_.reset();
    overlayRoot_.reset();
    g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) {
        static Engine* fallback = new Engine();  // a process that never made one
        return *fallback;
    }
    return *g_current;
}

bool Engine::Exists() {
    return g_current != nullptr;
}

void Engine::Guard(const char* where, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Write(std::string("Error in ") + where + ": " + e.what());
    } catch (...) {
        Log::Write(std::string("Error in ") + where);
    }
}

std::unique_ptr<SceneObject> Engine::MakeRoot(const std::string& name) {
    auto root = std::make_unique<SceneObject>(name);
    root->isSceneRoot_ = true;
    root->engine_ = this;
    root->SetSize(screen_);
    return root;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent, bool active) {
    SceneObject* p = parent ? parent : activeRoot_.get();
    return p->AddChild(std::move(name), active);
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
    if (!object || object->IsChildOf(persistentRoot_.get())) return;
    // Only top-level objects move; a child takes its whole top-level ancestor along.
    SceneObject* top = object;
    while (top->parent_ && !top->parent_->isSceneRoot_) top = top->parent_;
    top->SetParent(persistentRoot_.get(), true);
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

bool Engine::LoadScene(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        Log::Write("Scene '" + name + "' is not registered");
        return false;
    }
    auto root = MakeRoot(name);
    Guard("scene build", [&] { it->second(*root); });
    SwitchTo(name, std::move(root));
    return true;
}

std::unique_ptr<SceneObject> Engine::BuildScratch(const std::string& name, Vec2 size) {
    auto it = builders_.find(name);
    if (it == builders_.end()) return nullptr;
    const Vec2 screen = screen_;
    screen_ = size;
    auto root = MakeRoot(name);
    Guard("scene build", [&] { it->second(*root); });
    screen_ = screen;
    // What the builder removed goes with the scratch scene, not at the end of the frame.
    SceneObject* r = root.get();
    pendingRemovals_.erase(
        std::remove_if(pendingRemovals_.begin(), pendingRemovals_.end(),
                       [r](SceneObject* o) { return o == r || o->IsChildOf(r); }),
        pendingRemovals_.end());
    return root;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name_ = name;
    if (!builders_.count(name)) {
        Log::Write("Scene '" + name + "' is not registered");
        load->done_ = true;
        return load;
    }
    loads_.push_back(load);
    return load;
}

void Engine::ProcessSceneLoads() {
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        auto load = loads_[i];
        if (!load->root_ && !load->done_) {
            load->root_ = MakeRoot(load->name_);
            Guard("scene build", [&] { builders_[load->name_](*load->root_); });
            load->progress_ = 0.9f;
        }
    }
}

void Engine::SwitchTo(std::string name, std::unique_ptr<SceneObject> root) {
    // The old scene goes first: its objects are disabled and destroyed, then the new one
    // becomes live and awakes.
    std::unique_ptr<SceneObject> old = std::move(activeRoot_);
    old->destroying_ = true;
    old->rootActive_ = false;
    old->RefreshActive();
    old->RunDestroyHooks();
    pendingRemovals_.erase(std::remove_if(pendingRemovals_.begin(), pendingRemovals_.end(),
                                          [&](SceneObject* o) { return o->IsChildOf(old.get()); }),
                           pendingRemovals_.end());
    if (pressTarget_ && pressTarget_->IsChildOf(old.get())) pressTarget_ = nullptr;
    old.reset();
    activeRoot_ = std::move(root);
    // A scene loaded in the background may have been built before the screen changed.
    sceneLayout_ = activeRoot_->size();
    activeRoot_->SetSize(screen_);
    sceneName_ = std::move(name);
    activeRoot_->rootActive_ = true;
    activeRoot_->RefreshActive();
}

SceneObject* Engine::FindObject(std::string_view name) const {
    for (SceneObject* root : {activeRoot_.get(), persistentRoot_.get(), overlayRoot_.get()})
        for (auto& ch : root->children_)
            if (SceneObject* f = ch->FindDeep(name, false)) return f;
    return nullptr;
}

SceneObject* Engine::FindObjectIncludingInactive(std::string_view name) const {
    for (SceneObject* root : {activeRoot_.get(), persistentRoot_.get(), overlayRoot_.get()})
        for (auto& ch : root->children_)
            if (SceneObject* f = ch->FindDeep(name, true)) return f;
    return nullptr;
}

void Engine::AddFramePump(std::function<void()> pump) {
    pumps_.push_back(std::move(pump));
}

// ---------------------------------------------------------------- delayed calls

void Engine::ScheduleInvoke(Component* owner, const std::string& name, double delay,
                            std::function<void()> fn) {
    invokes_.push_back({owner, name, time_ + std::max(0.0, delay), invokeSeq_++, std::move(fn)});
}

void Engine::CancelInvokes(Component* owner, const std::string* name) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const InvokeEntry& e) {
                                      return e.owner == owner && (!name || e.name == *name);
                                  }),
                   invokes_.end());
}

bool Engine::HasInvoke(const Component* owner, const std::string& name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const InvokeEntry& e) { return e.owner == owner && e.name == name; });
}

void Engine::RunInvokes() {
    // Calls scheduled while these run wait for a later frame, even with no delay.
    std::uint64_t limit = invokeSeq_;
    for (;;) {
        auto best = invokes_.end();
        for (auto it = invokes_.begin(); it != invokes_.end(); ++it) {
            if (it->seq >= limit || it->due > time_) continue;
            if (best == invokes_.end() || it->due < best->due ||
                (it->due == best->due && it->seq < best->seq))
                best = it;
        }
        if (best == invokes_.end()) return;
        InvokeEntry entry = std::move(*best);
        invokes_.erase(best);
        Guard(entry.name.c_str(), entry.fn);
    }
}

// ---------------------------------------------------------------- routines

RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
    if (!routine.valid()) return 0;
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutine_++;
    entry->owner = owner;
    entry->routine = std::move(routine);
    RoutineEntry* raw = entry.get();
    routines_.push_back(std::move(entry));
    Resume(*raw);  // runs at once up to its first wait
    RoutineId id = raw->id;
    DropStoppedRoutines();
    return id;
}

void Engine::Resume(RoutineEntry& entry) {
    if (entry.stopped || entry.running) return;
    auto h = entry.routine.handle();
    h.promise().wait = {};
    entry.running = true;
    h.resume();
    entry.running = false;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            Log::Write(std::string("Error in routine: ") + e.what());
        } catch (...) {
            Log::Write("Error in routine");
        }
        entry.stopped = true;
    }
    if (h.done()) entry.stopped = true;
}

void Engine::StopRoutine(Component* owner, RoutineId id) {
    for (auto& r : routines_)
        if (r->owner == owner && r->id == id) r->stopped = true;
    DropStoppedRoutines();
}

void Engine::StopRoutinesOf(Component* owner) {
    for (auto& r : routines_)
        if (r->owner == owner) r->stopped = true;
    DropStoppedRoutines();
}

void Engine::DropStoppedRoutines() {
    if (routinesBusy_ > 0) return;  // the resume loop holds pointers; it drops them itself
    // A routine that stops itself (by deactivating its own object) is still running; its
    // frame is freed once it has suspended.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) { return r->stopped && !r->running; }),
                    routines_.end());
}

std::size_t Engine::routineCount() const {
    return std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->stopped; });
}

double Engine::SecondsUntilDue() const {
    if (!pendingRemovals_.empty()) return 0;
    // A scene load is built in the next frame and switched in once allowed; one held back
    // waits without frames.
    for (const auto& load : loads_)
        if (!load->root_ || load->allowSceneActivation) return 0;
    // Components that went inactive before they started wait without a frame.
    for (const Component* c : pendingStarts_)
        if (c->gameObject() && c->gameObject()->activeInHierarchy() && RunsNow(c)) return 0;
    double next = kNothingDue;
    for (const auto& r : routines_) {
        if (r->stopped || !RunsNow(r->owner)) continue;
        const WaitSpec& w = r->routine.handle().promise().wait;
        if (w.kind != WaitKind::Seconds) return 0;
        next = std::min(next, w.untilTime - time_);
    }
    for (const InvokeEntry& i : invokes_)
        if (RunsNow(i.owner)) next = std::min(next, i.due - time_);
    std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
        if (!o.activeInHierarchy() || next <= 0) return;
        for (const auto& c : o.components())
            if (RunsNow(c.get())) next = std::min(next, c->SecondsUntilChange());
        for (const auto& ch : o.children()) visit(*ch);
    };
    visit(*activeRoot_);
    visit(*persistentRoot_);
    visit(*overlayRoot_);
    return std::max(0.0, next);
}

void Engine::ResumeRoutines(bool endOfFrame) {
    std::vector<RoutineEntry*> due;
    for (auto& r : routines_) {
        if (r->stopped || r->running || !RunsNow(r->owner)) continue;
        const WaitSpec& w = r->routine.handle().promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::EndOfFrame:
                ready = endOfFrame;
                break;
            case WaitKind::NextFrame:
                ready = !endOfFrame && frame_ > w.sinceFrame;
                break;
            case WaitKind::Seconds:
                ready = !endOfFrame && frame_ > w.sinceFrame && time_ >= w.untilTime;
                break;
            case WaitKind::Until: {
                if (endOfFrame) break;
                bool ok = false;
                Guard("routine condition", [&] { ok = !w.predicate || w.predicate(); });
                ready = ok;
                break;
            }
            case WaitKind::None:
                ready = !endOfFrame;
                break;
        }
        if (ready) due.push_back(r.get());
    }
    // Entries are owned by unique_ptr, so the pointers stay valid while the vector grows;
    // stopped entries are only freed below.
    ++routinesBusy_;
    for (RoutineEntry* r : due) Resume(*r);
    --routinesBusy_;
    DropStoppedRoutines();
}

// ---------------------------------------------------------------- lifecycle phases

void Engine::QueueStart(Component* c) {
    if (std::find(pendingStarts_.begin(), pendingStarts_.end(), c) == pendingStarts_.end())
        pendingStarts_.push_back(c);
}

void Engine::ForgetComponent(Component* c) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [c](const InvokeEntry& e) { return e.owner == c; }),
                   invokes_.end());
    for (auto& r : routines_)
        if (r->owner == c) r->stopped = true;
    DropStoppedRoutines();
    pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), c),
                         pendingStarts_.end());
    ahead_.erase(std::remove_if(ahead_.begin(), ahead_.end(),
                                [c](const PictureAhead& p) { return p.shownBy == c; }),
                 ahead_.end());
}

void Engine::RunStarts() {
    // Components added by a Start wait for the next frame's start phase.
    std::vector<Component*> batch;
    batch.swap(pendingStarts_);
    for (Component* c : batch) {
        SceneObject* o = c->gameObject();
        if (!o || !o->activeInHierarchy() || !RunsNow(c)) {
            pendingStarts_.push_back(c);  // starts when it is next active and running
            continue;
        }
        if (c->started_) continue;
        c->started_ = true;
        Guard("Start", [c] { c->Start(); });
    }
}

void Engine::RunUpdates(SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (!c->started_ || !o.activeInHierarchy()) continue;
        Guard("Update", [c] { c->Update(); });
    }
    // Children may be added during Update; the index loop sees them next frame.
    std::size_t n = o.children_.size();
    for (std::size_t i = 0; i < n && i < o.children_.size(); ++i) RunUpdates(*o.children_[i]);
}

void Engine::QueueDestroy(SceneObject* object) {
    object->pendingDestroy_ = true;
    pendingRemovals_.push_back(object);
}

void Engine::RunRemovals() {
    while (!pendingRemovals_.empty()) {
        SceneObject* o = pendingRemovals_.front();
        pendingRemovals_.erase(pendingRemovals_.begin());
        // Removals queued for objects inside this one are covered by it.
        pendingRemovals_.erase(std::remove_if(pendingRemovals_.begin(), pendingRemovals_.end(),
                                              [o](SceneObject* p) { return p->IsChildOf(o); }),
                               pendingRemovals_.end());
        if (pressTarget_ && (pressTarget_ == o || pressTarget_->IsChildOf(o)))
            pressTarget_ = nullptr;
        o->destroying_ = true;
        o->RefreshActive();
        o->RunDestroyHooks();
        if (o->parent_) o->parent_->ReleaseChild(o).reset();
    }
}

// ---------------------------------------------------------------- host callbacks

void Engine::DeliverHostCallbacks() {
    for (const HostCallback& cb : HostChannel::TakeCallbacks()) {
        // The app going to the background concerns the application, whatever scene shows.
        if (cb.objectName == Application::kHostObject &&
            cb.operationName == Application::kPausedOperation) {
            Application::Pause();
            continue;
        }
        SceneObject* target = FindObject(cb.objectName);
        if (!target) {
            Log::Write("Host callback " + cb.operationName + " for missing object " +
                       cb.objectName);
            continue;
        }
        if (!target->SendMessage(cb.operationName, cb.text))
            Log::Write("Host callback " + cb.operationName + " has no receiver on " +
                       cb.objectName);
    }
}

// ---------------------------------------------------------------- input

std::vector<SceneObject*> Engine::CanvasesInDrawOrder(bool forInput) const {
    std::vector<std::pair<int, SceneObject*>> canvases;
    std::function<void(SceneObject&)> find = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (auto* c = o.GetComponent<Canvas>()) {
            if (c->enabled) canvases.emplace_back(c->sortingOrder, &o);
            return;
        }
        for (auto& ch : o.children_) find(*ch);
    };
    if (!(forInput && paused_)) {
        find(*activeRoot_);
        find(*persistentRoot_);
    }
    find(*overlayRoot_);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<SceneObject*> out;
    out.reserve(canvases.size());
    for (auto& c : canvases) out.push_back(c.second);
    return out;
}

SceneObject* Engine::HitTest(Vec2 p) const {
    SceneObject* hit = nullptr;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        bool target = false;
        for (auto& c : o.components_) target = target || c->IsRaycastTarget();
        if (target) {
            Vec3 c = o.position();
            Vec2 s = o.size();
            Vec3 sc = o.lossyScale();
            float hw = s.x * sc.x / 2, hh = s.y * sc.y / 2;
            if (p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh) hit = &o;
        }
        for (auto& ch : o.children_) visit(*ch);
    };
    for (SceneObject* canvas : CanvasesInDrawOrder(true)) visit(*canvas);
    return hit;
}

namespace {
template <class Pred>
Component* handlerFor(SceneObject* o, Pred pred) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (pred(*c)) return c.get();
    return nullptr;
}
}  // namespace

void Engine::DeliverInput() {
    input_.pressedThisFrame_ = false;
    input_.backThisFrame_ = false;
    input_.pressedObject_ = nullptr;
    input_.scroll_ = 0;
    std::vector<Input::Event> events;
    events.swap(input_.queue_);
    for (const Input::Event& ev : events) {
        switch (ev.kind) {
            case Input::EventKind::Back:
                input_.backThisFrame_ = true;
                break;
            case Input::EventKind::Scroll:
                input_.scroll_ += ev.position.y;
                break;
            case Input::EventKind::Press: {
                input_.pressedThisFrame_ = true;
                input_.held_ = true;
                input_.position_ = ev.position;
                pressed_ = true;
                dragging_ = false;
                pressPos_ = lastPos_ = ev.position;
                pressTarget_ = HitTest(ev.position);
                input_.pressedObject_ = pressTarget_;
                PointerEvent pe{ev.position, pressPos_, {}};
                if (Component* h =
                        handlerFor(pressTarget_, [](Component& c) { return c.HandlesPress(); }))
                    Guard("OnPointerDown", [&] { h->OnPointerDown(pe); });
                break;
            }
            case Input::EventKind::Move: {
                input_.position_ = ev.position;
                if (!pressed_) break;
                PointerEvent pe{ev.position, pressPos_, ev.position - lastPos_};
                lastPos_ = ev.position;
                Component* h =
                    handlerFor(pressTarget_, [](Component& c) { return c.HandlesDrag(); });
                if (!dragging_ && (ev.position - pressPos_).Length() >= kDragThreshold) {
                    dragging_ = true;
                    if (h) Guard("OnBeginDrag", [&] { h->OnBeginDrag(pe); });
                }
                if (dragging_ && h) Guard("OnDrag", [&] { h->OnDrag(pe); });
                break;
            }
            case Input::EventKind::Release: {
                input_.position_ = ev.position;
                input_.held_ = false;
                if (!pressed_) break;
                pressed_ = false;
                PointerEvent pe{ev.position, pressPos_, ev.position - lastPos_};
                if (!dragging_ && (ev.position - pressPos_).Length() >= kDragThreshold) {
                    dragging_ = true;  // a fast swipe: press and release far apart
                    if (Component* h = handlerFor(pressTarget_,
                                                  [](Component& c) { return c.HandlesDrag(); })) {
                        Guard("OnBeginDrag", [&] { h->OnBeginDrag(pe); });
                        Guard("OnDrag", [&] { h->OnDrag(pe); });
                    }
                }
                if (dragging_) {
                    if (Component* h =
                            handlerFor(pressTarget_, [](Component& c) { return c.HandlesDrag(); }))
                        Guard("OnEndDrag", [&] { h->OnEndDrag(pe); });
                } else {
                    SceneObject* under = HitTest(ev.position);
                    Component* h =
                        handlerFor(pressTarget_, [](Component& c) { return c.HandlesClick(); });
                    Component* hu =
                        handlerFor(under, [](Component& c) { return c.HandlesClick(); });
                    if (h && h == hu) Guard("OnPointerClick", [&] { h->OnPointerClick(pe); });
                }
                dragging_ = false;
                pressTarget_ = nullptr;
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- the frame

void Engine::Step(double dt) {
    if (dt < 0 || dt != dt) dt = 0;
    ++frame_;
    dt_ = dt;
    realTime_ += dt;
    if (!paused_) time_ += dt;
    activeRoot_->SetSize(screen_);
    persistentRoot_->SetSize(screen_);
    overlayRoot_->SetSize(screen_);

    Guard("fetches", [] { Fetcher::Pump(); });
    for (auto& pump : pumps_) Guard("frame pump", pump);
    DeliverHostCallbacks();
    ProcessSceneLoads();
    DeliverInput();
    RunStarts();
    if (!paused_) {
        RunUpdates(*persistentRoot_);
        RunUpdates(*activeRoot_);
    }
    RunUpdates(*overlayRoot_);
    if (!paused_) RunInvokes();
    ResumeRoutines(false);
    if (draw_) Guard("draw", draw_);
    ResumeRoutines(true);
    RunRemovals();

    for (std::size_t i = 0; i < loads_.size();) {
        auto load = loads_[i];
        if (load->root_ && load->allowSceneActivation) {
            loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(i));
            SwitchTo(load->name_, std::move(load->root_));
            load->progress_ = 1.0f;
            load->done_ = true;
            continue;
        }
        ++i;
    }
}

}  // namespace sb
