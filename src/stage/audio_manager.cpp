/*
 * Plays the game's sound on three audio sources and fills them from a JSON clip table. Create
 * builds the sources on an inactive object, loads the table and then activates the object, and
 * Awake either publishes that manager as Instance or destroys it as a duplicate. Music operations
 * end in switchMusic or the temporary-music pair, which change the clip of the music source; cues
 * go to the ringing source and short effects to the effects source. isAudioOn turns away new
 * music, cues and clicks, while holds for the story and for an ad are two flags that applyPauses
 * combines.
 */
#include "stage/audio_manager.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/core/std_compat.h"
#include "platform/storage/resources.h"
#include "platform/text/json_reader.h"

namespace sb {

AudioManager* AudioManager::Instance = nullptr;

namespace {

// The variable exists for its initializer, which registers the reset of Instance with the other
// class-level state.
[[maybe_unused]] const bool registered =
    StaticState::Register([] { AudioManager::Instance = nullptr; });

// Ties a key of the table's "slots" section to the field it fills, through a pointer to member, so
// LoadClipTable needs no branch for each field.
struct Slot {
    std::string_view name;
    AudioClipRef AudioManager::*field;
};
// A new clip field needs a row here, or the table's entry for it is logged as an unknown slot and
// the field stays unset. The names are matched exactly, odd spellings included.
constexpr Slot kSlots[] = {
    {"clickSound", &AudioManager::clickSound},
    {"textClickSound", &AudioManager::textClickSound},
    {"mainMenuAudio", &AudioManager::mainMenuAudio},
    {"changeroomBgMusic", &AudioManager::changeroomBgMusic},
    {"suspensfulAudio", &AudioManager::suspensfulAudio},
    {"bostonAudio", &AudioManager::bostonAudio},
    {"libraryAudio", &AudioManager::libraryAudio},
    {"coffePlaceAudio", &AudioManager::coffePlaceAudio},
    {"roomDAudio", &AudioManager::roomDAudio},
    {"foodfestAudio", &AudioManager::foodfestAudio},
    {"bostonNightAudio", &AudioManager::bostonNightAudio},
    {"roomnAudio", &AudioManager::roomnAudio},
    {"streetNightAudio", &AudioManager::streetNightAudio},
    {"cafebAudio", &AudioManager::cafebAudio},
    {"bankAudio", &AudioManager::bankAudio},
    {"SHomeAudio", &AudioManager::SHomeAudio},
    {"ringingSound", &AudioManager::ringingSound},
    {"outgoingSound", &AudioManager::outgoingSound},
    {"schoolRingSound", &AudioManager::schoolRingSound},
    {"knockingSound", &AudioManager::knockingSound},
};
// Kept out of kSlots because it fills a list of clips, where a Slot can point only at a single
// one.
constexpr std::string_view kFlipSlot = "flipSnds";

struct Operation {
    const char* name;
    void (AudioManager::*run)();
};
// The strings are the message names the constructor registers, so a renamed entry no longer
// answers whoever sends the old name.
constexpr Operation kOperations[] = {
    {"PlayMainMenuMusic", &AudioManager::PlayMainMenuMusic},
    {"PlayBostonMusic", &AudioManager::PlayBostonMusic},
    {"PlayLibraryMusic", &AudioManager::PlayLibraryMusic},
    {"PlayCoffeePlaceMusic", &AudioManager::PlayCoffeePlaceMusic},
    {"PlayRoomDMusic", &AudioManager::PlayRoomDMusic},
    {"PlayFoodFestNMusic", &AudioManager::PlayFoodFestNMusic},
    {"PlayBostonNightMusic", &AudioManager::PlayBostonNightMusic},
    {"PlayRoomN2Music", &AudioManager::PlayRoomN2Music},
    {"PlayStreetNightMusic", &AudioManager::PlayStreetNightMusic},
    {"PlayCafeBMusic", &AudioManager::PlayCafeBMusic},
    {"PlayBANKMusic", &AudioManager::PlayBANKMusic},
    {"PlaySHomeMusic", &AudioManager::PlaySHomeMusic},
    {"PlaySuspensfulMusic", &AudioManager::PlaySuspensfulMusic},
    {"StopSuspensfulMusic", &AudioManager::StopSuspensfulMusic},
    {"PlayChangeroomBgMusic", &AudioManager::PlayChangeroomBgMusic},
    {"StopChangeroomBgMusic", &AudioManager::StopChangeroomBgMusic},
    {"PlayRingingSound", &AudioManager::PlayRingingSound},
    {"PlayOutgoingSound", &AudioManager::PlayOutgoingSound},
    {"PlaySchoolRingSound", &AudioManager::PlaySchoolRingSound},
    {"PlayKnockingSound", &AudioManager::PlayKnockingSound},
    {"StopRinging", &AudioManager::StopRinging},
    {"PlayClickSound", &AudioManager::PlayClickSound},
    {"PlayTextClickSound", &AudioManager::PlayTextClickSound},
    {"PlayPageFlipSounds", &AudioManager::PlayPageFlipSounds},
    {"MuteAudio", &AudioManager::MuteAudio},
    {"EnableAudio", &AudioManager::EnableAudio},
};

// Giving a playing source another clip stops it, as it would stop a tape being changed.
void giveClip(AudioSource& source, const AudioClipRef& clip) {
    // The same clip returns before Stop, so a piece that is playing goes on undisturbed.
    if (source.clip == clip) return;
    source.Stop();
    source.clip = clip;
}

// A setting that is absent or of the wrong kind leaves the source's present value in place, and a
// null source is passed over without a message.
void configureSource(std::string_view name, AudioSource* source, JsonValue settings) {
    if (!source) return;
    if (settings.Has("loop")) {
        if (settings["loop"].IsBool())
            source->loop = settings["loop"].Bool();
        else
            Log::Write("AudioManager: " + std::string(name) + ": loop is true or false");
    }
    if (settings.Has("volume")) {
        std::string text = settings["volume"].Text();
        // Starts out of range, so a text that yields no number cannot pass for a valid volume.
        double volume = -1;
        auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), volume);
        // Both ends are allowed: 0 and 1 are taken, while 1.2 is logged and the old volume stays.
        if (!settings["volume"].IsNumber() || ec != std::errc() || volume < 0 || volume > 1)
            Log::Write("AudioManager: " + std::string(name) + ": volume is a number from 0 to 1");
        else
            source->volume = static_cast<float>(volume);
    }
}

}  // namespace

