#include "app/main_scene.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "app/change_room_scene.h"
#include "app/palette.h"
#include "app/scene_data.h"
#include "app/settings_scene.h"
#include "app/stage_scene.h"
#include "app/ui_build.h"
#include "changeroom/game_control.h"
#include "host/ad_manager.h"
#include "host/host_bridge.h"
#include "host/native_ad_control.h"
#include "host/native_ad_unit.h"
#include "localisation/right_to_left.h"
#include "localisation/text_manager.h"
#include "localisation/tx_loc.h"
#include "menus/chapter_list.h"
#include "menus/daily_challange_script.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "menus/moving_gem_script.h"
#include "menus/rating_prompt.h"
#include "menus/social_rewards.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/json_reader.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "playback/reading_screen.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"

namespace sb {

namespace {

constexpr const char* kSceneData = "scene/main_menu.json";
// A place's name is the label of this prefix followed by its location keyword.
constexpr const char* kPlaceKeyPrefix = "location_";

// The palette: warm plum and rose with cream panels and a coral call to action.
using namespace palette;

// A label's designed text and, for interface labels, the catalogue key it is translated by.
struct ChapterEntry {
    std::string title;
    std::string icon;
};

// Scene data, read once; what is missing keeps a usable default and is logged.
struct SceneData {
    std::string title = "stagebook";
    // Used when the data gives no price of its own; BuildMainScene hands the value to
    // ChapterControl.
    int chapterGemPrice = 3;
    bool debug = false;
    std::string facebook, instagram;
    std::vector<ChapterEntry> chapters;
    std::string comingSoonIcon;
    std::map<std::string, std::string> labels;

    void Load() {
        JsonDocument doc = ReadSceneData(kSceneData, "Main scene");
        // Without a readable document the defaults above stay in force: the title is "stagebook",
        // there are no chapters, and each label asked for falls back to its key.
        if (!doc.ok()) return;
        try {
            JsonValue root = doc.Root();
            if (root.Has("title")) title = root["title"].Text();
            if (root.Has("chapterGemPrice"))
                chapterGemPrice = static_cast<int>(root["chapterGemPrice"].Int());
            if (root.Has("debug")) debug = root["debug"].Bool();
            if (root.Has("socialPages")) {
                JsonValue pages = root["socialPages"];
                if (pages.Has("facebook")) facebook = pages["facebook"].Text();
                if (pages.Has("instagram")) instagram = pages["instagram"].Text();
            }
            // An entry without a title or icon still takes its place in the list with empty
            // strings. Skipping it would shift the index of every chapter behind it.
            if (root.Has("chapters"))
                for (JsonValue c : root["chapters"].Elements())
                    chapters.push_back({c.Has("title") ? c["title"].Text() : std::string(),
                                        c.Has("icon") ? c["icon"].Text() : std::string()});
            if (root.Has("comingSoon") && root["comingSoon"].Has("icon"))
                comingSoonIcon = root["comingSoon"]["icon"].Text();
            // The key is copied into a std::string for the map. If a label appears twice in the
            // data, the later one replaces the earlier.
            if (root.Has("labels"))
                for (JsonMember m : root["labels"].Members())
                    labels[std::string(m.key)] = m.value.Text();
        } catch (const JsonError& e) {
            // What was read before the error is kept, so a bad value near the end of the data
            // costs only the fields from that point on. The scene is still built.
            Log::Write(std::string("Main scene: ") + kSceneData + ": " + e.what());
        }
        // LngSet::kChapterCount is the upper limit for chapters. Surplus entries are cut here,
        // before any card or icon is made, so the card list and the icon list cannot differ in
        // length.
        if (chapters.size() > static_cast<std::size_t>(LngSet::kChapterCount)) {
            Log::Write("Main scene: only the first 14 chapters are listed");
            chapters.resize(LngSet::kChapterCount);
        }
    }

    // A label by its key; the key itself when the table lacks it, so a gap shows.
    LabelText L(const std::string& key) const {
        auto it = labels.find(key);
        if (it != labels.end()) return {key, it->second};
        Log::Write("Main scene: no label \"" + key + "\"");
        return {key, key};
    }
    // A label that says the number `n`, in the form the language gives that number.
    LabelText L(const std::string& key, long n) const {
        LabelText t = L(key);
        t.text = TextManager::FillNumber(std::move(t.text), n);
        t.count = n;
        return t;
    }
};

// Looked up anew at each call and null when no menu exists, so callers test the result. Holding on
// to the pointer would tie a button to one particular controller.
MainMenuScript* menu() {
    return MainMenuScript::Instance;
}
ChapterControl* chapters() {
    return ChapterControl::Instance;
}

// Calls an operation of the home or of a component beside it when the button is pressed
// (the controller may be replaced).
template <class Controller>
std::function<void()> onMenu(void (Controller::*op)()) {
    return [op] {
        if (Controller* c = Controller::Instance) (c->*op)();
    };
}

// A modal: a dimmed full-screen shield that catches the pointer, holding a cream box.
SceneObject* Modal(SceneObject* canvas, const std::string& name, Vec2 screen, Vec2 box,
                   Image** boxOut = nullptr) {
    // Created inactive; the shield spans the whole screen so that presses beside the box do not
    // reach the panels below. The returned object is the shield, so showing or hiding it takes the
    // box and its contents along.
    Image* shield = UiKit::Panel(canvas, name, {0, 0}, screen, kDim, 0, false);
    Image* b = UiKit::Panel(shield->gameObject(), "Box", {0, 0}, box, kCream, 48);
    if (boxOut) *boxOut = b;
    return shield->gameObject();
}

SceneObject* BoxOf(SceneObject* modal) {
    // Relies on the name Modal gives the box, and on the box being found while the modal is still
    // inactive.
    return modal->Find("Box");
}

// The home screen from the bottom up, so that nothing goes under the banner or off a short
// screen: the banner's strip (as tall as the host's banner, a sixth of the width), the ad
// card just above it, then the social row, the shop and Play. Gaps shrink when a squat
// screen (3:4) leaves too little room under the title.
struct HomeLayout {
    float band, adY, labelsY, discsY, shopY, playY, titleY, subtitleY;
    static constexpr float kAdHeight = 150;

