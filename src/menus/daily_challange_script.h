// The daily reward panel: a table of successive days, the day to collect unlocked, the
// days before it checked. Collecting adds the day's gems, advances the stored day and
// removes the panel two seconds later. The component removes its own panel when it
// starts, so an enabled panel is gone at the end of the frame in which it first shows.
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

    int currentReward = 0;
    // Once per run of the application: set by the first collection.
    static bool didCollect;

    static constexpr double kDestructionDelay = 2.0;

    void ShowPanel(bool reset);
    void CollectReward();
    void DoDestuction();

    void Start() override;

  private:
    void showDay(std::size_t day);
};

}  // namespace sb
