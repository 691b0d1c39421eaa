#include "frontend/sdl/scene_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/animator.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"

namespace sb::sdl {
namespace {

// The largest raster of one picture, in pixels a side.
constexpr int kMaxRaster = 4096;
// How long a picture is kept once it is no longer drawn, in milliseconds: one of the world
// (a character's pose) for a while, one of the interface longer (the home screen comes back
// at a chapter's end). A location's background, the largest picture, goes once it is not
// drawn: a location left behind is not coming back soon.
constexpr std::uint64_t kWorldLinger = 5000;
constexpr std::uint64_t kInterfaceLinger = 20000;
constexpr std::size_t kLargeBytes = 4u << 20;

SDL_Color toSdl(Color c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// Splits UTF-8 text into words at spaces, keeping explicit line breaks as "\n" words. A
// tab is a space: the font has no glyph for it.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\n') {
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

// A string that cannot be measured counts as width 0, so wrap treats it as fitting instead of
// failing.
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
            if (w == "\n")
                paragraphs.emplace_back();
            else
                paragraphs.back().push_back(w);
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
    for (const char* dir :
         {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/",
          "/usr/local/share/fonts/", "/usr/share/fonts/dejavu-sans-fonts/"}) {
        std::string p = std::string(dir) + file;
        if (std::filesystem::exists(p)) return p;
    }
    return bold ? FindFont(false) : std::string();
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer,
                             std::function<std::string(const std::string&)> resolve,
                             std::size_t textureBudget)
    : renderer_(renderer), resolve_(std::move(resolve)), cache_(textureBudget) {
    if (!TTF_WasInit()) TTF_Init();
    fontPath_ = FindFont(false);
    boldPath_ = FindFont(true);
    if (fontPath_.empty())
        Log::Warn("No font found: install fonts-dejavu-core or set STAGEBOOK_FONT");
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Pictures come from the worker in a format the renderer takes as it is.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]) &&
                SDL_BITSPERPIXEL(info.texture_formats[i]) == 32) {
                format = info.texture_formats[i];
                break;
            }
    worker_ = std::make_unique<PictureWorker>(format);
    previousMeasure_ = TextMeasure::Installed();
    TextMeasure::Install(this);
}

