#include "platform/ui/animator.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"

namespace sb {

void Animator::AddState(AnimationState state) {
    std::string name = state.name;
    states_[name] = std::move(state);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

Animator::Layer& Animator::layerAt(int layer) {
    if (layer < 0) layer = 0;
    if (static_cast<std::size_t>(layer) >= layers_.size()) layers_.resize(layer + 1);
    return layers_[layer];
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    auto it = states_.find(state);
    if (it == states_.end()) {
        Log::Write("Animator on '" + (gameObject() ? gameObject()->name() : std::string()) +
                   "' has no state " + state);
        return;
    }
    Layer& l = layerAt(layer);
    l.state = state;
    l.time = std::max(0.0f, normalizedTime) * it->second.length;
    Apply(l);
}

std::string Animator::currentState(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return "";
    return layers_[layer].state;
}

float Animator::normalizedTime(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return 0;
    auto it = states_.find(layers_[layer].state);
    if (it == states_.end() || it->second.length <= 0) return 0;
    return layers_[layer].time / it->second.length;
}

void Animator::OnEnable() {
    if (layers_.empty() || layers_[0].state.empty()) {
        if (!default_.empty() && HasState(default_)) Play(default_);
    } else {
        for (auto& l : layers_) Apply(l);
    }
}

void Animator::Update() {
    float dt = engine().deltaTime();
    for (auto& l : layers_) {
        if (l.state.empty()) continue;
        l.time += dt;
        Apply(l);
    }
}

double Animator::SecondsUntilChange() const {
    double next = Engine::kNothingDue;
    for (const Layer& l : layers_) {
        auto it = states_.find(l.state);
        if (it == states_.end()) continue;
        const AnimationState& st = it->second;
        const double length = st.length > 0 ? st.length : 1.0;
        if (!st.loop && l.time >= length) continue;  // holds its last frame
        for (const AnimationTrack& track : st.tracks) {
            if (track.frames.size() < 2) continue;
            const double step = length / static_cast<double>(track.frames.size());
            next = std::min(next, step - std::fmod(static_cast<double>(l.time), step));
        }
    }
    return std::max(0.0, next);
}

void Animator::Apply(const Layer& l) {
    auto it = states_.find(l.state);
    if (it == states_.end() || !gameObject()) return;
    const AnimationState& st = it->second;
    float length = st.length > 0 ? st.length : 1.0f;
    float t = l.time;
    if (st.loop) {
        t = std::fmod(t, length);
    } else if (t >= length) {
        t = std::nextafter(length, 0.0f);  // hold the last frame
    }
    for (const AnimationTrack& track : st.tracks) {
        if (track.frames.empty()) continue;
        auto n = track.frames.size();
        auto frame = static_cast<std::size_t>(t / length * static_cast<float>(n));
        if (frame >= n) frame = n - 1;
        SceneObject* part = track.part.empty() ? gameObject() : gameObject()->Find(track.part);
        if (!part) continue;
        if (auto* r = part->GetComponent<SpriteRenderer>()) r->sprite = track.frames[frame];
        else if (auto* img = part->GetComponent<Image>()) img->sprite = track.frames[frame];
    }
}

}  // namespace sb
