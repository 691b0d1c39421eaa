// Turns a piece of the interface around while the game is in Arabic, as Arabic apps lay
// themselves out: the object stands at the mirrored place, an arrow points the other way,
// and a number label draws Arabic-Indic digits. It follows the language as it changes.
#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/ui/sprite.h"

namespace sb {

class Image;
class SceneObject;
class Text;

class RightToLeft : public Component {
  public:
    bool mirror = true;        // stand at the mirrored x in Arabic
    Image* picture = nullptr;  // shows `rtlSprite` in Arabic, its own sprite otherwise
    SpriteRef rtlSprite;
    Text* digits = nullptr;  // draws Arabic-Indic digits in Arabic
    Text* anchored = nullptr;  // its text keeps to the mirrored edge in Arabic

    void OnEnable() override;
    void Update() override;
    // A relayout moves the object by what its builder would do at the new size, in the
    // designed (left to right) place: mirrored, the move is turned around too.
    void OnScreenResized() override;

  private:
    void apply();
    std::optional<bool> applied_;
    float designedX_ = 0;
    SpriteRef designedSprite_;
    int designedAnchor_ = 0;
};

// The object stands at its mirrored place in Arabic; with `icon`, that picture shows
// `rtlIcon` there (an arrow that points the other way). A label on the object keeps to the
// mirrored edge of its rectangle.
RightToLeft& MirrorInArabic(SceneObject& o, Image* icon = nullptr, SpriteRef rtlIcon = nullptr);
// The label's numbers take Arabic-Indic digits in Arabic; it keeps its place.
void DigitsInArabic(Text& label);

}  // namespace sb
