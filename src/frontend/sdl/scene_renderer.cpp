#include "frontend/sdl/scene_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"

namespace sb::sdl {
namespace {

constexpr float kPi = 3.14159265f;

SDL_Color toSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Splits UTF-8 text into words at spaces, keeping explicit line breaks as "\n" words.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : text) {
        if (ch == ' ' || ch == '\n') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            if (ch == '\n') out.emplace_back("\n");
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Greedy wrapping. Right-to-left text is already in display order, so its first
// logical line is made of the rightmost words: wrap from the end and keep each line's
// words in display order.
std::vector<std::string> wrap(TTF_Font* f, const std::string& text, int maxWidth, bool rtl) {
    std::vector<std::string> ws = words(text);
    std::vector<std::string> lines;
    if (rtl) {
        std::vector<std::vector<std::string>> paragraphs(1);
        for (auto& w : ws) {
            if (w == "\n") paragraphs.emplace_back();
            else paragraphs.back().push_back(w);
        }
        for (auto& para : paragraphs) {
            std::vector<std::string> paraLines;
            std::string line;
            for (auto it = para.rbegin(); it != para.rend(); ++it) {
                std::string candidate = line.empty() ? *it : *it + " " + line;
                if (!line.empty() && textWidth(f, candidate) > maxWidth) {
                    paraLines.push_back(line);
                    line = *it;
                } else {
                    line = candidate;
                }
            }
            paraLines.push_back(line);
            lines.insert(lines.end(), paraLines.begin(), paraLines.end());
        }
        return lines;
    }
    std::string line;
    bool any = false;
    for (auto& w : ws) {
        if (w == "\n") {
            lines.push_back(line);
            line.clear();
            any = false;
            continue;
        }
        std::string candidate = any ? line + " " + w : w;
        if (any && textWidth(f, candidate) > maxWidth) {
            lines.push_back(line);
            line = w;
        } else {
            line = candidate;
        }
        any = true;
    }
    lines.push_back(line);
    return lines;
}

}  // namespace

std::string FindFont(bool bold) {
    if (const char* env = std::getenv(bold ? "STAGEBOOK_FONT_BOLD" : "STAGEBOOK_FONT")) {
        if (std::filesystem::exists(env)) return env;
    }
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/",
                            "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/",
                            "/usr/share/fonts/dejavu-sans-fonts/"}) {
        std::string p = std::string(dir) + file;
        if (std::filesystem::exists(p)) return p;
    }
    return bold ? FindFont(false) : std::string();
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer,
                             std::function<std::string(const std::string&)> resolve)
    : renderer_(renderer), resolve_(std::move(resolve)) {
    if (!TTF_WasInit()) TTF_Init();
    fontPath_ = FindFont(false);
    boldPath_ = FindFont(true);
    if (fontPath_.empty())
        Log::Warn("No font found: install fonts-dejavu-core or set STAGEBOOK_FONT");
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SceneRenderer::~SceneRenderer() {
    for (auto& [k, t] : textures_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* SceneRenderer::Font(int size, bool bold) {
    size = std::clamp(size, 6, 400);
    auto key = std::make_pair(size, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : fontPath_;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    fonts_[key] = f;
    return f;
}

SDL_Texture* SceneRenderer::Texture(const std::string& path, int* w, int* h) {
    auto it = textures_.find(path);
    if (it == textures_.end()) {
        Tex t;
        std::string file = resolve_ ? resolve_(path) : path;
        if (SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str())) {
            t.texture = SDL_CreateTextureFromSurface(renderer_, s);
            t.w = s->w;
            t.h = s->h;
            SDL_FreeSurface(s);
        } else {
            Log::Warn("Picture not loaded: " + path);
        }
        it = textures_.emplace(path, t).first;
    }
    *w = it->second.w;
    *h = it->second.h;
    return it->second.texture;
}

SDL_FRect SceneRenderer::ScreenRect(SceneObject& o, Engine& engine) const {
    Vec3 p = o.position();
    Vec3 s = o.lossyScale();
    float w = o.size().x * s.x, h = o.size().y * s.y;
    float screenH = engine.screenSize().y;
    return SDL_FRect{p.x - w / 2, screenH - (p.y + h / 2), w, h};
}

void SceneRenderer::Draw(Engine& engine) {
    Camera* cam = Camera::main();
    SDL_Color bg = cam ? toSdl(cam->background) : SDL_Color{0, 0, 0, 255};
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    DrawWorld(engine);

    for (SceneObject* c : engine.CanvasesInDrawOrder()) DrawCanvasTree(*c, engine, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::DrawWorld(Engine& engine) {
    Camera* cam = Camera::main();
    if (!cam) return;
    std::vector<SpriteRenderer*> sprites;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.GetComponent<Canvas>()) return;
        if (auto* r = o.GetComponent<SpriteRenderer>(); r && r->sprite) sprites.push_back(r);
        for (auto& ch : o.children()) collect(*ch);
    };
    collect(engine.sceneRoot());
    collect(engine.persistentRoot());
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    float screenH = engine.screenSize().y;
    float pxPerUnit = screenH / (2 * cam->orthographicSize);
    for (SpriteRenderer* r : sprites) {
        int tw = 0, th = 0;
        SDL_Texture* tex = Texture(r->sprite->path, &tw, &th);
        if (!tex) continue;
        Vec2 ws = r->worldSize();
        Vec3 p = r->gameObject()->position();
        Vec3 topLeft{p.x - r->pivot.x * ws.x, p.y + (1 - r->pivot.y) * ws.y, 0};
        Vec2 s = cam->WorldToScreen(topLeft);
        SDL_FRect dst{s.x, screenH - s.y, ws.x * pxPerUnit, ws.y * pxPerUnit};
        SDL_SetTextureColorMod(tex, r->color.r, r->color.g, r->color.b);
        SDL_SetTextureAlphaMod(tex, r->color.a);
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr,
                          r->flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

void SceneRenderer::DrawCanvasTree(SceneObject& o, Engine& engine, const SDL_Rect* clip) {
    if (!o.activeInHierarchy()) return;
    SDL_RenderSetClipRect(renderer_, clip);
    for (auto& c : o.components()) {
        if (auto* img = dynamic_cast<Image*>(c.get())) DrawImage(o, *img, engine);
        else if (auto* txt = dynamic_cast<Text*>(c.get())) DrawText(o, *txt, engine);
    }
    SDL_Rect childClip;
    const SDL_Rect* next = clip;
    if (o.GetComponent<ScrollRect>()) {
        SDL_FRect r = ScreenRect(o, engine);
        childClip = SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                             static_cast<int>(r.h)};
        if (clip) SDL_IntersectRect(clip, &childClip, &childClip);
        next = &childClip;
    }
    for (auto& ch : o.children()) DrawCanvasTree(*ch, engine, next);
    SDL_RenderSetClipRect(renderer_, clip);
}

void SceneRenderer::FillRoundedRect(SDL_FRect r, float radius, SDL_Color c) {
    radius = std::min({radius, r.w / 2, r.h / 2});
    if (radius < 1) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    // A fan around the centre through the four quarter circles.
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    SDL_FPoint centre{r.x + r.w / 2, r.y + r.h / 2};
    v.push_back({centre, c, {0, 0}});
    const int steps = 8;
    const SDL_FPoint corners[4] = {{r.x + r.w - radius, r.y + radius},
                                   {r.x + radius, r.y + radius},
                                   {r.x + radius, r.y + r.h - radius},
                                   {r.x + r.w - radius, r.y + r.h - radius}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= steps; ++i) {
            float a = (q * 90.0f + i * 90.0f / steps) * kPi / 180.0f;
            v.push_back({{corners[q].x + radius * std::cos(a), corners[q].y - radius * std::sin(a)},
                         c,
                         {0, 0}});
        }
    int n = static_cast<int>(v.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        idx.push_back(0);
        idx.push_back(i);
        idx.push_back(i == n ? 1 : i + 1);
    }
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void SceneRenderer::DrawImage(SceneObject& o, const Image& img, Engine& engine) {
    SDL_FRect dst = ScreenRect(o, engine);
    float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (!img.sprite) {
        if (img.fillMethod == FillMethod::Horizontal) dst.w *= fill;
        if (img.fillMethod == FillMethod::Vertical) {
            dst.y += dst.h * (1 - fill);
            dst.h *= fill;
        }
        if (img.color.a == 0 || dst.w <= 0 || dst.h <= 0) return;
        FillRoundedRect(dst, img.cornerRadius, toSdl(img.color));
        return;
    }
    int tw = 0, th = 0;
    SDL_Texture* tex = Texture(img.sprite->path, &tw, &th);
    if (!tex || tw == 0 || th == 0) return;
    if (img.preserveAspect) {
        float scale = std::min(dst.w / tw, dst.h / th);
        float w = tw * scale, h = th * scale;
        dst = {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h};
    }
    SDL_Rect src{0, 0, tw, th};
    if (img.fillMethod == FillMethod::Horizontal) {
        src.w = static_cast<int>(tw * fill);
        dst.w *= fill;
    } else if (img.fillMethod == FillMethod::Vertical) {
        int keep = static_cast<int>(th * fill);
        src.y = th - keep;
        src.h = keep;
        dst.y += dst.h * (1 - fill);
        dst.h *= fill;
    }
    if (src.w <= 0 || src.h <= 0) return;
    SDL_SetTextureColorMod(tex, img.color.r, img.color.g, img.color.b);
    SDL_SetTextureAlphaMod(tex, img.color.a);
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
}

void SceneRenderer::DrawText(SceneObject& o, const Text& text, Engine& engine) {
    if (text.text().empty() || text.color.a == 0) return;
    SDL_FRect box = ScreenRect(o, engine);
    int size = text.fontSize;
    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
    float spacing = std::fabs(text.lineSpacing);
    if (spacing < 0.1f) spacing = 1.0f;
    int lineH = 0;
    // Shrinks the font step by step until the wrapped text fits, when allowed to.
    for (;;) {
        font = Font(size, text.bold);
        if (!font) return;
        lines = wrap(font, text.text(), static_cast<int>(box.w), text.displayOrderRtl);
        lineH = static_cast<int>(TTF_FontLineSkip(font) * spacing);
        bool fits = static_cast<float>(lineH) * static_cast<float>(lines.size()) <= box.h;
        if (fits || text.minFontSize <= 0 || size <= text.minFontSize) break;
        size = std::max(text.minFontSize, size - 2);
    }
    float total = static_cast<float>(lineH * static_cast<int>(lines.size()));
    int row = static_cast<int>(text.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    int col = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
    float y = box.y;
    if (row == 1) y = box.y + (box.h - total) / 2;
    if (row == 2) y = box.y + box.h - total;
    SDL_Color c = toSdl(text.color);
    for (const std::string& line : lines) {
        if (!line.empty()) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), c)) {
                if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s)) {
                    float x = box.x;
                    if (col == 1) x = box.x + (box.w - s->w) / 2;
                    if (col == 2) x = box.x + box.w - s->w;
                    SDL_FRect dst{x, y, static_cast<float>(s->w), static_cast<float>(s->h)};
                    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
                    SDL_DestroyTexture(t);
                }
                SDL_FreeSurface(s);
            }
        }
        y += static_cast<float>(lineH);
    }
}

}  // namespace sb::sdl