    explicit HomeLayout(Vec2 screen) {
        // On a 1080 by 1920 screen top is 960 and bottom -960. The band is 180, so the ad card's
        // centre is at -960 + 180 + 16 + 75 = -689 and its upper edge at -614. The labels then
        // land at -564, the discs at -439, the shop at -209 and Play at 1.
        const float top = screen.y / 2, bottom = -screen.y / 2;
        // The strip is reserved whether or not a banner is showing, so the home screen does not
        // move when one appears.
        band = BannerBand(screen);
        titleY = top - 340;
        subtitleY = top - 470;
        adY = bottom + band + 16 + kAdHeight / 2;
        const float adTop = adY + kAdHeight / 2;
        // Heights of the labels, discs, shop and Play, and the gaps between them.
        const float fixed = 60 + 170 + 130 + 170, gaps = 20 + 10 + 80 + 60, margin = 50;
        const float room = (subtitleY - 40) - margin - adTop;
        // Only the gaps shrink, never the controls. At 1080 by 1440 the room is 210 - 50 + 374 =
        // 534, so g is (534 - 530) / 170, about 0.02, and the rows nearly touch. With 700 or more
        // g is 1; below 530 it stops at 0, so gaps cannot turn negative.
        const float g = room >= fixed + gaps ? 1.0f : std::max(0.0f, (room - fixed) / gaps);
        // Each line goes from one centre to the next: half the height just passed, the scaled gap,
        // then half the height of the next row. The 30, 85, 65 and 85 are the halves of the four
        // heights counted in fixed.
        labelsY = adTop + 20 * g + 30;
        discsY = labelsY + 30 + 10 * g + 85;
        shopY = discsY + 85 + 80 * g + 65;
        playY = shopY + 65 + 60 * g + 85;
    }
    // The strip at the bottom of the screen the banner takes when it shows.
    static float BannerBand(Vec2 screen) { return 180.0f * screen.x / 1080.0f; }
};

// Each chapter's number line has a key of its own, since a label shows its key's text as is.
LabelText chapterNumber(const SceneData& data, int n) {
    std::string s = data.L("chapterNumber").text;
    // The placeholder is three characters long, which is the 3 in the replace. With n = 2, "Part
    // {0}" becomes "Part 2" under the key "chapterNumber2"; a text without a placeholder is used
    // as it stands.
    auto at = s.find("{0}");
    if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
    return {"chapterNumber" + std::to_string(n), s};
}

// The stage builder brings a menu object of its own for the splash; the main scene's
// controller takes the splash over and that object goes.
Animator* takeOverSplash(SceneObject& root) {
    Animator* splash = nullptr;
    for (const auto& child : root.children()) {
        // The old menu object is recognised by its component, not by its name. Its splash pointer
        // must be read before the object is destroyed. If no child carries the component the
        // result is null and the scene runs without a splash.
        if (auto* old = child->GetComponent<MainMenuScript>()) {
            splash = old->splashAnimator;
            // Deactivated and renamed before Destroy, so that until it is gone the object neither
            // runs nor answers to its former name beside the new "MainMenu".
            child->SetActive(false);
            child->SetName("StageMenu");
            child->Destroy();
        }
    }
    return splash;
}

// The splash names the game, and shows each place the story goes to as it begins.
void dressSplash(SceneObject& splash, const SceneData& data) {
    if (SceneObject* logo = splash.Find("Logo"))
        if (auto* t = logo->GetComponent<Text>()) t->SetText(data.title);
    SceneObject* name = splash.Find("PlaceName");
    if (!name || !splash.Find("Frame/Place")) {
        Log::Write("Main scene: the splash has no place to show");
        return;
    }
    LocaliseLabel(*name, "");
    std::map<std::string, std::string> names;
    for (const auto& [key, text] : data.labels)
        if (key.rfind(kPlaceKeyPrefix, 0) == 0) names[key] = text;
    RefScript::locationAhead = [](const std::string& keyword) {
        MainMenuScript* m = menu();
        SceneObject* shown = m && m->splashAnimator ? m->splashAnimator->gameObject() : nullptr;
        SceneObject* place = shown ? shown->Find("Frame/Place") : nullptr;
        Image* image = place ? place->GetComponent<Image>() : nullptr;
        if (!image) return Engine::PictureAhead{};
        return Engine::PictureAhead{image, Resources::Current()->LoadSprite("BGS/" + keyword)};
    };
    RefScript::showLocation = [names](const std::string& keyword) {
        MainMenuScript* m = menu();
        SceneObject* shown = m && m->splashAnimator ? m->splashAnimator->gameObject() : nullptr;
        SceneObject* place = shown ? shown->Find("Frame/Place") : nullptr;
        SceneObject* label = shown ? shown->Find("PlaceName") : nullptr;
        if (!place || !label) return;
        place->GetComponent<Image>()->sprite = Resources::Current()->LoadSprite("BGS/" + keyword);
        const std::string key = kPlaceKeyPrefix + keyword;
        auto it = names.find(key);
        label->GetComponent<Text>()->SetText(it != names.end() ? it->second : std::string());
        auto* loc = label->GetComponent<tx_LOC>();
        loc->STRING = key;
        loc->Refresh();
    };
}

void buildChapterCard(UiKit& ui, const SceneData& data, SceneObject* list, int index,
                      MainMenuScript& m, Vec2 cardSize) {
    const ChapterEntry& entry = data.chapters[index];
    Image* card =
        UiKit::Panel(list, "Chapter" + std::to_string(index + 1), {0, 10}, cardSize, kCream, 56);
    SceneObject* c = card->gameObject();
    UiKit::Picture(c, "Icon", entry.icon, {0, 230}, {560, 560});
    UiKit::Label(c, "Number", chapterNumber(data, index + 1), {0, -110}, {700, 70}, 46, kRose,
                 true);
    // A story file played on its own is the first chapter, under its own title.
    const std::string& own = ChapterControl::storyFileTitle;
    UiKit::Label(c, "Title",
                 index == 0 && !own.empty()
                     ? LabelText(own)
                     : LabelText("chapterTitle" + std::to_string(index + 1), entry.title),
                 {0, -200}, {720, 110}, 66, kInk, true);

    auto start = [index] {
        if (ChapterControl* cc = chapters()) cc->StartChapter(index);
    };
    Button* play = ui.Action(c, "Play", data.L("play"), {0, -410}, {560, 150}, kCoral, start, 66);
    UiKit::Picture(play->gameObject(), "Icon", "UI/play", {-190, 0}, {70, 70});

    Image* timer = UiKit::Panel(c, "Timer", {0, -410}, {560, 150}, kPlum, 75, false);
    // The countdown label must stay the first child: the list reads it from there.
    Text* countdown = UiKit::Label(timer->gameObject(), "TimerText", "00:00:00", {40, 0},
                                   {380, 120}, 66, kGold, true);
    DigitsInArabic(*countdown);
    MirrorInArabic(*countdown->gameObject());
    MirrorInArabic(*UiKit::Picture(timer->gameObject(), "Clock", "UI/clock", {-200, 0}, {90, 90})
                        ->gameObject());
    UiKit::Label(timer->gameObject(), "Hint", data.L("opensIn"), {0, 115}, {560, 60}, 40, kInk,
                 true);
    ui.Bind(timer->gameObject(), start);

    Image* lock = UiKit::Panel(c, "Lock", {0, 0}, cardSize, kPlumVeil, 56);
    UiKit::Picture(lock->gameObject(), "LockIcon", "UI/lock", {0, 230}, {240, 240});
    // Over the play button, which keeps its visibility while the chapter is locked.
    Image* hint = UiKit::Panel(lock->gameObject(), "HintBox", {0, -410}, {600, 150}, kPlum, 75);
    hint->raycastTarget = false;
    UiKit::Label(hint->gameObject(), "Hint", data.L("lockedHint"), {0, 0}, {540, 130}, 40, kCream,
                 true);
    m.chapters->chapterButtons.push_back(c);
}

// An ad slot: a card with the ad's picture, its headline and its button, a badge that
// says it is an ad and an information control. Built inactive; the controller shows it.
NativeADUnit* buildAdSlot(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                          SceneObject* menuPanel, const std::string& badgeText) {
    Image* card = UiKit::Panel(parent, name, pos, size, kAdCard, 30, false);
    SceneObject* o = card->gameObject();
    auto* unit = o->AddComponent<NativeADUnit>();
    unit->rootObject = menuPanel;
    const float picture = size.y - 36;
    const float left = -size.x / 2;
    unit->nativeAdTexture =
        UiKit::Picture(o, "Picture", "", {left + 18 + picture / 2, 0}, {picture, picture});
    const Vec2 actionSize{230, std::min(96.0f, size.y - 50)};
    const float actionX = size.x / 2 - 30 - actionSize.x / 2;
    Image* action = UiKit::Panel(o, "Action", {actionX, 0}, actionSize, kCoral, actionSize.y / 2);
    action->raycastTarget = false;
    unit->callToActionContent =
        UiKit::Label(action->gameObject(), "Label", std::string(NativeADUnit::kInstallLabel),
                     {0, 0}, {actionSize.x - 30, actionSize.y - 16}, 38, kCream, true);
    const float textLeft = left + 18 + picture + 24;
    const float textRight = actionX - actionSize.x / 2 - 20;
    // The headline sits under a small tag that says the card is an ad.
    unit->headlineContent =
        UiKit::Label(o, "Headline", "", {(textLeft + textRight) / 2, -14},
                     {textRight - textLeft, size.y - 64}, 44, kInk, true, TextAnchor::MiddleLeft);
    Image* badge =
        UiKit::Panel(o, "AdBadge", {textLeft + 32, size.y / 2 - 34}, {64, 34}, kGold, 12);
    badge->raycastTarget = false;
    UiKit::Label(badge->gameObject(), "Label", LabelText("adBadge", badgeText), {0, 0}, {60, 30},
                 24, kInk, true);
    Image* info =
        UiKit::Panel(o, "AdInfo", {size.x / 2 - 26, size.y / 2 - 26}, {40, 40}, kRose, 20);
    UiKit::Label(info->gameObject(), "Label", "i", {0, 0}, {36, 36}, 28, kCream, true);
    info->gameObject()->AddComponent<Button>()->AddListener([unit] { unit->AdInfo(); });
    o->AddComponent<Button>()->AddListener([unit] { unit->AdOnClick(); });
    return unit;
}

// The cross-promotions and the ad-information page, from their own scene data.
struct AdData {
    // The defaults matter when the data cannot be read: no cross-promotions, an empty page
    // address, the badge "Ad", and no automatic refresh for any slot.
    std::vector<CrossPromo> promos;
    std::string adInfoPage;
    std::string badge = "Ad";
    std::map<std::string, bool> autoRefresh;