SceneRenderer::~SceneRenderer() {
    // Restores the earlier measurer only if this one is still installed, so a measurer installed
    // later is left alone.
    if (TextMeasure::Installed() == this) TextMeasure::Install(previousMeasure_);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

// Opens each size and weight once and keeps it until destruction. Sizes are clamped to 6 to 400
// before the lookup, so all requests below 6 share one font.
TTF_Font* SceneRenderer::Font(int size, bool bold) const {
    size = std::clamp(size, 6, 400);
    auto key = std::make_pair(size, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : fontPath_;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    // A failed open is stored as null as well, so the file is not tried again on every frame;
    // callers must check for null.
    fonts_[key] = f;
    return f;
}

bool SceneRenderer::drawnPixelForPixel(const Command& c) const {
    return c.world || c.dst.w * c.dst.h >= screen_.x * screen_.y / 4;
}

SceneRenderer::Wanted SceneRenderer::wanted(const Command& c) const {
    const Sprite& sprite = *c.sprite;
    Wanted w;
    if (!resolve_) {
        w.file = sprite.path;
    } else {
        auto found = resolved_.find(sprite.path);
        if (found == resolved_.end())
            found = resolved_.emplace(sprite.path, resolve_(sprite.path)).first;
        w.file = found->second;
    }
    const std::string& file = w.file;
    const bool svg = file.size() > 4 && (file.compare(file.size() - 4, 4, ".svg") == 0 ||
                                         file.compare(file.size() - 4, 4, ".SVG") == 0);
    if (svg && sprite.width > 0 && sprite.height > 0 && c.srcW > 0 && c.srcH > 0) {
        // The size the whole picture takes on the output, in steps of a quarter octave so
        // that a picture drawn at nearly the same size again reuses its raster.
        float full = std::max(c.dst.w / c.srcW * scaleX_ / static_cast<float>(sprite.width),
                              c.dst.h / c.srcH * scaleY_ / static_cast<float>(sprite.height));
        int step = static_cast<int>(std::ceil(std::log2(std::max(full, 1.0f / 64)) * 4 - 1e-4f));
        float scale = std::exp2(static_cast<float>(step) / 4);
        // The world's pictures keep their size on screen, and so do the interface's large
        // ones (a screen's background, the splash's picture of a place): they are
        // rasterised at it, and drawn pixel for pixel, which the software renderer does
        // without a scaling pass (a full screen scaled costs it 7 ms at 1080x1920, 20-40
        // ms at 1440x2560).
        const bool exact = drawnPixelForPixel(c);
        if (exact) scale = full;
        w.rasterWidth = std::clamp(
            static_cast<int>(std::lround(static_cast<float>(sprite.width) * scale)), 1, kMaxRaster);
        if (static_cast<float>(sprite.height) * scale > kMaxRaster)
            w.rasterWidth = std::max(1, kMaxRaster * sprite.width / sprite.height);
        w.key = exact ? "svg:" + sprite.path + "#" + std::to_string(w.rasterWidth)
                      : "svg:" + sprite.path + "@" + std::to_string(step);
    } else {
        w.key = "picture:" + sprite.path;
    }
    return w;
}

TextureCache::Entry* SceneRenderer::upload(Raster& r) {
    auto asked = asked_.find(r.key);
    std::uint64_t linger = asked == asked_.end() ? kInterfaceLinger : asked->second.linger;
    const bool world = asked != asked_.end() && asked->second.world;
    const bool exact = asked != asked_.end() && asked->second.exact;
    if (!r.loaded) {
        Log::Warn("Picture not loaded: " + (asked == asked_.end() ? r.key : asked->second.path));
        if (asked != asked_.end()) asked_.erase(asked);
        return cache_.Put(r.key, nullptr, 0, 0, false);
    }
    if (asked != asked_.end()) asked_.erase(asked);
    SDL_Texture* t = r.surface ? SDL_CreateTextureFromSurface(renderer_, r.surface) : nullptr;
    const int w = r.surface ? r.surface->w : 0, h = r.surface ? r.surface->h : 0;
    if (t && exact) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    if (world && static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >= kLargeBytes)
        linger = 0;
    TextureCache::Entry* e = cache_.Put(r.key, t, w, h, r.opaque, linger);
    e->fullW = r.fullW;
    e->fullH = r.fullH;
    e->cropX = r.cropX;
    e->cropY = r.cropY;
    if (r.surface) SDL_FreeSurface(r.surface);
    r.surface = nullptr;
    return e;
}

bool SceneRenderer::PumpPictures(double seconds) {
    return worker_->Pump(seconds);
}

void SceneRenderer::takeFinished() {
    for (Raster& r : worker_->TakeFinished()) upload(r);
}

TextureCache::Entry* SceneRenderer::Picture(const Command& c, bool wait, bool urgent) {
    const Wanted w = wanted(c);
    if (TextureCache::Entry* e = cache_.Find(w.key)) return e;
    if (!worker_->Requested(w.key))
        asked_[w.key] = {c.world ? kWorldLinger : kInterfaceLinger, c.sprite->path, c.world,
                         drawnPixelForPixel(c)};
    if (!wait)
        worker_->Request(w.key, w.file, w.rasterWidth, urgent);
    else if (!worker_->Requested(w.key))
        worker_->Request(w.key, w.file, w.rasterWidth);
    if (!wait) return nullptr;
    std::vector<Raster> others;
    Raster r = worker_->Wait(w.key, others);
    for (Raster& o : others) upload(o);
    return upload(r);
}

// The object's position is its centre with y growing upwards, while SDL's y grows downwards from
// the top. On a screen 1080 high, a 200 by 60 object centred at (100, 1000) becomes x 0, y 50,
// width 200, height 60.
SDL_FRect SceneRenderer::ScreenRect(SceneObject& o, Engine& engine) const {
    Vec3 p = o.position();
    Vec3 s = o.lossyScale();
    float w = o.size().x * s.x, h = o.size().y * s.y;
    float screenH = engine.screenSize().y;
    return SDL_FRect{p.x - w / 2, screenH - (p.y + h / 2), w, h};
}

// Paints whether or not anything changed, and records the hash so that a following DrawIfChanged
// compares against this frame.
void SceneRenderer::Draw(Engine& engine) {
    Collect(engine);
    Render(engine);
    lastHash_ = Hash();
    drawnOnce_ = true;
}

bool SceneRenderer::DrawIfChanged(Engine& engine) {
    Collect(engine);
    std::uint64_t hash = Hash();
    takeFinished();
    if (drawnOnce_ && hash == lastHash_ && !waiting_) return false;
    // A frame whose pictures are still being rasterised is held back: the last one stays on
    // screen (a few frames, while the worker finishes) rather than the frame stalling. The
    // frame begins before its pictures are asked for, so that those it keeps under a cover
    // count as used in it and stay.
    const std::uint64_t now = SDL_GetTicks64();
    cache_.BeginFrame(now);
    frameBegun_ = true;
    const bool missing = AskForPictures(engine);
    if (missing) {
        if (!waiting_) holdStart_ = now, holdFrames_ = 0;
        waiting_ = true;
        if (now - holdStart_ < kMaxHoldMs && holdFrames_ < kMaxHoldFrames) {
            ++heldFrames_;
            ++holdFrames_;
            return false;
        }
    }
    if (waiting_) longestHoldMs_ = std::max<std::uint64_t>(longestHoldMs_, now - holdStart_);
    waiting_ = false;
    Render(engine);
    lastHash_ = hash;
    drawnOnce_ = true;
    return true;
}

// Makes the next DrawIfChanged paint even if the scene is the same. After a resize the SVG rasters
// go too, since their size was chosen for the old output scale; text and other pictures stay.
void SceneRenderer::Invalidate(bool resized) {
    drawnOnce_ = false;
    if (resized) cache_.Drop("svg:");
}

void SceneRenderer::Collect(Engine& engine) {
    commands_.clear();
    animators_.clear();
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    scaleX_ = sx > 0 ? sx : 1;
    scaleY_ = sy > 0 ? sy : 1;
    screen_ = engine.screenSize();
    CollectWorld(engine);
    for (SceneObject* c : engine.CanvasesInDrawOrder()) CollectCanvasTree(*c, engine, nullptr);
}

void SceneRenderer::CollectWorld(Engine& engine) {
    Camera* cam = Camera::main();
    if (!cam) return;
    std::vector<SpriteRenderer*> sprites;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.GetComponent<Canvas>()) return;
        if (auto* r = o.GetComponent<SpriteRenderer>(); r && r->sprite) sprites.push_back(r);
        if (auto* a = o.GetComponent<Animator>()) animators_.push_back(a);
        for (auto& ch : o.children()) collect(*ch);
    };
    collect(engine.sceneRoot());
    collect(engine.persistentRoot());
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    for (SpriteRenderer* r : sprites) commands_.push_back(WorldCommand(*r, r->sprite, engine));
}

