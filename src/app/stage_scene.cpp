#include "app/stage_scene.h"
#include "app/palette.h"

#include <algorithm>

#include "app/scene_data.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/storage/resources.h"
#include "platform/ui/animator.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "stage/character_loader.h"
#include "stage/ref_script.h"

namespace sb {

namespace {

// Height over width of the background pictures.
constexpr float kPictureAspect = 2000.0f / 2200.0f;

constexpr const char* kCast[8] = {"Emma",   "Stephen",  "Chris", "Nick",
                                  "Nataly", "Samantha", "Simon", "Oliver"};

void buildSplash(SceneObject& root) {
    SceneObject* canvasObject = root.AddChild("MenuCanvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->sortingOrder = 100;  // over the story screen

    Vec2 screen = Engine::Current().screenSize();
    SceneObject* splash = canvasObject->AddChild("Splash", false);
    splash->SetSize(screen);
    splash->AddComponent<Image>()->color = palette::kSplashBack;
    SceneObject* logo = splash->AddChild("Logo");
    logo->SetLocalPosition({0, screen.y / 2 - 190, 0});
    logo->SetSize({screen.x, screen.y / 12});
    auto* title = logo->AddComponent<Text>();
    title->SetText("stagebook");
    title->fontSize = static_cast<int>(screen.x / 14);
    title->bold = true;
    title->alignment = TextAnchor::MiddleCenter;
    title->color = palette::kSplashTitle;

    // Where the story goes: the place's picture as a framed card and its name under it;
    // the main scene fills them in as each change of place begins.
    const float pictureWidth = std::min(screen.x - 140, screen.y * 0.5f);
    const Vec2 picture{pictureWidth, pictureWidth * kPictureAspect};
    SceneObject* frame = splash->AddChild("Frame");
    frame->SetLocalPosition({0, 60, 0});
    frame->SetSize({picture.x + 28, picture.y + 28});
    auto* frameImage = frame->AddComponent<Image>();
    frameImage->color = palette::kSplashFrame;
    frameImage->cornerRadius = 36;
    SceneObject* place = frame->AddChild("Place");
    place->SetSize(picture);
    place->AddComponent<Image>()->preserveAspect = true;
    SceneObject* name = splash->AddChild("PlaceName");
    name->SetLocalPosition({0, 60 - picture.y / 2 - 120, 0});
    name->SetSize({screen.x - 100, 130});
    auto* nameText = name->AddComponent<Text>();
    nameText->fontSize = static_cast<int>(screen.x / 15);
    nameText->minFontSize = nameText->fontSize * 2 / 3;
    nameText->bold = true;
    nameText->alignment = TextAnchor::MiddleCenter;
    nameText->color = palette::kSplashFrame;

    // Entry and exit each last as long as the main menu waits on them.
    auto* anim = splash->AddComponent<Animator>();
    anim->AddState({"LogoDemoStart", 1.4f, false, {}});
    anim->AddState({"LogoDemoEnd", 1.5f, false, {}});

    auto* menu = root.AddChild("MainMenu", false)->AddComponent<MainMenuScript>();
    menu->splashAnimator = anim;
    menu->gameObject()->SetActive(true);
}

}  // namespace

void BuildStageScene(SceneObject& root) {
    SceneObject* cam = root.AddChild("Main Camera");
    cam->SetLocalPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = StageLayout::kCameraSize;
    camera->background = palette::kStageBack;

    // Built inactive: the director reads its scene data when it first activates.
    SceneObject* stageObject = root.AddChild("Stage", false);
    auto* background = stageObject->AddComponent<SpriteRenderer>();
    background->sortingOrder = 0;
    auto* stage = stageObject->AddComponent<RefScript>();
    if (auto names = Resources::Current()->LoadText("scene/name_sets.json")) {
        stage->LoadNameSets(*names);
        // The game shows the Arabic names inside shaped text, so it keeps them shaped.
        stage->ShapeArabicNames();
    } else
        Log::Write("Stage: scene/name_sets.json is missing; no character is recognised");

    stage->leftCharPos = root.AddChild("LeftCharPos");
    stage->leftCharPos->SetLocalPosition({StageLayout::kLeftSlotX, StageLayout::kSlotY, 0});
    stage->rightCharPos = root.AddChild("RightCharPos");
    stage->rightCharPos->SetLocalPosition({StageLayout::kRightSlotX, StageLayout::kSlotY, 0});

    SceneObject* cast = root.AddChild("Cast");
    SceneObject** fields[8] = {&stage->emmaChar,  &stage->stehpenChar, &stage->chrisChar,
                               &stage->nickChar,  &stage->natalyChar,  &stage->samanthaChar,
                               &stage->simonChar, &stage->oliverChar};
    for (int i = 0; i < 8; ++i) {
        SceneObject* c = LoadCharacter(*cast, kCast[i]);
        // A character named while both slots are taken stands mid-stage.
        c->SetLocalPosition({0, StageLayout::kSlotY, 0});
        *fields[i] = c;
    }
    stage->camOffset = StageLayout::kCamOffset;
    if (JsonDocument data = ReadSceneData("scene/stage.json", "Stage"); data.ok()) {
        try {
            if (data.Root().Has("defaultLocation"))
                stage->defaultLocation = data.Root()["defaultLocation"].Text();
        } catch (const JsonError& e) {
            Log::Write(std::string("Stage: scene/stage.json: ") + e.what());
        }
    }
    stageObject->SetActive(true);
    stage->SwapNameset("local_en");

    buildSplash(root);
}

}  // namespace sb
