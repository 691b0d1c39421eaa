#include "app/demo_scene.h"
#include "app/palette.h"

#include "platform/storage/resources.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"

namespace sb {

void BuildDemoScene(SceneObject& root) {
    Resources& res = *Resources::Current();

    SceneObject* cam = root.AddChild("Main Camera");
    cam->SetLocalPosition({-1.2f, 0, -10});
    cam->AddComponent<Camera>()->background = palette::kDemoSky;

    SceneObject* bg = root.AddChild("Background");
    auto* bgr = bg->AddComponent<SpriteRenderer>();
    bgr->sprite = res.LoadSprite("BGS/BOSTON");
    bgr->sortingOrder = 0;

    // A character stands on its feet at the left slot, drawn from its parts.
    SceneObject* emma = root.AddChild("Emma");
    emma->SetLocalPosition({-2.3f, -5.0f, 0});
    int order = 10;
    for (const char* part :
         {"hair_back_0", "arm_left_default", "body_default", "arm_right_default", "head", "lips_0",
          "face_happy", "eyes_0_left", "eyes_0_right", "eyes_open", "hair_0"}) {
        SpriteRef s = res.LoadSprite(std::string("characters/Emma/") + part);
        if (!s) continue;
        auto* r = emma->AddChild(part)->AddComponent<SpriteRenderer>();
        r->sprite = s;
        r->pivot = {0.5f, 0.0f};
        r->sortingOrder = order++;
    }

    SceneObject* canvas = root.AddChild("Canvas");
    canvas->AddComponent<Canvas>();

    SceneObject* box = canvas->AddChild("TextBox");
    box->SetLocalPosition({0, -700, 0});
    box->SetSize({1000, 440});
    auto* panel = box->AddComponent<Image>();
    panel->color = palette::kDemoPanel;
    panel->cornerRadius = 36;

    auto addLine = [&](const char* name, std::string text, float y, TextAnchor anchor, bool rtl) {
        SceneObject* o = box->AddChild(name);
        o->SetLocalPosition({0, y, 0});
        o->SetSize({900, 110});
        auto* t = o->AddComponent<Text>();
        t->SetText(std::move(text));
        t->fontSize = 54;
        t->alignment = anchor;
        t->displayOrderRtl = rtl;
        t->color = palette::kDemoInk;
    };
    addLine("English", "Welcome to Boston, Emma!", 130, TextAnchor::MiddleLeft, false);
    addLine("Russian", "Добро пожаловать в Бостон!", 0, TextAnchor::MiddleLeft, false);
    addLine("Arabic", ArabicFixer::Fix("مرحبا بك في بوسطن يا إيما!", true), -130,
            TextAnchor::MiddleRight, true);

    SceneObject* speaker = canvas->AddChild("Speaker");
    speaker->SetLocalPosition({-300, -430, 0});
    speaker->SetSize({360, 90});
    auto* tag = speaker->AddComponent<Image>();
    tag->color = palette::kSpeakerRose;
    tag->cornerRadius = 30;
    SceneObject* name = speaker->AddChild("Name");
    name->SetSize({340, 90});
    auto* nt = name->AddComponent<Text>();
    nt->SetText("Emma");
    nt->bold = true;
    nt->fontSize = 50;
    nt->alignment = TextAnchor::MiddleCenter;
}

}  // namespace sb
