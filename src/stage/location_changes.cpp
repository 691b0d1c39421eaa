// RefScript: stage items and location changes.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/unicode.h"
#include "platform/ui/animator.h"
#include "platform/ui/sprite_renderer.h"
#include "progress/progress.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"
#include "story/chapter_script.h"
#include "story/location_table.h"
#include "story/passag_script.h"
#include "story/story_state_keeper.h"

namespace sb {
namespace {

void playMusic(const std::string& who, const std::string& music) {
    AudioManager* audio = AudioManager::Instance;
    if (!audio)
        Log::Write(who + ": no audio manager for " + music);
    else if (!audio->gameObject()->SendMessage(music))
        Log::Write(who + ": the audio manager has no operation " + music);
}

}  // namespace

void RefScript::ExpectItems(const std::vector<std::string>& items) {
    std::vector<Engine::PictureAhead> ahead, frames;
    // Every picture a character not on stage yet shows as it stands, and then the frames of
    // its animations (the talking faces it speaks with as it comes on).
    std::function<void(SceneObject&)> parts = [&](SceneObject& o) {
        for (const auto& c : o.components()) {
            if (const auto* r = dynamic_cast<const SpriteRenderer*>(c.get()); r && r->sprite)
                ahead.push_back({r, r->sprite});
            if (const auto* a = dynamic_cast<const Animator*>(c.get()))
                for (const auto& [name, state] : a->states())
                    for (const AnimationTrack& track : state.tracks) {
                        SceneObject* part = o.Find(track.part);
                        const auto* r = part ? part->GetComponent<SpriteRenderer>() : nullptr;
                        if (!r) continue;
                        for (const SpriteRef& frame : track.frames)
                            if (frame && frame != r->sprite) frames.push_back({r, frame});
                    }
        }
        for (const auto& child : o.children())
            if (child->activeSelf()) parts(*child);
    };
    for (const std::string& s : items) {
        const std::string item = Unicode::ToUpper(s);
        if (int i = CastIndex(item); i >= 0) {
            SceneObject* character = castObjects()[static_cast<std::size_t>(i)];
            if (character && !character->activeSelf()) parts(*character);
        } else if (locationAhead && FindLocation(item) &&
                   !(currentActiveBg && Unicode::ToUpper(*currentActiveBg) == item)) {
            Engine::PictureAhead place = locationAhead(item);
            if (place.shownBy && place.sprite) ahead.push_back(std::move(place));
        }
    }
    ahead.insert(ahead.end(), frames.begin(), frames.end());
    if (gameObject() && gameObject()->engine())
        gameObject()->engine()->SetPicturesAhead(std::move(ahead));
}

void RefScript::ActivateItem(const std::string& s) {
    // Compared before upper-casing: "boston" after "BOSTON" is a new location.
    if (currentActiveBg && s == *currentActiveBg) return;
    const std::string item = Unicode::ToUpper(s);

    if (int i = CastIndex(item); i >= 0) {
        PositionCharactersAndEnableIt(castObjects()[static_cast<std::size_t>(i)]);
        return;
    }
    const LocationRow* row = FindLocation(item);
    if (!row) {
        Log::Write("INVALID ACTIVEATE    " + item);
        return;
    }

    if (coverLocationChange)
        coverLocationChange();
    else
        Log::Write("RefScript: no main menu to cover the change to " + item +
                   "; it waits for DoChange");
    saveResumePoint();
    currentActiveBg = item;
    if (showLocation) showLocation(item);

    std::string keyword = item;
    std::string music(row->musicOperation);
    std::shared_ptr<RefScript*> stage = self_;
    OnChangeDelegate = [keyword, music, stage] {
        if (*stage)
            (*stage)->applyBackground(keyword);
        else
            Log::Write("DoChange: the stage that asked for " + keyword + " is gone");
        playMusic("DoChange", music);
    };
}

void RefScript::OpenDefaultStage() {
    DeactivateAll();
    const std::string item = Unicode::ToUpper(defaultLocation);
    const LocationRow* row = FindLocation(item);
    if (!row) {
        Log::Write("RefScript: the default location " + item +
                   " is not a place of the location table");
        return;
    }
    applyBackground(item);
    playMusic("RefScript", std::string(row->musicOperation));
}

void RefScript::saveResumePoint() {
    PassagScript* passage = ChapterScript::currentPassage;
    // Without a passage there is no name to resume from; an empty one would lose the
    // resume point the chapter already has.
    if (!passage || !passage->gameObject()) {
        Log::Write("RefScript: no current passage; the resume point stays as it was");
        return;
    }
    Progress::SetLastPlayedPassage(ChapterControl::currentChapterID, passage->gameObject()->name());
    if (passage->run) passage->run->Story().SaveWithResumePoint(ChapterControl::currentChapterID);
    // Saved at once, with the read marks and the history written since the last flush in
    // the same transaction: a game ended by the system from here on resumes here.
    Progress::Flush();
}

void RefScript::DoChange() {
    if (!OnChangeDelegate) {
        Log::Write("DoChange: no location change is pending");
        return;
    }
    OnChangeDelegate();
}

void RefScript::applyBackground(const std::string& keyword) {
    SpriteRef picture = Resources::Current()->LoadSprite("BGS/" + keyword);
    if (!thisRend) {
        Log::Write("RefScript: no background renderer for BGS/" + keyword);
        return;
    }
    thisRend->sprite = picture;
}

}  // namespace sb
