// All of the game's sound: music, short effects and the story's ringing-type cues, each on
// its own source, behind one global on/off switch. One manager lives for the whole process
// (it survives scene loads); everybody reaches it through Instance.
//
// The clips and the sources' settings are scene data, read from a clip table such as
// content/audio.json:
//   {"sources": {"musicAsrc": {"loop": true, "volume": 0.7}, ...},
//    "clips":   {"BostonMusic": "Sounds/BostonMusic.score", ...},
//    "slots":   {"bostonAudio": "BostonMusic", "flipSnds": ["PageFlip1", ...], ...}}
// "clips" names every clip and its score; "slots" says which clip each field below holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace sb {

class SceneObject;

class AudioManager : public Component {
  public:
    static AudioManager* Instance;

    // Sources, children of the manager's object when Create builds it.
    AudioSource* musicAsrc = nullptr;
    AudioSource* effectsAsrc = nullptr;
    AudioSource* ringingAsrc = nullptr;

    // Effects.
    AudioClipRef clickSound, textClickSound;
    std::vector<AudioClipRef> flipSnds;
    // Music.
    AudioClipRef mainMenuAudio, changeroomBgMusic, suspensfulAudio;
    AudioClipRef bostonAudio, libraryAudio, coffePlaceAudio, roomDAudio, foodfestAudio,
        bostonNightAudio, roomnAudio, streetNightAudio, cafebAudio, bankAudio, SHomeAudio;
    // Ringing-type cues.
    AudioClipRef ringingSound, outgoingSound, schoolRingSound, knockingSound;

    // The global switch: off from creation until the first EnableAudio. Only MuteAudio and
    // EnableAudio change it.
    bool isAudioOn = false;

    // Builds an object "AudioManager" under `parent` with the three sources as children
    // "Music", "Effects" and "Ringing", and fills the sources and clips from the clip table
    // at `clipTable` (a resource path). The object is active when it returns, so a second
    // manager has already asked for its own removal (see Awake): callers use Instance.
    static AudioManager* Create(SceneObject& parent, std::string_view clipTable = "audio");

    AudioManager();
    ~AudioManager() override;

    // The first manager publishes itself and survives scene loads; any later one removes
    // its own object.
    void Awake() override;

    // Reads a clip table into the sources and slots. Faults (a missing table, a clip or slot
    // the manager does not know) are logged and leave the slots concerned empty; false when
    // the table itself could not be read.
    bool LoadClipTable(std::string_view path);
    // Any clip of the table by its name ("GemSound"), for scene objects that play their own
    // sounds; null when there is none.
    AudioClipRef FindClip(std::string_view name) const;
    // Every clip of the table, for a backend that prepares its sounds ahead of time.
    std::vector<AudioClipRef> clips() const;

    // Music. The location pieces and the main menu's replace the music; the same piece
    // again goes on without a restart. Ignored while audio is off.
    void PlayMainMenuMusic();
    void PlayBostonMusic();
    void PlayLibraryMusic();
    void PlayCoffeePlaceMusic();
    void PlayRoomDMusic();
    void PlayFoodFestNMusic();
    void PlayBostonNightMusic();
    void PlayRoomN2Music();
    void PlayStreetNightMusic();
    void PlayCafeBMusic();
    void PlayBANKMusic();
    void PlaySHomeMusic();
    // Temporary music: remembers what played and gives it back when it ends. Suspense and
    // the change room share one remembered clip.
    void PlaySuspensfulMusic();
    void StopSuspensfulMusic();
    void PlayChangeroomBgMusic();
    void StopChangeroomBgMusic();

    // Ringing-type cues: each replaces whatever cue still sounds. StopRinging stops any of
    // them, whether audio is on or off.
    void PlayRingingSound();
    void PlayOutgoingSound();
    void PlaySchoolRingSound();
    void PlayKnockingSound();
    void StopRinging();
    // How many ringing-type cues have started so far: a caller that started one can tell
    // whether the ringing source still holds its cue or a later one.
    std::uint64_t cuesStarted() const { return cuesStarted_; }

    // Effects, played once over whatever plays.
    void PlayClickSound();
    void PlayTextClickSound();
    // A random clip of flipSnds; no on/off test, since the effects source is muted while
    // audio is off.
    void PlayPageFlipSounds();

    void MuteAudio();
    void EnableAudio();

    // The player's volumes in percent, over the volumes the clip table gives the sources:
    // music for the music source, sound for effects and cues. The on/off switch is apart.
    void SetVolumes(int musicPercent, int soundPercent);
    // The cues (ringing-type and suspense music) held while the story waits, and let go.
    void PauseCues(bool paused);
    // Everything held while a full-screen ad covers the game (the application is paused),
    // and let go after it; the cues stay held while the story still waits.
    void PauseUnderAd(bool paused);

  private:
    void applyPauses();
    bool cuesHeld_ = false, underAd_ = false;
    void switchMusic(const AudioClipRef& clip);
    void startTemporaryMusic(const AudioClipRef& clip);
    void endTemporaryMusic();
    void playCue(const AudioClipRef& clip);
    void playEffect(const AudioClipRef& clip);

    std::uint64_t cuesStarted_ = 0;
    AudioClipRef remembered_;  // what temporary music gives back; never cleared
    // The sources' volumes as the clip table set them, before the player's volumes.
    float musicBase_ = 1, effectsBase_ = 1, ringingBase_ = 1;
    bool volumesTaken_ = false;
    std::map<std::string, AudioClipRef, std::less<>> table_;
};

}  // namespace sb
