// What an active passage node does: its activation, the taps it reacts to, typing its
// text, setting up the stage for a scene change, and the sound cues of its action lists.
#include <algorithm>
#include <string>
#include <vector>

#include "changeroom/game_control.h"
#include "localisation/text_manager.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/unicode.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "progress/reading_progress.h"
#include "stage/audio_manager.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "story/passage_view.h"

namespace sb {

std::string PassagScript::StandInName(const std::string& field, bool arabic) {
    constexpr const char* kKey = "stranger";
    std::string word = kStandIn;
    for (const std::string& key : {std::string(kKey) + "_" + field, std::string(kKey)})
        if (std::string text = TextManager::GetText(key); text != key) {
            word = std::move(text);
            break;
        }
    // Names on the stage are kept shaped, in display order.
    return arabic ? ArabicFixer::Fix(word, false) : word;
}

namespace {

// An option label as the player reads it: in Arabic the characters' names are the Arabic
// name set's.
std::string withStageNames(const std::string& label) {
    RefScript* stage = RefScript::Instance;
    return PassagScript::isArabic && stage ? stage->ReplaceArabicNames(label, "") : label;
}

// The text split into its characters (code points), each as UTF-8.
std::vector<std::string> glyphsOf(const std::string& text) {
    std::vector<std::string> out;
    for (char32_t c : Unicode::CodePoints(text)) out.push_back(Unicode::EncodeUtf8(c));
    return out;
}

}  // namespace

bool PassagScript::ReceiveMessage(const std::string& operation, const std::string& argument) {
    // One table for every node: a chapter holds many, and starting it must stay cheap.
    static const std::pair<const char*, void (PassagScript::*)()> operations[] = {
        {"SelectOption0", &PassagScript::SelectOption0},
        {"SelectOption1", &PassagScript::SelectOption1},
        {"SelectOption2", &PassagScript::SelectOption2},
        {"ActivateItems", &PassagScript::ActivateItems},
        {"StopTalking", &PassagScript::StopTalking},
        {"IncomingCall", &PassagScript::IncomingCall},
        {"OutgoingCall", &PassagScript::OutgoingCall},
        {"SchoolRing", &PassagScript::SchoolRing},
        {"Knocking", &PassagScript::Knocking},
        {"StopRinging", &PassagScript::StopRinging},
        {"SuspensfulMusic", &PassagScript::SuspensfulMusic},
        {"StopSuspensfulMusic", &PassagScript::StopSuspensfulMusic},
    };
    for (auto& [name, op] : operations)
        if (operation == name) {
            Engine::Guard(name, [this, op = op] { (this->*op)(); });
            return true;
        }
    // The slots of a list past the first three, and the options that open a web address.
    const bool select = operation.rfind("SelectOption", 0) == 0;
    if (select || operation == "OpenWebLink") {
        const std::string digits = select ? operation.substr(12) : argument;
        const bool number = !digits.empty() && digits.size() < 6 &&
                            digits.find_first_not_of("0123456789") == std::string::npos;
        if (number) {
            const std::size_t slot = std::stoul(digits);
            Engine::Guard(select ? "SelectOption" : "OpenWebLink", [this, slot, select] {
                if (select)
                    SelectOption(static_cast<int>(slot));
                else
                    OpenWebLink(slot);
            });
            return true;
        }
    }
    return Component::ReceiveMessage(operation, argument);
}

void PassagScript::OnEnable() {
    activatedInFrame_ = engine().frameCount();
    if (AudioManager::Instance) cueMark_ = AudioManager::Instance->cuesStarted();
    RefScript* stage = RefScript::Instance;
    MainMenuScript* menu = MainMenuScript::Instance;

    if (!OnStartEvent.empty()) OnStartEvent.Invoke(gameObject());
    ChapterScript::currentPassage = this;
    // Shown again in place (a hook opened, a link's setter run) it is the same showing.
    const Again again = again_;
    again_ = Again::No;
    if (again == Again::No) {
        revealed_.clear();
        recordShown();
    }
    if (again != Again::Keep) story().Shown(gameObject()->name());
    if (chapterTemplate && !playScript()) return;

    if (isChangeCharsDefaultClothes == -1) {
        if (GameControl::Instance) GameControl::Instance->EquipDefaultClothes();
        if (stage) stage->ResetAllCharsClothes();
    } else if (isChangeCharsDefaultClothes >= 1) {
        if (stage) stage->EquipAltClothes();
    }

    if (charName != "Narrator") {
        myChar = stage ? stage->GetCharScript(charName) : nullptr;
        StopTalking();
    }
    if (isArabic && stage) text = stage->ReplaceArabicNames(text, "");

    if (isChangeScene || isChangeRoom) {
        if (stage) stage->CenterCamera();
        if (isChangeScene) {
            ActivateItems();
        } else if (GameControl::Instance) {
            Reading::skipping = false;
            GameControl::Instance->ShowChangeRoom();
            GameControl::Instance->nodeToContinueFromAfterChange = this;
        }
    } else if (!optionsHolder) {
        StyleForReading(*this);
        if (Reading::skipping &&
            ((!readBefore_ && !ReadingProgress::SkipUnread()) || EndsChapter()))
            Reading::skipping = false;
        showPage(0);
        if (stage) {
            stage->FocusCamera(charName);
            // A tap moves on to the one passage this leads to: what that brings on stage (a
            // change of scene its items, a choice its speaker) is prepared while this reads.
            PassagScript* next = linkRefs.size() == 1 && linkRefs[0]
                                     ? linkRefs[0]->GetComponent<PassagScript>()
                                     : nullptr;
            std::vector<std::string> coming;
            if (next && next->isChangeScene)
                coming = next->itemsToActivate;
            else if (next && !next->isChangeRoom && next->links.size() > 1)
                coming = {next->charName};
            stage->ExpectItems(coming);
        }
    } else {
        // A choice stops skipping, unless the player asked it to go on after the choice.
        if (!ReadingProgress::SkipAfterChoices()) Reading::skipping = false;
        StyleForReading(*this);
        if (stage) {
            stage->ActivateItem(charName);
            stage->FocusCamera(charName);
        }
        showPage(0);
    }

    // Until the story has named the speaker, the tag says the stand-in of the language;
    // the stage still knows who speaks.
    const std::string field = speakerStandIn ? RefScript::FieldNameOf(charName) : "";
    if (isArabic && charNameDisplay && stage) {
        charName = stage->ReplaceArabicNames(charName, charName);
        charNameDisplay->SetText(charName);
    }
    if (speakerStandIn && charNameDisplay) charNameDisplay->SetText(StandInName(field, isArabic));
    topLimit = engine().screenSize().y * 0.8f;
    if (MainMenuScript::isDebug && menu && menu->debugText)
        menu->debugText->SetText(gameObject()->name());
    if (GemShop::Instance) GemShop::Instance->CheckForVideoAndActivateButton();
    if (!isChangeScene && !isChangeRoom) Reading::Voice(*this);
}

const std::string& PassagScript::PageText() const {
    return page < pages.size() ? pages[page] : text;
}

void PassagScript::showPage(std::size_t index) {
    page = pages.empty() ? 0 : std::min(index, pages.size() - 1);
    if (!optionsHolder) {
        animateText = true;
        checkForInput = true;
        // A node shown again in the same chapter (a story loop) types from an empty box.
        if (contentDisplay) contentDisplay->SetText("");
        StartRoutine(isArabic ? AnimateTextArabic() : AnimateText());
        return;
    }
    // A branch shows each page at once; taps turn its pages until the options come.
    animateText = false;
    if (contentDisplay) contentDisplay->SetText(PageText());
    checkForInput = !OnLastPage();
    if (OnLastPage())
        showOptions();
    else
        optionsHolder->SetActive(false);
}

void PassagScript::tapOn() {
    if (!OnLastPage()) {
        if (AudioManager::Instance) AudioManager::Instance->PlayTextClickSound();
        showPage(page + 1);
        return;
    }
    SelectOption0();
}

void PassagScript::showOptions() {
    // The options as the run has them: labels naming the characters as the passage text
    // does, and no price tag on a bought one.
    const std::vector<ChapterRun::Option> shown =
        run ? run->Options() : std::vector<ChapterRun::Option>{};
    for (std::size_t i = 0; i < options.size() && i < shown.size(); ++i) {
        Text* label = options[i];
        if (!label) continue;
        if (label->text() != shown[i].label) label->SetText(shown[i].label);
        SceneObject* tag = PriceTagOf(*label);
        if (tag && shown[i].bought) {
            tag->SetActive(false);
            tag->Destroy();
        }
    }
    optionsHolder->SetActive(true);
}

void PassagScript::recordShown() {
    if (!run) return;
    if (!run->labelAsShown) run->labelAsShown = withStageNames;
    run->Arrive(gameObject()->name());
    readBefore_ = run->ReadBefore();
}

void PassagScript::SkipIfRead() {
    if (!Reading::skipping || optionsHolder || isChangeScene || isChangeRoom) return;
    if ((!readBefore_ && !ReadingProgress::SkipUnread()) || EndsChapter()) {
        Reading::skipping = false;
        return;
    }
    if (animateText) {
        animateText = false;
        if (contentDisplay) contentDisplay->SetText(PageText());
        return;  // the typing routine ends and hands over to typed()
    }
    StartRoutine(skipOn());
}

void PassagScript::typed() {
    if (!checkForInput) return;
    if (Reading::skipping) {
        SkipIfRead();
    } else if (ReadingProgress::AutoForward() && !EndsChapter()) {
        StartRoutine(autoForward());
    }
}

Routine PassagScript::autoForward() {
    double left = Reading::AutoForwardWait(Unicode::Length(PageText()));
    while (left > 0) {
        co_await NextFrame();
        if (!Reading::StoryWaits()) left -= engine().deltaTime();
    }
    // A tap may have moved on already, or the Skip control taken over.
    if (checkForInput && !animateText && !Reading::skipping && gameObject()->activeInHierarchy())
        tapOn();
}

Routine PassagScript::skipOn() {
    double left = Reading::kSkipStep;
    while (left > 0) {
        co_await NextFrame();
        if (!Reading::StoryWaits()) left -= engine().deltaTime();
    }
    if (Reading::skipping && checkForInput && gameObject()->activeInHierarchy()) tapOn();
}

void PassagScript::OnDisable() {
    if (!OnDisableEvent.empty()) OnDisableEvent.Invoke(gameObject());
}

void PassagScript::Update() {
    const Input& in = engine().input();
    if (!in.primaryPressedThisFrame()) return;
    // The press that brought this node up (an option button) is not a tap on it.
    if (engine().frameCount() == activatedInFrame_) return;
    if (in.pointerPosition().y >= topLimit) return;
    if (Reading::StoryWaits()) return;
    // A press on a button beside the text (a web link) is that button's, not a tap on.
    for (SceneObject* hit = engine().ObjectAt(in.pointerPosition()); hit; hit = hit->parent())
        if (hit->GetComponent<Button>()) return;
    // Nor is a press a control of another screen took: the close control of a panel that
    // covered the story until this frame.
    for (const SceneObject* o = in.pressedObject(); o; o = o->parent()) {
        if (o == gameObject()) break;
        if (o->GetComponent<Button>()) return;
    }
    if (!checkForInput) return;
    // A tap while the Skip control runs stops it, and moves nothing on.
    if (Reading::skipping) {
        Reading::skipping = false;
        return;
    }
    if (animateText) {
        animateText = false;
        if (contentDisplay) contentDisplay->SetText(PageText());
        if (AudioManager::Instance) AudioManager::Instance->PlayTextClickSound();
        return;
    }
    tapOn();
}

Routine PassagScript::AnimateText() {
    if (myChar) myChar->StartTalking(emotion);
    const std::string& shown = PageText();
    const std::vector<std::string> glyphs = glyphsOf(shown);
    const Reading::Rate rate = Reading::RateOf(ReadingProgress::Speed());
    // A skipped passage, or instant text, shows whole at once.
    if ((rate.instant || Reading::skipping) && contentDisplay) contentDisplay->SetText(shown);
    for (std::size_t i = 0;
         i < glyphs.size() && animateText && !rate.instant && !Reading::skipping;) {
        for (std::size_t n = 0; n < rate.glyphs && i < glyphs.size(); ++n, ++i)
            if (contentDisplay) contentDisplay->Append(glyphs[i]);
        for (int f = 0; f < rate.frames; ++f) co_await EndOfFrame();
        while (Reading::StoryWaits() && animateText) co_await NextFrame();
    }
    animateText = false;
    StopTalking();
    typed();
}

Routine PassagScript::AnimateTextArabic() {
    if (myChar) myChar->StartTalking(emotion);
    // Shaped Arabic is stored in display order: the line grows from its right end.
    const std::string& shown = PageText();
    const std::vector<std::string> glyphs = glyphsOf(shown);
    const Reading::Rate rate = Reading::RateOf(ReadingProgress::Speed());
    if ((rate.instant || Reading::skipping) && contentDisplay) contentDisplay->SetText(shown);
    for (std::size_t i = glyphs.size();
         i > 0 && animateText && !rate.instant && !Reading::skipping;) {
        for (std::size_t n = 0; n < rate.glyphs && i > 0; ++n, --i)
            if (contentDisplay) contentDisplay->Prepend(glyphs[i - 1]);
        for (int f = 0; f < rate.frames; ++f) co_await EndOfFrame();
        while (Reading::StoryWaits() && animateText) co_await NextFrame();
    }
    animateText = false;
    StopTalking();
    typed();
}

void PassagScript::ActivateItems() {
    if (RefScript* stage = RefScript::Instance) {
        stage->DeactivateAll();
        for (const std::string& item : itemsToActivate) stage->ActivateItem(item);
    }
    // A new location covers the stage with the splash, which moves on when it ends.
    if (MainMenuScript::showingAd) return;
    MoveTo(0);
}

void PassagScript::StopTalking() {
    if (myChar) myChar->StopTalking(emotion);
}

void PassagScript::startCue(void (AudioManager::*play)()) {
    AudioManager* audio = AudioManager::Instance;
    if (!audio) return;
    (audio->*play)();
    cueMark_ = audio->cuesStarted();
}

void PassagScript::IncomingCall() {
    startCue(&AudioManager::PlayRingingSound);
}
void PassagScript::OutgoingCall() {
    startCue(&AudioManager::PlayOutgoingSound);
}
void PassagScript::SchoolRing() {
    startCue(&AudioManager::PlaySchoolRingSound);
}
void PassagScript::Knocking() {
    startCue(&AudioManager::PlayKnockingSound);
}
// A passage stops the cue that sounded while it showed, its own or an earlier one, but
// never one started by another passage since: a passage is left after the next one is
// active, and of two ringing passages in a row the second keeps ringing.
void PassagScript::StopRinging() {
    AudioManager* audio = AudioManager::Instance;
    if (!audio || audio->cuesStarted() != cueMark_) return;
    audio->StopRinging();
}
void PassagScript::SuspensfulMusic() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySuspensfulMusic();
}
void PassagScript::StopSuspensfulMusic() {
    if (AudioManager::Instance) AudioManager::Instance->StopSuspensfulMusic();
}

}  // namespace sb
