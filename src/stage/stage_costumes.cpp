// RefScript: the ball costumes of the two side characters who own one.
#include "stage/character_script.h"
#include "stage/ref_script.h"

namespace sb {

void RefScript::ResetAllCharsClothes() {
    if (simonCharScr) simonCharScr->EquipDefaultClothes();
    if (chrisCharScr) chrisCharScr->EquipDefaultClothes();
}

void RefScript::EquipAltClothes() {
    if (simonCharScr) simonCharScr->EqupAltClothes();
    if (chrisCharScr) chrisCharScr->EqupAltClothes();
}

}  // namespace sb