AudioManager* AudioManager::Create(SceneObject& parent, std::string_view clipTable) {
    // Created inactive so that Awake waits until the sources and clips below are in place.
    SceneObject* object = parent.AddChild("AudioManager", false);
    auto* manager = object->AddComponent<AudioManager>();
    manager->musicAsrc = object->AddChild("Music")->AddComponent<AudioSource>();
    manager->effectsAsrc = object->AddChild("Effects")->AddComponent<AudioSource>();
    manager->ringingAsrc = object->AddChild("Ringing")->AddComponent<AudioSource>();
    manager->LoadClipTable(clipTable);
    // Activation comes last because Awake checks the three sources and hands the loaded clips to
    // the audio backend. Done any earlier, it would report missing sources and prepare nothing.
    object->SetActive(true);
    return manager;
}

AudioManager::AudioManager() {
    // Scene controls and animation events call the operations by name.
    for (const Operation& op : kOperations) {
        // Copied out of the table entry so that the handler holds the member pointer by value. Any
        // text sent along with the message is ignored.
        auto run = op.run;
        OnMessage(op.name, [this, run](const std::string&) { (this->*run)(); });
    }
}

// The comparison matters for a duplicate: its destruction must leave the surviving manager's
// Instance alone.
AudioManager::~AudioManager() {
    // An engine torn down without hooks (the end of a test) must not leave a dangling slot.
    if (Instance == this) Instance = nullptr;
}

void AudioManager::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance != this) {
        // Only the manager of the first scene lives on. A doomed duplicate is not moved
        // among the survivors first: that would carry its whole top-level object along.
        gameObject()->Destroy();
        // Leaving here keeps the duplicate from being carried across scenes, adding a second pause
        // listener or preparing its clips again.
        return;
    }
    engine().DontDestroyOnLoad(gameObject());
    // Keyed by the slot, not the manager: the engine may outlive this manager's object.
    engine().AddPauseListener(&Instance, [](bool paused) {
        if (Instance) Instance->PauseUnderAd(paused);
    });
    if (!musicAsrc || !effectsAsrc || !ringingAsrc)
        Log::Write("AudioManager: a sound source is missing; its sounds stay silent");
    // Every sound is made ahead, off the frame loop, before the first one is asked for.
    AudioBackend::Current().Prepare(clips());
}

