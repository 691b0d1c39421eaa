// The one kit every scene builder makes user-interface objects with: positions are canvas
// pixels from the parent's centre, y up; sizes are pixels. The free functions make plain
// objects; UiKit adds labels with catalogue keys and buttons that play the click first.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/ui/ui.h"

namespace sb::ui {

inline SceneObject* Node(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                         bool active = true) {
    SceneObject* o = parent->AddChild(name, active);
    o->SetLocalPosition({pos.x, pos.y, 0});
    o->SetSize(size);
    return o;
}

// A coloured panel on an object placed elsewhere (the desktop host's overlay places its
// parts by anchors to the window, and rounds them as it lays them out).
inline Image* PanelOn(SceneObject* o, Color color) {
    auto* img = o->AddComponent<Image>();
    img->color = color;
    return img;
}

// A label on an object placed elsewhere; its size is the layout's to set.
inline Text* LabelOn(SceneObject* o, const std::string& text, Color color, bool bold,
                     TextAnchor anchor = TextAnchor::MiddleCenter) {
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->color = color;
    t->bold = bold;
    t->alignment = anchor;
    return t;
}

// A plain coloured panel, rounded by `radius`.
inline Image* Panel(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                    Color color, float radius, bool active = true) {
    Image* img = PanelOn(Node(parent, name, pos, size, active), color);
    img->cornerRadius = radius;
    return img;
}

// A picture fitted into its rectangle; it lets the pointer through.
inline Image* Picture(SceneObject* parent, const std::string& name, const std::string& path,
                      Vec2 pos, Vec2 size) {
    auto* img = Node(parent, name, pos, size)->AddComponent<Image>();
    // No path: a picture the game fills in later (an ad's, a chapter's icon), not a gap.
    if (!path.empty()) img->sprite = Resources::Current()->LoadSprite(path);
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

// A label that shrinks to two thirds of its size when its text does not fit.
inline Text* Label(SceneObject* parent, const std::string& name, const std::string& text,
                   Vec2 pos, Vec2 size, int fontSize, Color color, bool bold = false,
                   TextAnchor anchor = TextAnchor::MiddleCenter) {
    Text* t = LabelOn(Node(parent, name, pos, size), text, color, bold, anchor);
    t->fontSize = fontSize;
    t->minFontSize = fontSize * 2 / 3;
    return t;
}

}  // namespace sb::ui

namespace sb {

// Gives a label a catalogue key: it is translated each time it is enabled.
void LocaliseLabel(SceneObject& label, const std::string& key);

// A label's text: its designed text, and the catalogue key that translates it (none for a
// text that stays as it is, such as a number or a name).
struct LabelText {
    std::string key, text;
    std::optional<long> count;  // the number a text with plural forms says
    LabelText(std::string k, std::string t) : key(std::move(k)), text(std::move(t)) {}
    LabelText(std::string t) : text(std::move(t)) {}  // NOLINT: plain text stays as it is
    LabelText(const char* t) : text(t) {}             // NOLINT
    bool empty() const { return text.empty(); }
};

class UiKit {
  public:
    explicit UiKit(std::function<void()> click) : click_(std::move(click)) {}

    static SceneObject* Node(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                             bool active = true) {
        return ui::Node(parent, name, pos, size, active);
    }
    static Image* Panel(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                        Color color, float radius, bool active = true) {
        return ui::Panel(parent, name, pos, size, color, radius, active);
    }
    static Image* Picture(SceneObject* parent, const std::string& name, const std::string& path,
                          Vec2 pos, Vec2 size) {
        return ui::Picture(parent, name, path, pos, size);
    }
    static Text* Label(SceneObject* parent, const std::string& name, const LabelText& text,
                       Vec2 pos, Vec2 size, int fontSize, Color color, bool bold = false,
                       TextAnchor anchor = TextAnchor::MiddleCenter);
    // A rounded button with a centred label; every press plays the click first.
    Button* Action(SceneObject* parent, const std::string& name, const LabelText& text, Vec2 pos,
                   Vec2 size, Color color, std::function<void()> fn, int fontSize = 54);
    // A picture that is a button.
    Button* IconButton(SceneObject* parent, const std::string& name, const std::string& path,
                       Vec2 pos, Vec2 size, std::function<void()> fn);
    // A wide row button: an icon at the left (at the right in Arabic), a centred label.
    SceneObject* Row(SceneObject* parent, const std::string& name, const std::string& icon,
                     const LabelText& text, float y, Color color, std::function<void()> fn);
    Button* Bind(SceneObject* o, std::function<void()> fn);

  private:
    std::function<void()> click_;
};

}  // namespace sb