SceneRenderer::Command SceneRenderer::WorldCommand(const SpriteRenderer& r, const SpriteRef& sprite,
                                                   Engine& engine) const {
    Command c;
    Camera* cam = Camera::main();
    if (!cam || !sprite || r.pixelsPerUnit <= 0) return c;
    const float screenH = engine.screenSize().y;
    const float pxPerUnit = screenH / (2 * cam->orthographicSize);
    const Vec3 scale = r.gameObject()->lossyScale();
    const Vec2 ws{sprite->width / r.pixelsPerUnit * scale.x,
                  sprite->height / r.pixelsPerUnit * scale.y};
    const Vec3 p = r.gameObject()->position();
    const Vec3 topLeft{p.x - r.pivot.x * ws.x, p.y + (1 - r.pivot.y) * ws.y, 0};
    const Vec2 s = cam->WorldToScreen(topLeft);
    c.kind = Command::Kind::Picture;
    c.dst = SDL_FRect{s.x, screenH - s.y, ws.x * pxPerUnit, ws.y * pxPerUnit};
    c.color = toSdl(r.color);
    c.sprite = sprite;
    c.flip = r.flipX;
    c.world = true;
    return c;
}

void SceneRenderer::CollectAhead(Engine& engine) {
    soon_.clear();
    // Every frame the stage's animators can show (a speaker's talking faces, a blink) is
    // rasterised while the character stands there, before the animation first needs it.
    for (const Animator* a : animators_)
        for (const auto& [name, state] : a->states())
            for (const AnimationTrack& track : state.tracks) {
                SceneObject* part = a->gameObject()->Find(track.part);
                auto* r = part ? part->GetComponent<SpriteRenderer>() : nullptr;
                if (!r) continue;
                for (const SpriteRef& frame : track.frames) {
                    if (!frame || frame == r->sprite) continue;
                    Command c = WorldCommand(*r, frame, engine);
                    if (c.kind == Command::Kind::Picture) soon_.push_back(std::move(c));
                }
            }
    for (const Engine::PictureAhead& a : engine.picturesAhead()) {
        if (!a.sprite || !a.shownBy || !a.shownBy->gameObject()) continue;
        if (const auto* r = dynamic_cast<const SpriteRenderer*>(a.shownBy)) {
            Command c = WorldCommand(*r, a.sprite, engine);
            if (c.kind == Command::Kind::Picture) soon_.push_back(std::move(c));
        } else if (const auto* img = dynamic_cast<const Image*>(a.shownBy)) {
            CollectImage(*img->gameObject(), *img, engine, nullptr, &a.sprite, &soon_);
        }
    }
}

