#include "platform/core/scene_object.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sb {
namespace {
Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float safeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Components go before children so that none of them sees a half-destroyed subtree.
    components_.clear();
    children_.clear();
}

SceneObject* SceneObject::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

SceneObject* SceneObject::AddChild(std::string name, bool active) {
    return AddChildAt(children_.size(), std::move(name), active);
}

SceneObject* SceneObject::AddChildAt(std::size_t index, std::string name, bool active) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    child->activeSelf_ = active;
    SceneObject* raw = child.get();
    AdoptChild(std::move(child), index);
    return raw;
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child, std::size_t index) {
    SceneObject* raw = child.get();
    raw->parent_ = this;
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    raw->SetEngineRecursive(engine_);
    raw->RefreshActive();
}

std::unique_ptr<SceneObject> SceneObject::ReleaseChild(SceneObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<SceneObject> owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPosition) {
    if (!newParent || newParent == parent_ || newParent == this || newParent->IsChildOf(this))
        return;
    if (!parent_) {
        Log::Write("SetParent: '" + name_ + "' has no parent to move from");
        return;
    }
    Vec3 world = position();
    std::unique_ptr<SceneObject> self = parent_->ReleaseChild(this);
    newParent->AdoptChild(std::move(self), newParent->children_.size());
    if (keepWorldPosition) SetPosition(world);
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    sib.erase(it);
    index = std::min(index, sib.size());
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == step) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindDeep(std::string_view name, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (name_ == name) return this;
    for (auto& ch : children_)
        if (SceneObject* f = ch->FindDeep(name, includeInactive)) return f;
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

Vec3 SceneObject::lossyScale() const {
    return parent_ ? mul(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    return parent_->position() + mul(parent_->lossyScale(), localPosition_);
}

void SceneObject::SetPosition(Vec3 world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    Vec3 d = world - parent_->position();
    Vec3 s = parent_->lossyScale();
    localPosition_ = {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    if (!activeInHierarchy_) return;
    if (!raw->awoken_) {
        raw->awoken_ = true;
        Engine::Guard("Awake", [raw] { raw->Awake(); });
    }
    if (activeInHierarchy_ && !raw->enabledCalled_) {
        raw->enabledCalled_ = true;
        Engine::Guard("OnEnable", [raw] { raw->OnEnable(); });
    }
    if (!raw->started_ && engine_) engine_->QueueStart(raw);
}

void SceneObject::SetEngineRecursive(Engine* e) {
    engine_ = e;
    for (auto& ch : children_) ch->SetEngineRecursive(e);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void SceneObject::CollectChanged(std::vector<SceneObject*>& on, std::vector<SceneObject*>& off) {
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (isSceneRoot_ && rootActive_);
    bool now = activeSelf_ && parentActive && !destroying_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        (now ? on : off).push_back(this);
    }
    for (auto& ch : children_) ch->CollectChanged(on, off);
}

void SceneObject::RefreshActive() {
    std::vector<SceneObject*> on, off;
    CollectChanged(on, off);
    for (SceneObject* o : off) o->NotifyDisabled();
    for (SceneObject* o : on) o->NotifyEnabled();
}

void SceneObject::NotifyEnabled() {
    // Index loop: a hook may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (!activeInHierarchy_) return;
        Component* c = components_[i].get();
        if (!c->awoken_) {
            c->awoken_ = true;
            Engine::Guard("Awake", [c] { c->Awake(); });
        }
        if (activeInHierarchy_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            Engine::Guard("OnEnable", [c] { c->OnEnable(); });
        }
        if (!c->started_ && engine_) engine_->QueueStart(c);
    }
}

void SceneObject::NotifyDisabled() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (engine_) engine_->StopRoutinesOf(c);
        if (c->enabledCalled_ && !activeInHierarchy_) {
            c->enabledCalled_ = false;
            Engine::Guard("OnDisable", [c] { c->OnDisable(); });
        }
    }
}

void SceneObject::RunDestroyHooks() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->awoken_) Engine::Guard("OnDestroy", [c] { c->OnDestroy(); });
    }
    for (auto& ch : children_) ch->RunDestroyHooks();
}

bool SceneObject::SendMessage(const std::string& operation, const std::string& argument) {
    bool any = false;
    for (std::size_t i = 0; i < components_.size(); ++i)
        any = components_[i]->ReceiveMessage(operation, argument) || any;
    return any;
}

void SceneObject::Destroy() {
    if (pendingDestroy_) return;
    if (isSceneRoot_) {
        Log::Write("Destroy: a scene root cannot be removed");
        return;
    }
    if (engine_) {
        engine_->QueueDestroy(this);
    } else {
        pendingDestroy_ = true;
    }
}

}  // namespace sb
