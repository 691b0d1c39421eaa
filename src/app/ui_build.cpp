#include "app/ui_build.h"

#include "app/palette.h"
#include "localisation/right_to_left.h"
#include "localisation/tx_loc.h"

namespace sb {

void LocaliseLabel(SceneObject& label, const std::string& key) {
    label.AddComponent<tx_LOC>()->STRING = key;
}

Text* UiKit::Label(SceneObject* parent, const std::string& name, const LabelText& text, Vec2 pos,
                   Vec2 size, int fontSize, Color color, bool bold, TextAnchor anchor) {
    Text* t = ui::Label(parent, name, text.text, pos, size, fontSize, color, bold, anchor);
    if (!text.key.empty()) LocaliseLabel(*t->gameObject(), text.key);
    if (text.count)
        if (auto* loc = t->gameObject()->GetComponent<tx_LOC>()) loc->count = text.count;
    return t;
}

Button* UiKit::Action(SceneObject* parent, const std::string& name, const LabelText& text, Vec2 pos,
                      Vec2 size, Color color, std::function<void()> fn, int fontSize) {
    Image* img = Panel(parent, name, pos, size, color, size.y / 2);
    if (!text.empty())
        Label(img->gameObject(), "Label", text, {0, 0}, {size.x - 40, size.y - 10}, fontSize,
              palette::kCream, true);
    return Bind(img->gameObject(), std::move(fn));
}

Button* UiKit::IconButton(SceneObject* parent, const std::string& name, const std::string& path,
                          Vec2 pos, Vec2 size, std::function<void()> fn) {
    Image* img = Picture(parent, name, path, pos, size);
    img->raycastTarget = true;
    return Bind(img->gameObject(), std::move(fn));
}

SceneObject* UiKit::Row(SceneObject* parent, const std::string& name, const std::string& icon,
                        const LabelText& text, float y, Color color, std::function<void()> fn) {
    Image* row = Panel(parent, name, {0, y}, {760, 118}, color, 59);
    MirrorInArabic(*Picture(row->gameObject(), "Icon", icon, {-300, 0}, {84, 84})->gameObject());
    MirrorInArabic(
        *Label(row->gameObject(), "Label", text, {40, 0}, {560, 100}, 50, palette::kCream, true)
             ->gameObject());
    Bind(row->gameObject(), std::move(fn));
    return row->gameObject();
}

Button* UiKit::Bind(SceneObject* o, std::function<void()> fn) {
    auto* b = o->AddComponent<Button>();
    b->AddListener(click_);
    b->AddListener(std::move(fn));
    return b;
}

}  // namespace sb
