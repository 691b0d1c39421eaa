#include "story/passage_view.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/palette.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/camera.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui.h"
#include "progress/reading_progress.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"
#include "story/passage_pages.h"

namespace sb {
namespace {

constexpr Color kPanel = palette::kTextBox;
constexpr Color kInk = palette::kTextInk;
constexpr Color kSpeaker = palette::kSpeakerRose;
constexpr Color kOptionColor = palette::kOption;
constexpr Color kOptionInk = palette::kOptionInk;
constexpr Color kPrice = palette::kPriceTag;
constexpr Color kContrastPanel = palette::kBlack;
constexpr Color kContrastInk = palette::kWhite;
constexpr Color kContrastOption = palette::kContrastOption;
constexpr float kContrastOutline = 8;
constexpr int kContentFont = 50;
constexpr int kSpeakerFont = 46;
constexpr int kOptionFont = 44;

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
// At 100 % text size; a larger text size grows the box upwards, and the tag goes with it.
constexpr float kBoxPadding = 70;
constexpr float kBoxHeight = kContentHeight + kBoxPadding;
constexpr float kBoxBottom = 30;
constexpr float kTagHeight = 96;
constexpr float kTagAboveBox = 30;
constexpr float kTagCentre = kBoxBottom + kBoxHeight + kTagAboveBox;
// Options: their size at best, the least height a finger and a line of text need, the
// gap between them and what they keep clear of the face and the screen's edges.
constexpr Vec2 kOption{920, 116};
constexpr float kOptionMinHeight = 92;
constexpr float kOptionGap = 14;
constexpr float kClearance = 20;
constexpr float kOptionMinWidth = 480;
// What a list of options keeps clear of the screen's top edge: the menu and gem bar.
constexpr float kTopBar = 200;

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
    float scale = 1;  // the player's text size
    std::vector<SceneObject*> buttons;
    ScrollRect* list = nullptr;  // more than three options: a list that scrolls

    void OnEnable() override {
        Arrange();
        if (list) list->SetVerticalNormalizedPosition(1);
        ShowWhatTheListShows();
    }

    void Update() override { ShowWhatTheListShows(); }

    // A list's options scrolled wholly out of its view are off, so that no press reaches
    // what the player cannot see.
    void ShowWhatTheListShows() {
        if (!list) return;
        const float half = list->gameObject()->size().y / 2;
        const float offset = list->content->localPosition().y;
        for (SceneObject* b : buttons) {
            const float y = offset + b->localPosition().y, h = b->size().y / 2;
            b->SetActive(y - h < half && y + h > -half);
        }
    }

    void Arrange() {
        if (buttons.empty()) return;
        if (list) return ArrangeList();
        const Vec2 screen = engine().screenSize();
        const float n = static_cast<float>(buttons.size());
        const float bandBottom = bandFloor(screen) + kOptionGap;
        const Vec2 best{kOption.x, kOption.y * scale};
        const float least = kOptionMinHeight * scale;
        const float needed = n * best.y + (n - 1) * kOptionGap;
        std::optional<Box> face = speakersFace();
        float top = face ? face->bottom - kClearance : bandBottom + needed;
        float height = std::min(best.y, (top - bandBottom - (n - 1) * kOptionGap) / n);
        float width = best.x, x = 0;
        if (face && height < least) {
            const float leftRoom = face->left - (-screen.x / 2) - 2 * kClearance;
            const float rightRoom = screen.x / 2 - face->right - 2 * kClearance;
            const float room = std::max(leftRoom, rightRoom);
            if (room >= kOptionMinWidth) {
                width = std::min(best.x, room);
                x = rightRoom >= leftRoom ? face->right + kClearance + width / 2
                                          : face->left - kClearance - width / 2;
                height = best.y;
            } else {
                // No room anywhere: the options keep their least height and cover the chin.
                height = least;
            }
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const float fromBottom = static_cast<float>(buttons.size() - 1 - i);
            place(*buttons[i], {x, bandBottom + height / 2 + fromBottom * (height + kOptionGap)},
                  {width, height});
        }
    }

    // Scrolls the list so that option `index` shows whole.
    void Reveal(std::size_t index) {
        if (!list || index >= buttons.size()) return;
        SceneObject* content = list->content;
        const float view = list->gameObject()->size().y, whole = content->size().y;
        if (whole <= view) return;
        const float row = buttons[index]->size().y;
        // The option's top, counted down from the content's top edge.
        const float fromTop = whole / 2 - buttons[index]->localPosition().y - row / 2;
        const float shownFrom = (1 - list->verticalNormalizedPosition()) * (whole - view);
        float from = shownFrom;
        if (fromTop < shownFrom)
            from = fromTop;
        else if (fromTop + row > shownFrom + view)
            from = fromTop + row - view;
        list->SetVerticalNormalizedPosition(1 - from / (whole - view));
        ShowWhatTheListShows();
    }