    void Load() {
        const char* file = "scene/native_ads.json";
        JsonDocument doc = ReadSceneData(file, "Main scene");
        if (!doc.ok()) return;
        try {
            JsonValue root = doc.Root();
            if (root.Has("adInfoPage")) adInfoPage = root["adInfoPage"].Text();
            if (root.Has("badge")) badge = root["badge"].Text();
            // A promo is read without Has tests, unlike the optional fields around it, so each
            // entry needs a name, an icon and a package. The icon is loaded at once and held as a
            // sprite.
            if (root.Has("crossPromos"))
                for (JsonValue p : root["crossPromos"].Elements())
                    promos.push_back({p["name"].Text(),
                                      Resources::Current()->LoadSprite(p["icon"].Text()),
                                      p["package"].Text()});
            if (root.Has("autoRefresh"))
                for (JsonMember m : root["autoRefresh"].Members())
                    autoRefresh[std::string(m.key)] = m.value.Bool();
        } catch (const JsonError& e) {
            Log::Write(std::string("Main scene: ") + file + ": " + e.what());
        }
    }
    // Reads the whole data again just for the badge, because buildMenus creates the slots before
    // buildNativeAds loads the rest.
    static std::string Badge() {
        AdData d;
        d.Load();
        return d.badge;
    }
};

// The daily reward panel: a box of seven day tiles, the amount of the day to collect and
// the collect button. Offered once a local day; with the scene data's switch off, it
// removes itself when its component starts.
SceneObject* buildDailyReward(UiKit& ui, SceneObject* canvas, Vec2 screen) {
    const char* file = "scene/daily_reward.json";
    std::vector<int> rewards;
    std::string title = "Daily reward", dayLabel = "Day {0}", collect = "Collect";
    bool enabled = true;
    if (std::optional<std::string> text = Resources::Current()->LoadText(file)) {
        JsonDocument doc = JsonDocument::Parse(*text);
        try {
            if (!doc.ok()) throw JsonError(doc.error());
            JsonValue root = doc.Root();
            if (root.Has("rewards"))
                for (JsonValue r : root["rewards"].Elements())
                    rewards.push_back(static_cast<int>(r.Int()));
            if (root.Has("title")) title = root["title"].Text();
            if (root.Has("day")) dayLabel = root["day"].Text();
            if (root.Has("collect")) collect = root["collect"].Text();
            if (root.Has("enabled")) enabled = root["enabled"].Bool();
        } catch (const JsonError& e) {
            Log::Write(std::string("Main scene: ") + file + ": " + e.what());
        }
    } else {
        Log::Write(std::string("Main scene: ") + file + " is missing");
    }

    SceneObject* panel = Modal(canvas, "DailyRewardPanel", screen, {920, 1120});
    SceneObject* box = BoxOf(panel);
    auto* daily = panel->AddComponent<DailyChallangeScript>();
    daily->rewards = rewards;
    daily->removesItself = !enabled;
    UiKit::Label(box, "Title", LabelText("dailyReward", title), {0, 470}, {760, 110}, 72, kInk,
                 true);
    const Vec2 tile{190, 230};
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        const int row = static_cast<int>(i) / 4, col = static_cast<int>(i) % 4;
        const int inRow = row == 0 ? std::min<int>(4, static_cast<int>(rewards.size()))
                                   : static_cast<int>(rewards.size()) - 4;
        const float x = (static_cast<float>(col) - (inRow - 1) / 2.0f) * (tile.x + 20);
        const float y = 250 - row * (tile.y + 30.0f);
        Image* day = UiKit::Panel(box, "Day" + std::to_string(i + 1), {x, y}, tile, kDayTile, 28);
        std::string name = dayLabel;
        if (auto at = name.find("{0}"); at != std::string::npos)
            name.replace(at, 3, std::to_string(i + 1));
        UiKit::Label(day->gameObject(), "Name", LabelText("dailyDay" + std::to_string(i + 1), name),
                     {0, 82}, {170, 50}, 34, kRose, true);
        UiKit::Picture(day->gameObject(), "Gem", "UI/gem", {0, 0}, {90, 90});
        DigitsInArabic(*UiKit::Label(day->gameObject(), "Amount", "x" + std::to_string(rewards[i]),
                                     {0, -80}, {170, 50}, 38, kInk, true));
        SceneObject* glow =
            UiKit::Picture(day->gameObject(), "Glow", "UI/sparkles", {0, 0}, {180, 80})
                ->gameObject();
        glow->SetActive(false);
        daily->dailyButtonAnimators.push_back(glow->AddComponent<Animator>());
        SceneObject* check =
            UiKit::Picture(day->gameObject(), "Check", "UI/check", {68, 8}, {48, 48})->gameObject();
        check->SetActive(false);
        daily->checkmarks.push_back(check);
        daily->locks.push_back(
            UiKit::Picture(day->gameObject(), "Lock", "UI/lock", {68, 8}, {46, 46})->gameObject());
        // In Arabic the days read from the right, their marks on the other side.
        MirrorInArabic(*day->gameObject());
        MirrorInArabic(*check);
        MirrorInArabic(*daily->locks.back());
    }
    daily->rewardDisplay =
        UiKit::Label(box, "RewardDisplay", "", {0, -300}, {400, 100}, 80, kRose, true);
    DigitsInArabic(*daily->rewardDisplay);
    ui.Action(box, "CollectButton", LabelText("collect", collect), {0, -440}, {560, 130}, kCoral,
              [daily] { daily->CollectReward(); });
    SceneObject* effect =
        UiKit::Picture(canvas, "DailyGemWonEffect", "UI/sparkles", {0, 0}, {700, 300})
            ->gameObject();
    effect->SetActive(false);
    daily->dailyGemWonEffect = effect;
    return panel;
}

// The controller of the four ad slots, on the object the host's callbacks go to.
void buildNativeAds(SceneObject& root) {
    AdData ads;
    ads.Load();
    // Inactive until the slots are filled in, since the controller would otherwise awake with
    // empty pointers. The object's name comes from HostBridge because the host addresses its
    // callbacks by it.
    SceneObject* o = root.AddChild(std::string(HostBridge::kNativeAdsObject), false);
    auto* c = o->AddComponent<NativeADControl>();
    c->_crossPromos = ads.promos;
    c->_adInfoPage = ads.adInfoPage;
    // Pairs each slot's object name with the controller field that receives it. The keys array
    // below runs in the same order, so an added or moved slot has to change in both.
    const std::pair<const char*, NativeADUnit** const> slots[] = {
        {"MainMenuNativeAd", &c->_mainMenuAd},
        {"SettingsNativeAd", &c->_settingsMenuAd},
        {"ShopNativeAd", &c->_shopMenuAd},
        {"ChaptersNativeAd", &c->_chaptersMenuAd}};
    const char* keys[] = {"mainMenu", "settings", "shop", "chapters"};
    for (std::size_t i = 0; i < std::size(slots); ++i) {
        // Slots are found by name in the finished tree, which is why this must run after
        // buildMenus. A slot that is not found is logged and its field set to null.
        SceneObject* s = root.FindDeep(slots[i].first);
        NativeADUnit* unit = s ? s->GetComponent<NativeADUnit>() : nullptr;
        if (!unit) Log::Write(std::string("Main scene: no ad slot ") + slots[i].first);
        // A slot the data does not mention gets false, the value operator[] inserts for a new key.
        if (unit) unit->autoRefresh = ads.autoRefresh[keys[i]];
        *slots[i].second = unit;
    }
    o->SetActive(true);
}

void buildMenus(SceneObject& root, const SceneData& data, MainMenuScript& m, ChapterControl& cc,
                Vec2 screen) {
    UiKit ui(onMenu(&MainMenuScript::PlayClickAudio));
    SceneObject* canvas = root.AddChild("MenuPanels");
    canvas->AddComponent<Canvas>()->sortingOrder = 50;
    const float top = screen.y / 2;

    // Home screen.
    Image* home = UiKit::Picture(canvas, "MainMenuPanel", "UI/menu_bg", {0, 0}, screen);
    // Shown by the opening sequence after the text table has loaded, so that its labels
    // are translated when they are first enabled.
    home->gameObject()->SetActive(false);
    home->preserveAspect = false;
    home->raycastTarget = true;
    m.mainMenu = home->gameObject();
    const HomeLayout at(screen);
    m.flareEffect =
        UiKit::Picture(m.mainMenu, "FlareEffect", "UI/flare", {0, at.titleY - 130}, {900, 900})
            ->gameObject();
    m.mainMenuEffect = UiKit::Picture(m.mainMenu, "MainMenuEffect", "UI/sparkles",
                                      {0, at.titleY - 40}, {1000, 400})
                           ->gameObject();
    UiKit::Label(m.mainMenu, "Title", data.title, {0, at.titleY}, {1000, 220}, 150, kCream, true);
    UiKit::Label(m.mainMenu, "Subtitle", data.L("subtitle"), {0, at.subtitleY}, {960, 80}, 46,
                 kSubtitle);
    ui.Action(
        m.mainMenu, "PlayButton", data.L("play"), {0, at.playY}, {640, 170}, kCoral,
        [] {
            // Shown before the refresh: a waiting chapter's countdown runs only while the
            // list is shown, and would end at its first step.
            if (MainMenuScript* mm = menu()) {
                mm->chapters->ShowChaptersMenu();
                mm->chapters->CheckUnlockedChapters();
            }
        },
        76);
    Button* shop = ui.Action(m.mainMenu, "ShopButton", "", {0, at.shopY}, {640, 130}, kRose,
                             onMenu(&GemShop::ShowShopPanel));
    MirrorInArabic(
        *UiKit::Picture(shop->gameObject(), "Gem", "UI/gem", {-170, 0}, {80, 80})->gameObject());
    MirrorInArabic(*UiKit::Label(shop->gameObject(), "Label", data.L("shop"), {40, 0}, {380, 110},
                                 54, kCream, true)
                        ->gameObject());

    struct Round {
        const char* name;
        const char* icon;
        const char* label;
        float x;
        std::function<void()> op;
        SceneObject** gemIndicator;  // the social pages' badges
    };
    const Round rounds[] = {{"SettingsButton", "UI/gear", "settings", -260,
                             onMenu(&MainMenuScript::ShowSettingsMenu), nullptr},
                            {"FacebookButton", "UI/heart", "likeUs", 0,
                             onMenu(&SocialRewards::OpenFacebook), &m.social->facebookGemIndicator},
                            {"InstagramButton", "UI/camera", "followUs", 260,
                             onMenu(&SocialRewards::OpenInstagram), &m.social->instaGemIndicator}};
    for (const Round& r : rounds) {
        Image* disc =
            UiKit::Panel(m.mainMenu, r.name, {r.x, at.discsY}, {170, 170}, kPlumShade, 85);
        UiKit::Picture(disc->gameObject(), "Icon", r.icon, {0, 0}, {100, 100});
        ui.Bind(disc->gameObject(), r.op);
        // In Arabic the row reads from the right: settings first.
        MirrorInArabic(*disc->gameObject());
        MirrorInArabic(*UiKit::Label(m.mainMenu, std::string(r.name) + "Label", data.L(r.label),
                                     {r.x, at.labelsY}, {240, 60}, 38, kCream, true)
                            ->gameObject());
        if (!r.gemIndicator) continue;
        Image* badge =
            UiKit::Panel(disc->gameObject(),
                         r.gemIndicator == &m.social->facebookGemIndicator ? "FacebookGemIndicator"
                                                                           : "InstaGemIndicator",
                         {70, 70}, {120, 60}, kBadge, 30);
        badge->raycastTarget = false;
        UiKit::Picture(badge->gameObject(), "Gem", "UI/gem", {-28, 0}, {44, 44});
        UiKit::Label(badge->gameObject(), "Text", data.L("plusOne", MainMenuScript::kRewardGems),
                     {22, 0}, {60, 50}, 34, kInk, true);
        *r.gemIndicator = badge->gameObject();
    }
    const std::string adBadge = AdData::Badge();
    buildAdSlot(m.mainMenu, "MainMenuNativeAd", {0, at.adY}, {1000, HomeLayout::kAdHeight},
                m.mainMenu, adBadge);

    // Chapter list.
    Image* list = UiKit::Picture(canvas, "ChapterMenu", "UI/menu_bg", {0, 0}, screen);
    list->preserveAspect = false;
    list->raycastTarget = true;
    list->color = kChapterListBack;
    m.chapterMenu = list->gameObject();
    UiKit::Label(m.chapterMenu, "Header", data.L("chapters"), {0, top - 170}, {600, 120}, 84,
                 kCream, true);
    const SpriteRef towardsLeft = Resources::Current()->LoadSprite("UI/arrow_left");
    const SpriteRef towardsRight = Resources::Current()->LoadSprite("UI/arrow_right");
    // In Arabic the way back and the way on point the other way, from the other side.
    auto turnAround = [&](Button* b, const SpriteRef& rtlIcon) {
        MirrorInArabic(*b->gameObject(), b->gameObject()->GetComponent<Image>(), rtlIcon);
    };
    turnAround(
        ui.IconButton(m.chapterMenu, "CloseChaptersButton", "UI/arrow_left", {-440, top - 170},
                      {110, 110}, onMenu(&ChapterList::CloseChaptersMenu)),
        towardsRight);
    const Vec2 cardSize{800, 1180};
    for (int i = 0; i < static_cast<int>(data.chapters.size()); ++i)
        buildChapterCard(ui, data, m.chapterMenu, i, m, cardSize);
    Image* soon = UiKit::Panel(m.chapterMenu, "ComingSoon", {0, 10}, cardSize, kCream, 56);
    UiKit::Picture(soon->gameObject(), "Icon", data.comingSoonIcon, {0, 230}, {560, 560});
    UiKit::Label(soon->gameObject(), "Title", data.L("comingSoonTitle"), {0, -150}, {720, 110}, 66,
                 kInk, true);
    UiKit::Label(soon->gameObject(), "Text", data.L("comingSoonText"), {0, -330}, {680, 200}, 46,
                 kRose);
    m.chapters->chapterButtons.push_back(soon->gameObject());
    for (std::size_t i = 1; i < m.chapters->chapterButtons.size(); ++i)
        m.chapters->chapterButtons[i]->SetActive(false);
    turnAround(ui.IconButton(m.chapterMenu, "PreviousButton", "UI/arrow_left", {-480, 10},
                             {110, 110}, onMenu(&ChapterList::PreviousChapter)),
               towardsRight);
    turnAround(ui.IconButton(m.chapterMenu, "NextButton", "UI/arrow_right", {480, 10}, {110, 110},
                             onMenu(&ChapterList::NextChapter)),
               towardsLeft);
    buildAdSlot(m.chapterMenu, "ChaptersNativeAd", {0, -770}, {1000, 150}, m.chapterMenu, adBadge);

    // The gem counter stays over the home screen, the list and the story screen.
    Image* counter =
        UiKit::Panel(canvas, "GemCounter", {540 - 200, top - 80}, {340, 104}, kPlumGlass, 52);
    counter->raycastTarget = false;
    SceneObject* gemIcon =
        UiKit::Picture(counter->gameObject(), "GemIcon", "UI/gem", {-115, 0}, {84, 84})
            ->gameObject();
    m.shop->gemDisplay = UiKit::Label(counter->gameObject(), "GemDisplay", "0", {15, 0}, {150, 90},
                                      58, kCream, true, TextAnchor::MiddleLeft);
    Button* plus = ui.Action(counter->gameObject(), "PlusButton", "+", {125, 0}, {76, 76}, kCoral,
                             onMenu(&GemShop::ShowShopPanel), 56);
    // In Arabic the counter stands at the top left, its parts in the mirrored order.
    for (SceneObject* part :
         {counter->gameObject(), gemIcon, m.shop->gemDisplay->gameObject(), plus->gameObject()})
        MirrorInArabic(*part);
    DigitsInArabic(*m.shop->gemDisplay);

    // Continue or start over.
    SceneObject* options = Modal(canvas, "OptionsPanel", screen, {900, 1000});
    m.optionsPanel = options;
    SceneObject* box = BoxOf(options);
    m.chapters->chapIconDisplay = UiKit::Picture(box, "ChapterIcon", "", {0, 230}, {360, 360});
    UiKit::Label(box, "Question", data.L("continueQuestion"), {0, -60}, {800, 170}, 50, kInk, true);
    ui.Action(box, "ContinueButton", data.L("continue"), {0, -240}, {640, 130}, kCoral, [] {
        if (MainMenuScript* mm = menu(); mm && mm->optionsPanel) mm->optionsPanel->SetActive(false);
        if (ChapterControl* c = chapters()) c->ContinueChapter();
    });
    ui.Action(box, "StartOverButton", data.L("startOver"), {0, -390}, {640, 120}, kRose, [] {
        if (MainMenuScript* mm = menu(); mm && mm->optionsPanel) mm->optionsPanel->SetActive(false);
        if (ChapterControl* c = chapters()) c->StartOverChapter();
    });
    ui.IconButton(box, "CloseButton", "UI/close", {400, 450}, {100, 100},
                  [options] { options->SetActive(false); });

    // Timer panel.
    SceneObject* timer = Modal(canvas, "TimerPanel", screen, {900, 1060});
    m.chapters->timerPanel = timer;
    box = BoxOf(timer);
    m.chapters->timerPanelChapterDisplay =
        UiKit::Picture(box, "ChapterIcon", "", {0, 290}, {320, 320});
    UiKit::Label(box, "Title", data.L("timerTitle"), {0, 70}, {800, 80}, 50, kInk, true);
    m.chapters->chapterUnlockTimeDisplay =
        UiKit::Label(box, "Countdown", "00:00:00", {0, -40}, {700, 130}, 104, kRose, true);
    DigitsInArabic(*m.chapters->chapterUnlockTimeDisplay);
    Button* buy = ui.Action(box, "BuyButton", "", {0, -230}, {680, 150}, kCoral,
                            onMenu(&ChapterList::BuyChapter));
    Text* openNow = UiKit::Label(buy->gameObject(), "Label", data.L("openNow"), {-80, 0},
                                 {380, 120}, 56, kCream, true, TextAnchor::MiddleRight);
    SceneObject* buyGem =
        UiKit::Picture(buy->gameObject(), "Gem", "UI/gem", {160, 0}, {84, 84})->gameObject();
    m.chapters->chapterPriceDisplay =
        UiKit::Label(buy->gameObject(), "Price", "0", {250, 0}, {90, 110}, 62, kCream, true,
                     TextAnchor::MiddleLeft);
    for (SceneObject* part :
         {openNow->gameObject(), buyGem, m.chapters->chapterPriceDisplay->gameObject()})
        MirrorInArabic(*part);
    DigitsInArabic(*m.chapters->chapterPriceDisplay);
    UiKit::Label(box, "Hint", data.L("timerHint"), {0, -390}, {800, 80}, 40, kInk);
    ui.IconButton(box, "CloseButton", "UI/close", {400, 480}, {100, 100},
                  [timer] { timer->SetActive(false); });

    // Shop.
    SceneObject* shopPanel = Modal(canvas, "ShopPanel", screen, {900, 1040});
    m.shop->shopPanel = shopPanel;
    box = BoxOf(shopPanel);
    UiKit::Label(box, "Title", data.L("shopTitle"), {0, 420}, {700, 110}, 76, kInk, true);
    UiKit::Picture(box, "Gem", "UI/gem", {0, 210}, {260, 260});
    m.shop->shopTextDisplay =
        UiKit::Label(box, "Text", data.L("shopText"), {0, 10}, {780, 170}, 48, kInk)->gameObject();
    // In the general text's place when a purchase lacks gems; filled when it is shown.
    m.shop->shortOfGemsDisplay =
        UiKit::Label(box, "ShortOfGems", "", {0, 10}, {780, 170}, 56, kRose, true);
    m.shop->shortOfGemsDisplay->gameObject()->SetActive(false);
    m.shop->shortOfGemText = data.L("shortOfGem").text;
    m.shop->shortOfGemsText = data.L("shortOfGems").text;
    Button* video = ui.Action(box, "WatchVideoButtonShop", "", {0, -190}, {720, 150}, kCoral,
                              onMenu(&GemShop::ShowVideo));
    UiKit::Picture(video->gameObject(), "Icon", "UI/video", {-270, 0}, {100, 100});
    UiKit::Label(video->gameObject(), "Label", data.L("shopVideo", MainMenuScript::kRewardGems),
                 {50, 0}, {520, 120}, 48, kCream, true);
    m.shop->watchVideoButtonShop = video->gameObject();
    m.shop->watchVideoButtonShop->SetActive(false);
    UiKit::Label(box, "Hint", data.L("shopHint"), {0, -370}, {780, 100}, 40, kRose);
    // Under the box: the box has no room left for a card.
    buildAdSlot(shopPanel, "ShopNativeAd", {0, -690}, {900, 160}, shopPanel, adBadge);
    ui.IconButton(box, "CloseButton", "UI/close", {400, 470}, {100, 100},
                  onMenu(&GemShop::CloseShopPanel));

    // Reward video prompt and results, the social reward popup.
    SceneObject* ask = Modal(canvas, "AskToWatchVideo", screen, {860, 720});
    m.shop->askToWatchVideo = ask;
    box = BoxOf(ask);
    UiKit::Picture(box, "Icon", "UI/video", {0, 190}, {200, 200});
    UiKit::Label(box, "Question", data.L("askVideo", MainMenuScript::kRewardGems), {0, -20},
                 {780, 170}, 52, kInk, true);
    ui.Action(box, "YesButton", data.L("watch"), {0, -220}, {560, 130}, kCoral,
              onMenu(&GemShop::ShowVideo));
    ui.IconButton(box, "CloseButton", "UI/close", {380, 310}, {100, 100},
                  [ask] { ask->SetActive(false); });

    auto resultPopup = [&](const char* name, const char* icon, const LabelText& text,
                           const LabelText& button) {
        SceneObject* popup = Modal(canvas, name, screen, {820, 680});
        SceneObject* b = BoxOf(popup);
        UiKit::Picture(b, "Icon", icon, {0, 170}, {200, 200});
        UiKit::Label(b, "Text", text, {0, -30}, {740, 170}, 54, kInk, true);
        ui.Action(b, "OkButton", button, {0, -210}, {480, 120}, kCoral,
                  [popup] { popup->SetActive(false); });
        return popup;
    };
    m.shop->videoFinished =
        resultPopup("VideoFinished", "UI/gem", data.L("videoFinished", MainMenuScript::kRewardGems),
                    data.L("great"));
    m.shop->videoNotFinished =
        resultPopup("VideoNotFinished", "UI/video", data.L("videoNotFinished"), data.L("ok"));
    m.social->afterRateOrLikeReward =
        resultPopup("AfterRateOrLikeReward", "UI/heart",
                    data.L("socialThanks", MainMenuScript::kRewardGems), data.L("great"));

    // The first finish of a chapter.
    SceneObject* done = Modal(canvas, "ChapterDoneMenu", screen, {860, 920});
    m.chapters->chapterDoneMenu = done;
    box = BoxOf(done);
    UiKit::Picture(box, "Star", "UI/star", {0, 280}, {240, 240});
    UiKit::Label(box, "Title", data.L("chapterDone"), {0, 100}, {780, 110}, 74, kInk, true);
    UiKit::Picture(box, "Gem", "UI/gem", {-60, -30}, {110, 110});
    UiKit::Label(box, "Reward", data.L("plusOne", MainMenuScript::kChapterGems), {60, -30},
                 {120, 110}, 76, kRose, true);
    UiKit::Label(box, "Text", data.L("chapterDoneText", MainMenuScript::kWaitHours), {0, -170},
                 {760, 100}, 44, kInk);
    ui.Action(box, "OkButton", data.L("continue"), {0, -330}, {480, 120}, kCoral,
              [done] { done->SetActive(false); });

    // Rating prompt.
    SceneObject* rate = Modal(canvas, "RateMenu", screen, {860, 960});
    m.rating->rateMenu = rate;
    box = BoxOf(rate);
    for (int i = 0; i < 3; ++i)
        UiKit::Picture(box, "Star" + std::to_string(i + 1), "UI/star",
                       {static_cast<float>(-150 + 150 * i), 330}, {130, 130});
    UiKit::Label(box, "Title", data.L("rateTitle"), {0, 170}, {780, 110}, 66, kInk, true);
    UiKit::Label(box, "Text", data.L("rateText"), {0, 60}, {760, 110}, 44, kInk);
    ui.Action(box, "RateButton", data.L("rateNow"), {0, -110}, {600, 130}, kCoral, [] {
        try {
            HostBridge::Rate();
        } catch (const HostError& e) {
            HostBridge::LogFailure("RateButton", e);
        }
        if (MainMenuScript* mm = menu()) mm->rating->DontRateEverEverEverAgain();
    });
    ui.Action(box, "LaterButton", data.L("notNow"), {0, -260}, {600, 110}, kRose, [rate] {
        rate->SetActive(false);
        if (MainMenuScript* mm = menu(); mm && mm->flareEffect) mm->flareEffect->SetActive(true);
    });
    ui.Action(box, "NeverButton", data.L("never"), {0, -390}, {600, 100}, kMuted,
              onMenu(&RatingPrompt::DontRateEverEverEverAgain), 44);

    // Quit confirmation.
    SceneObject* exitMenu = Modal(canvas, "ExitMenu", screen, {820, 600});
    m.exitMenu = exitMenu;
    box = BoxOf(exitMenu);
    UiKit::Label(box, "Title", data.L("exitTitle"), {0, 150}, {740, 150}, 58, kInk, true);
    ui.Action(box, "StayButton", data.L("stay"), {0, -40}, {540, 130}, kCoral,
              [exitMenu] { exitMenu->SetActive(false); });
    ui.Action(box, "QuitButton", data.L("quit"), {0, -200}, {540, 120}, kRose,
              onMenu(&MainMenuScript::Quit));

    // Settings: the panel and its two pages exist; the settings owner fills them.
    SceneObject* settings = Modal(canvas, "SettingsMenu", screen, {900, 1300});
    // The box stands between the gem counter and the ad card, which takes the home card's
    // place above the banner's strip; a squat screen makes the box smaller.
    {
        const float boxTop = top - 140, boxBottom = at.adY + HomeLayout::kAdHeight / 2 + 20;
        const float scale = std::min(1.0f, (boxTop - boxBottom) / 1300.0f);
        BoxOf(settings)->SetLocalPosition({0, (boxTop + boxBottom) / 2, 0});
        BoxOf(settings)->SetLocalScale({scale, scale, 1});
    }
    m.settingsMenu = settings;
    box = BoxOf(settings);
    UiKit::Label(box, "Title", data.L("settingsTitle"), {0, 560}, {700, 110}, 76, kInk, true);
    ui.IconButton(box, "CloseButton", "UI/close", {400, 600}, {100, 100},
                  onMenu(&MainMenuScript::CloseSettingsMenu));
    m.languagesMenu =
        UiKit::Panel(box, "LanguagesMenu", {0, -60}, {860, 1100}, kCream, 48, false)->gameObject();
    m.infoMenu =
        UiKit::Panel(box, "InfoMenu", {0, -60}, {860, 1100}, kCream, 48, false)->gameObject();
    // In the home card's place above the banner's strip, clear of the pages the box holds.
    buildAdSlot(settings, "SettingsNativeAd", {0, at.adY}, {1000, HomeLayout::kAdHeight}, settings,
                adBadge);

    // A chapter whose template is missing says so instead of starting nothing.
    SceneObject* missing =
        resultPopup("NotAvailablePanel", "UI/clock", data.L("notAvailable"), data.L("ok"));
    cc.notAvailablePanel = missing;
    // A build without the chapter templates at all: the game's data is missing, whatever
    // the language.
    cc.dataMissingPanel =
        resultPopup("DataMissingPanel", "UI/clock", data.L("dataMissing"), data.L("ok"));

    // The menu shows the daily reward panel as it opens; the panel goes again at once on a
    // day already collected, or always with the scene data's switch off.
    m.dailyRewardPanel = buildDailyReward(ui, canvas, screen);

    // Debug buttons, shown only with the scene's debug switch.
    SceneObject* debug = UiKit::Node(canvas, "DebugMenu", {-330, -top + 90}, {400, 120});
    m.debugMenu = debug;
    ui.Action(debug, "FinishChapterButton", data.L("debugFinish"), {-100, 0}, {190, 100},
              kDebugButton, onMenu(&ChapterList::FinishChapter), 30);
    ui.Action(debug, "AddGemsButton", data.L("debugGems", MainMenuScript::kDebugGems), {100, 0},
              {190, 100}, kDebugButton, onMenu(&GemShop::AddDebugGems), 30);

    // The gem that flies to the counter: shown at start so that it prepares itself.
    SceneObject* mid = UiKit::Node(canvas, "GemMidPosition", {-260, 300}, {10, 10});
    Image* flying = UiKit::Picture(canvas, "AnimatedGem", "UI/gem", {0, 0}, {150, 150});
    UiKit::Picture(flying->gameObject(), "Particles", "UI/sparkles", {0, 0}, {300, 120})
        ->gameObject()
        ->SetActive(false);
    auto* gem = flying->gameObject()->AddComponent<MovingGemScript>();
    gem->whereToMove = gemIcon;
    gem->midPosition = mid;
    m.shop->animatedGem = flying->gameObject();
}

// The Skip control, the caption strip and the history panel over the story.
void buildReadingAids(UiKit& ui, const SceneData& data, MainMenuScript& m, SceneObject* gameMenu,
                      Vec2 screen) {
    const float top = screen.y / 2;
    auto* aids = gameMenu->AddComponent<ReadingScreen>();

    // Beside the menu button, in the top fifth where taps never move the story on.
    Button* skip = ui.Action(
        gameMenu, "SkipButton", data.L("skip"), {-screen.x / 2 + 290, top - 80}, {240, 96},
        kPlumGlass, [] { Reading::ToggleSkip(); }, 40);
    aids->skipButton = skip->gameObject();
    aids->skipImage = skip->gameObject()->GetComponent<Image>();
    aids->skipButton->SetActive(false);

    Image* marker = UiKit::Picture(gameMenu, "WaitMarker", "UI/next", {0, 0}, {56, 56});
    aids->waitMarker = marker->gameObject();
    aids->waitMarker->SetActive(false);

    Image* caption = UiKit::Panel(gameMenu, "Caption", {0, 0}, {520, 70}, kCaptionBack, 35, false);
    caption->raycastTarget = false;
    aids->captionBox = caption->gameObject();
    aids->captionText =
        ui::Label(caption->gameObject(), "Text", "", {0, 0}, {490, 62}, 36, kWhite, true);

    // The history: over everything of the story screen, the in-story menu stays open below.
    Image* shield = UiKit::Panel(gameMenu, "HistoryPanel", {0, 0}, screen, kDim, 0, false);
    aids->historyPanel = shield->gameObject();
    m.historyPanel = shield->gameObject();
    Image* box = UiKit::Panel(shield->gameObject(), "Box", {0, 0}, {960, 1560}, kCream, 48);
    UiKit::Label(box->gameObject(), "Title", data.L("history"), {0, 700}, {700, 100}, 66, kInk,
                 true);
    ui.IconButton(box->gameObject(), "CloseButton", "UI/close", {420, 720}, {100, 100}, [] {
        if (ReadingScreen::Instance) ReadingScreen::Instance->CloseHistory();
    });
    SceneObject* view = UiKit::Node(box->gameObject(), "Lines", {0, -40}, {860, 1360});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = UiKit::Node(view, "Content", {0, 0}, {860, 1360});
    aids->historyView = scroll;
    // Cream covers above and below the view hide the lines scrolled out of it, so the
    // first line is never half under the title; the title and the close go over them.
    UiKit::Panel(box->gameObject(), "CoverTop", {0, 710}, {864, 140}, kCream, 0);
    UiKit::Panel(box->gameObject(), "CoverBottom", {0, -750}, {864, 60}, kCream, 0);
    for (const char* front : {"Title", "CloseButton"})
        if (SceneObject* o = box->gameObject()->Find(front))
            o->SetSiblingIndex(box->gameObject()->children().size());
    // The scroll bar at the lines' end edge: the left one in Arabic.
    Image* bar =
        UiKit::Panel(box->gameObject(), "ScrollBar", {455, -40}, {12, 1300}, kSliderTrack, 6);
    bar->raycastTarget = false;
    Image* thumb = UiKit::Panel(bar->gameObject(), "Thumb", {0, 0}, {12, 200}, kRose, 6);
    thumb->raycastTarget = false;
    MirrorInArabic(*bar->gameObject());
    aids->historyBar = bar->gameObject();
    aids->historyThumb = thumb->gameObject();
    aids->historyEmpty = UiKit::Label(box->gameObject(), "Empty", data.L("historyEmpty"), {0, 0},
                                      {760, 100}, 44, kInk);
}

void buildStoryScreen(SceneObject& root, const SceneData& data, MainMenuScript& m,
                      GameControl& game, Vec2 screen) {
    UiKit ui(onMenu(&MainMenuScript::PlayClickAudio));
    SceneObject* canvas = root.AddChild("GameScreen");
    canvas->AddComponent<Canvas>()->sortingOrder = 20;
    const float top = screen.y / 2;
    const float left = -screen.x / 2;

    // No picture of its own: taps reach the passage under it.
    SceneObject* gameMenu = UiKit::Node(canvas, "GameMenu", {0, 0}, screen);
    m.gameMenu = gameMenu;
    Image* menuButton =
        UiKit::Panel(gameMenu, "MenuButton", {left + 90, top - 80}, {110, 110}, kPlumGlass, 55);
    UiKit::Picture(menuButton->gameObject(), "Icon", "UI/menu", {0, 0}, {70, 70});
    ui.Bind(menuButton->gameObject(), onMenu(&MainMenuScript::ToggleDropdownMenu));
    MirrorInArabic(*menuButton->gameObject());

    Image* video = UiKit::Picture(gameMenu, "WatchVideoButton", "UI/video",
                                  {screen.x / 2 - 100, top - 220}, {130, 130});
    video->raycastTarget = true;
    video->fillMethod = FillMethod::Vertical;
    ui.Bind(video->gameObject(), onMenu(&GemShop::AskToWatchViedeo));
    MirrorInArabic(*video->gameObject());
    m.shop->watchVideoButton = video;
    // What the video gives, under it: a gem and its count, so it never reads as "play".
    Image* gives = UiKit::Panel(video->gameObject(), "Reward", {0, -88}, {130, 52}, kBadge, 26);
    gives->raycastTarget = false;
    UiKit::Picture(gives->gameObject(), "Gem", "UI/gem", {-30, 0}, {40, 40});
    UiKit::Label(gives->gameObject(), "Text", data.L("plusOne", MainMenuScript::kRewardGems),
                 {22, 0}, {70, 46}, 32, kInk, true);

    Image* hanger = UiKit::Picture(gameMenu, "ChangeroomButton", "UI/hanger",
                                   {left + 90, top - 220}, {110, 110});
    hanger->raycastTarget = true;
    ui.Bind(hanger->gameObject(), [] {
        if (GameControl::Instance) GameControl::Instance->ShowChangeRoom();
    });
    MirrorInArabic(*hanger->gameObject());
    hanger->gameObject()->SetActive(false);
    m.changeroomButton = hanger->gameObject();

    // The in-story menu; the story waits while it is open.
    Image* drop = UiKit::Panel(gameMenu, "DropdownMenu", {left + 260, top - 445}, {440, 590},
                               kCream, 36, false);
    m.dropdownMenu = drop->gameObject();
    MirrorInArabic(*m.dropdownMenu);
    ui.Action(drop->gameObject(), "HomeButton", data.L("home"), {0, 220}, {380, 100}, kRose,
              onMenu(&MainMenuScript::GoHomeScreen), 46);
    ui.Action(
        drop->gameObject(), "ShopButton", data.L("shop"), {0, 110}, {380, 100}, kCoral,
        [] {
            if (MainMenuScript* mm = menu()) {
                if (mm->dropdownMenu) mm->dropdownMenu->SetActive(false);
                mm->shop->ShowShopPanel();
            }
        },
        46);
    ui.Action(
        drop->gameObject(), "HistoryButton", data.L("history"), {0, 0}, {380, 100}, kPlum,
        [] {
            if (ReadingScreen::Instance) ReadingScreen::Instance->OpenHistory();
        },
        46);
    ui.Action(drop->gameObject(), "SettingsButton", data.L("settings"), {0, -110}, {380, 100},
              kPlum, onMenu(&MainMenuScript::ShowReadingSettings), 46);
    ui.Action(drop->gameObject(), "CloseButton", data.L("backToStory"), {0, -220}, {380, 100},
              kPlum, onMenu(&MainMenuScript::ToggleDropdownMenu), 42);

    buildReadingAids(ui, data, m, gameMenu, screen);

    m.debugText = UiKit::Label(gameMenu, "DebugText", "", {0, top - 80}, {560, 60}, 32, kCream);
    m.debugText->gameObject()->SetActive(data.debug);

    BuildChangeRoom(*canvas, game, screen, {data.L("changeRoom").text, data.L("done").text});
}

}  // namespace

