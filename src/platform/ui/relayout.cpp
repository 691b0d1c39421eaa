#include "platform/ui/relayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace sb {
namespace {

// The `n`-th child of `parent` called `name` (from 0), or null.
const SceneObject* namesake(const SceneObject& parent, const std::string& name, int n) {
    for (const auto& c : parent.children())
        if (c->name() == name && n-- == 0) return c.get();
    return nullptr;
}

// The `n`-th component of type T on `o`, or null.
template <typename T>
T* nthOf(const SceneObject& o, int n) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && n-- == 0) return t;
    return nullptr;
}

template <typename T, typename Apply>
void eachPair(const SceneObject& live, const SceneObject& before, const SceneObject& after,
              Apply apply) {
    int n = 0;
    for (const auto& c : live.components()) {
        auto* t = dynamic_cast<T*>(c.get());
        if (!t) continue;
        const T* b = nthOf<T>(before, n);
        const T* a = nthOf<T>(after, n);
        ++n;
        if (a && b) apply(*t, *b, *a);
    }
}

Vec3 plus(Vec3 v, Vec3 from, Vec3 to) {
    return {v.x + to.x - from.x, v.y + to.y - from.y, v.z + to.z - from.z};
}

void changeOne(SceneObject& live, const SceneObject& before, const SceneObject& after) {
    if (after.localPosition() != before.localPosition())
        live.SetLocalPosition(
            plus(live.localPosition(), before.localPosition(), after.localPosition()));
    if (after.localScale() != before.localScale())
        live.SetLocalScale(plus(live.localScale(), before.localScale(), after.localScale()));
    if (after.size() != before.size()) {
        const Vec2 s = live.size() + (after.size() - before.size());
        live.SetSize({std::max(0.0f, s.x), std::max(0.0f, s.y)});
    }
    eachPair<Text>(live, before, after, [](Text& t, const Text& b, const Text& a) {
        t.fontSize = std::max(1, t.fontSize + a.fontSize - b.fontSize);
        if (a.minFontSize != b.minFontSize)
            t.minFontSize = std::max(0, t.minFontSize + a.minFontSize - b.minFontSize);
    });
    eachPair<Image>(live, before, after, [](Image& i, const Image& b, const Image& a) {
        i.cornerRadius = std::max(0.0f, i.cornerRadius + a.cornerRadius - b.cornerRadius);
    });
}

void collectAwake(SceneObject& o, std::vector<Component*>& out) {
    for (const auto& c : o.components())
        if (c->isAwake()) out.push_back(c.get());
    for (const auto& ch : o.children()) collectAwake(*ch, out);
}

}  // namespace

void ApplyLayoutChange(SceneObject& live, const SceneObject& before, const SceneObject& after) {
    changeOne(live, before, after);
    std::vector<std::pair<std::string, int>> seen;
    for (const auto& child : live.children()) {
        int n = 0;
        auto it = std::find_if(seen.begin(), seen.end(),
                               [&](const auto& s) { return s.first == child->name(); });
        if (it == seen.end())
            seen.emplace_back(child->name(), 1);
        else
            n = it->second++;
        const SceneObject* b = namesake(before, child->name(), n);
        const SceneObject* a = namesake(after, child->name(), n);
        if (a && b) ApplyLayoutChange(*child, *b, *a);
    }
}

void RelayoutScene(Engine& engine, Vec2 size) {
    const Vec2 from = engine.sceneLayoutSize();
    if (from == size && engine.screenSize() == size) return;
    const std::string& scene = engine.sceneName();
    std::unique_ptr<SceneObject> before = engine.BuildScratch(scene, from);
    std::unique_ptr<SceneObject> after = engine.BuildScratch(scene, size);
    engine.SetScreenSize(size);
    engine.SetSceneLayoutSize(size);
    if (before && after) {
        SceneObject& live = engine.sceneRoot();
        ApplyLayoutChange(live, *before, *after);
        // The root is the screen, whatever the game made of it.
        live.SetSize(size);
    } else if (!scene.empty()) {
        Log::Write("Relayout: the scene '" + scene + "' has no builder; it keeps its layout");
    }
    // Scratch scenes never awoke: they go without a hook.
    before.reset();
    after.reset();
    std::vector<Component*> heard;
    collectAwake(engine.sceneRoot(), heard);
    collectAwake(engine.persistentRoot(), heard);
    collectAwake(engine.overlayRoot(), heard);
    for (Component* c : heard) Engine::Guard("OnScreenResized", [c] { c->OnScreenResized(); });
}

}  // namespace sb
