#include "story/passage_view.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"

namespace sb {
namespace {

constexpr Color kPanel{24, 22, 40, 232};
constexpr Color kInk{246, 240, 232, 255};
constexpr Color kSpeaker{214, 88, 120, 255};
constexpr Color kOptionColor{250, 244, 236, 245};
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

// The story screen, in pixels from the screen's bottom edge: the text box, and the
// speaker's tag over the box's top edge.
constexpr float kBoxHeight = 420;
constexpr float kBoxBottom = 30;
constexpr float kTagHeight = 96;
constexpr float kTagCentre = kBoxBottom + kBoxHeight + 30;
// Options: their size at best, the least height a finger and a line of text need, the
// gap between them and what they keep clear of the face and the screen's edges.
constexpr Vec2 kOption{920, 116};
constexpr float kOptionMinHeight = 92;
constexpr float kOptionGap = 14;
constexpr float kClearance = 20;
constexpr float kOptionMinWidth = 480;

struct Box {
    float left, right, bottom, top;
};

// Lays the options out each time they show, where the speaker's face stays visible: in a
// column between the face and the speaker's tag when the screen is tall enough, otherwise
// beside the face, on its wider side.
class OptionsLayout : public Component {
  public:
    PassagScript* node = nullptr;
    bool rtl = false;
    std::vector<SceneObject*> buttons;

    void OnEnable() override { Arrange(); }

    void Arrange() {
        const Vec2 screen = engine().screenSize();
        const float n = static_cast<float>(buttons.size());
        if (buttons.empty()) return;
        const float bandBottom = -screen.y / 2 + kTagCentre + kTagHeight / 2 + kOptionGap;
        const float needed = n * kOption.y + (n - 1) * kOptionGap;
        std::optional<Box> face = speakersFace();
        float top = face ? face->bottom - kClearance : bandBottom + needed;
        float height = std::min(kOption.y, (top - bandBottom - (n - 1) * kOptionGap) / n);
        float width = kOption.x, x = 0;
        if (face && height < kOptionMinHeight) {
            const float leftRoom = face->left - (-screen.x / 2) - 2 * kClearance;
            const float rightRoom = screen.x / 2 - face->right - 2 * kClearance;
            const float room = std::max(leftRoom, rightRoom);
            if (room >= kOptionMinWidth) {
                width = std::min(kOption.x, room);
                x = rightRoom >= leftRoom ? face->right + kClearance + width / 2
                                          : face->left - kClearance - width / 2;
                height = kOption.y;
            } else {
                // No room anywhere: the options keep their least height and cover the chin.
                height = kOptionMinHeight;
            }
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const float fromBottom = static_cast<float>(buttons.size() - 1 - i);
            place(*buttons[i], {x, bandBottom + height / 2 + fromBottom * (height + kOptionGap)},
                  {width, height});
        }
    }

  private:
    // The face of the speaker on the screen, in pixels from its centre, where the camera
    // is framing it; none for a speaker who is not on stage.
    std::optional<Box> speakersFace() const {
        RefScript* stage = RefScript::Instance;
        Camera* cam = Camera::main();
        if (!stage || !cam || !node) return std::nullopt;
        CharacterScript* who = stage->GetCharScript(node->charName);
        if (!who || !who->gameObject()->activeInHierarchy() || who->face.empty())
            return std::nullopt;
        const Vec3 feet = who->gameObject()->position();
        const Vec3 scale = who->gameObject()->lossyScale();
        const float ppu = engine().screenSize().y / (2 * cam->orthographicSize);
        const float camX = stage->targetPos.x, camY = cam->gameObject()->position().y;
        return Box{(feet.x + who->face.left * scale.x - camX) * ppu,
                   (feet.x + who->face.right * scale.x - camX) * ppu,
                   (feet.y + who->face.bottom * scale.y - camY) * ppu,
                   (feet.y + who->face.top * scale.y - camY) * ppu};
    }

