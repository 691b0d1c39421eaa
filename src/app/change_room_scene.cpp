/*
 * Builds the wardrobe panel from a JSON description and connects it to GameControl, which the
 * buttons call when pressed. BuildChangeRoom first loads the data, then makes the preview figure
 * under the camera, finds the character on the stage, and stores the renderers, style objects and
 * sprites of both in GameControl before laying out tabs, pages and buttons. Hair styles, lips,
 * outfits and eyes are matched by position: item i in the file, its card, its mark and its style
 * object or sprite set share one index, so their order must agree. Two components keep the panel
 * current: one ties the preview to the panel's visibility, the other moves the worn marks. Missing
 * data, camera or character is logged and the panel is still built.
 */
#include "app/change_room_scene.h"

#include <functional>
#include <vector>

#include "app/palette.h"
#include "app/scene_data.h"
#include "app/settings_scene.h"
#include "app/ui_build.h"
#include "changeroom/change_menu_item_swap.h"
#include "changeroom/game_control.h"
#include "localisation/right_to_left.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/json_reader.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "stage/audio_manager.h"
#include "stage/changeroom_sound_control.h"
#include "stage/character_loader.h"
#include "stage/character_script.h"

namespace sb {

namespace {

// Also named in the log messages, so a bad entry can be traced to its file.
constexpr const char* kData = "scene/change_room.json";

using namespace palette;

// The preview draws over the whole stage, Emma included, while the panel is open.
constexpr int kPreviewOrder = 60;
// Where the preview's feet stand below the camera, and its scale, so that it shows from
// the hair to the hips above the wardrobe card.
constexpr float kPreviewFeetY = -2.5f;
constexpr float kPreviewScale = 0.77f;

// One entry of the data file, used for tabs as well as wardrobe items. The name is the label's
// initial text; a non-empty key has the label translated as well.
struct Item {
    std::string key, name;
    // Grey for an entry that gives no swatch. Tabs carry the field too but do not draw it.
    Color swatch{200, 200, 200, 255};
};

// Shows the preview's world objects exactly while the panel is open: sprites are drawn
// with the stage, not with the panel's canvas.
class PreviewLink : public Component {
  public:
    // Not owned. Stays null when the stage has no camera, which is why both handlers test it.
    SceneObject* preview = nullptr;
    void OnEnable() override {
        if (preview) preview->SetActive(true);
    }
    void OnDisable() override {
        if (preview) preview->SetActive(false);
    }
};

// The index of the first object of `list` that is active, or -1.
int activeIndex(const std::vector<SceneObject*>& list) {
    // Null entries are skipped but still count, so the index stays valid for lists that run
    // parallel to this one.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->activeSelf()) return static_cast<int>(i);
    return -1;
}

// Marks, on every page, the item Emma wears on the stage: what she goes back to if the
// player changes nothing. Read from Emma herself, so the mark is right however she was
// dressed.
class WornMarks : public Component {
  public:
    // Filled while the pages are built, in item order; the position in each list is the item's
    // index.
    std::vector<SceneObject*> hair, lips, outfits, eyes;  // each item's mark

    // Works out four indices from the stage character's current state and passes them to show().
    // Nothing is remembered between calls, so a change of clothes needs no notice to this class.
    // An index of -1 hides the marks of that group.
    void Update() override {
        GameControl* g = GameControl::Instance;
        if (!g) return;
        show(hair, activeIndex(g->mainCharHairs));
        show(lips, activeIndex(g->mainCharLips));
        int outfit = -1;
        // The conditional yields a temporary, which the const reference keeps alive to the end of
        // the function. Without a main character the renderers are taken from an empty set.
        const SetRenderers& worn = g->mainChar ? g->mainChar->clothesRends : SetRenderers{};
        // An outfit is recognised by its body sprite alone. The loop does not stop at a match, so
        // if two outfits share a body picture, the later one is marked.
        for (std::size_t i = 0; worn.bodyRend && i < g->outfits.size(); ++i)
            if (g->outfits[i].bodySprite == worn.bodyRend->sprite) outfit = static_cast<int>(i);
        show(outfits, outfit);
        int eye = -1;
        // Emma's eyes are shown crossed: her left renderer has the style's right eye.
        for (std::size_t i = 0; g->mainCharEyeLRend && i < g->eyes.size(); ++i)
            if (g->eyes[i].eyeR == g->mainCharEyeLRend->sprite) eye = static_cast<int>(i);
        show(eyes, eye);
    }

