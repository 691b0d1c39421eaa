#include "frontend/sdl/svg_bands.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace sb::sdl {
namespace {

using Clock = std::chrono::steady_clock;

// Where an attribute's value sits in the text.
struct Span {
    std::size_t at = 0, length = 0;
    bool found = false;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A number of a length attribute, in pixels: plain or with "px". False for other units.
bool readLength(const std::string& text, float& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    std::string rest(end);
    rest.erase(std::remove_if(rest.begin(), rest.end(), isSpace), rest.end());
    if (!rest.empty() && rest != "px") return false;
    out = static_cast<float>(v);
    return std::isfinite(out) && out > 0;
}

bool readViewBox(const std::string& text, std::array<float, 4>& out) {
    const char* p = text.c_str();
    for (float& v : out) {
        while (*p && (isSpace(*p) || *p == ',')) ++p;
        char* end = nullptr;
        v = static_cast<float>(std::strtod(p, &end));
        if (end == p || !std::isfinite(v)) return false;
        p = end;
    }
    while (*p && isSpace(*p)) ++p;
    return *p == '\0' && out[2] > 0 && out[3] > 0;
}

// Whether every length given in percent is one the view's size does not enter: those of a
// gradient laid over its shape's own box. A length in percent of the view (a stroke's width,
// a shape's place, a gradient in the view's units) would change with each band's view.
bool percentsKeepToTheirShapes(const std::string& t) {
    for (std::size_t at = t.find('%'); at != std::string::npos; at = t.find('%', at + 1)) {
        const std::size_t tag = t.rfind('<', at);
        if (tag == std::string::npos) return false;
        const std::size_t end = t.find('>', tag);
        const std::string element =
            t.substr(tag, (end == std::string::npos ? t.size() : end) - tag);
        auto named = [&](const char* name) {
            const std::size_t n = std::strlen(name);
            return element.compare(1, n, name) == 0 && element.size() > n + 1 &&
                   (isSpace(element[n + 1]) || element[n + 1] == '/');
        };
        if (named("stop")) continue;
        if ((named("linearGradient") || named("radialGradient")) &&
            element.find("userSpaceOnUse") == std::string::npos)
            continue;
        return false;
    }
    return true;
}

std::string number(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

}  // namespace

struct SvgBands::State {
    std::string text;
    Span width, height, viewBox;
    std::array<float, 4> view{};
    float imageW = 0;
    float scale = 1;
    int rasterWidth = 0;
    int w = 0, h = 0;
    int row = 0;  // the rows above this one are drawn
    // What a band costs: a part whatever its height (reading the document, laying out every
    // shape) and a part a row, fitted to the last two bands of different heights.
    double msPerRow = 0, msPerBand = 0;
    int lastRows = 0;
    double lastMs = 0;
    SDL_Surface* picture = nullptr;
    bool failed = false;
    CoverageScan coverage;  // of the rows drawn so far

    void learn(int rows, double ms) {
        bool fitted = false;
        if (lastRows > 0 && rows != lastRows) {
            const double perRow = (ms - lastMs) / (rows - lastRows);
            // A fit thrown by rows of unlike cost is not trusted beyond half a band.
            if (perRow > 0) {
                msPerBand = std::clamp(ms - perRow * rows, 0.0, ms / 2);
                msPerRow = (ms - msPerBand) / rows;
                fitted = true;
            }
        }
        if (!fitted) {
            msPerRow = ms / rows;
            msPerBand = 0;
        }
        msPerRow = std::max(msPerRow, 1e-5);
        lastRows = rows;
        lastMs = ms;
    }

    // Rows for a band that should take about `ms`: at most half as many again as the last
    // band had, since a picture's rows are not all alike (a plain sky, then a detailed street).
    int pick(double ms) const {
        int rows = static_cast<int>((ms - msPerBand) / msPerRow);
        if (lastRows > 0) rows = std::min(rows, lastRows + lastRows / 2 + 4);
        return std::min(std::max(rows, 4), h - row);
    }

    ~State() {
        if (picture) SDL_FreeSurface(picture);
    }

