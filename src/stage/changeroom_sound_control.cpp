/*
 * Drives AudioManager's temporary music: enabling the component starts the change-room clip,
 * disabling it ends it. Without a manager, enabling only logs and disabling does nothing.
 */
#include "stage/changeroom_sound_control.h"

#include "platform/core/log.h"
#include "stage/audio_manager.h"

namespace sb {

void ChangeroomSoundControl::OnEnable() {
    if (AudioManager::Instance)
        AudioManager::Instance->PlayChangeroomBgMusic();
    else
        Log::Write("ChangeroomSoundControl: no AudioManager, the change room stays silent");
}

void ChangeroomSoundControl::OnDisable() {
    if (AudioManager::Instance) AudioManager::Instance->StopChangeroomBgMusic();
}

}  // namespace sb
