// platform/ui: what is drawn and touched. UI elements (canvas, text, image, button, scroll
// view), the camera, sprites and their renderer, and the animator.
//
// User-interface elements. A Canvas marks the root of a screen-space tree: its object is
// placed at the screen centre with the screen's size, and every element below it is a
// rectangle centred on its world position, in screen pixels from the bottom left.
// Canvases draw over the world in ascending sortingOrder; inside a canvas, later
// siblings draw over earlier ones, and the topmost element under the pointer receives it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/vec.h"
#include "platform/ui/sprite.h"

namespace sb {

class Canvas : public Component {
public:
    int sortingOrder = 0;
    // A canvas that is not enabled is neither drawn nor reached by the pointer; its
    // objects stay active.
    bool enabled = true;
    void Awake() override;
    void Update() override;  // follows the screen size
    void OnScreenResized() override { Update(); }
};

// Something drawn in a rectangle.
class Graphic : public Component {
public:
    Color color{255, 255, 255, 255};
    bool raycastTarget = true;
    bool IsRaycastTarget() const override { return raycastTarget; }
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    void Append(std::string_view s) { text_.append(s); }
    void Prepend(std::string_view s) { text_.insert(0, s); }

    int fontSize = 48;
    bool bold = false;
    // Multiplier of the font's line height; negative values are taken by magnitude and
    // mark text laid out bottom-up, which right-to-left labels use.
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Text already in display order (shaped Arabic): wrap it from the right end.
    bool displayOrderRtl = false;
    // Shrink the font to fit the rectangle, never below this size (0: never shrink).
    int minFontSize = 0;
    // For labels that show numbers: the digits 0-9 are drawn as the Arabic shaper's
    // Arabic-Indic digits, while the text itself keeps the ones it was given.
    bool hinduDigits = false;
    // The text as it is drawn.
    std::string shownText() const;

private:
    std::string text_;
};

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Graphic {
public:
    SpriteRef sprite;
    // 0..1: the part of the picture drawn from the fill origin (left or bottom).
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    bool preserveAspect = false;
    // Corner radius in pixels for a plain coloured panel without a sprite.
    float cornerRadius = 0;
    // A plain panel's border, drawn inside its rectangle (0: none).
    float outlineWidth = 0;
    Color outlineColor{255, 255, 255, 255};
};

class Button : public Component {
public:
    bool interactable = true;
    // Click handlers run in the order they were added.
    void AddListener(std::function<void()> fn) { onClick_.push_back(std::move(fn)); }
    void RemoveAllListeners() { onClick_.clear(); }
    std::size_t listenerCount() const { return onClick_.size(); }
    // Presses the button as the player would: nothing when it is not interactable or not
    // active in the hierarchy.
    bool Press();

    bool HandlesClick() const override { return true; }
    bool IsRaycastTarget() const override { return true; }
    void OnPointerClick(const PointerEvent&) override { Press(); }

private:
    std::vector<std::function<void()>> onClick_;
};

// A vertical (or horizontal) scroll view over a content child. The view is this object's
// rectangle; the content's rectangle moves inside it.
class ScrollRect : public Component {
public:
    SceneObject* content = nullptr;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    Vec2 velocity{};

    // 0 shows the bottom of the content, 1 its top; 0 when the content fits.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    bool dragging() const { return dragging_; }

    bool HandlesDrag() const override { return true; }
    bool IsRaycastTarget() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void Update() override;

private:
    void MoveContent(Vec2 delta);
    void Clamp();
    bool dragging_ = false;
    Vec2 lastDelta_{};
};

}  // namespace sb