    // The document with its view cut down to `rows` rows from `first`.
    std::string band(int first, int rows) const {
        const double k = static_cast<double>(view[2]) / imageW;  // user units a length unit
        const double y0 = view[1] + first * k / scale;
        const double bandH = rows / static_cast<double>(scale);
        std::vector<std::pair<Span, std::string>> edits = {
            {width, number(imageW)},
            {height, number(bandH)},
            {viewBox,
             number(view[0]) + " " + number(y0) + " " + number(view[2]) + " " + number(bandH * k)}};
        std::sort(edits.begin(), edits.end(),
                  [](const auto& a, const auto& b) { return a.first.at < b.first.at; });
        std::string out;
        out.reserve(text.size() + 64);
        std::size_t from = 0;
        for (const auto& [span, value] : edits) {
            out.append(text, from, span.at - from);
            out += value;
            from = span.at + span.length;
        }
        out.append(text, from, std::string::npos);
        return out;
    }

    // Draws `rows` rows from `row` on; false when the rasteriser gave nothing.
    bool drawBand(int rows) {
        const std::string doc = band(row, rows);
        SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
        SDL_Surface* part = rw ? IMG_LoadSizedSVG_RW(rw, rasterWidth, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!part) return false;
        const int copy = std::min(rows, part->h);
        // Into the picture's format as it goes, so that nothing is converted at the end.
        if (SDL_MUSTLOCK(part)) SDL_LockSurface(part);
        const int converted =
            SDL_ConvertPixels(std::min(part->w, w), copy, part->format->format, part->pixels,
                              part->pitch, picture->format->format,
                              static_cast<Uint8*>(picture->pixels) +
                                  static_cast<std::ptrdiff_t>(row) * picture->pitch,
                              picture->pitch);
        if (SDL_MUSTLOCK(part)) SDL_UnlockSurface(part);
        if (converted != 0) {
            SDL_FreeSurface(part);
            return false;
        }
        SDL_FreeSurface(part);
        coverage.Rows(picture, row, rows);
        row += rows;
        return true;
    }
};

SvgBands::SvgBands(std::unique_ptr<State> s) : s_(std::move(s)) {}
SvgBands::~SvgBands() = default;
SvgBands::SvgBands(SvgBands&&) noexcept = default;
SvgBands& SvgBands::operator=(SvgBands&&) noexcept = default;

void CoverageScan::Rows(const SDL_Surface* s, int from, int rows) {
    const Uint32 mask = s->format->Amask;
    for (int y = from; y < from + rows; ++y) {
        const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * s->pitch);
        int first = -1, last = -1;
        for (int x = 0; x < s->w; ++x) {
            const Uint32 a = p[x] & mask;
            if (a != mask) opaque_ = false;
            if (a) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        left_ = std::min(left_, first);
        right_ = std::max(right_, last);
        if (bottom_ < 0) top_ = y;
        bottom_ = y;
    }
}

PictureCoverage CoverageScan::Result() const {
    PictureCoverage c;
    c.opaque = opaque_;
    c.box = right_ < 0 ? SDL_Rect{0, 0, 0, 0}
                       : SDL_Rect{left_, top_, right_ - left_ + 1, bottom_ - top_ + 1};
    return c;
}

std::optional<SvgBands> SvgBands::Open(const std::string& file, int rasterWidth, Uint32 format) {
    if (rasterWidth <= 0) return std::nullopt;
    std::size_t size = 0;
    void* data = SDL_LoadFile(file.c_str(), &size);
    if (!data) return std::nullopt;
    auto s = std::make_unique<State>();
    s->text.assign(static_cast<const char*>(data), size);
    SDL_free(data);
    s->rasterWidth = rasterWidth;

    // The root element's attributes, read as written: name="value" or name='value'.
    const std::string& t = s->text;
    std::size_t at = t.find("<svg");
    while (at != std::string::npos && at + 4 < t.size() && !isSpace(t[at + 4]) && t[at + 4] != '>')
        at = t.find("<svg", at + 4);
    if (at == std::string::npos) return std::nullopt;
    std::size_t i = at + 4;
    std::string aspect;
    for (;;) {
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i >= t.size()) return std::nullopt;
        if (t[i] == '>' || t[i] == '/') break;
        const std::size_t nameAt = i;
        while (i < t.size() && !isSpace(t[i]) && t[i] != '=' && t[i] != '>') ++i;
        const std::string name = t.substr(nameAt, i - nameAt);
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i >= t.size() || t[i] != '=') return std::nullopt;
        ++i;
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) return std::nullopt;
        const char quote = t[i++];
        const std::size_t end = t.find(quote, i);
        if (end == std::string::npos) return std::nullopt;
        const Span span{i, end - i, true};
        if (name == "width") s->width = span;
        if (name == "height") s->height = span;
        if (name == "viewBox") s->viewBox = span;
        if (name == "preserveAspectRatio") aspect = t.substr(i, end - i);
        i = end + 1;
    }
    if (!s->width.found || !s->height.found || !s->viewBox.found || !aspect.empty())
        return std::nullopt;
    if (!percentsKeepToTheirShapes(t)) return std::nullopt;
    float imageH = 0;
    if (!readLength(t.substr(s->width.at, s->width.length), s->imageW) ||
        !readLength(t.substr(s->height.at, s->height.length), imageH) ||
        !readViewBox(t.substr(s->viewBox.at, s->viewBox.length), s->view))
        return std::nullopt;
    // The view fills the picture exactly (no alignment to work out).
    const double kx = s->view[2] / static_cast<double>(s->imageW);
    const double ky = s->view[3] / static_cast<double>(imageH);
    if (std::abs(kx - ky) > 1e-6 * std::max(kx, ky)) return std::nullopt;

    // The size IMG_LoadSizedSVG_RW gives the whole picture, worked out as it does.
    s->scale = static_cast<float>(rasterWidth) / s->imageW;
    s->w = static_cast<int>(std::ceil(s->imageW * s->scale));
    s->h = static_cast<int>(std::ceil(imageH * s->scale));
    if (s->w <= 0 || s->h <= 0) return std::nullopt;
    if (SDL_BYTESPERPIXEL(format) != 4 || !SDL_ISPIXELFORMAT_ALPHA(format))
        format = SDL_PIXELFORMAT_RGBA32;
    s->picture = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, format);
    if (!s->picture) return std::nullopt;
    // A first guess of the time a row takes: large backgrounds run near 50 ms a million pixels.
    s->msPerRow = s->w * 50e-6;
    s->coverage = CoverageScan(s->w);
    return SvgBands(std::move(s));
}

