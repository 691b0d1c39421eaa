#include "story/passage_view.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui.h"
#include "progress/reading_progress.h"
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
constexpr Color kContrastPanel{0, 0, 0, 255};
constexpr Color kContrastInk{255, 255, 255, 255};
constexpr Color kContrastOption{16, 16, 16, 255};
constexpr float kContrastOutline = 8;

// The design at 100 %: the box's bottom edge, the room around the text, fonts.
constexpr float kBoxBottom = -960 + 300 - 240;
constexpr float kBoxPadding = 80;
constexpr int kContentFont = 50;
constexpr int kSpeakerFont = 46;
constexpr int kOptionFont = 44;
constexpr float kOptionHeight = 130;
constexpr float kOptionPitch = 150;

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
    Text* content = label(box->AddChild("Content"), {kContentWidth, kContentHeight}, kContentFont,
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

void StyleForReading(PassagScript& node) {
    Text* content = node.contentDisplay;
    SceneObject* box = content ? content->gameObject()->parent() : nullptr;
    if (!box) return;
    const float scale = static_cast<float>(ReadingProgress::TextSize()) / 100.0f;
    const bool contrast = ReadingProgress::HighContrast();
    auto scaled = [scale](int size) {
        return static_cast<int>(static_cast<float>(size) * scale + 0.5f);
    };

    content->fontSize = scaled(kContentFont);
    // The box grows instead: text never shrinks below the size the player chose.
    content->minFontSize = 0;
    content->color = contrast ? kContrastInk : kInk;
    const float needed =
        TextMeasure::Current().WrappedHeight(*content, node.text, kContentWidth) + 8;
    const float contentHeight = std::max(kContentHeight, needed);
    const float boxHeight = contentHeight + kBoxPadding;
    const float boxTop = kBoxBottom + boxHeight;
    box->SetSize({1020, boxHeight});
    box->SetLocalPosition({0, kBoxBottom + boxHeight / 2, 0});
    content->gameObject()->SetSize({kContentWidth, contentHeight});
    if (auto* img = box->GetComponent<Image>()) img->color = contrast ? kContrastPanel : kPanel;

    if (node.charNameDisplay) {
        SceneObject* tag = node.charNameDisplay->gameObject()->parent();
        // Larger, it moves inward so that it stays on the screen.
        const float side = tag->localPosition().x < 0 ? -1.0f : 1.0f;
        tag->SetLocalPosition({side * std::min(300.0f, 500.0f - 190.0f * scale), boxTop + 30, 0});
        tag->SetSize({380 * scale, 96 * scale});
        node.charNameDisplay->gameObject()->SetSize({350 * scale, 90 * scale});
        node.charNameDisplay->fontSize = scaled(kSpeakerFont);
        node.charNameDisplay->minFontSize = scaled(kSpeakerFont) * 2 / 3;
        if (auto* img = tag->GetComponent<Image>()) {
            img->outlineWidth = contrast ? kContrastOutline / 2 : 0;
            img->outlineColor = kContrastInk;
        }
    }

    int n = 0;
    for (Text* option : node.options)
        if (option) ++n;
    for (int i = 0; i < n; ++i) {
        Text* option = node.options[static_cast<std::size_t>(i)];
        SceneObject* button = option->gameObject()->parent();
        const float height = kOptionHeight * scale;
        button->SetLocalPosition(
            {0, boxTop + 120 + height / 2 + kOptionPitch * scale * static_cast<float>(n - 1 - i),
             0});
        button->SetSize({920, height});
        Vec2 labelSize = option->gameObject()->size();
        option->gameObject()->SetSize({labelSize.x, height - 14});
        option->fontSize = scaled(kOptionFont);
        option->minFontSize = scaled(kOptionFont) * 2 / 3;
        option->color = contrast ? kContrastInk : kOptionInk;
        if (auto* img = button->GetComponent<Image>()) {
            img->color = contrast ? kContrastOption : kOption;
            img->outlineWidth = contrast ? kContrastOutline : 0;
            img->outlineColor = kContrastInk;
        }
    }
}

}  // namespace sb
