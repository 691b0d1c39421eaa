#include "localisation/right_to_left.h"

#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "story/passag_script.h"

namespace sb {

void RightToLeft::Awake() {
    designedX_ = gameObject()->localPosition().x;
    if (picture) designedSprite_ = picture->sprite;
}

void RightToLeft::OnEnable() {
    apply();
}

// The language changes while the interface stands: checked every frame, acted on once.
void RightToLeft::Update() {
    apply();
}

void RightToLeft::apply() {
    const bool rtl = PassagScript::isArabic;
    if (applied_ == rtl) return;
    applied_ = rtl;
    if (mirror) {
        Vec3 p = gameObject()->localPosition();
        p.x = rtl ? -designedX_ : designedX_;
        gameObject()->SetLocalPosition(p);
    }
    if (picture && rtlSprite) picture->sprite = rtl ? rtlSprite : designedSprite_;
    if (digits) digits->hinduDigits = rtl;
}

RightToLeft& MirrorInArabic(SceneObject& o, Image* icon, SpriteRef rtlIcon) {
    auto* r = o.AddComponent<RightToLeft>();
    r->picture = icon;
    r->rtlSprite = std::move(rtlIcon);
    return *r;
}

void DigitsInArabic(Text& label) {
    auto* r = label.gameObject()->GetComponent<RightToLeft>();
    if (!r) {
        r = label.gameObject()->AddComponent<RightToLeft>();
        r->mirror = false;
    }
    r->digits = &label;
}

}  // namespace sb
