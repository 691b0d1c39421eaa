// The daily reward panel: a table of successive days, the day to collect unlocked, the
// days before it checked. Collecting adds the day's gems, advances the stored day, keeps
// the local day of the collection and removes the panel two seconds later. The panel
// offers its reward once a local day, from the day after a fresh save's first start: shown
// on a day already collected, it goes at once.
// With `removesItself` (the scene data's switch turned off) the component removes its own
// panel when it starts instead, so the panel is gone at the end of the frame it shows in.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sb {

class Animator;
class SceneObject;
class Text;

class DailyChallangeScript : public Component {
  public:
    DailyChallangeScript();

    // Scene-set. The three per-day arrays hold at least as many entries as `rewards`;
    // a day without an entry is logged and skipped.
    Text* rewardDisplay = nullptr;
    std::vector<SceneObject*> checkmarks;
    std::vector<SceneObject*> locks;
    // "Enabling" a day's animator activates the animator's object, which starts it.
    std::vector<Animator*> dailyButtonAnimators;
    SceneObject* dailyGemWonEffect = nullptr;  // may be missing
    std::vector<int> rewards;

    // Scene data: on, the panel removes itself as it starts and offers nothing.
    bool removesItself = true;

    int currentReward = 0;
    // Once per run of the application: set by the first collection.
    static bool didCollect;

    static constexpr double kDestructionDelay = 2.0;

    // The local day as "lastCollect" keeps it, and whether today's reward is still to take.
    static std::string Today();
    static bool DueToday();

    void ShowPanel(bool reset);
    void CollectReward();
    void DoDestuction();

    void OnEnable() override;
    void Start() override;

  private:
    void showDay(std::size_t day);
};

}  // namespace sb