// Sections are read in a fixed order: "clips" fills table_, and "slots" then looks its names up
// there. A JsonError part way through returns false but keeps whatever was already stored. Unknown
// names and bad settings are only logged, and the result is still true.
bool AudioManager::LoadClipTable(std::string_view path) {
    auto text = Resources::Current()->LoadText(path);
    if (!text) return false;
    JsonDocument doc = JsonDocument::Parse(std::move(*text));
    if (!doc.ok()) {
        Log::Write("AudioManager: clip table " + std::string(path) + ": " + doc.error());
        return false;
    }
    try {
        JsonValue root = doc.Root();
        if (!root.IsObject()) {
            Log::Write("AudioManager: clip table " + std::string(path) + " is not an object");
            return false;
        }
        // Only the name table starts afresh. A slot field that the new table does not mention
        // keeps the clip it had.
        table_.clear();
        if (root.Has("clips"))
            for (JsonMember m : root["clips"].Members()) {
                if (!m.value.IsString()) {
                    Log::Write("AudioManager: clip " + std::string(m.key) + " needs a path");
                    continue;
                }
                // A clip that does not load gets no entry, so a slot naming it is reported later
                // as having no such clip.
                if (AudioClipRef clip = Synth::LoadClip(std::string(m.key), m.value.Text()))
                    table_[std::string(m.key)] = clip;
            }
        auto clipNamed = [&](JsonValue name) -> AudioClipRef {
            // A value that is not a string counts as an unknown name: it is logged and gives null.
            AudioClipRef clip = name.IsString() ? FindClip(name.Text()) : nullptr;
            if (!clip) Log::Write("AudioManager: no clip called " + name.Text());
            return clip;
        };
        if (root.Has("slots"))
            for (JsonMember m : root["slots"].Members()) {
                if (m.key == kFlipSlot) {
                    // Cleared before the check for a list, so a malformed entry leaves no clips
                    // rather than those of an earlier table.
                    flipSnds.clear();
                    if (!m.value.IsArray()) {
                        Log::Write("AudioManager: flipSnds needs a list of clips");
                        continue;
                    }
                    // Unknown names are dropped instead of stored as null, so the random pick in
                    // PlayPageFlipSounds lands on a real clip from this list.
                    for (JsonValue name : m.value.Elements())
                        if (AudioClipRef clip = clipNamed(name)) flipSnds.push_back(clip);
                    continue;
                }
                const Slot* slot = nullptr;
                for (const Slot& s : kSlots)
                    if (s.name == m.key) slot = &s;
                if (!slot) {
                    Log::Write("AudioManager: no clip slot called " + std::string(m.key));
                    continue;
                }
                // An unknown clip name stores null here, which empties the slot even if an earlier
                // table had filled it.
                this->*(slot->field) = clipNamed(m.value);
            }
        if (root.Has("sources")) {
            JsonValue sources = root["sources"];
            // The keys equal the field names, and configureSource copes with a source that was
            // never set.
            const std::pair<const char*, AudioSource*> named[] = {{"musicAsrc", musicAsrc},
                                                                  {"effectsAsrc", effectsAsrc},
                                                                  {"ringingAsrc", ringingAsrc}};
            for (auto [name, source] : named)
                if (sources.Has(name)) configureSource(name, source, sources[name]);
        }
    } catch (const JsonError& e) {
        Log::Write("AudioManager: clip table " + std::string(path) + ": " + e.what());
        return false;
    }
    return true;
}

AudioClipRef AudioManager::FindClip(std::string_view name) const {
    // The map's transparent std::less<> lets a string_view be looked up without building a
    // std::string first.
    auto it = table_.find(name);
    return it == table_.end() ? nullptr : it->second;
}

