// The largest text size against the text box, measured by the very layout that draws it:
// every passage of the bundled story, in every language, fits its grown box.
#include <SDL.h>

#include <gtest/gtest.h>

#include <string>

#include "frontend/sdl/scene_renderer.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/layered_resources.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui.h"
#include "progress/reading_progress.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"
#include "story/passage_view.h"

using namespace sb;

namespace {

TEST(TextSize, AtOneHundredFiftyPercentNoPassageOfTheStoryIsCutInAnyLanguage) {
    StaticState::ResetAll();
    MemorySettingsStore store;
    SettingsStore::Install(&store);
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    FolderResources generated(STAGEBOOK_GENERATED_CONTENT_DIR);
    LayeredResources resources({&generated, &content});
    Resources::Install(&resources);
    ReadingProgress::SetTextSize(150);

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        sdl::SceneRenderer layout(renderer, [](const std::string&) { return std::string(); });
        ASSERT_TRUE(layout.fontsReady());
        Engine engine;
        engine.SetScreenSize({1080, 1920});
        int measured = 0;
        for (const char* code : {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"}) {
            const bool rtl = std::string(code) == "ar";
            std::size_t longest = 0;
            for (int n = 1; n <= 14; ++n) {
                std::optional<std::string> json = resources.LoadText(TemplatePath(code, n));
                ASSERT_TRUE(json) << code << " chapter " << n;
                std::string error;
                std::optional<ChapterTemplate> chapter = ChapterTemplate::FromJson(*json, error);
                ASSERT_TRUE(chapter) << error;
                for (const TemplatePassage& p : chapter->passages) {
                    if (p.kind == PassageKind::SceneChange || p.kind == PassageKind::ChangeRoom)
                        continue;
                    SceneObject* o = engine.CreateObject(p.name);
                    auto* node = o->AddComponent<PassagScript>();
                    node->text = p.text;
                    BuildPassageView(*node, p, rtl);
                    StyleForReading(*node);
                    Text* text = node->contentDisplay;
                    const Vec2 box = text->gameObject()->size();
                    EXPECT_EQ(text->fontSize, 75);
                    // A text longer than the box may grow to is paged: each page fits.
                    for (const std::string& page : node->pages) {
                        EXPECT_LE(layout.WrappedHeight(*text, page, box.x), box.y)
                            << code << " chapter " << n << " " << p.name;
                        // Headless play sizes boxes by the estimate: it must never come out
                        // short.
                        EXPECT_GE(EstimatedTextMeasure().WrappedHeight(*text, page, box.x),
                                  layout.WrappedHeight(*text, page, box.x))
                            << code << " chapter " << n << " " << p.name;
                    }
                    // The grown box stays on the screen.
                    SceneObject* panel = text->gameObject()->parent();
                    EXPECT_LE(panel->localPosition().y + panel->size().y / 2, 960.0f) << p.name;
                    // Option labels may shrink to their smallest size, and must fit there.
                    for (Text* option : node->options) {
                        if (!option) continue;
                        Text smallest;
                        smallest.fontSize = option->minFontSize;
                        smallest.bold = option->bold;
                        smallest.displayOrderRtl = option->displayOrderRtl;
                        const Vec2 room = option->gameObject()->size();
                        EXPECT_LE(layout.WrappedHeight(smallest, option->text(), room.x), room.y)
                            << code << " chapter " << n << " " << p.name << ": " << option->text();
                    }
                    longest = std::max(longest, p.text.size());
                    ++measured;
                    o->Destroy();
                }
                engine.Step(0.016);
            }
            EXPECT_GT(longest, 100u) << code;
        }
        EXPECT_GT(measured, 1000);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Resources::Install(nullptr);
    SettingsStore::Install(nullptr);
}

}  // namespace
