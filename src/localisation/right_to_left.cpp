#include "localisation/right_to_left.h"

#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "story/passag_script.h"

namespace sb {

void RightToLeft::OnEnable() {
    apply();
}

// The language changes while the interface stands: checked every frame, acted on once.
void RightToLeft::Update() {
    apply();
}

void RightToLeft::OnScreenResized() {
    if (!applied_ || !mirror) return;
    Vec3 p = gameObject()->localPosition();
    if (*applied_) {
        // It stood at -designedX_ and was moved by what designedX_ would move by.
        designedX_ += p.x + designedX_;
        p.x = -designedX_;
        gameObject()->SetLocalPosition(p);
    } else {
        designedX_ = p.x;
    }
}

void RightToLeft::apply() {
    const bool rtl = PassagScript::isArabic;
    if (applied_ == rtl) return;
    if (!applied_) {
        // The first time, the object still shows what the builder gave it.
        designedX_ = gameObject()->localPosition().x;
        if (picture) designedSprite_ = picture->sprite;
        if (anchored) designedAnchor_ = static_cast<int>(anchored->alignment);
    }
    applied_ = rtl;
    if (mirror) {
        Vec3 p = gameObject()->localPosition();
        p.x = rtl ? -designedX_ : designedX_;
        gameObject()->SetLocalPosition(p);
    }
    if (picture && rtlSprite) picture->sprite = rtl ? rtlSprite : designedSprite_;
    if (digits) digits->hinduDigits = rtl;
    if (anchored) {
        // Anchors run left, centre, right in each row: left and right trade places.
        const int column = designedAnchor_ % 3;
        const int row = designedAnchor_ - column;
        anchored->alignment = static_cast<TextAnchor>(rtl && column != 1 ? row + 2 - column
                                                                          : designedAnchor_);
    }
}

RightToLeft& MirrorInArabic(SceneObject& o, Image* icon, SpriteRef rtlIcon) {
    auto* r = o.AddComponent<RightToLeft>();
    r->picture = icon;
    r->rtlSprite = std::move(rtlIcon);
    r->anchored = o.GetComponent<Text>();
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