    void place(SceneObject& button, Vec2 pos, Vec2 size) const {
        button.SetLocalPosition({pos.x, pos.y, 0});
        button.SetSize(size);
        const bool paid = button.Find("PriceTag") != nullptr;
        const float side = rtl ? -1.0f : 1.0f;
        if (SceneObject* label = button.Find("Label")) {
            label->SetSize({size.x - 60 - (paid ? 160.0f : 0.0f), size.y - 14});
            label->SetLocalPosition({paid ? -side * 80 : 0, 0, 0});
        }
        if (SceneObject* tag = button.Find("PriceTag"))
            tag->SetLocalPosition({side * (size.x / 2 - 90), 0, 0});
    }
};

}  // namespace

void BuildPassageView(PassagScript& node, const TemplatePassage& passage, bool rtl) {
    SceneObject* o = node.gameObject();
    const Vec2 screen = Engine::Current().screenSize();
    o->SetSize(screen);
    const float bottom = -screen.y / 2;

    SceneObject* box = o->AddChild("TextBox");
    box->SetLocalPosition({0, bottom + kBoxBottom + kBoxHeight / 2, 0});
    panel(box, {1020, kBoxHeight}, kPanel, 40);
    Text* content = label(box->AddChild("Content"), {930, kBoxHeight - 70}, 50,
                          rtl ? TextAnchor::UpperRight : TextAnchor::UpperLeft, kInk);
    content->lineSpacing = rtl ? -1.1f : 1.1f;
    content->displayOrderRtl = rtl;
    node.contentDisplay = content;

    if (!passage.speakerLabel.empty()) {
        SceneObject* tag = o->AddChild("Speaker");
        tag->SetLocalPosition({rtl ? 300.0f : -300.0f, bottom + kTagCentre, 0});
        panel(tag, {380, kTagHeight}, kSpeaker, 36);
        Text* name = label(tag->AddChild("Name"), {350, 90}, 46, TextAnchor::MiddleCenter, kInk);
        name->bold = true;
        name->SetText(passage.speakerLabel);
        node.charNameDisplay = name;
    }

    if (passage.kind != PassageKind::Branch) return;
    SceneObject* holder = o->AddChild("Options", false);
    holder->SetSize(screen);
    node.optionsHolder = holder;
    auto* layout = holder->AddComponent<OptionsLayout>();
    layout->node = &node;
    layout->rtl = rtl;
    const int n = static_cast<int>(passage.options.size());
    for (int i = 0; i < n && i < 3; ++i) {
        const TemplateOption& opt = passage.options[i];
        SceneObject* b = holder->AddChild("Option" + std::to_string(i));
        layout->buttons.push_back(b);
        panel(b, kOption, kOptionColor, 44);
        auto* button = b->AddComponent<Button>();
        const std::string op = "SelectOption" + std::to_string(i);
        SceneObject* nodeObject = o;
        button->AddListener([nodeObject, op] { nodeObject->SendMessage(op); });
        Text* text = label(b->AddChild("Label"), {opt.price ? 700.0f : 860.0f, 102}, 44,
                           TextAnchor::MiddleCenter, kOptionInk);
        text->SetText(opt.label);
        text->displayOrderRtl = rtl;
        node.options[i] = text;
        if (opt.price) {
            // The price tag is the button's second child; its first child holds the price.
            SceneObject* tag = b->AddChild("PriceTag");
            panel(tag, {150, 84}, kPrice, 40);
            Text* price = label(tag->AddChild("Price"), {70, 90}, 46, TextAnchor::MiddleRight,
                                kOptionInk);
            price->gameObject()->SetLocalPosition({-30, 0, 0});
            price->bold = true;
            // Prices in Arabic take the digits of the passage text.
            price->SetText(rtl ? ArabicFixer::Fix(std::to_string(*opt.price), false, true)
                               : std::to_string(*opt.price));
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