// Adds an object's own images and texts before its children, so children are painted over their
// parent. The clip is the area allowed by the enclosing scroll areas, or null when there is none.
void SceneRenderer::CollectCanvasTree(SceneObject& o, Engine& engine, const SDL_Rect* clip) {
    if (!o.activeInHierarchy()) return;
    for (auto& comp : o.components()) {
        if (auto* img = dynamic_cast<Image*>(comp.get())) {
            CollectImage(o, *img, engine, clip);
        } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
            if (txt->text().empty() || txt->color.a == 0) continue;
            Command c;
            c.kind = Command::Kind::Text;
            c.dst = ScreenRect(o, engine);
            c.color = toSdl(txt->color);
            c.text = txt;
            // The sign is dropped because a mirrored object must not give a negative font size.
            c.textScale = std::fabs(o.lossyScale().y);
            if (clip) c.clip = *clip, c.clipped = true;
            commands_.push_back(std::move(c));
        }
    }
    SDL_Rect childClip;
    const SDL_Rect* next = clip;
    // A scroll area clips its children but not its own image. Inside another one, the two areas
    // are intersected, so an inner area cannot show outside the outer.
    if (o.GetComponent<ScrollRect>()) {
        SDL_FRect r = ScreenRect(o, engine);
        childClip = SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                             static_cast<int>(r.h)};
        if (clip) SDL_IntersectRect(clip, &childClip, &childClip);
        // Points at a local of this call. That holds because the children are collected before it
        // returns and each command copies the rectangle.
        next = &childClip;
    }
    for (auto& ch : o.children()) CollectCanvasTree(*ch, engine, next);
}

void SceneRenderer::CollectImage(SceneObject& o, const Image& img, Engine& engine,
                                 const SDL_Rect* clip, const SpriteRef* shown,
                                 std::vector<Command>* into) {
    if (!into) into = &commands_;
    const SpriteRef& sprite = shown ? *shown : img.sprite;
    Command c;
    if (clip) c.clip = *clip, c.clipped = true;
    c.color = toSdl(img.color);
    SDL_FRect dst = ScreenRect(o, engine);
    float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (!sprite) {
        if (img.fillMethod == FillMethod::Horizontal) dst.w *= fill;
        if (img.fillMethod == FillMethod::Vertical) {
            dst.y += dst.h * (1 - fill);
            dst.h *= fill;
        }
        if (dst.w <= 0 || dst.h <= 0) return;
        c.kind = Command::Kind::Fill;
        if (img.outlineWidth > 0) {
            // The outline is the whole panel in its colour, the panel drawn inside it.
            const float w = img.outlineWidth;
            Command outline = c;
            outline.color = toSdl(img.outlineColor);
            outline.dst = dst;
            outline.radius = img.cornerRadius;
            into->push_back(outline);
            dst = {dst.x + w, dst.y + w, dst.w - 2 * w, dst.h - 2 * w};
            if (dst.w <= 0 || dst.h <= 0) return;
        }
        if (img.color.a == 0) return;
        c.dst = dst;
        c.radius = std::max(0.0f, img.cornerRadius - img.outlineWidth);
        into->push_back(std::move(c));
        return;
    }
    const float tw = static_cast<float>(sprite->width), th = static_cast<float>(sprite->height);
    if (tw <= 0 || th <= 0) return;
    if (img.preserveAspect) {
        float scale = std::min(dst.w / tw, dst.h / th);
        float w = tw * scale, h = th * scale;
        dst = {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h};
    }
    if (img.fillMethod == FillMethod::Horizontal) {
        c.srcW = fill;
        dst.w *= fill;
    } else if (img.fillMethod == FillMethod::Vertical) {
        c.srcY = 1 - fill;
        c.srcH = fill;
        dst.y += dst.h * (1 - fill);
        dst.h *= fill;
    }
    if (c.srcW <= 0 || c.srcH <= 0) return;
    c.kind = Command::Kind::Picture;
    c.dst = dst;
    c.sprite = sprite;
    into->push_back(std::move(c));
}

