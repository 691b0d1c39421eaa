#include "app/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/relayout.h"

namespace sb {
namespace {

constexpr float kDesignWidth = 1080, kWideWidth = 1200;
constexpr float kTallHeight = 1920, kSquatHeight = 1600;

}  // namespace

ScreenFit FitScreen(Vec2 pixels) {
    ScreenFit fit;
    if (pixels.x <= 0 || pixels.y <= 0) {
        fit.layout = {kDesignWidth, kTallHeight};
        return fit;
    }
    const float aspect = pixels.x / pixels.y;
    float w = kDesignWidth, h = kTallHeight;
    if (aspect < kDesignWidth / kTallHeight) {
        h = kDesignWidth / aspect;
    } else if (aspect <= kWideWidth / kTallHeight) {
        w = kTallHeight * aspect;
    } else if (aspect <= kWideWidth / kSquatHeight) {
        w = kWideWidth;
        h = kWideWidth / aspect;
    } else {
        w = kWideWidth;
        h = kSquatHeight;
    }
    // Whole pixels: the layouts place things in them, and the same screen always gives the
    // same layout.
    fit.layout = {std::round(w), std::round(h)};
    fit.scale = std::min(pixels.x / fit.layout.x, pixels.y / fit.layout.y);
    return fit;
}

ScreenFit FitEngineToScreen(Engine& engine, Vec2 pixels) {
    const ScreenFit fit = FitScreen(pixels);
    if (!(engine.sceneLayoutSize() == fit.layout) || !(engine.screenSize() == fit.layout))
        RelayoutScene(engine, fit.layout);
    return fit;
}

}  // namespace sb
