#include "stage/character_script.h"

#include "platform/core/scene_object.h"
#include "platform/ui/animator.h"
#include "stage/ref_script.h"

namespace sb {

CharacterScript::CharacterScript() {
    // Scene events and animation events reach these by name.
    OnMessage("StartTalking", [this](const std::string& s) { StartTalking(s); });
    OnMessage("StopTalking", [this](const std::string& s) { StopTalking(s); });
    OnMessage("EquipDefaultClothes", [this](const std::string&) { EquipDefaultClothes(); });
    OnMessage("EqupAltClothes", [this](const std::string&) { EqupAltClothes(); });
}

CharacterScript::~CharacterScript() {
    // The stage director's slots outlive the characters; a slot never points at a removed
    // controller, so "no live controller" reads as an empty slot.
    for (CharacterScript** slot : RefScript::charScriptSlots())
        if (*slot == this) *slot = nullptr;
}

void CharacterScript::Awake() {
    if (!anim) anim = gameObject()->GetComponent<Animator>();
}

namespace {

// A passage without link markup (a chapter's last line) keeps the emotion it never read:
// the empty word, which is spoken with the normal face.
const std::string& faceOf(const std::string& state) {
    static const std::string normal = "NORMAL";
    return state.empty() ? normal : state;
}

}  // namespace

void CharacterScript::StartTalking(const std::string& state) {
    if (!anim) return;
    anim->SetBool("isTalking", true);
    anim->Play(faceOf(state));
}

void CharacterScript::StopTalking(const std::string& state) {
    if (state == "THINKING" || !gameObject()->activeInHierarchy() || !anim) return;
    anim->SetBool("isTalking", false);
    anim->Play("IDDLE" + faceOf(state));
}

void CharacterScript::EquipDefaultClothes() {
    clothesRends.SetNewClothes(defaultClothes);
}

void CharacterScript::EqupAltClothes() {
    clothesRends.SetNewClothes(ballClothes);
}

}  // namespace sb
