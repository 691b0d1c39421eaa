// RefScript: the two stage slots, the cast and the camera.
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "progress/reading_progress.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"

namespace sb {

namespace {
constexpr float kGlideSpeed = 30.0f;  // world units per second
// Each camera target in these methods uses this z and a y of 0, so from such a position the camera
// moves along x only.
constexpr float kCameraZ = -10.0f;
}  // namespace

// An unknown name stands for the left slot. A cast member that is null or not shown also yields
// the left slot's position, and the origin is returned when there is no left slot.
Vec3 RefScript::GetChar(const std::string& character) {
    int i = CastIndex(character);
    SceneObject* o = i >= 0 ? castObjects()[static_cast<std::size_t>(i)] : leftCharPos;
    // Set before the visibility test, so it can point to a hidden character or be null.
    characterToLookAt = o;
    if (o && o->activeInHierarchy()) return o->position();
    return leftCharPos ? leftCharPos->position() : Vec3{};
}

CharacterScript* RefScript::GetCharScript(const std::string& character) const {
    int i = CastIndex(character);
    return i >= 0 ? *charScriptSlots()[static_cast<std::size_t>(i)] : nullptr;
}

void RefScript::PositionCharactersAndEnableIt(SceneObject* character) {
    if (!character) {
        Log::Write("RefScript: a character of the cast is missing from the stage");
        return;
    }
    // A character already on stage keeps its place and does not take a second slot.
    if (character->activeSelf()) return;
    character->SetActive(true);
    // The left slot fills first, then the right. With both taken, a further character is shown
    // where it already stands.
    if (!isLeftTaken && leftCharPos) {
        isLeftTaken = true;
        character->SetPosition(leftCharPos->position());
    } else if (!isRightTaken && rightCharPos) {
        isRightTaken = true;
        character->SetPosition(rightCharPos->position());
    }
}

void RefScript::DeactivateAll() {
    for (SceneObject* o : castObjects())
        if (o) o->SetActive(false);
    isLeftTaken = false;
    isRightTaken = false;
}

void RefScript::DeactivateCharacters() {
    // Unlike DeactivateAll, this leaves isLeftTaken and isRightTaken as they are.
    for (SceneObject* o : castObjects())
        if (o) o->SetActive(false);
    Log::Write("deactivated");
}

void RefScript::CenterCamera() {
    if (!mainCam || !leftCharPos) return;
    mainCam->SetPosition({leftCharPos->position().x + camOffset, 0, kCameraZ});
}

void RefScript::FocusCamera(const std::string& charName) {
    // The position is read once; the glide does not follow a character that moves afterwards.
    Vec3 p = GetChar(charName);
    StartRoutine(FocusOn(p));
}

Routine RefScript::FocusOn(Vec3 _position) {
    if (!mainCam) co_return;
    // A position from -1 to 1 matches neither side, and the camera keeps the targetPos it had.
    if (_position.x < -1 && leftCharPos)
        targetPos = {leftCharPos->position().x + camOffset, 0, kCameraZ};
    else if (_position.x > 1 && rightCharPos)
        targetPos = {rightCharPos->position().x - camOffset, 0, kCameraZ};

    // With reduced motion the camera cuts to the speaker instead of gliding.
    if (ReadingProgress::ReducedMotion()) {
        mainCam->SetPosition(targetPos);
        co_return;
    }
    // targetPos is read at every step: a newer glide redirects this one too.
    while (std::fabs(mainCam->position().x - targetPos.x) >
           std::numeric_limits<float>::denorm_min()) {
        // Scaled by frame time: at 60 frames a second a step is 0.5 units. The loop's tolerance is
        // practically zero, so it relies on MoveTowards landing on the target.
        const float step = kGlideSpeed * engine().deltaTime();
        mainCam->SetPosition(Vec3::MoveTowards(mainCam->position(), targetPos, step));
        co_await WaitAwaiter(oneFrame);
    }
}

}  // namespace sb
