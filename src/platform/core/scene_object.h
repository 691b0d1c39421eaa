// A node of the scene tree: a name, an active flag, a parent and ordered children, a
// transform (local position and scale, world position derived from the parents) and
// components. Parents own their children. Removal is deferred to the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/vec.h"

namespace sb {

class Engine;

class SceneObject {
public:
    explicit SceneObject(std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Active flags.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Tree.
    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(std::size_t index) const;  // null when out of range
    int siblingIndex() const;
    // Creates a child at the end (or at `index`), active by default.
    SceneObject* AddChild(std::string name, bool active = true);
    SceneObject* AddChildAt(std::size_t index, std::string name, bool active = true);
    // Moves this object under another parent, at the end of its children.
    void SetParent(SceneObject* newParent, bool keepWorldPosition = false);
    void SetSiblingIndex(std::size_t index);
    // Finds a descendant by a path of child names, "Panel/Button/Label"; null when absent.
    SceneObject* Find(std::string_view path) const;
    // Finds the first descendant (depth first, self included) with this name.
    SceneObject* FindDeep(std::string_view name, bool includeInactive = true);
    bool IsChildOf(const SceneObject* ancestor) const;

    // Transform. Positions are in the parent's space for local values; world values add
    // the parents' positions, scaled by their scales. There is no rotation.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 position() const;  // world position
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;  // world scale
    // Size of the object's rectangle (user-interface elements), in canvas pixels; the
    // rectangle is centred on the position.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s) { size_ = s; }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_) {
            if (!includeInactive && !ch->activeSelf_) continue;
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

    // Calls the named operation on every component that registered it. False when none did.
    bool SendMessage(const std::string& operation, const std::string& argument = "");

    // Marks the object for removal at the end of the frame.
    void Destroy();
    bool pendingDestroy() const { return pendingDestroy_; }

    Engine* engine() const { return engine_; }

private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> c);
    void AdoptChild(std::unique_ptr<SceneObject> child, std::size_t index);
    std::unique_ptr<SceneObject> ReleaseChild(SceneObject* child);
    void SetEngineRecursive(Engine* e);
    // Recomputes activeInHierarchy below this object and runs the hooks of what changed.
    void RefreshActive();
    void CollectChanged(std::vector<SceneObject*>& becameActive,
                        std::vector<SceneObject*>& becameInactive);
    void NotifyEnabled();
    void NotifyDisabled();
    void RunDestroyHooks();

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;
    bool destroying_ = false;  // being removed now: counts as inactive
    bool isSceneRoot_ = false;
    bool rootActive_ = false;  // for scene roots: the scene is live
    SceneObject* parent_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    Vec2 size_{100, 100};
};

}  // namespace sb