  private:
    // Calls SetActive only on marks whose state differs, so an unchanged outfit costs comparisons
    // and no switching. With worn at 2, mark 2 is turned on and the others off.
    static void show(const std::vector<SceneObject*>& marks, int worn) {
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i] && marks[i]->activeSelf() != (static_cast<int>(i) == worn))
                marks[i]->SetActive(static_cast<int>(i) == worn);
    }
};

// A small tick in the corner of an item's card, shown while Emma wears the item.
SceneObject* wornMark(SceneObject* card, Vec2 pos) {
    Image* disc = ui::Panel(card, "Worn", pos, {76, 76}, kCream, 38, false);
    // The mark overlaps its card, and on the eyes page the card is itself the button, so the disc
    // must not catch the pointer.
    disc->raycastTarget = false;
    ui::Picture(disc->gameObject(), "Check", "UI/check", {0, 0}, {64, 64});
    return disc->gameObject();
}

// Reads "#rrggbb": the pairs start at offsets 1, 3 and 5, so "#c08040" gives 192, 128, 64 with
// full opacity. A wrong length or a missing '#' is logged and returns Color's own default, not
// Item's grey.
Color parseColor(const std::string& hex) {
    Color c;
    if (hex.size() != 7 || hex[0] != '#') {
        Log::Write(std::string("Change room: ") + kData + ": " + hex + " is not a colour");
        return c;
    }
    auto byte = [&](int at) {
        return static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16));
    };
    // std::stoi throws when a pair does not begin with a number. The assignment is then never
    // reached, so c keeps its default.
    try {
        c = Color{byte(1), byte(3), byte(5), 255};
    } catch (const std::exception&) {
        Log::Write(std::string("Change room: ") + kData + ": " + hex + " is not a colour");
    }
    return c;
}

// Makes an object a button that plays the click sound besides running fn. The audio manager is
// looked up at press time, so it need not exist while the panel is built.
Button* bind(SceneObject* o, std::function<void()> fn) {
    auto* b = o->AddComponent<Button>();
    b->AddListener([] {
        if (AudioManager::Instance) AudioManager::Instance->PlayClickSound();
    });
    b->AddListener(std::move(fn));
    return b;
}

// A round button holding an icon. Both pictures are loaded now, and the right-to-left one is
// handed to MirrorInArabic together with the image it belongs to.
Button* arrow(SceneObject* parent, const std::string& name, const std::string& icon, Vec2 pos,
              std::function<void()> fn, const std::string& rtlIcon) {
    Image* disc = ui::Panel(parent, name, pos, {130, 130}, kRose, 65);
    auto* pic = ui::Node(disc->gameObject(), "Icon", {0, 0}, {70, 70})->AddComponent<Image>();
    pic->sprite = Resources::Current()->LoadSprite(icon);
    pic->preserveAspect = true;
    MirrorInArabic(*disc->gameObject(), pic, Resources::Current()->LoadSprite(rtlIcon));
    return bind(disc->gameObject(), std::move(fn));
}

// A label with a catalogue key is translated each time it shows.
Text* localised(Text* label, const std::string& key) {
    if (!key.empty()) LocaliseLabel(*label->gameObject(), key);
    return label;
}

// One card per item: a round swatch of the item's colour and its name.
SceneObject* itemCard(SceneObject* parent, const std::string& name, const Item& item) {
    // The card's discs are square panels whose corner radius is half their side, such as 88 for
    // 176. Ring, swatch and shine are added from back to front.
    SceneObject* card = ui::Node(parent, name, {0, 0}, {520, 300}, false);
    ui::Panel(card, "Ring", {0, 45}, {176, 176}, kCream, 88);
    ui::Panel(card, "Swatch", {0, 45}, {150, 150}, item.swatch, 75);
    ui::Panel(card, "Shine", {-30, 80}, {40, 40}, kShine, 20);
    localised(ui::Label(card, "Name", item.name, {0, -100}, {500, 70}, 46, kInk, true), item.key);
    return card;
}

// The contents of the data file. The initial values stand when the file cannot be read or leaves a
// field out.
struct Data {
    std::string character = "Emma";
    std::string titleKey = "changeRoom", confirmKey = "done";
    std::vector<Item> tabs;
    std::vector<Item> hair, lips, outfitItems, eyeItems;
    std::vector<SetSprites> outfits;
    std::vector<EyesSprites> eyes;

