// The chapter list: one chapter shown at a time, each button open, waiting or locked as
// the saved progress says; the first-finish reward.
#include "menus/chapter_list.h"

#include <exception>
#include <stdexcept>

#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "story/chapter_control.h"
#include "story/chapter_script.h"

namespace sb {

using panels::Hide;
using panels::Show;

namespace {

constexpr double kChapterDoneDelay = 1.3;
constexpr double kGemFlightDelay = 0.5;
constexpr const char* kComingSoon = "ComingSoon";

// Puts both statics back to the values their definitions below give them, so a change to either
// initial value has to be made in both places.
[[maybe_unused]] const bool registered = StaticState::Register([] {
    ChapterList::Instance = nullptr;
    ChapterList::fiveHours = TimeSpan::FromHours(MainMenuScript::kWaitHours);
});

}  // namespace

ChapterList* ChapterList::Instance = nullptr;
TimeSpan ChapterList::fiveHours = TimeSpan::FromHours(MainMenuScript::kWaitHours);

ChapterList::ChapterList() {
    // Scene controls, animation events and delayed calls reach these by name.
    auto on = [this](const char* name, void (ChapterList::*op)()) {
        // The handler drops the message text, so only methods without parameters fit this table;
        // ProcessChapterIndex, which needs an index, is not reachable this way.
        OnMessage(name, [this, op](const std::string&) { (this->*op)(); });
    };
    on("CheckUnlockedChapters", &ChapterList::CheckUnlockedChapters);
    on("NextChapter", &ChapterList::NextChapter);
    on("PreviousChapter", &ChapterList::PreviousChapter);
    on("ShowChaptersMenu", &ChapterList::ShowChaptersMenu);
    on("CloseChaptersMenu", &ChapterList::CloseChaptersMenu);
    on("ShowChapterDoneMenu", &ChapterList::ShowChapterDoneMenu);
    on("ShowChapterDoneDelay", &ChapterList::ShowChapterDoneDelay);
    on("FinishChapter", &ChapterList::FinishChapter);
    on("BuyChapter", &ChapterList::BuyChapter);
}

ChapterList::~ChapterList() {
    // The check keeps a list that is torn down late from clearing the pointer after another
    // instance has taken it over in Awake.
    if (Instance == this) Instance = nullptr;
}

void ChapterList::Awake() {
    Instance = this;
}

void ChapterList::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

MainMenuScript* ChapterList::home() const {
    return MainMenuScript::Instance;
}

SceneObject* ChapterList::buttonPart(int index, const char* part) const {
    // An index out of range or an empty slot gives null without a log line; only a missing child
    // is logged.
    if (index < 0 || index >= static_cast<int>(chapterButtons.size()) || !chapterButtons[index])
        return nullptr;
    SceneObject* o = chapterButtons[index]->Find(part);
    if (!o) Log::Write("Chapter button " + std::to_string(index) + " has no \"" + part + "\"");
    return o;
}

// Hides all the buttons, shows one, then picks its state in order: first chapter, unlocked and
// past its moment, unlocked but waiting, bought early, locked. It leaves currentChapterIndex
// alone, so callers move that first.
void ChapterList::ProcessChapterIndex(int index) {
    if (index < 0 || index >= static_cast<int>(chapterButtons.size())) {
        Log::Write("ProcessChapterIndex: no chapter button " + std::to_string(index));
        return;
    }
    ChapterControl::currentChapterID = index;
    for (SceneObject* b : chapterButtons) Hide(b);
    SceneObject* button = chapterButtons[index];
    if (!button) return;
    Show(button);
    // The placeholder stands for no chapter, so it leaves before its parts are looked up and its
    // progress is read.
    if (button->name() == kComingSoon) return;

    SceneObject* lock = buttonPart(index, "Lock");
    SceneObject* play = buttonPart(index, "Play");
    SceneObject* timer = buttonPart(index, "Timer");
    // The first chapter is open whatever the store says, and it never gets a timer.
    if (index == 0) {
        Hide(lock);
        Show(play);
        Hide(timer);
        return;
    }
    if (Progress::ChapterUnlocked(index)) {
        Hide(lock);
        // A chapter unlocked without a readable moment (the store was changed from
        // outside) is treated as open: the player never loses a chapter they reached.
        std::optional<DateTime> moment = Progress::ChapterUnlockTime(index);
        unlockTime = moment.value_or(DateTime());
        // The comparison is strict: at the exact unlock moment the chapter still counts as
        // waiting.
        if (DateTime::Now() > unlockTime) {
            Hide(timer);
            Show(play);
            Progress::SetHasActiveTimer(0);
            return;
        }
        if (!Progress::ChapterBought(index)) {
            Show(timer);
            Hide(play);
            // Cleared first, so that a button without a timer text leaves null here and not the
            // label of a chapter shown earlier.
            timerDisplayToUpdate = nullptr;
            if (timer && timer->childCount() > 0)
                timerDisplayToUpdate = timer->GetChild(0)->GetComponent<Text>();
            chapterOnTimerId = index;
            // Started last, once the unlock moment, the label and the chapter id all describe this
            // button.
            StartRoutine(RefreshTimer());
            return;
        }
        // The unlock moment is still ahead, but the chapter was bought, so it opens without a
        // countdown.
        Show(play);
        Hide(lock);
        Hide(timer);
        return;
    }
    // A locked chapter can be played only in debug mode, where the lock is hidden too. Without a
    // home, debug counts as off.
    const bool debug = home() && home()->_isDebug;
    if (play)
        if (auto* b = play->GetComponent<Button>()) b->interactable = debug;
    panels::SetShown(lock, !debug);
    Hide(timer);
}

void ChapterList::CheckUnlockedChapters() {
    panels::Tell("NativeADControl", "HideMainMenuNativeAD");
    currentChapterIndex = 0;
    // Runs to the end without stopping at a gap: with chapters 1 and 3 unlocked and 2 not, the
    // list opens on 3. If none is unlocked it stays on 0.
    for (int i = 1; i < static_cast<int>(chapterButtons.size()); ++i)
        if (Progress::ChapterUnlocked(i)) currentChapterIndex = i;
    ProcessChapterIndex(currentChapterIndex);
}

void ChapterList::NextChapter() {
    // The bound counts every entry, a placeholder included: with five entries the last index
    // reached is 4, and there is no wrap to the first.
    if (currentChapterIndex + 1 < static_cast<int>(chapterButtons.size())) {
        ++currentChapterIndex;
        ProcessChapterIndex(currentChapterIndex);
    }
}

void ChapterList::PreviousChapter() {
    if (currentChapterIndex - 1 >= 0) {
        --currentChapterIndex;
        ProcessChapterIndex(currentChapterIndex);
    }
}

void ChapterList::ShowChaptersMenu() {
    MainMenuScript* m = home();
    if (!m) return;
    Show(m->chapterMenu);
    Hide(m->flareEffect);
    Hide(m->mainMenuEffect);
}

void ChapterList::CloseChaptersMenu() {
    MainMenuScript* m = home();
    if (!m) return;
    Hide(m->chapterMenu);
    Show(m->flareEffect);
    Show(m->mainMenuEffect);
    panels::Tell("NativeADControl", "ShowMainMenuNativeAD");
}

void ChapterList::ShowChapterDoneMenu() {
    // The gems are credited at once, so the reward does not depend on the delayed popup being
    // shown.
    Wallet::Current().Earn(MainMenuScript::kChapterGems);
    Invoke("ShowChapterDoneDelay", kChapterDoneDelay, [this] { ShowChapterDoneDelay(); });
    if (GemShop::Instance) GemShop::Instance->CheckForVideo();
}

void ChapterList::ShowChapterDoneDelay() {
    Show(chapterDoneMenu);
    // The gem flies 0.5 s after the popup, about 1.8 s after the reward. The shop is looked up
    // when the call fires, as it may be gone by then.
    Invoke("AnimateGem", kGemFlightDelay, [] {
        if (GemShop::Instance) GemShop::Instance->AnimateGem();
    });
}

// Activates the first direct child with that name; deeper objects are not searched. Both failures
// are thrown and caught here, so a caller sees only a log line.
void ChapterList::FinishChapter() {
    try {
        ChapterScript* chapter = ChapterScript::Instance;
        if (!chapter || !chapter->gameObject()) throw std::runtime_error("no chapter is playing");
        for (const auto& child : chapter->gameObject()->children()) {
            if (child->name() == "chapterend") {
                child->SetActive(true);
                return;
            }
        }
        throw std::runtime_error("the chapter has no passage \"chapterend\"");
    } catch (const std::exception& e) {
        Log::Write(std::string("FinishChapter: ") + e.what());
    }
}

}  // namespace sb
