#include "app/settings_scene.h"

#include <algorithm>
#include <functional>
#include <string>

#include "app/palette.h"
#include "app/ui_build.h"
#include "localisation/right_to_left.h"
#include "localisation/settings_menu_script.h"
#include "localisation/text_manager.h"
#include "localisation/tx_loc.h"
#include "menus/main_menu_script.h"
#include "menus/scroll_rect_snap.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/json_reader.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui.h"
#include "playback/reading_menu_script.h"
#include "progress/languages.h"
#include "progress/progress.h"
#include "stage/ref_script.h"

namespace sb {

namespace {

constexpr const char* kSceneData = "scene/main_menu.json";

using namespace palette;

// The languages in the flag order the stage director sends, each named in itself.
// The languages in the order the list shows them.
constexpr std::array<const Language*, kLanguages.size()> kListed = [] {
    std::array<const Language*, kLanguages.size()> rows{};
    for (const Language& l : kLanguages) rows[static_cast<std::size_t>(l.listRow)] = &l;
    return rows;
}();
constexpr int kLanguageCount = static_cast<int>(kLanguages.size());
std::string flagOf(const Language& lang) {
    return "UI/settings/flags/" + std::string(lang.code);
}
constexpr int kVisibleRows = 5;
constexpr float kRowHeight = 150;

// The list's screen that shows the language's row, as near the middle as the list allows.
int screenShowing(const std::string& catalogue) {
    int row = 0;
    for (int i = 0; i < kLanguageCount; ++i)
        if (catalogue == kListed[static_cast<std::size_t>(i)]->catalogue) row = i;
    return std::clamp(row - kVisibleRows / 2, 0, kLanguageCount - kVisibleRows);
}

std::string privacyPolicyAddress() {
    std::optional<std::string> text = Resources::Current()->LoadText(kSceneData);
    if (!text) return {};
    JsonDocument doc = JsonDocument::Parse(*text);
    if (!doc.ok()) return {};
    try {
        JsonValue root = doc.Root();
        if (root.Has("privacyPolicy")) return root["privacyPolicy"].Text();
    } catch (const JsonError& e) {
        Log::Write(std::string("Settings panel: ") + kSceneData + ": " + e.what());
    }
    Log::Write("Settings panel: no privacy-policy address in the scene data");
    return {};
}

// Marks the row of the language in use each time the list opens: a warmer row and a tick.
class CurrentLanguageMark : public Component {
  public:
    void OnEnable() override {
        const std::string current = Progress::UsedLanguage("local_en");
        for (const Language& lang : kLanguages) {
            SceneObject* row = gameObject()->FindDeep("Language_" + std::string(lang.catalogue));
            if (!row) continue;
            const bool inUse = current == lang.catalogue;
            row->GetComponent<Image>()->color = inUse ? kCurrentRow : kRow;
            if (SceneObject* tick = row->Find("Current")) tick->SetActive(inUse);
        }
    }
};

SettingsMenuScript* settingsOfMenu() {
    MainMenuScript* m = MainMenuScript::Instance;
    return m && m->settingsMenu ? m->settingsMenu->GetComponent<SettingsMenuScript>() : nullptr;
}

// What a settings button does, reached through the main menu's panel.
std::function<void()> onSettings(void (SettingsMenuScript::*op)()) {
    return [op] {
        if (SettingsMenuScript* s = settingsOfMenu()) (s->*op)();
    };
}

void buildLanguageList(UiKit& kit, SceneObject* page, TextManager& texts) {
    page->AddComponent<CurrentLanguageMark>();
    UiKit::Label(page, "Title", {"languagesTitle", "Language"}, {0, 470}, {640, 100}, 66, kInk,
                 true);
    // The list: a view of five rows over a content of all ten; each snap is one row.
    const float viewHeight = kVisibleRows * kRowHeight;
    SceneObject* view = UiKit::Node(page, "LanguageList", {0, -20}, {760, viewHeight});
    auto* snap = view->AddComponent<ScrollRectSnap>();  // first: it takes the drag events
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* content = UiKit::Node(view, "Content", {0, 0}, {760, kLanguageCount * kRowHeight});
    scroll->content = content;
    snap->screens = kLanguageCount - kVisibleRows + 1;
    snap->snapSpeed = 2.0f;
    const float top = kLanguageCount * kRowHeight / 2;
    for (int i = 0; i < kLanguageCount; ++i) {
        const Language& lang = *kListed[static_cast<std::size_t>(i)];
        Image* row = UiKit::Panel(content, "Language_" + std::string(lang.catalogue),
                                  {0, top - kRowHeight * (static_cast<float>(i) + 0.5f)},
                                  {740, kRowHeight - 18}, kRow, 40);
        MirrorInArabic(
            *UiKit::Picture(row->gameObject(), "Flag", flagOf(lang), {-270, 0}, {120, 80})
                 ->gameObject());
        const bool arabic = lang.rightToLeft;
        const std::string own(lang.name);
        Text* name = UiKit::Label(row->gameObject(), "Name",
                                  {"", arabic ? ArabicFixer::Fix(own, false, true) : own}, {60, 0},
                                  {480, 110}, 54, kInk, true);
        name->displayOrderRtl = arabic;
        MirrorInArabic(*name->gameObject());
        Image* tick = UiKit::Picture(row->gameObject(), "Current", "UI/check", {310, 0}, {70, 70});
        MirrorInArabic(*tick->gameObject());
        tick->gameObject()->SetActive(false);
        std::string catalogue(lang.catalogue);
        kit.Bind(row->gameObject(), [&texts, catalogue] { texts.SetLanguage(catalogue); });
    }
    // Cream covers above and below the view hide the rows scrolled out of it, and catch
    // the pointer there.
    const float coverHeight = (1100 - viewHeight) / 2;
    UiKit::Panel(page, "CoverTop", {0, 550 - coverHeight / 2}, {860, coverHeight}, kCream, 0);
    UiKit::Panel(page, "CoverBottom", {0, -550 + coverHeight / 2}, {860, coverHeight}, kCream, 0);
    // The title goes over the top cover again.
    page->Find("Title")->SetSiblingIndex(page->children().size());
    Image* up = UiKit::Picture(page, "ListUp", "UI/settings/arrow_up", {-120, -480}, {100, 100});
    up->raycastTarget = true;
    kit.Bind(up->gameObject(), [snap] { snap->MoveToPrevious(); });
    Image* down =
        UiKit::Picture(page, "ListDown", "UI/settings/arrow_down", {120, -480}, {100, 100});
    down->raycastTarget = true;
    kit.Bind(down->gameObject(), [snap] { snap->MoveToNext(); });
}

// A page's back button at its top corner, its arrow turned and on the other side in Arabic.
void backButton(UiKit& kit, SceneObject* page, std::function<void()> press) {
    SceneObject* back =
        UiKit::Panel(page, "BackButton", {-360, 470}, {100, 100}, kPlum, 50)->gameObject();
    kit.Bind(back, std::move(press));
    Image* icon = UiKit::Picture(back, "Icon", "UI/arrow_left", {0, 0}, {64, 64});
    MirrorInArabic(*back, icon, Resources::Current()->LoadSprite("UI/arrow_right"));
}

// The Reading page: a row per setting, its name and its control: a slider for the text
// speed, the auto-forward delay and the volumes (drag it, or tap beside its knob to step),
// a value button that steps the others on.
void buildReadingPage(UiKit& kit, SceneObject* page) {
    struct Entry {
        const char* setting;
        const char* key;
        const char* text;
        int sliderSteps;  // 0: a value button
    };
    static constexpr Entry kRows[] = {
        {"text-speed", "textSpeed", "Text speed", ReadingMenuScript::kSpeedSteps},
        {"auto", "autoForward", "Auto-forward", 0},
        {"auto-delay", "autoDelay", "Auto-forward delay", ReadingMenuScript::kDelaySteps},
        {"skip", "skipRead", "Skip read passages", 0},
        {"skip-unread", "skipUnread", "Skip unread text", 0},
        {"skip-after-choices", "skipAfterChoices", "Keep skipping after choices", 0},
        {"text-size", "textSize", "Text size", 0},
        {"contrast", "highContrast", "High contrast", 0},
        {"reduced-motion", "reducedMotion", "Reduced motion", 0},
        {"music-volume", "musicVolume", "Music volume", ReadingMenuScript::kVolumeSteps},
        {"sound-volume", "soundVolume", "Sound volume", ReadingMenuScript::kVolumeSteps},
        {"captions", "captions", "Captions", 0},
        {"self-voicing", "selfVoicing", "Self-voicing", 0},
    };
    constexpr float kRowStep = 73;
    auto* script = page->AddComponent<ReadingMenuScript>();
    UiKit::Label(page, "Title", {"reading", "Reading"}, {0, 470}, {600, 100}, 66, kInk, true);
    float y = 385;
    for (const Entry& e : kRows) {
        const std::string setting = e.setting;
        ReadingMenuScript::Row row;
        row.setting = setting;
        row.label = UiKit::Label(page, std::string("Label_") + e.setting, {e.key, e.text},
                                 {-175, y}, {410, 66}, 36, kInk, true, TextAnchor::MiddleLeft)
                        ->gameObject();
        MirrorInArabic(*row.label);
        if (e.sliderSteps > 0) {
            // A rectangle taller than its track takes the pointer; the track, its fill from
            // the start and the knob go on it, and the value beside it.
            Image* hit = UiKit::Panel(page, std::string("Slider_") + e.setting, {156, y}, {206, 64},
                                      Color{0, 0, 0, 0}, 0);
            SceneObject* o = hit->gameObject();
            UiKit::Panel(o, "Track", {0, 0}, {206, 22}, kSliderTrack, 11)->raycastTarget = false;
            Image* fill = UiKit::Panel(o, "Fill", {0, 0}, {0, 22}, kRose, 11);
            fill->raycastTarget = false;
            Image* knob = UiKit::Panel(o, "Knob", {0, 0}, {46, 46}, kPlum, 23);
            knob->raycastTarget = false;
            auto* slider = o->AddComponent<Slider>();
            slider->steps = e.sliderSteps;
            slider->fill = fill->gameObject();
            slider->knob = knob->gameObject();
            slider->onChange = [script, setting](int v) { script->Slide(setting, v); };
            row.slider = slider;
            row.value = o;
            row.valueText = UiKit::Label(page, std::string("Value_") + e.setting, {"", ""},
                                         {362, y}, {140, 60}, 30, kInk, true);
            MirrorInArabic(*row.valueText->gameObject());
        } else {
            Image* value = UiKit::Panel(page, std::string("Value_") + e.setting, {290, y},
                                        {220, 62}, kPlum, 31);
            row.value = value->gameObject();
            row.valueText = UiKit::Label(value->gameObject(), "Text", {"", ""}, {0, 0}, {200, 56},
                                         32, kCream, true);
            kit.Bind(value->gameObject(), [script, setting] { script->Step(setting); });
        }
        // Numbers take Arabic-Indic digits as the page shapes the value (ShowTranslated).
        MirrorInArabic(*row.value);
        script->rows.push_back(row);
        y -= kRowStep;
    }
    backButton(kit, page, [script] { script->Close(); });
}

}  // namespace

void BuildSettingsPanel(SceneObject& root, MainMenuScript& menu, std::function<void()> click) {
    auto* texts = root.AddChild("TextManager")->AddComponent<TextManager>();
    texts->settingsPanel = menu.settingsMenu;
    SceneObject* panel = menu.settingsMenu;
    SceneObject* box = panel ? panel->Find("Box") : nullptr;
    if (!box || !menu.languagesMenu) {
        Log::Write("Settings panel: the main scene has no settings box to fill");
        return;
    }
    UiKit kit(std::move(click));
    auto* s = panel->AddComponent<SettingsMenuScript>();
    s->privacyPolicyUrl = privacyPolicyAddress();
    auto sprite = [](const char* path) { return Resources::Current()->LoadSprite(path); };
    s->musicOnSprite = s->dropDownOnS = sprite("UI/settings/sound_on");
    s->musicOffSprite = s->dropDownOffS = sprite("UI/settings/sound_off");
    for (const Language* lang : kListed) s->lngIcons.push_back(sprite(flagOf(*lang).c_str()));
    s->languagesHolder = menu.languagesMenu;

    if (SceneObject* title = box->Find("Title")) LocaliseLabel(*title, "settingsTitle");
    SceneObject* sound = kit.Row(box, "SoundButton", "UI/settings/sound_on", {"sound", "Sound"},
                                 380, kRose, onSettings(&SettingsMenuScript::MusicToggle));
    s->musicImage = sound->Find("Icon")->GetComponent<Image>();
    SceneObject* language = kit.Row(
        box, "LanguageButton", "UI/settings/flags/en", {"language", "Language"}, 240, kPlum, [] {
            MainMenuScript* m = MainMenuScript::Instance;
            if (!m || !m->languagesMenu) return;
            m->languagesMenu->SetActive(true);
            SceneObject* list = m->languagesMenu->Find("LanguageList");
            if (auto* snap = list ? list->GetComponent<ScrollRectSnap>() : nullptr)
                snap->FocusOn(screenShowing(Progress::UsedLanguage()));
        });
    s->lngIconRend = language->Find("Icon")->GetComponent<Image>();
    s->lngIconRend->gameObject()->SetSize({96, 64});
    kit.Row(box, "RateButton", "UI/star", {"rate", "Rate us"}, 100, kCoral,
            onSettings(&SettingsMenuScript::Rate));
    kit.Row(box, "ShareButton", "UI/settings/share", {"share", "Share"}, -40, kRose,
            onSettings(&SettingsMenuScript::Share));
    kit.Row(box, "MoreGamesButton", "UI/settings/more", {"moreGames", "More games"}, -180, kRose,
            onSettings(&SettingsMenuScript::MoreGames));
    kit.Row(box, "PrivacyButton", "UI/settings/privacy", {"privacy", "Privacy policy"}, -320, kPlum,
            onSettings(&SettingsMenuScript::OpenPrivacyPolicy));
    SceneObject* readingPage =
        ui::Panel(box, "ReadingMenu", {0, -60}, {860, 1100}, kCream, 48, false)->gameObject();
    menu.readingMenu = readingPage;
    kit.Row(box, "ReadingButton", "UI/settings/reading", {"reading", "Reading"}, -460, kCoral,
            [readingPage] { readingPage->SetActive(true); });
    // The pages open over the rows: they come last among the box's children.
    for (SceneObject* page :
         {menu.languagesMenu, menu.infoMenu, readingPage, box->Find("CloseButton")})
        if (page) page->SetSiblingIndex(box->children().size());

    buildLanguageList(kit, menu.languagesMenu, *texts);
    backButton(kit, menu.languagesMenu, [] {
        if (MainMenuScript* m = MainMenuScript::Instance; m && m->languagesMenu)
            m->languagesMenu->SetActive(false);
    });

    buildReadingPage(kit, readingPage);

    // The stage director tells the flag after each language change, while the menu lives.
    RefScript::switchLanguageIcon = [](int icon) {
        if (SettingsMenuScript* sm = settingsOfMenu()) sm->SwitchLngIcon(icon);
    };
}

}  // namespace sb
