// Draws an engine's scene graph with an SDL renderer: the world's sprites through the main
// camera, then every canvas's elements in screen space. The same code draws into a
// window and into an offscreen surface for screenshots.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui.h"

namespace sb::sdl {

// Finds a font file that covers Latin, Cyrillic, Turkish, Polish and the Arabic
// presentation forms: $STAGEBOOK_FONT, then the DejaVu Sans files of the usual
// distribution folders. Empty when none is found.
std::string FindFont(bool bold = false);

// While it lives it is also the measure of wrapped text (TextMeasure), so the game sizes
// its boxes by the very layout that draws them.
class SceneRenderer : public TextMeasure {
public:
    // `resolve` turns a resource path into a file path ("" when it does not exist).
    SceneRenderer(SDL_Renderer* renderer, std::function<std::string(const std::string&)> resolve);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool fontsReady() const { return !fontPath_.empty(); }
    void Draw(Engine& engine);
    float WrappedHeight(const sb::Text& label, const std::string& text, float width) const override;

private:
    void DrawWorld(Engine& engine);
    void DrawCanvasTree(SceneObject& o, Engine& engine, const SDL_Rect* clip);
    void DrawImage(SceneObject& o, const sb::Image& img, Engine& engine);
    void DrawText(SceneObject& o, const sb::Text& text, Engine& engine);
    void FillRoundedRect(SDL_FRect r, float radius, SDL_Color c);
    SDL_Texture* Texture(const std::string& path, int* w, int* h);
    TTF_Font* Font(int size, bool bold) const;
    SDL_FRect ScreenRect(SceneObject& o, Engine& engine) const;

    SDL_Renderer* renderer_;
    std::function<std::string(const std::string&)> resolve_;
    struct Tex {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    std::map<std::string, Tex> textures_;
    mutable std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::string fontPath_, boldPath_;
    const TextMeasure* previousMeasure_ = nullptr;
};

}  // namespace sb::sdl
