// The change room's flow and the main character's look: set-up, choices, dressing the
// preview and Emma, storing the look, opening and closing around a passage.
#include <algorithm>
#include <string>

#include "changeroom/game_control.h"
#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/host_channel.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "stage/audio_manager.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb {
namespace {

// Hides the whole list before showing one entry. An index outside the list, or a null entry,
// therefore leaves nothing visible.
void showOnly(const std::vector<SceneObject*>& list, int index) {
    for (SceneObject* o : list)
        if (o) o->SetActive(false);
    if (index >= 0 && static_cast<std::size_t>(index) < list.size() && list[index])
        list[index]->SetActive(true);
}

void showEyes(SpriteRenderer* left, SpriteRenderer* right, const EyesSprites& e, bool crossed) {
    if (left) left->sprite = crossed ? e.eyeR : e.eyeL;
    if (right) right->sprite = crossed ? e.eyeL : e.eyeR;
}

// An index that lies outside its list goes back to the first item.
int within(int index, std::size_t size, const char* what) {
    // An empty list has no first item to fall back to, so the index comes back unchanged. Code
    // that then subscripts the list must test it for emptiness itself.
    if (size == 0 || (index >= 0 && static_cast<std::size_t>(index) < size)) return index;
    Log::Write(std::string("Stored ") + what + " " + std::to_string(index) + " is outside its " +
               std::to_string(size) + " items: using the first");
    return 0;
}

SceneObject* chapterRoot() {
    return ChapterScript::Instance ? ChapterScript::Instance->gameObject() : nullptr;
}

// Switches just the canvas, so the chapter's object stays active while the change room covers it.
// Without a chapter or a canvas nothing happens.
void drawChapter(bool on) {
    if (SceneObject* root = chapterRoot())
        if (auto* canvas = root->GetComponent<Canvas>()) canvas->enabled = on;
}

}  // namespace

void GameControl::keepIndicesInLists() {
    eyesID = within(eyesID, eyes.size(), "eye style");
    // The longer of the two lists sets the limit. With five preview hairs and three on the stage,
    // index 4 is kept, and showOnly then leaves the stage figure without visible hair.
    hairID = within(hairID, std::max(previewHairs.size(), mainCharHairs.size()), "hair style");
    lipsID = within(lipsID, std::max(previewLips.size(), mainCharLips.size()), "lips style");
    outfitID = within(outfitID, outfits.size(), "outfit");
}

// Overwrites the current choices, so those not yet saved are lost.
void GameControl::readStoredLook() {
    eyesID = Progress::LastUsedEyes();
    hairID = Progress::LastUsedHair();
    lipsID = Progress::LastUsedLips();
    outfitID = Progress::LastUsedOutfit();
    keepIndicesInLists();
}

// Relies on readStoredLook having run, since outfits is subscripted without a range check. The
// eyes are left to the callers.
void GameControl::dressPreview() {
    showOnly(previewHairs, hairID);
    showOnly(previewLips, lipsID);
    if (previewChar && !outfits.empty()) previewChar->clothesRends.SetNewClothes(outfits[outfitID]);
}

void GameControl::OnEnable() {
    SwapItemTabs(0);
}

void GameControl::Start() {
    // The flag makes the set-up run once per controller; a second call returns here and leaves the
    // current choices alone.
    if (setUp_) return;
    setUp_ = true;
    readStoredLook();
    dressPreview();
    if (!eyes.empty()) showEyes(previewEyeLRend, previewEyeRRend, eyes[eyesID], false);
    ApplyChangesToMainChar();
    if (changeRoom) changeRoom->SetActive(false);
    if (AudioManager* audio = AudioManager::Instance) {
        // The stored value works as a mute flag: nonzero mutes, zero enables.
        if (Progress::MusicOn() != 0)
            audio->MuteAudio();
        else
            audio->EnableAudio();
    }
}

// Goes back to the look in storage, for the preview and for Emma, and drops choices that were not
// saved.
void GameControl::EquipDefaultClothes() {
    readStoredLook();
    dressPreview();
    if (!eyes.empty()) showEyes(previewEyeLRend, previewEyeRRend, eyes[eyesID], true);
    ApplyChangesToMainChar();
    Progress::Flush();
}

// Puts the current choices on Emma. The indices are checked again first because they are public
// and may have changed since they were read.
void GameControl::ApplyChangesToMainChar() {
    keepIndicesInLists();
    showOnly(mainCharHairs, hairID);
    for (SceneObject* lips : mainCharLips) {
        if (!lips) continue;
        lips->SetActive(false);
        // Names follow visibility: the chosen lips object alone in this list is called "Usta", so
        // the name tells it from the others. With no valid choice none of them carries it.
        lips->SetName("Unused");
    }
    if (lipsID >= 0 && static_cast<std::size_t>(lipsID) < mainCharLips.size() &&
        mainCharLips[lipsID]) {
        mainCharLips[lipsID]->SetActive(true);
        mainCharLips[lipsID]->SetName("Usta");
    }
    if (mainChar && !outfits.empty()) mainChar->clothesRends.SetNewClothes(outfits[outfitID]);
    if (!eyes.empty()) showEyes(mainCharEyeLRend, mainCharEyeRRend, eyes[eyesID], true);
}

