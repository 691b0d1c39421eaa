// A story character on the stage: switches its animation between the talking state of an
// emotion and that emotion's idle state, and wears one of its costumes. Every character
// scene object carries one; the stage director keeps them in its class-level slots.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "stage/set_renderers.h"
#include "stage/set_sprites.h"

namespace sb {

class Animator;

class CharacterScript : public Component {
  public:
    // Clothes, scene data.
    SetRenderers clothesRends;
    SetSprites defaultClothes;
    SetSprites ballClothes;
    // The character's state machine, scene data. Left unset, the one on the character's
    // own object is taken when the component awakes.
    Animator* anim = nullptr;
    // Where the face is, in world units from the character's position (its feet), so
    // that the interface can keep clear of it. Empty for a character that names none.
    struct Face {
        float left = 0, right = 0, bottom = 0, top = 0;
        bool empty() const { return right <= left || top <= bottom; }
    } face;

    CharacterScript();
    ~CharacterScript() override;

    void Awake() override;

    // Talking: "isTalking" on and the state named after the emotion.
    void StartTalking(const std::string& state);
    // Idle: "isTalking" off and the state "IDDLE" + emotion, only while the character is
    // active. "THINKING" has no idle state: the thinking state goes on as it is.
    void StopTalking(const std::string& state);

    void EquipDefaultClothes();
    void EqupAltClothes();
};

}  // namespace sb