bool SvgBands::done() const {
    return s_->failed || s_->row >= s_->h;
}

bool SvgBands::Step(double seconds) {
    State& s = *s_;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (bool first = true; !done(); first = false) {
        const double leftMs =
            std::chrono::duration<double, std::milli>(until - Clock::now()).count();
        const int rows = s.pick(leftMs);
        if (!first && s.msPerBand + rows * s.msPerRow > leftMs) return false;
        const auto bandStart = Clock::now();
        if (!s.drawBand(rows)) {
            s.failed = true;
            break;
        }
        s.learn(rows, std::chrono::duration<double, std::milli>(Clock::now() - bandStart).count());
    }
    return true;
}

std::optional<PictureCoverage> SvgBands::Coverage() const {
    const State& s = *s_;
    if (s.failed || s.row < s.h) return std::nullopt;
    return s.coverage.Result();
}

SDL_Surface* SvgBands::Take() {
    State& s = *s_;
    while (!done()) Step(1.0);
    if (s.failed) {
        // A band the rasteriser refused: the picture is drawn in one go, as without bands.
        SDL_RWops* rw = SDL_RWFromConstMem(s.text.data(), static_cast<int>(s.text.size()));
        SDL_Surface* whole = rw ? IMG_LoadSizedSVG_RW(rw, s.rasterWidth, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        return whole;
    }
    return std::exchange(s.picture, nullptr);
}

}  // namespace sb::sdl