void GameControl::ChangeHair(int id) {
    // A bad index would be stored on confirm and select nothing at the next start.
    if (id < 0 || static_cast<std::size_t>(id) >= previewHairs.size()) {
        Log::Write("ChangeHair: no hair style " + std::to_string(id));
        return;
    }
    // This changes the index and the preview; Emma keeps her old hair until ApplyChangesToMainChar
    // runs.
    hairID = id;
    showOnly(previewHairs, id);
}

void GameControl::ChangeLips(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= previewLips.size()) {
        Log::Write("ChangeLips: no lips style " + std::to_string(id));
        return;
    }
    showOnly(previewLips, id);
    lipsID = id;
}

void GameControl::ChangeOutfit(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= outfits.size()) {
        Log::Write("ChangeOutfit: no outfit " + std::to_string(id));
        return;
    }
    // A missing preview figure does not block the choice: the index is still taken and can be
    // saved.
    if (previewChar) previewChar->clothesRends.SetNewClothes(outfits[id]);
    outfitID = id;
}

void GameControl::ChangeEyes(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= eyes.size()) {
        Log::Write("ChangeEyes: no eye style " + std::to_string(id));
        return;
    }
    showEyes(previewEyeLRend, previewEyeRRend, eyes[id], true);
    eyesID = id;
}

// Sets all four indices before the single Flush, so the look is flushed as a whole.
void GameControl::SaveLastUsedItem() {
    Progress::SetLastUsedHair(hairID);
    Progress::SetLastUsedLips(lipsID);
    Progress::SetLastUsedOutfit(outfitID);
    Progress::SetLastUsedEyes(eyesID);
    Progress::Flush();
}

// Switches everything off before switching one pair on, so a bad id leaves every button inactive
// and its page closed. The loop runs over buttons; tabs may be shorter, but a tab without a button
// is not touched here.
void GameControl::SwapItemTabs(int id) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]) buttons[i]->sprite = inactiveButton;
        if (i < tabs.size() && tabs[i]) tabs[i]->SetActive(false);
    }
    if (id < 0 || static_cast<std::size_t>(id) >= buttons.size()) return;
    if (buttons[id]) buttons[id]->sprite = activeButton;
    if (static_cast<std::size_t>(id) < tabs.size() && tabs[id]) tabs[id]->SetActive(true);
}

void GameControl::ShowChangeRoom() {
    if (changeRoom) changeRoom->SetActive(true);
    checkCharacter();
}

// Records the camera position, Emma's place and her active state for ContinueStory to restore.
// Call it once per opening: a second call before ContinueStory would record the change-room pose
// in place of the stage's.
void GameControl::checkCharacter() {
    RefScript* stage = RefScript::Instance;
    SceneObject* emma = stage ? stage->emmaChar : nullptr;
    if (stage && stage->mainCam) tmpposCam = stage->mainCam->position();
    if (emma) {
        // Both values must be taken before she is activated and moved below. The place is kept in
        // local coordinates, matching the SetLocalPosition that restores it.
        tmppos = emma->localPosition();
        isEmmaActive = emma->activeInHierarchy();
        emma->SetActive(true);
        if (stage->leftCharPos) {
            Vec3 slot = stage->leftCharPos->position();
            emma->SetPosition({slot.x + stage->camOffset, slot.y, -10});
        }
    } else {
        Log::Write("checkCharacter: the stage has no Emma");
    }
    // Without Emma the passage must still leave the screen to the change room.
    drawChapter(false);
}

void GameControl::HideChangeRoom() {
    if (changeRoom) changeRoom->SetActive(false);
}

// Saves the look and dresses Emma before the waiting passage goes on, then undoes what
// checkCharacter did to Emma, the canvas and the camera.
void GameControl::ContinueStory() {
    RefScript* stage = RefScript::Instance;
    SceneObject* emma = stage ? stage->emmaChar : nullptr;
    SaveLastUsedItem();
    ApplyChangesToMainChar();
    if (emma) {
        // Leaves her active whatever she was before; her recorded state is put back further down.
        emma->SetActive(false);
        emma->SetActive(true);
    }
    if (changeRoom) changeRoom->SetActive(false);
    if (nodeToContinueFromAfterChange) {
        nodeToContinueFromAfterChange->gameObject()->SendMessage("SelectOption0");
        if (changeRoom) changeRoom->SetActive(false);
    }
    // Cleared so that a later call does not pick the option a second time.
    nodeToContinueFromAfterChange = nullptr;
    // The recorded state comes first; a Narrator passage then overrides it and hides her.
    if (emma) emma->SetActive(isEmmaActive);
    if (PassagScript::Instance && PassagScript::Instance->charName == "Narrator" && emma) {
        Log::Write(std::string("Ugasi karaktera!!!!") + (emma->activeSelf() ? "True" : "False"));
        emma->SetActive(false);
    }
    drawChapter(true);
    if (emma) emma->SetLocalPosition(tmppos);
    if (stage && stage->mainCam) stage->mainCam->SetPosition(tmpposCam);
    // The ad request comes after the stage is restored, so a HostError here costs no more than the
    // click sound.
    try {
        AdManager::ShowInterstitial();
    } catch (const HostError& e) {
        HostBridge::LogFailure("ContinueStory", e);
        return;  // a failed request skips the steps after it
    }
    if (AudioManager::Instance) AudioManager::Instance->PlayClickSound();
}

}  // namespace sb