  private:
    // The options in one column that scrolls, in the same style: from the speaker's tag
    // up to the face (or, where the face leaves too little room, up to the top bar).
    void ArrangeList() {
        const Vec2 screen = engine().screenSize();
        const float n = static_cast<float>(buttons.size());
        const float bandBottom = bandFloor(screen) + kOptionGap;
        const Vec2 best{kOption.x, kOption.y * scale};
        const float needed = n * best.y + (n - 1) * kOptionGap;
        const float ceiling = screen.y / 2 - kTopBar;
        float top = ceiling;
        if (std::optional<Box> face = speakersFace())
            if (face->bottom - kClearance - bandBottom >= 2.5f * (best.y + kOptionGap))
                top = std::min(top, face->bottom - kClearance);
        const float height = std::max(best.y, std::min(needed, top - bandBottom));
        SceneObject& view = *list->gameObject();
        view.SetLocalPosition({0, bandBottom + height / 2, 0});
        view.SetSize({best.x, height});
        list->content->SetSize({best.x, needed});
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const float y = needed / 2 - best.y / 2 - static_cast<float>(i) * (best.y + kOptionGap);
            place(*buttons[i], {0, y}, best);
        }
        list->SetVerticalNormalizedPosition(list->verticalNormalizedPosition());
    }

    // The top of what the options stand on: the speaker's tag, or the text box without one.
    float bandFloor(Vec2 screen) const {
        SceneObject* under = nullptr;
        if (node && node->charNameDisplay)
            under = node->charNameDisplay->gameObject()->parent();
        else if (node && node->contentDisplay)
            under = node->contentDisplay->gameObject()->parent();
        if (!under) return -screen.y / 2 + kTagCentre + kTagHeight / 2;
        return under->localPosition().y + under->size().y / 2;
    }

