/*
 * Keeps one object of a list visible and moves that choice with wrap-around on messages, presses
 * and drags. Awake hides the whole list and shows the stored choice without telling the
 * controller. Each later step hides the old item, moves currentItem, shows the new one and then
 * notifies, so the carousel and GameControl receive the same index.
 */
#include "changeroom/change_menu_item_swap.h"

#include <string>

#include "changeroom/game_control.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "progress/progress.h"

namespace sb {

// Awake runs once, when the carousel is first active: the set-up reads the stored choice
// then and never again.
void ChangeMenuItemSwap::Awake() {
    OnMessage("NextItem", [this](const std::string&) { NextItem(); });
    OnMessage("PreviousItem", [this](const std::string&) { PreviousItem(); });
    if (isHair)
        currentItem = Progress::LastUsedHair();
    else if (isOutfit)
        currentItem = Progress::LastUsedOutfit();
    else if (isLips)
        currentItem = Progress::LastUsedLips();
    // An empty list keeps the stored index as it is; show() then ignores it.
    if (!items.empty() && (currentItem < 0 || currentItem >= static_cast<int>(items.size()))) {
        Log::Write("ChangeMenuItemSwap " + gameObject()->name() + ": stored item " +
                   std::to_string(currentItem) + " is outside its " + std::to_string(items.size()) +
                   " items: showing the first");
        currentItem = 0;
    }
    // The scene may leave several items active, so all are hidden before one is shown.
    for (std::size_t i = 0; i < items.size(); ++i) show(static_cast<int>(i), false);
    show(currentItem, true);
}

void ChangeMenuItemSwap::show(int index, bool on) const {
    if (index >= 0 && index < static_cast<int>(items.size()) && items[index])
        items[index]->SetActive(on);
}

// Does nothing while no controller is live or when no kind is set.
void ChangeMenuItemSwap::notify() const {
    GameControl* game = GameControl::Instance;
    if (!game || !(isHair || isOutfit || isLips)) return;
    if (isHair)
        game->ChangeHair(currentItem);
    else if (isOutfit)
        game->ChangeOutfit(currentItem);
    else
        game->ChangeLips(currentItem);
}

void ChangeMenuItemSwap::NextItem() {
    if (items.empty()) return;  // nothing to show, nothing to choose
    show(currentItem, false);
    // With three items, 2 becomes 3 and wraps to 0.
    if (++currentItem >= static_cast<int>(items.size())) currentItem = 0;
    show(currentItem, true);
    notify();
}

void ChangeMenuItemSwap::PreviousItem() {
    if (items.empty()) return;
    show(currentItem, false);
    // With three items, 0 becomes -1 and wraps to 2.
    if (--currentItem < 0) currentItem = static_cast<int>(items.size()) - 1;
    show(currentItem, true);
    notify();
}

void ChangeMenuItemSwap::OnPointerDown(const PointerEvent& e) {
    startX = e.position.x;
    NextItem();
}

void ChangeMenuItemSwap::OnEndDrag(const PointerEvent& e) {
    // A release exactly at startX counts as forward.
    if (e.position.x < startX)
        PreviousItem();
    else
        NextItem();
}

}  // namespace sb