std::vector<AudioClipRef> AudioManager::clips() const {
    std::vector<AudioClipRef> out;
    // Gives one entry for each name, in the map's key order.
    for (const auto& [name, clip] : table_) out.push_back(clip);
    return out;
}

// ---------------------------------------------------------------- music

void AudioManager::switchMusic(const AudioClipRef& clip) {
    // A request made while audio is off is dropped, not queued, so EnableAudio later starts the
    // clip the source already held.
    if (!isAudioOn || !musicAsrc) return;
    // Compares clips, so entering a second scene with the same music does not start the piece
    // over.
    if (musicAsrc->clip == clip) return;
    giveClip(*musicAsrc, clip);
    if (!musicAsrc->isPlaying()) musicAsrc->Play();
}

void AudioManager::startTemporaryMusic(const AudioClipRef& clip) {
    if (!isAudioOn || !musicAsrc) return;
    // Must come before remembered_ is written: a second request for the same temporary piece would
    // otherwise remember that piece itself, and the location music would be lost.
    if (musicAsrc->clip == clip) return;
    // With bostonAudio playing, PlaySuspensfulMusic stores it here, and StopSuspensfulMusic hands
    // it back through endTemporaryMusic.
    remembered_ = musicAsrc->clip;
    giveClip(*musicAsrc, clip);
    if (!musicAsrc->isPlaying()) musicAsrc->Play();
}

void AudioManager::endTemporaryMusic() {
    if (!isAudioOn || !musicAsrc) return;
    // A second stop in a row finds the remembered piece already in place and lets it play on.
    if (musicAsrc->clip == remembered_) return;
    giveClip(*musicAsrc, remembered_);
    if (!musicAsrc->isPlaying()) musicAsrc->Play();
}

void AudioManager::PlayMainMenuMusic() {
    switchMusic(mainMenuAudio);
}
void AudioManager::PlayBostonMusic() {
    switchMusic(bostonAudio);
}
void AudioManager::PlayLibraryMusic() {
    switchMusic(libraryAudio);
}
void AudioManager::PlayCoffeePlaceMusic() {
    switchMusic(coffePlaceAudio);
}
void AudioManager::PlayRoomDMusic() {
    switchMusic(roomDAudio);
}
void AudioManager::PlayFoodFestNMusic() {
    switchMusic(foodfestAudio);
}
void AudioManager::PlayBostonNightMusic() {
    switchMusic(bostonNightAudio);
}
void AudioManager::PlayRoomN2Music() {
    switchMusic(roomnAudio);
}
void AudioManager::PlayStreetNightMusic() {
    switchMusic(streetNightAudio);
}
void AudioManager::PlayCafeBMusic() {
    switchMusic(cafebAudio);
}
void AudioManager::PlayBANKMusic() {
    switchMusic(bankAudio);
}
void AudioManager::PlaySHomeMusic() {
    switchMusic(SHomeAudio);
}

void AudioManager::PlaySuspensfulMusic() {
    startTemporaryMusic(suspensfulAudio);
}
void AudioManager::StopSuspensfulMusic() {
    endTemporaryMusic();
}
void AudioManager::PlayChangeroomBgMusic() {
    startTemporaryMusic(changeroomBgMusic);
}
void AudioManager::StopChangeroomBgMusic() {
    endTemporaryMusic();
}

// ---------------------------------------------------------------- cues and effects

void AudioManager::playCue(const AudioClipRef& clip) {
    if (!isAudioOn || !ringingAsrc) return;
    // Set directly rather than through giveClip, which would do nothing for an equal clip. Play
    // follows in either case, so asking for the same cue again is a new start and is counted as
    // one.
    ringingAsrc->clip = clip;
    ringingAsrc->Play();
    // Counts only cues that got as far as Play; one refused because audio is off leaves the number
    // unchanged.
    ++cuesStarted_;
}

void AudioManager::PlayRingingSound() {
    playCue(ringingSound);
}
void AudioManager::PlayOutgoingSound() {
    playCue(outgoingSound);
}
void AudioManager::PlaySchoolRingSound() {
    playCue(schoolRingSound);
}
void AudioManager::PlayKnockingSound() {
    playCue(knockingSound);
}

void AudioManager::StopRinging() {
    if (ringingAsrc) ringingAsrc->Stop();
}

