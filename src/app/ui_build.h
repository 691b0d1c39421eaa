// Small builders the scene builders share for user-interface objects: positions are
// canvas pixels from the parent's centre, y up; sizes are pixels.
#pragma once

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

// A plain coloured panel, rounded by `radius`.
inline Image* Panel(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                    Color color, float radius, bool active = true) {
    auto* img = Node(parent, name, pos, size, active)->AddComponent<Image>();
    img->color = color;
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
    auto* t = Node(parent, name, pos, size)->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = fontSize;
    t->minFontSize = fontSize * 2 / 3;
    t->color = color;
    t->bold = bold;
    t->alignment = anchor;
    return t;
}

}  // namespace sb::ui
