// Moving on from a passage node: the three option slots, paying for a paid option, and the
// end of the chapter, as the chapter run answers them.
#include <optional>
#include <string>

#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/browser.h"
#include "platform/ui/ui.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"

namespace sb {

bool PassagScript::EndsChapter() const {
    return endsChapter || IsChapterEndName(gameObject()->name());
}

SceneObject* PassagScript::PriceTagOf(const Text& label) {
    SceneObject* button = label.gameObject() ? label.gameObject()->parent() : nullptr;
    if (!button || button->childCount() < 2) return nullptr;
    SceneObject* tag = button->GetChild(1);
    return tag->pendingDestroy() ? nullptr : tag;
}

ChapterRun::Move PassagScript::choose(int slot) {
    ChapterRun::Move move;
    if (!run) {
        move.kind = ChapterRun::Move::Moved;
        return move;
    }
    // The run follows the nodes as they show; a node asked to move on is where the reader is.
    if (const TemplatePassage* at = run->current(); !at || at->name != gameObject()->name())
        run->Arrive(gameObject()->name());
    move = run->Choose(slot, Wallet::Current());
    if (GemShop* shop = GemShop::Instance) {
        if (move.kind == ChapterRun::Move::ShortOf) shop->ShowShopPanelShortOf(move.gemsShort);
        if (move.paid > 0) shop->CheckForVideo();
    }
    return move;
}

bool PassagScript::MoveTo(std::size_t index) {
    if (chooseScripted(index)) return true;
    SceneObject* next = index < linkRefs.size() ? linkRefs[index] : nullptr;
    if (!next) {
        Log::Write("Passage " + gameObject()->name() + " has no link " + std::to_string(index));
        return false;
    }
    next->SetActive(true);
    gameObject()->SetActive(false);
    return true;
}

void PassagScript::OpenWebLink(std::size_t slot) {
    const std::string url = slot < webAddresses.size() ? webAddresses[slot] : "";
    if (!Browser::IsOpenable(url)) {
        Log::Warn("Passage " + gameObject()->name() + ": option " + std::to_string(slot + 1) +
                  " opens no web address the browser may open");
        return;
    }
    if (AudioManager::Instance) AudioManager::Instance->PlayClickSound();
    Browser::Current()->OpenURL(url);
}

void PassagScript::SelectOption0() {
    if (MainMenuScript::showingAd) return;
    // A branch's first option may open a web address; a plain passage's web links have
    // buttons of their own, and its tap moves on.
    if (optionsHolder && !webAddresses.empty() && !webAddresses[0].empty()) return OpenWebLink(0);
    // The chapter's gem is saved with the unlock that marks it paid, so a replay after an
    // abrupt end can neither pay it twice nor lose it.
    std::optional<GroupedWrites> chapterEnd;
    if (EndsChapter() && run) chapterEnd.emplace();
    const ChapterRun::Move move = choose(0);
    if (move.kind == ChapterRun::Move::ShortOf) return;
    if (move.kind != ChapterRun::Move::Ended) {
        if (EndsChapter()) {
            Log::Write("Passage " + gameObject()->name() +
                       " ends no chapter: it has no chapter run");
            return;
        }
        if (AudioManager::Instance) AudioManager::Instance->PlayTextClickSound();
        MoveTo(0);
        return;
    }
    const int n = run->chapterIndex() + 1;
    MainMenuScript* menu = MainMenuScript::Instance;
    if (ChapterList* list = ChapterList::Instance) {
        if (move.firstFinish) list->ShowChapterDoneMenu();
        list->SetChapterUnlockTime(n);
    }
    Progress::Flush();
    chapterEnd.reset();
    if (menu) menu->GoHome();
    if (RefScript::Instance) RefScript::Instance->DeactivateAll();
}

void PassagScript::SelectOption(int slot) {
    const std::size_t at = static_cast<std::size_t>(slot);
    if (slot < 0 || at >= options.size() || !options[at]) {
        Log::Write("Passage " + gameObject()->name() + " has no option " + std::to_string(slot));
        return;
    }
    if (at < webAddresses.size() && !webAddresses[at].empty()) return OpenWebLink(at);
    if (choose(slot).kind == ChapterRun::Move::ShortOf) return;
    if (MoveTo(static_cast<std::size_t>(slot)) && AudioManager::Instance)
        AudioManager::Instance->PlayClickSound();
}

void PassagScript::SelectOption1() {
    SelectOption(1);
}
void PassagScript::SelectOption2() {
    SelectOption(2);
}

}  // namespace sb
