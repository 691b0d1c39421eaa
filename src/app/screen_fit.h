// How the game fits a screen of any shape: the size it lays its scenes out for, in the
// pixels its layouts are written in, and how much bigger the screen draws them. Every
// frontend (the window, the browser page, screenshots) fits the game the same way.
#pragma once

#include "platform/core/vec.h"

namespace sb {

class Engine;

struct ScreenFit {
    Vec2 layout;      // the size the scenes are laid out for
    float scale = 1;  // screen pixels per layout pixel
};

// Layouts are written for 1080 pixels across at 9:16, and hold from there to 3:4: from 9:16
// to 0.625 the layout is 1920 high and grows wider (1080 to 1200), from 0.625 to 3:4 it is
// 1200 wide and grows shorter (1920 to 1600). A narrower screen gets a taller layout 1080
// wide; a squatter one the 3:4 layout, with bars at its sides. The layout is then scaled to
// the screen, so a screen of 1440x2560 draws the 1080x1920 layout at its own resolution.
ScreenFit FitScreen(Vec2 pixels);

// Fits the engine's scene to a screen of `pixels`: when the layout size differs from the
// one the scene is laid out for, the scene is laid out again. Returns the fit.
ScreenFit FitEngineToScreen(Engine& engine, Vec2 pixels);

}  // namespace sb