void AudioManager::playEffect(const AudioClipRef& clip) {
    if (isAudioOn && effectsAsrc) effectsAsrc->PlayOneShot(clip);
}

void AudioManager::PlayClickSound() {
    playEffect(clickSound);
}
void AudioManager::PlayTextClickSound() {
    playEffect(textClickSound);
}

void AudioManager::PlayPageFlipSounds() {
    // An empty list has no valid index, so it has to return before the pick.
    if (flipSnds.empty()) {
        Log::Write("PlayPageFlipSounds: flipSnds holds no clip");
        return;
    }
    // The bound passed is the number of clips, and the result is used as an index: with three
    // clips the pick has to be 0, 1 or 2.
    int pick = Random::Range(0, static_cast<int>(flipSnds.size()));
    if (effectsAsrc) effectsAsrc->PlayOneShot(flipSnds[static_cast<std::size_t>(pick)]);
}

// ---------------------------------------------------------------- the switch

void AudioManager::MuteAudio() {
    // Stopping leaves the clip in the source, which is how EnableAudio knows what to play.
    if (musicAsrc) musicAsrc->Stop();
    if (effectsAsrc) effectsAsrc->SetMute(true);
    isAudioOn = false;
    if (ringingAsrc) {
        // The cue is ended as well as muted, so it does not come back when the source is unmuted.
        ringingAsrc->Stop();
        ringingAsrc->SetMute(true);
    }
}

void AudioManager::EnableAudio() {
    if (effectsAsrc) effectsAsrc->SetMute(false);
    if (ringingAsrc) ringingAsrc->SetMute(false);
    // Plays whatever clip the music source holds, the one from before the mute unless somebody set
    // another. A cue cut off by MuteAudio is not started again.
    if (musicAsrc) musicAsrc->Play();
    isAudioOn = true;
}

void AudioManager::SetVolumes(int musicPercent, int soundPercent) {
    // The base volumes are taken once, before the first scaling, and each later call works from
    // them. A base of 0.7 at 50 percent gives 0.35, and going back to 100 percent gives 0.7 again.
    // A clip table loaded after that does not change the bases.
    if (!volumesTaken_) {
        musicBase_ = musicAsrc ? musicAsrc->volume : 1;
        effectsBase_ = effectsAsrc ? effectsAsrc->volume : 1;
        ringingBase_ = ringingAsrc ? ringingAsrc->volume : 1;
        volumesTaken_ = true;
    }
    // Out-of-range percentages are pulled to the nearest end: 150 counts as 100, and -5 as 0.
    const float music = static_cast<float>(std::clamp(musicPercent, 0, 100)) / 100.0f;
    const float sound = static_cast<float>(std::clamp(soundPercent, 0, 100)) / 100.0f;
    if (musicAsrc) musicAsrc->SetVolume(musicBase_ * music);
    if (effectsAsrc) effectsAsrc->SetVolume(effectsBase_ * sound);
    if (ringingAsrc) ringingAsrc->SetVolume(ringingBase_ * sound);
}

// Stores only the story's own hold. If an ad opens and closes meanwhile, underAd_ goes back to
// false but this flag still keeps the cues held.
void AudioManager::PauseCues(bool paused) {
    cuesHeld_ = paused;
    applyPauses();
}

void AudioManager::PauseUnderAd(bool paused) {
    underAd_ = paused;
    applyPauses();
}

void AudioManager::applyPauses() {
    // The effects source follows the ad alone; the story's wait does not hold it.
    if (effectsAsrc && effectsAsrc->paused() != underAd_) effectsAsrc->SetPaused(underAd_);
    if (ringingAsrc) ringingAsrc->SetPaused(underAd_ || cuesHeld_);
    // The suspense is a cue of the story too; location music plays on under the menu.
    if (musicAsrc) {
        const bool hold = underAd_ || (cuesHeld_ && musicAsrc->clip == suspensfulAudio);
        // A source that is neither to be held nor paused is left untouched. The second test lets
        // go of one paused earlier, also when its clip is no longer the suspense piece.
        if (hold || musicAsrc->paused()) musicAsrc->SetPaused(hold);
    }
}

}  // namespace sb
