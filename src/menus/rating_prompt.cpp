/*
 * Counts starts of the home screen in the stored progress and swaps the rating panel with the home
 * screen's flare when enough have passed. CountStart stops counting once the rated mark is
 * nonzero, and DontRateEverEverEverAgain sets that mark. Close changes the display alone, so the
 * count goes on after it.
 */
#include "menus/rating_prompt.h"

#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "platform/core/static_state.h"
#include "progress/progress.h"

namespace sb {
namespace {

constexpr int kStartsPerRatingPrompt = 3;

[[maybe_unused]] const bool registered =
    StaticState::Register([] { RatingPrompt::Instance = nullptr; });

// The home screen's flare, which the prompt covers.
SceneObject* flare() {
    return MainMenuScript::Instance ? MainMenuScript::Instance->flareEffect : nullptr;
}

}  // namespace

RatingPrompt* RatingPrompt::Instance = nullptr;

RatingPrompt::RatingPrompt() {
    OnMessage("DontRateEverEverEverAgain",
              [this](const std::string&) { DontRateEverEverEverAgain(); });
}

RatingPrompt::~RatingPrompt() {
    if (Instance == this) Instance = nullptr;
}

void RatingPrompt::Awake() {
    Instance = this;
}

void RatingPrompt::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void RatingPrompt::CountStart() {
    if (Progress::Rated() != 0) return;
    const int n = Progress::NumberOfStarts() + 1;
    // The stored count goes 1, 2, then back to 0 with the prompt shown, so prompts come on starts
    // 3, 6 and 9.
    if (n >= kStartsPerRatingPrompt) {
        Progress::SetNumberOfStarts(0);
        panels::Show(rateMenu);
        panels::Hide(flare());
    } else {
        Progress::SetNumberOfStarts(n);
    }
    Progress::Flush();
}

void RatingPrompt::DontRateEverEverEverAgain() {
    Progress::SetRated(1);
    Progress::Flush();
    Close();
}

void RatingPrompt::Close() {
    panels::Hide(rateMenu);
    panels::Show(flare());
}

}  // namespace sb