// What chapter control asks of the stage, the change room and the menus, which stand above
// it: the cast dressed for a start, a waiting chapter's timer panel, the continue panel and
// the story screen.
static void connectChapterControl(ChapterControl& cc) {
    ChapterControl* control = &cc;
    cc.dressForStart = [] {
        if (RefScript::Instance) RefScript::Instance->ResetAllCharsClothes();
        if (GameControl::Instance) GameControl::Instance->EquipDefaultClothes();
    };
    cc.openTimerIfWaiting = [control](int id) {
        ChapterList* list = ChapterList::Instance;
        const bool hasButton =
            list && id < static_cast<int>(list->chapterButtons.size()) && list->chapterButtons[id];
        SceneObject* timer = hasButton ? list->chapterButtons[id]->Find("Timer") : nullptr;
        if (!timer || !timer->activeSelf()) return false;
        if (list->timerPanelChapterDisplay && id < static_cast<int>(control->chapterIcons.size()))
            list->timerPanelChapterDisplay->sprite = control->chapterIcons[id];
        list->ShowTimerPanel(control->chapterGemPrice);
        return true;
    };
    cc.offerContinue = [control](int id) {
        MainMenuScript* menu = MainMenuScript::Instance;
        if (!menu) return false;
        ChapterList* list = ChapterList::Instance;
        if (list && list->chapIconDisplay && id < static_cast<int>(control->chapterIcons.size()))
            list->chapIconDisplay->sprite = control->chapterIcons[id];
        if (!menu->optionsPanel) return false;
        menu->optionsPanel->SetActive(true);
        return true;
    };
    cc.showStory = [] {
        if (MainMenuScript::Instance) MainMenuScript::Instance->StartStory();
    };
}

