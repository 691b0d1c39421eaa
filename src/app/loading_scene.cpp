#include "app/loading_scene.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/main_scene.h"
#include "app/palette.h"
#include "app/scene_data.h"
#include "app/ui_build.h"
#include "localisation/text_manager.h"
#include "menus/load_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/json_reader.h"
#include "platform/ui/ui.h"
#include "progress/languages.h"
#include "progress/progress.h"

namespace sb {

namespace {

constexpr const char* kSceneData = "scene/loading.json";

using namespace palette;
constexpr Color kTrack = kPlumShade;

struct LoadingTexts {
    std::string title = "stagebook";
    std::string tagline;
    std::string continueLabel = "Continue";
    std::string hint;
    bool rightToLeft = false;

    // The saved language's words in place of the designed English, where its catalogue
    // has them. Nothing is loaded for the game: the main menu loads the language itself.
    void Translate() {
        const std::string catalogue = Progress::UsedLanguage("");
        if (catalogue.empty()) return;
        std::optional<std::string> text =
            Resources::Current()->LoadText(std::string(TextManager::kFolder) + catalogue);
        std::unordered_map<std::string, std::string> table;
        std::string error;
        if (!text || !TextManager::ParseCatalogue(*text, table, error)) {
            Log::Write("Loading scene: no catalogue " + catalogue + " to speak it" +
                       (error.empty() ? "" : ": " + error));
            return;
        }
        rightToLeft = RightToLeft(catalogue);
        for (auto [key, field] :
             {std::pair{"loadingTagline", &tagline}, std::pair{"continue", &continueLabel},
              std::pair{"loadingHint", &hint}}) {
            auto it = table.find(key);
            if (it == table.end() || it->second.empty()) continue;
            *field = rightToLeft ? ArabicFixer::Fix(it->second, false, true) : it->second;
        }
    }

    void Load() {
        JsonDocument doc = ReadSceneData(kSceneData, "Loading scene");
        if (!doc.ok()) return;
        try {
            JsonValue root = doc.Root();
            if (root.Has("title")) title = root["title"].Text();
            if (root.Has("tagline")) tagline = root["tagline"].Text();
            if (root.Has("continue")) continueLabel = root["continue"].Text();
            if (root.Has("hint")) hint = root["hint"].Text();
        } catch (const JsonError& e) {
            Log::Write(std::string("Loading scene: ") + kSceneData + ": " + e.what());
        }
    }
};

// The bar's own animation: it fills in step with the count, one frame at a time, as an
// animation clip of the same length would. Nothing in the loading logic reads it.
class LoadingBarFill : public Component {
  public:
    Image* fill = nullptr;
    int frames = 197;
    void Update() override {
        if (!fill) return;
        ++frame_;
        fill->fillAmount = std::min(1.0f, static_cast<float>(frame_) / static_cast<float>(frames));
    }

  private:
    int frame_ = 0;
};

// The loading screen's panels are decoration: they let the pointer through.
Image* panel(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color color,
             float radius) {
    Image* img = ui::Panel(parent, name, pos, size, color, radius);
    img->raycastTarget = false;
    return img;
}

}  // namespace

void BuildLoadingScene(SceneObject& root) {
    const Vec2 screen = Engine::Current().screenSize();
    LoadingTexts texts;
    texts.Load();
    texts.Translate();
    LoadAdPacing("Loading scene");

    SceneObject* canvas = root.AddChild("LoadingCanvas");
    canvas->AddComponent<Canvas>();
    Image* backdrop = ui::Picture(canvas, "Backdrop", "UI/menu_bg", {0, 0}, screen);
    backdrop->preserveAspect = false;

    ui::Picture(canvas, "Sparkles", "UI/sparkles", {0, 420}, {620, 250});
    ui::Picture(canvas, "Star", "UI/star", {0, 420}, {200, 200});
    ui::Label(canvas, "Title", texts.title, {0, 200}, {960, 190}, 150, kCream, true);
    ui::Label(canvas, "Tagline", texts.tagline, {0, 60}, {900, 80}, 52, kGold, false)
        ->displayOrderRtl = texts.rightToLeft;

    // The bar: a plum track and a coral fill that the bar's animation widens.
    Image* track = panel(canvas, "LoadingBar", {0, -420}, {760, 64}, kTrack, 30);
    Image* fill = panel(track->gameObject(), "Fill", {0, 0}, {740, 44}, kCoral, 20);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    track->gameObject()->AddComponent<LoadingBarFill>()->fill = fill;
    Text* percent = ui::Label(canvas, "Percentage", "1%", {0, -520}, {400, 90}, 60, kCream, true);

    // The continue button, with its hint; hidden until the count is full.
    Image* button = panel(canvas, "ContinueBtn", {0, -460}, {620, 150}, kCoral, 75);
    button->raycastTarget = true;
    ui::Label(button->gameObject(), "Label", texts.continueLabel, {0, 0}, {560, 130}, 66, kCream,
              true)
        ->displayOrderRtl = texts.rightToLeft;
    ui::Label(button->gameObject(), "Hint", texts.hint, {0, -130}, {900, 70}, 42, kCream, false)
        ->displayOrderRtl = texts.rightToLeft;

    Image* black = panel(canvas, "BlackScreen", {0, 0}, screen, kBlack, 0);
    black->raycastTarget = true;  // nothing under it can be pressed during the switch

    // Built inactive so that every reference is in place when the controller awakes.
    SceneObject* controlObject = root.AddChild("LoadScene", false);
    auto* load = controlObject->AddComponent<LoadScene>();
    load->ContinueBtn = button->gameObject();
    load->loadingBar = track;
    load->BlackScreen = black->gameObject();
    load->text = percent;
    button->gameObject()->AddComponent<Button>()->AddListener([load] { load->showAd(); });
    controlObject->SetActive(true);
}

void RegisterLoadingScene(Engine& engine) {
    engine.RegisterScene(kLoadingSceneName, BuildLoadingScene);
    RegisterMainScene(engine);
}

}  // namespace sb