std::uint64_t SceneRenderer::Hash() const {
    // FNV-1a over everything that decides what a command puts on the screen.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    auto value = [&mix](const auto& v) { mix(&v, sizeof v); };
    value(scaleX_);
    value(scaleY_);
    if (Camera* cam = Camera::main()) value(cam->background);
    for (const Command& c : commands_) {
        value(c.kind);
        value(c.dst);
        value(c.clipped);
        if (c.clipped) value(c.clip);
        value(c.color);
        switch (c.kind) {
            case Command::Kind::Picture: {
                const Sprite* sprite = c.sprite.get();
                value(sprite);
                value(c.srcX);
                value(c.srcY);
                value(c.srcW);
                value(c.srcH);
                value(c.flip);
                break;
            }
            case Command::Kind::Fill:
                value(c.radius);
                break;
            case Command::Kind::Text: {
                const Text& t = *c.text;
                mix(t.text().data(), t.text().size());
                value(t.fontSize);
                value(t.bold);
                value(t.lineSpacing);
                value(t.alignment);
                value(t.displayOrderRtl);
                value(t.minFontSize);
                value(t.hinduDigits);
                value(c.textScale);
                break;
            }
        }
    }
    return h;
}

bool SceneRenderer::AskForPictures(Engine& engine) {
    CollectAhead(engine);
    const std::size_t first = FirstVisible(engine, false);
    bool missing = false;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (c.kind != Command::Kind::Picture) continue;
        // Pictures under a cover (the next location behind the splash) are asked for too,
        // and kept: they show as soon as the cover goes.
        if (!Picture(c, false, i >= first) && i >= first) missing = true;
    }
    for (const Command& c : soon_) Picture(c, false);
    return missing;
}

// The first command to draw: everything under an opaque command that covers the whole
// screen would be painted over.
std::size_t SceneRenderer::FirstVisible(Engine& engine, bool wait) {
    const Vec2 screen = engine.screenSize();
    for (std::size_t i = commands_.size(); i-- > 0;) {
        const Command& c = commands_[i];
        bool covers = c.dst.x <= 0.5f && c.dst.y <= 0.5f && c.dst.x + c.dst.w >= screen.x - 0.5f &&
                      c.dst.y + c.dst.h >= screen.y - 0.5f && c.color.a == 255;
        if (c.clipped) {
            covers = covers && c.clip.x <= 0 && c.clip.y <= 0 &&
                     c.clip.x + c.clip.w >= static_cast<int>(screen.x) &&
                     c.clip.y + c.clip.h >= static_cast<int>(screen.y);
        }
        if (!covers) continue;
        if (c.kind == Command::Kind::Fill && c.radius < 1) return i;
        if (c.kind == Command::Kind::Picture && c.srcX == 0 && c.srcY == 0 && c.srcW == 1 &&
            c.srcH == 1) {
            TextureCache::Entry* e = Picture(c, wait, true);
            if (e && e->texture && e->opaque) return i;
        }
    }
    return 0;
}