    // The face of the speaker on the screen, in pixels from its centre, where the camera
    // is framing it; none for a speaker who is not on stage.
    std::optional<Box> speakersFace() const {
        RefScript* stage = RefScript::Instance;
        Camera* cam = Camera::main();
        if (!stage || !cam || !node) return std::nullopt;
        // The speaker the node found as it showed: in Arabic its name has since been
        // turned into the Arabic name, which is no character's.
        CharacterScript* who = node->myChar ? node->myChar : stage->GetCharScript(node->charName);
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

// The layout of a node's option buttons (its branch's options, or its web links), if any.
OptionsLayout* layoutOf(PassagScript& node) {
    for (Text* label : node.options)
        if (label)
            for (SceneObject* o = label->gameObject(); o; o = o->parent())
                if (auto* layout = o->GetComponent<OptionsLayout>()) return layout;
    return nullptr;
}

}  // namespace

void BuildPassageView(PassagScript& node, const TemplatePassage& passage, bool rtl) {
    SceneObject* o = node.gameObject();
    const Vec2 screen = Engine::Current().screenSize();
    o->SetSize(screen);
    const float bottom = -screen.y / 2;

    SceneObject* box = o->AddChild("TextBox");
    box->SetLocalPosition({0, bottom + kBoxBottom + kBoxHeight / 2, 0});
    panel(box, {1020, kBoxHeight}, kPanel, 40);
    Text* content = label(box->AddChild("Content"), {kContentWidth, kContentHeight}, kContentFont,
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

    // A branch's options come with its last page; another passage's links to web addresses
    // show with its text.
    const bool branch = passage.kind == PassageKind::Branch;
    if (!branch && passage.options.empty()) return;
    SceneObject* holder = o->AddChild(branch ? "Options" : "WebLinks", !branch);
    holder->SetSize(screen);
    if (branch) node.optionsHolder = holder;
    auto* layout = holder->AddComponent<OptionsLayout>();
    layout->node = &node;
    layout->rtl = rtl;
    const std::size_t n = passage.options.size();
    SceneObject* parent = holder;
    if (n > 3) {
        SceneObject* view = holder->AddChild("List");
        auto* scroll = view->AddComponent<ScrollRect>();
        scroll->content = view->AddChild("Content");
        layout->list = scroll;
        parent = scroll->content;
    }
    node.options.assign(std::max<std::size_t>(3, n), nullptr);
    node.webAddresses.assign(node.options.size(), "");
    for (std::size_t i = 0; i < n; ++i) {
        const TemplateOption& opt = passage.options[i];
        SceneObject* b = parent->AddChild("Option" + std::to_string(i));
        layout->buttons.push_back(b);
        panel(b, kOption, kOptionColor, 44);
        auto* button = b->AddComponent<Button>();
        const bool web = !opt.url.empty();
        const std::string op = web ? "OpenWebLink" : "SelectOption" + std::to_string(i);
        const std::string argument = web ? std::to_string(i) : "";
        SceneObject* nodeObject = o;
        button->AddListener([nodeObject, op, argument] { nodeObject->SendMessage(op, argument); });
        node.webAddresses[i] = opt.url;
        Text* text = label(b->AddChild("Label"), {opt.price ? 700.0f : 860.0f, 102}, 44,
                           TextAnchor::MiddleCenter, kOptionInk);
        text->SetText(opt.label);
        text->displayOrderRtl = rtl;
        node.options[i] = text;
        if (opt.price) {
            // The price tag is the button's second child; its first child holds the price.
            SceneObject* tag = b->AddChild("PriceTag");
            panel(tag, {150, 84}, kPrice, 40);
            Text* price =
                label(tag->AddChild("Price"), {70, 90}, 46, TextAnchor::MiddleRight, kOptionInk);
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

// The box may reach the middle of the screen: the stage's faces and the options keep the
// upper half.
float MaxContentHeight(float screenHeight) {
    return std::max(kContentHeight, screenHeight / 2 - kBoxBottom - kBoxPadding);
}

std::size_t PagesOnPhone(const std::string& text, bool rtl) {
    Text probe;
    probe.fontSize = kContentFont;
    probe.lineSpacing = rtl ? -1.1f : 1.1f;
    probe.displayOrderRtl = rtl;
    const float most = MaxContentHeight(1920);
    const TextMeasure& measure = TextMeasure::Current();
    return PagesOf(text, rtl,
                   [&](const std::string& s) {
                       return measure.WrappedHeight(probe, s, kContentWidth) + 8 <= most;
                   })
        .size();
}

void RevealOption(PassagScript& node, std::size_t slot) {
    if (OptionsLayout* layout = layoutOf(node)) layout->Reveal(slot);
}

bool OptionOffered(PassagScript& node, std::size_t slot) {
    if (slot >= node.options.size() || !node.options[slot]) return false;
    if (node.options[slot]->gameObject()->activeInHierarchy()) return true;
    OptionsLayout* layout = layoutOf(node);
    return layout && layout->list && layout->list->gameObject()->activeInHierarchy();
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
    const TextMeasure& measure = TextMeasure::Current();
    const float most = MaxContentHeight(Engine::Current().screenSize().y);
    auto heightOf = [&](const std::string& s) {
        return measure.WrappedHeight(*content, s, kContentWidth) + 8;
    };
    node.pages = PagesOf(node.text, content->displayOrderRtl,
                         [&](const std::string& s) { return heightOf(s) <= most; });
    float needed = 0;
    for (const std::string& page : node.pages) needed = std::max(needed, heightOf(page));
    const float contentHeight = std::clamp(needed, kContentHeight, most);
    const float boxHeight = contentHeight + kBoxPadding;
    const float bottom = -Engine::Current().screenSize().y / 2 + kBoxBottom;
    const float boxTop = bottom + boxHeight;
    box->SetSize({1020, boxHeight});
    box->SetLocalPosition({0, bottom + boxHeight / 2, 0});
    content->gameObject()->SetSize({kContentWidth, contentHeight});
    if (auto* img = box->GetComponent<Image>()) img->color = contrast ? kContrastPanel : kPanel;

    if (node.charNameDisplay) {
        SceneObject* tag = node.charNameDisplay->gameObject()->parent();
        // Larger, it moves inward so that it stays on the screen, and grows upwards: its
        // lower edge stays where it is at 100 %, so the gap to the first line stays too.
        const float side = tag->localPosition().x < 0 ? -1.0f : 1.0f;
        const float lowerEdge = boxTop + kTagAboveBox - kTagHeight / 2;
        tag->SetLocalPosition({side * std::min(300.0f, 500.0f - 190.0f * scale),
                               lowerEdge + kTagHeight * scale / 2, 0});
        tag->SetSize({380 * scale, kTagHeight * scale});
        node.charNameDisplay->gameObject()->SetSize({350 * scale, 90 * scale});
        node.charNameDisplay->fontSize = scaled(kSpeakerFont);
        node.charNameDisplay->minFontSize = scaled(kSpeakerFont) * 2 / 3;
        if (auto* img = tag->GetComponent<Image>()) {
            img->outlineWidth = contrast ? kContrastOutline / 2 : 0;
            img->outlineColor = kContrastInk;
        }
    }

    // The options keep clear of the face wherever they stand; here they take the size and
    // the colours the player chose, and are laid out again if they show already.
    for (Text* option : node.options) {
        if (!option) continue;
        SceneObject* button = option->gameObject()->parent();
        // The size the layout gives at best; it takes no less than its least height.
        button->SetSize({button->size().x, kOption.y * scale});
        option->gameObject()->SetSize({option->gameObject()->size().x, kOption.y * scale - 14});
        option->fontSize = scaled(kOptionFont);
        option->minFontSize = scaled(kOptionFont) * 2 / 3;
        option->color = contrast ? kContrastInk : kOptionInk;
        if (auto* img = button->GetComponent<Image>()) {
            img->color = contrast ? kContrastOption : kOptionColor;
            img->outlineWidth = contrast ? kContrastOutline : 0;
            img->outlineColor = kContrastInk;
        }
    }
    if (OptionsLayout* layout = layoutOf(node)) {
        layout->scale = scale;
        if (layout->gameObject()->activeInHierarchy()) layout->Arrange();
    }
}

void PassagScript::OnScreenResized() {
    const Vec2 screen = engine().screenSize();
    gameObject()->SetSize(screen);
    if (optionsHolder) optionsHolder->SetSize(screen);
    if (gameObject()->activeInHierarchy()) StyleForReading(*this);
}

}  // namespace sb
