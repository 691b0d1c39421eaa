#include "story/passage_view.h"

#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/ui/ui.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"

namespace sb {
namespace {

constexpr Color kPanel{24, 22, 40, 232};
constexpr Color kInk{246, 240, 232, 255};
constexpr Color kSpeaker{214, 88, 120, 255};
constexpr Color kOption{250, 244, 236, 245};
constexpr Color kOptionInk{52, 40, 70, 255};
constexpr Color kPrice{255, 196, 70, 255};

Image* panel(SceneObject* o, Vec2 size, Color c, float radius) {
    o->SetSize(size);
    auto* img = o->AddComponent<Image>();
    img->color = c;
    img->cornerRadius = radius;
    return img;
}

Text* label(SceneObject* o, Vec2 size, int fontSize, TextAnchor anchor, Color c) {
    o->SetSize(size);
    auto* t = o->AddComponent<Text>();
    t->fontSize = fontSize;
    t->minFontSize = fontSize * 2 / 3;
    t->alignment = anchor;
    t->color = c;
    return t;
}

}  // namespace

void BuildPassageView(PassagScript& node, const TemplatePassage& passage, bool rtl) {
    SceneObject* o = node.gameObject();
    o->SetSize({1080, 1920});

    SceneObject* box = o->AddChild("TextBox");
    box->SetLocalPosition({0, -960 + 300, 0});
    panel(box, {1020, 480}, kPanel, 40);
    Text* content = label(box->AddChild("Content"), {930, 400}, 50,
                          rtl ? TextAnchor::UpperRight : TextAnchor::UpperLeft, kInk);
    content->lineSpacing = rtl ? -1.1f : 1.1f;
    content->displayOrderRtl = rtl;
    node.contentDisplay = content;

    if (!passage.speakerLabel.empty()) {
        SceneObject* tag = o->AddChild("Speaker");
        tag->SetLocalPosition({rtl ? 300.0f : -300.0f, -960 + 570, 0});
        panel(tag, {380, 96}, kSpeaker, 36);
        Text* name = label(tag->AddChild("Name"), {350, 90}, 46, TextAnchor::MiddleCenter, kInk);
        name->bold = true;
        name->SetText(passage.speakerLabel);
        node.charNameDisplay = name;
    }

    if (passage.kind != PassageKind::Branch) return;
    SceneObject* holder = o->AddChild("Options", false);
    holder->SetSize({1080, 1920});
    node.optionsHolder = holder;
    const int n = static_cast<int>(passage.options.size());
    for (int i = 0; i < n && i < 3; ++i) {
        const TemplateOption& opt = passage.options[i];
        SceneObject* b = holder->AddChild("Option" + std::to_string(i));
        // Stacked just above the text box, below the speaker's face.
        float y = -960.0f + 725.0f + 150.0f * static_cast<float>(n - 1 - i);
        b->SetLocalPosition({0, y, 0});
        panel(b, {920, 130}, kOption, 44);
        auto* button = b->AddComponent<Button>();
        const std::string op = "SelectOption" + std::to_string(i);
        SceneObject* nodeObject = o;
        button->AddListener([nodeObject, op] { nodeObject->SendMessage(op); });
        Text* text = label(b->AddChild("Label"), {opt.price ? 700.0f : 860.0f, 116}, 44,
                           TextAnchor::MiddleCenter, kOptionInk);
        if (opt.price) text->gameObject()->SetLocalPosition({rtl ? 80.0f : -80.0f, 0, 0});
        text->SetText(opt.label);
        text->displayOrderRtl = rtl;
        node.options[i] = text;
        node.earlierMarks[i] = opt.earlierMark;
        if (opt.price) {
            // The price tag is the button's second child; its first child holds the price.
            SceneObject* tag = b->AddChild("PriceTag");
            tag->SetLocalPosition({rtl ? -370.0f : 370.0f, 0, 0});
            panel(tag, {150, 90}, kPrice, 40);
            Text* price = label(tag->AddChild("Price"), {70, 90}, 46, TextAnchor::MiddleRight,
                                kOptionInk);
            price->gameObject()->SetLocalPosition({-30, 0, 0});
            price->bold = true;
            price->SetText(std::to_string(*opt.price));
            SceneObject* gem = tag->AddChild("Gem");
            gem->SetLocalPosition({35, 0, 0});
            gem->SetSize({56, 56});
            auto* gemImage = gem->AddComponent<Image>();
            gemImage->sprite = Resources::Current()->LoadSprite("UI/gem");
            gemImage->preserveAspect = true;
            gemImage->raycastTarget = false;
        }
    }
}

}  // namespace sb