void BuildMainScene(SceneObject& root) {
    const Vec2 screen = Engine::Current().screenSize();
    SceneData data;
    data.Load();
    LoadAdPacing("Main scene");

    BuildStageScene(root);
    Animator* splash = takeOverSplash(root);
    if (splash) dressSplash(*splash->gameObject(), data);

    SceneObject* ads = root.AddChild(std::string(HostBridge::kAdManagerObject));
    ads->AddComponent<AdManager>();
    if (!AudioManager::Instance) AudioManager::Create(root);
    Reading::ApplyVolumes();

    SceneObject* chaptersHolder = root.AddChild("Chapters");
    // Built inactive so that every reference is in place when the controllers awake.
    SceneObject* controlObject = root.AddChild("ChapterControl", false);
    auto* cc = controlObject->AddComponent<ChapterControl>();
    cc->chapterGemPrice = data.chapterGemPrice;
    cc->chapterParent = chaptersHolder;
    for (const ChapterEntry& c : data.chapters)
        cc->chapterIcons.push_back(Resources::Current()->LoadSprite(c.icon));
    connectChapterControl(*cc);

    SceneObject* gameObject = root.AddChild("GameControl", false);
    auto* game = gameObject->AddComponent<GameControl>();

    SceneObject* menuObject = root.AddChild("MainMenu", false);
    auto* m = menuObject->AddComponent<MainMenuScript>();
    m->shop = menuObject->AddComponent<GemShop>();
    m->chapters = menuObject->AddComponent<ChapterList>();
    m->social = menuObject->AddComponent<SocialRewards>();
    m->rating = menuObject->AddComponent<RatingPrompt>();
    m->_isDebug = data.debug;
    m->splashAnimator = splash;
    m->social->facebookPageUrl = data.facebook;
    m->social->instagramPageUrl = data.instagram;

    buildStoryScreen(root, data, *m, *game, screen);
    buildMenus(root, data, *m, *cc, screen);
    BuildSettingsPanel(root, *m, onMenu(&MainMenuScript::PlayClickAudio));
    buildNativeAds(root);
    controlObject->SetActive(true);
    gameObject->SetActive(true);
    menuObject->SetActive(true);
}

void RegisterMainScene(Engine& engine) {
    engine.RegisterScene(kMainSceneName, BuildMainScene);
}

}  // namespace sb
