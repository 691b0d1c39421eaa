#include "menus/daily_challange_script.h"

#include <cstdio>

#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/text/date_time.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"
#include "progress/wallet.h"

namespace sb {

bool DailyChallangeScript::didCollect = false;

namespace {
const bool registered = StaticState::Register([] { DailyChallangeScript::didCollect = false; });

template <class T>
T* at(const std::vector<T*>& v, std::size_t i) {
    return i < v.size() ? v[i] : nullptr;
}
}  // namespace

DailyChallangeScript::DailyChallangeScript() {
    (void)registered;
    // Scene controls bind ShowPanel with "true" or "false" as its text.
    OnMessage("ShowPanel", [this](const std::string& reset) { ShowPanel(reset == "true"); });
    OnMessage("CollectReward", [this](const std::string&) { CollectReward(); });
    OnMessage("DoDestuction", [this](const std::string&) { DoDestuction(); });
}

std::string DailyChallangeScript::Today() {
    const DateTime now = DateTime::Now();
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", now.Year(), now.Month(), now.Day());
    return day;
}

bool DailyChallangeScript::DueToday() {
    return Progress::LastCollect() != Today();
}

void DailyChallangeScript::OnEnable() {
    if (removesItself || gameObject()->pendingDestroy()) return;
    // A fresh save's first day has the five gems of the first start for its gift: the
    // rewards begin on the next local day.
    if (Progress::LastCollect().empty()) Progress::SetLastCollect(Today());
    if (!DueToday()) {
        // Today's reward is taken: the panel goes before it is ever drawn.
        Log::Write("DailyChallangeScript: today's reward was collected");
        gameObject()->SetActive(false);
        gameObject()->Destroy();
        return;
    }
    ShowPanel(false);
}

void DailyChallangeScript::Start() {
    if (removesItself) gameObject()->Destroy();
}

void DailyChallangeScript::ShowPanel(bool reset) {
    if (reset) Progress::SetCurrentReward(0);
    currentReward = Progress::CurrentReward();
    // A negative stored index would read before the table; it starts again at the first
    // day, as an index past the end does. The store keeps its value either way.
    if (currentReward < 0 || currentReward >= static_cast<int>(rewards.size())) {
        if (currentReward < 0)
            Log::Write("DailyChallangeScript: stored day " + std::to_string(currentReward) +
                       " read as the first");
        currentReward = 0;
    }
    if (rewards.empty()) {
        Log::Write("DailyChallangeScript: the reward table is empty");
        return;
    }
    if (rewardDisplay) rewardDisplay->SetText("x" + std::to_string(rewards[currentReward]));
    for (std::size_t i = 0; i < static_cast<std::size_t>(currentReward); ++i) {
        if (SceneObject* c = at(checkmarks, i)) c->SetActive(true);
        if (SceneObject* l = at(locks, i)) l->SetActive(false);
    }
    showDay(static_cast<std::size_t>(currentReward));
}

void DailyChallangeScript::showDay(std::size_t day) {
    if (SceneObject* l = at(locks, day)) l->SetActive(false);
    SceneObject* c = at(checkmarks, day);
    if (!c) {
        Log::Write("DailyChallangeScript: day " + std::to_string(day) + " has no checkmark");
        return;
    }
    if (auto* img = c->GetComponent<Image>()) img->fillAmount = 0;
}

void DailyChallangeScript::CollectReward() {
    if (didCollect) return;
    if (!removesItself && !DueToday()) return;
    didCollect = true;
    // The gems and the day they pay for are saved together.
    GroupedWrites collection;
    Progress::SetLastCollect(Today());
    if (currentReward < 0 || currentReward >= static_cast<int>(rewards.size())) {
        // Only reachable when the table is empty or was changed after ShowPanel.
        Log::Write("DailyChallangeScript: no reward for day " + std::to_string(currentReward));
        return;
    }
    Wallet::Current().Earn(rewards[currentReward]);
    if (GemShop::Instance) GemShop::Instance->CheckForVideo();
    if (Animator* a = at(dailyButtonAnimators, static_cast<std::size_t>(currentReward)))
        a->gameObject()->SetActive(true);
    ++currentReward;
    Progress::SetCurrentReward(currentReward);
    // A panel already on its way out (collected in the frame it removes itself) takes no
    // delayed call along: its effect would stay on screen with nobody left to remove it.
    if (gameObject()->pendingDestroy()) {
        if (dailyGemWonEffect) dailyGemWonEffect->Destroy();
        return;
    }
    if (dailyGemWonEffect) dailyGemWonEffect->SetActive(true);
    Invoke("DoDestuction", kDestructionDelay, [this] { DoDestuction(); });
}

void DailyChallangeScript::DoDestuction() {
    if (dailyGemWonEffect) dailyGemWonEffect->Destroy();
    gameObject()->Destroy();
}

}  // namespace sb