void SceneRenderer::Render(Engine& engine) {
    if (!frameBegun_) cache_.BeginFrame(SDL_GetTicks64());
    frameBegun_ = false;
    Camera* cam = Camera::main();
    SDL_Color bg = cam ? toSdl(cam->background) : SDL_Color{0, 0, 0, 255};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    for (std::size_t i = FirstVisible(engine); i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        SDL_RenderSetClipRect(renderer_, c.clipped ? &c.clip : nullptr);
        switch (c.kind) {
            case Command::Kind::Picture:
                RenderPicture(c);
                break;
            case Command::Kind::Fill:
                FillRoundedRect(c.dst, c.radius, c.color);
                break;
            case Command::Kind::Text:
                RenderText(c);
                break;
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    cache_.EndFrame();
}

void SceneRenderer::RenderPicture(const Command& c) {
    TextureCache::Entry* e = Picture(c, true);
    if (!e || !e->texture || e->w == 0 || e->h == 0 || e->fullW == 0 || e->fullH == 0) return;
    // The part asked for, in the whole picture's pixels, cut down to the part the texture
    // holds; the destination shrinks with it.
    const float fw = static_cast<float>(e->fullW), fh = static_cast<float>(e->fullH);
    const float ax = c.srcX * fw, ay = c.srcY * fh, aw = c.srcW * fw, ah = c.srcH * fh;
    if (aw <= 0 || ah <= 0) return;
    const float x0 = std::max(ax, static_cast<float>(e->cropX));
    const float y0 = std::max(ay, static_cast<float>(e->cropY));
    const float x1 = std::min(ax + aw, static_cast<float>(e->cropX + e->w));
    const float y1 = std::min(ay + ah, static_cast<float>(e->cropY + e->h));
    if (x1 <= x0 || y1 <= y0) return;
    const float kx = c.dst.w / aw, ky = c.dst.h / ah;
    SDL_FRect dst{c.flip ? c.dst.x + (ax + aw - x1) * kx : c.dst.x + (x0 - ax) * kx,
                  c.dst.y + (y0 - ay) * ky, (x1 - x0) * kx, (y1 - y0) * ky};
    SDL_Rect src{static_cast<int>(x0) - e->cropX, static_cast<int>(y0) - e->cropY,
                 static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_SetTextureColorMod(e->texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(e->texture, c.color.a);
    // An opaque picture drawn whole needs no blending, and is copied straight.
    SDL_SetTextureBlendMode(
        e->texture, e->opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(renderer_, e->texture, &src, &dst, 0, nullptr,
                      c.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SceneRenderer::FillRoundedRect(SDL_FRect r, float radius, SDL_Color c) {
    radius = std::min({radius, r.w / 2, r.h / 2});
    // An opaque colour is written straight; blending it costs several times as much on the
    // software renderer, for the same pixels.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    if (radius < 1) {
        SDL_RenderFillRectF(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    // The panel as rows of whole output pixels: the body in one rectangle, and each row of
    // the rounded top and bottom as one rectangle as wide as the quarter circles leave it.
    // Rows never overlap nor leave a gap, so a translucent panel shows no seams, and filled
    // rectangles are far cheaper than triangles on the software renderer.
    const float sx = scaleX_ > 0 ? scaleX_ : 1, sy = scaleY_ > 0 ? scaleY_ : 1;
    const int x0 = static_cast<int>(std::lround(r.x * sx));
    const int x1 = static_cast<int>(std::lround((r.x + r.w) * sx));
    const int y0 = static_cast<int>(std::lround(r.y * sy));
    const int y1 = static_cast<int>(std::lround((r.y + r.h) * sy));
    const float rx = radius * sx, ry = radius * sy;
    const int rows = std::min(static_cast<int>(std::ceil(ry)), (y1 - y0) / 2);
    // Back to the renderer's units, a little inside the pixel edges: the software renderer
    // rounds a rectangle's corner and size down, a GPU fills the pixels whose centres it
    // covers, and both then fill exactly these output pixels.
    auto rect = [sx, sy](int x, int y, int w, int h) {
        return SDL_FRect{(static_cast<float>(x) + 0.25f) / sx, (static_cast<float>(y) + 0.25f) / sy,
                         (static_cast<float>(w) + 0.125f) / sx,
                         (static_cast<float>(h) + 0.125f) / sy};
    };
    std::vector<SDL_FRect> spans;
    spans.reserve(static_cast<std::size_t>(2 * rows + 1));
    for (int j = 0; j < rows; ++j) {
        const float dy = (ry - (static_cast<float>(j) + 0.5f)) / ry;
        const float inset = dy <= 0 ? 0 : rx * (1 - std::sqrt(std::max(0.0f, 1 - dy * dy)));
        const int in = static_cast<int>(std::lround(inset));
        if (x1 - x0 - 2 * in <= 0) continue;
        spans.push_back(rect(x0 + in, y0 + j, x1 - x0 - 2 * in, 1));
        spans.push_back(rect(x0 + in, y1 - 1 - j, x1 - x0 - 2 * in, 1));
    }
    if (y1 - y0 - 2 * rows > 0) spans.push_back(rect(x0, y0 + rows, x1 - x0, y1 - y0 - 2 * rows));
    if (!spans.empty())
        SDL_RenderFillRectsF(renderer_, spans.data(), static_cast<int>(spans.size()));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Wraps and spaces lines as RenderText does, but at the label's own font size, without the
// object's scale or any shrinking. A line skip of 28 with spacing 1.2 is cut to 33, so three lines
// measure 99. Without a font it falls back to the estimate.
float SceneRenderer::WrappedHeight(const Text& label, const std::string& text, float width) const {
    TTF_Font* font = Font(label.fontSize, label.bold);
    if (!font) return EstimatedTextMeasure().WrappedHeight(label, text, width);
    float spacing = std::fabs(label.lineSpacing);
    // A spacing near zero counts as normal spacing; otherwise all the lines would land on top of
    // each other.
    if (spacing < 0.1f) spacing = 1.0f;
    const auto lines = wrap(font, text, static_cast<int>(width), label.displayOrderRtl);
    return static_cast<float>(static_cast<int>(TTF_FontLineSkip(font) * spacing) *
                              static_cast<int>(lines.size()));
}

void SceneRenderer::RenderText(const Command& c) {
    const Text& text = *c.text;
    SDL_FRect box = c.dst;
    auto scaled = [&c](int size) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * c.textScale)));
    };
    int size = scaled(text.fontSize);
    const int minFontSize = text.minFontSize <= 0 ? 0 : scaled(text.minFontSize);
    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
    float spacing = std::fabs(text.lineSpacing);
    if (spacing < 0.1f) spacing = 1.0f;
    int lineH = 0;
    const std::string shown = text.shownText();
    // Shrinks the font step by step until the wrapped text fits, when allowed to.
    for (;;) {
        font = Font(size, text.bold);
        if (!font) return;
        lines = wrap(font, shown, static_cast<int>(box.w), text.displayOrderRtl);
        lineH = static_cast<int>(TTF_FontLineSkip(font) * spacing);
        bool fits = static_cast<float>(lineH) * static_cast<float>(lines.size()) <= box.h;
        // A word longer than the line stays whole and would run past the rectangle into
        // its neighbour ("Einstellungen" under a round button): it shrinks too.
        for (const std::string& l : lines) {
            int w = 0;
            if (fits && TTF_SizeUTF8(font, l.c_str(), &w, nullptr) == 0 &&
                static_cast<float>(w) > box.w + 1)
                fits = false;
        }
        if (fits || minFontSize <= 0 || size <= minFontSize) break;
        size = std::max(minFontSize, size - 2);
    }
    float total = static_cast<float>(lineH * static_cast<int>(lines.size()));
    int row = static_cast<int>(text.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    int col = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
    float y = box.y;
    if (row == 1) y = box.y + (box.h - total) / 2;
    if (row == 2) y = box.y + box.h - total;
    // The lines are broken as the layout measures them, at the layout's font size, and each
    // is rasterised at the size it takes on the output, so a scaled window draws it sharp.
    const float k = std::max(scaleX_, scaleY_);
    const int outSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * k)));
    TTF_Font* outFont = outSize == size ? font : Font(outSize, text.bold);
    if (!outFont) outFont = font;
    const float shrink =
        outFont == font ? 1.0f : static_cast<float>(size) / static_cast<float>(outSize);
    char style[48];
    std::snprintf(style, sizeof style,
                  "text:%d:%d:%02x%02x%02x%02x:", outFont == font ? size : outSize,
                  text.bold ? 1 : 0, c.color.r, c.color.g, c.color.b, c.color.a);
    for (const std::string& line : lines) {
        if (!line.empty()) {
            // A line is kept while it is shown; one that changed (typing) goes at the end of
            // the frame.
            const std::string key = style + line;
            TextureCache::Entry* e = cache_.Find(key);
            if (!e) {
                SDL_Surface* s = TTF_RenderUTF8_Blended(outFont, line.c_str(), c.color);
                SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
                e = cache_.Put(key, t, s ? s->w : 0, s ? s->h : 0, false, 0);
                if (s) SDL_FreeSurface(s);
            }
            if (e->texture) {
                float x = box.x;
                const float w = static_cast<float>(e->w) * shrink;
                if (col == 1) x = box.x + (box.w - w) / 2;
                if (col == 2) x = box.x + box.w - w;
                SDL_FRect dst{x, y, w, static_cast<float>(e->h) * shrink};
                SDL_RenderCopyF(renderer_, e->texture, nullptr, &dst);
            }
        }
        y += static_cast<float>(lineH);
    }
}

}  // namespace sb::sdl
