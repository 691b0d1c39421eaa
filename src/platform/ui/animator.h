// An animation state machine: boolean parameters and named states, one current state per
// layer. A state shows sprites on named parts (child objects) over its length: a track's
// frames are spread evenly over the state's length, and looping states start again.
// States are switched by Play; the parameters are there for the game and for scene data
// to read and write.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/sprite.h"

namespace sb {

struct AnimationTrack {
    std::string part;  // path of the child object whose sprite the track sets
    std::vector<SpriteRef> frames;
};

struct AnimationState {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = true;
    std::vector<AnimationTrack> tracks;
};

class Animator : public Component {
public:
    void AddState(AnimationState state);
    bool HasState(const std::string& name) const { return states_.count(name) != 0; }
    // Every state by name: what the animator may show, for a frontend to prepare.
    const std::map<std::string, AnimationState>& states() const { return states_; }
    void SetDefaultState(const std::string& name) { default_ = name; }

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return bools_.count(name) != 0; }

    // Switches `layer` to the named state from a normalised time (0 = its start). A name
    // that is not a state is logged and changes nothing.
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);
    // The current state of a layer ("" before any), and how far it has played (0..1 for
    // one pass; looping states keep counting).
    std::string currentState(int layer = 0) const;
    float normalizedTime(int layer = 0) const;

    void OnEnable() override;
    void Update() override;
    // The time to the next frame of any track that has more than one.
    double SecondsUntilChange() const override;

  private:
    struct Layer {
        std::string state;
        float time = 0;  // seconds into the state
    };
    void Apply(const Layer& layer);
    Layer& layerAt(int layer);

    std::map<std::string, AnimationState> states_;
    std::map<std::string, bool> bools_;
    std::vector<Layer> layers_;
    std::string default_;
};

}  // namespace sb