    // Reads the fields in a fixed order inside one try block. A JsonError ends the reading there:
    // what was read earlier is kept, and later lists stay empty.
    void Load() {
        JsonDocument doc = ReadSceneData(kData, "Change room");
        if (!doc.ok()) return;
        try {
            JsonValue root = doc.Root();
            if (root.Has("character")) character = root["character"].Text();
            const std::string folder = "characters/" + character + "/";
            // A key that is left out gives a null sprite silently, while a picture that is named
            // but cannot be loaded is logged. Either way the entry is kept, so later indices do
            // not shift.
            auto sprite = [&](const JsonValue& v, const char* key) -> SpriteRef {
                if (!v.Has(key)) return nullptr;
                SpriteRef s = Resources::Current()->LoadSprite(folder + v[key].Text());
                if (!s)
                    Log::Write("Change room: picture " + folder + v[key].Text() + " is missing");
                return s;
            };
            // Appends one Item per element of the named list, then lets the caller read further
            // fields from the same element. That keeps outfits and eyes in step with their item
            // lists.
            auto items = [&](const char* key, std::vector<Item>& out,
                             const std::function<void(const JsonValue&)>& more) {
                if (!root.Has(key)) return;
                for (JsonValue v : root[key].Elements()) {
                    Item it;
                    if (v.Has("key")) it.key = v["key"].Text();
                    if (v.Has("name")) it.name = v["name"].Text();
                    if (v.Has("swatch")) it.swatch = parseColor(v["swatch"].Text());
                    out.push_back(it);
                    if (more) more(v);
                }
            };
            if (root.Has("title")) titleKey = root["title"].Text();
            if (root.Has("confirm")) confirmKey = root["confirm"].Text();
            if (root.Has("tabs"))
                for (JsonValue t : root["tabs"].Elements())
                    tabs.push_back(
                        {t.Has("key") ? t["key"].Text() : std::string(), t["label"].Text()});
            items("hair", hair, nullptr);
            items("lips", lips, nullptr);
            items("outfits", outfitItems, [&](const JsonValue& v) {
                outfits.push_back(
                    {sprite(v, "body"), sprite(v, "arm_right"), sprite(v, "arm_left")});
            });
            items("eyes", eyeItems, [&](const JsonValue& v) {
                eyes.push_back({sprite(v, "left"), sprite(v, "right")});
            });
        } catch (const JsonError& e) {
            Log::Write(std::string("Change room: ") + kData + ": " + e.what());
        }
    }
};

// Lists the children of the "<group>_styles" object in child order, as pointers the character
// still owns. A missing holder is logged, but a null character is not, because the caller has
// already reported it.
std::vector<SceneObject*> styles(SceneObject* character, const std::string& group) {
    std::vector<SceneObject*> out;
    SceneObject* holder = character ? character->Find(group + "_styles") : nullptr;
    if (!holder) {
        if (character)
            Log::Write("Change room: " + character->name() + " has no " + group + " styles");
        return out;
    }
    for (auto& c : holder->children()) out.push_back(c.get());
    return out;
}

// Null when the character, the part or its renderer is missing, so the results must be tested
// before use.
SpriteRenderer* renderer(SceneObject* character, const char* part) {
    SceneObject* o = character ? character->Find(part) : nullptr;
    return o ? o->GetComponent<SpriteRenderer>() : nullptr;
}

// Only warns. Outfits and eyes need no such check, since their sprites come from the same file
// entries as their items.
void checkLength(const char* what, std::size_t items, std::size_t objects) {
    if (items != objects)
        Log::Write("Change room: " + std::to_string(items) + " " + what + " in " + kData + " but " +
                   std::to_string(objects) + " on the character");
}

}  // namespace

// Returns the panel's root, which is also stored in game.changeRoom. The preview fields of game
// are set only if a camera is found, while the stage fields are set to null or empty lists when
// the character is missing.
SceneObject* BuildChangeRoom(SceneObject& canvas, GameControl& game, Vec2 screen,
                             const ChangeRoomLabels& labels) {
    Data data;
    data.Load();
    // Positions are measured from the centre: a screen 1920 high has its top at 960 and its bottom
    // at -960.
    const float top = screen.y / 2;
    const float bottom = -screen.y / 2;

    // The preview: a backdrop and Emma's figure, following the camera.
    // The scene is not awake yet while it is built: the stage's objects are found by name.
    SceneObject* sceneRoot = canvas.parent() ? canvas.parent() : &canvas;
    SceneObject* camera = sceneRoot->Find("Main Camera");
    SceneObject* previewRoot = nullptr;
    if (camera) {
        previewRoot = camera->AddChild("ChangeRoomPreview", false);
        previewRoot->SetLocalPosition({0, 0, 10});
        auto* backdrop = previewRoot->AddChild("Backdrop")->AddComponent<SpriteRenderer>();
        backdrop->sprite = Resources::Current()->LoadSprite("characters/" + data.character +
                                                            "/wardrobe_backdrop.svg");
        backdrop->pixelsPerUnit = 100;
        // Sorts at 55, behind the figure at 60.
        backdrop->sortingOrder = kPreviewOrder - 5;
        CharacterLoadOptions options;
        options.sortingOrder = kPreviewOrder;
        SceneObject* figure = LoadCharacter(*previewRoot, data.character, options);
        figure->SetName("PreviewFigure");
        figure->SetLocalPosition({0, kPreviewFeetY, 0});
        figure->SetLocalScale({kPreviewScale, kPreviewScale, 1});
        // The figure itself stays active; showing and hiding is done on its parent, previewRoot.
        figure->SetActive(true);
        game.previewChar = figure->GetComponent<CharacterScript>();
        game.previewEyeLRend = renderer(figure, "eye_left");
        game.previewEyeRRend = renderer(figure, "eye_right");
        game.previewHairs = styles(figure, "hair");
        game.previewLips = styles(figure, "lips");
    } else {
        Log::Write("Change room: no camera on the stage; the preview is left out");
    }
    SceneObject* emma = sceneRoot->Find("Cast/" + data.character);
    if (!emma) Log::Write("Change room: no " + data.character + " on the stage");
    game.mainChar = emma ? emma->GetComponent<CharacterScript>() : nullptr;
    game.mainCharEyeLRend = renderer(emma, "eye_left");
    game.mainCharEyeRRend = renderer(emma, "eye_right");
    game.mainCharHairs = styles(emma, "hair");
    game.mainCharLips = styles(emma, "lips");
    // Copied, because data is local and the button handlers need these after this function has
    // returned.
    game.outfits = data.outfits;
    game.eyes = data.eyes;
    checkLength("hair styles", data.hair.size(), game.mainCharHairs.size());
    checkLength("lips styles", data.lips.size(), game.mainCharLips.size());

    // The panel itself has no picture: the preview shows through its upper part.
    SceneObject* room = ui::Node(&canvas, "ChangeRoom", {0, 0}, screen, false);
    // previewRoot has to be settled by now; null is accepted and leaves the link with nothing to
    // switch.
    room->AddComponent<PreviewLink>()->preview = previewRoot;
    auto* worn = room->AddComponent<WornMarks>();
    room->AddComponent<ChangeroomSoundControl>();
    game.changeRoom = room;

    // Below the story screen's top bar (menu button and gem counter).
    Image* ribbon = ui::Panel(room, "TitleRibbon", {0, top - 230}, {600, 120}, kPlum, 60);
    localised(ui::Label(ribbon->gameObject(), "Title", labels.title, {0, 0}, {540, 100}, 60, kCream,
                        true),
              data.titleKey);

    const Vec2 cardSize{screen.x - 60, 800};
    Image* card = ui::Panel(room, "Wardrobe", {0, bottom + 30 + cardSize.y / 2}, cardSize, kCream, 56);
    SceneObject* c = card->gameObject();
    // Rows on the card are placed from its centre. With cardTop at 400 the tabs span 265 to 365,
    // the pages -120 to 240 and the confirm button -345 to -215, so none overlap.
    const float cardTop = cardSize.y / 2;

    const std::string folder = "characters/" + data.character + "/";
    game.activeButton = Resources::Current()->LoadSprite(folder + "wardrobe_tab_on.svg");
    game.inactiveButton = Resources::Current()->LoadSprite(folder + "wardrobe_tab_off.svg");
    // Leaves a margin of 40 at each side. For a screen 1080 wide the card is 1020, a tab slot 235,
    // and the tab centres run from -352.5 to 352.5.
    const float tabW = (cardSize.x - 80) / 4;
    std::vector<SceneObject*> pages;
    for (int i = 0; i < 4; ++i) {
        // There are four tabs whatever the file holds. A missing entry gives a tab without text,
        // and further entries are ignored.
        Item text = i < static_cast<int>(data.tabs.size()) ? data.tabs[i] : Item();
        Image* tab = ui::Panel(c, "Tab" + std::to_string(i),
                           {-cardSize.x / 2 + 40 + tabW * (i + 0.5f), cardTop - 85},
                           {tabW - 16, 100}, kBlush, 50);
        localised(ui::Label(tab->gameObject(), "Label", text.name, {0, 0}, {tabW - 40, 80}, 44,
                            kInk, true),
                  text.key);
        // The index is captured by value, since the loop variable is gone by the time of a press.
        bind(tab->gameObject(), [i] {
            if (GameControl::Instance) GameControl::Instance->SwapItemTabs(i);
        });
        MirrorInArabic(*tab->gameObject());  // the tabs read from the right in Arabic
        // Appended, whereas game.tabs is replaced below: button i belongs to page i only if this
        // list was empty on entry.
        game.buttons.push_back(tab);
        pages.push_back(
            ui::Node(c, "Page" + std::to_string(i), {0, 60}, {cardSize.x - 40, 360}, false));
    }
    game.tabs = pages;

    // Fills one page with a stack of cards and two arrows. One of the three flags is true per call
    // and tells the swap component which kind it handles; the marks go into the matching list of
    // WornMarks.
    auto carousel = [&](SceneObject* page, const std::string& kind, const std::vector<Item>& items,
                        bool hair, bool outfit, bool lips, std::vector<SceneObject*>& marks) {
        Image* stageCard = ui::Panel(page, kind + "Carousel", {0, 0}, {560, 320}, kBlush, 40);
        auto* swap = stageCard->gameObject()->AddComponent<ChangeMenuItemSwap>();
        swap->isHair = hair;
        swap->isOutfit = outfit;
        swap->isLips = lips;
        for (std::size_t i = 0; i < items.size(); ++i) {
            swap->items.push_back(
                itemCard(stageCard->gameObject(), kind + std::to_string(i), items[i]));
            // A child of its card, so it is hidden along with the card.
            marks.push_back(wornMark(swap->items.back(), {130, 110}));
        }
        // In Arabic the carousel runs the other way: the next item is to the left.
        arrow(
            page, kind + "Previous", "UI/arrow_left", {-390, 0}, [swap] { swap->PreviousItem(); },
            "UI/arrow_right");
        arrow(
            page, kind + "Next", "UI/arrow_right", {390, 0}, [swap] { swap->NextItem(); },
            "UI/arrow_left");
    };
    // The page order is fixed here as hair, lips, outfits, eyes, so the tabs in the data file must
    // be listed in that order.
    carousel(pages[0], "Hair", data.hair, true, false, false, worn->hair);
    carousel(pages[1], "Lips", data.lips, false, false, true, worn->lips);
    carousel(pages[2], "Outfit", data.outfitItems, false, true, false, worn->outfits);
    const float eyeStep = 260;
    for (std::size_t i = 0; i < data.eyeItems.size(); ++i) {
        // Centres the row: three items stand at -260, 0 and 260, four at -390, -130, 130 and 390.
        // With no items the loop body is not entered, so the unsigned size() - 1 is never taken
        // from zero.
        float x = (static_cast<float>(i) - (data.eyeItems.size() - 1) / 2.0f) * eyeStep;
        Image* b = ui::Panel(pages[3], "Eyes" + std::to_string(i), {x, 0}, {230, 300}, kBlush, 40);
        ui::Panel(b->gameObject(), "Ring", {0, 40}, {150, 150}, kCream, 75);
        ui::Panel(b->gameObject(), "Swatch", {0, 40}, {120, 120}, data.eyeItems[i].swatch, 60);
        localised(ui::Label(b->gameObject(), "Name", data.eyeItems[i].name, {0, -95}, {210, 60}, 40,
                            kInk, true),
                  data.eyeItems[i].key);
        worn->eyes.push_back(wornMark(b->gameObject(), {80, 115}));
        MirrorInArabic(*b->gameObject());
        const int id = static_cast<int>(i);
        bind(b->gameObject(), [id] {
            if (GameControl::Instance) GameControl::Instance->ChangeEyes(id);
        });
    }

    Image* confirm = ui::Panel(c, "ConfirmButton", {0, -cardTop + 120}, {560, 130}, kCoral, 65);
    localised(ui::Label(confirm->gameObject(), "Label", labels.confirm, {0, 0}, {500, 110}, 56,
                        kCream, true),
              data.confirmKey);
    // Not bound with a click of its own: confirming plays the click itself.
    confirm->gameObject()->AddComponent<Button>()->AddListener([] {
        if (GameControl::Instance) GameControl::Instance->ContinueStory();
    });
    return room;
}

}  // namespace sb
