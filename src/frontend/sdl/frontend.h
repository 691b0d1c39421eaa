// The SDL frontend: a portrait window that plays an engine's scene, and the same drawing
// into an offscreen surface saved as PNG. Frontends feed input and draw; they never call
// game logic except through the controls the engine delivers events to.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace sb::sdl {

using Resolver = std::function<std::string(const std::string&)>;

// Finds pictures through the installed resources; a picture fetched from the data folder
// (a native ad's image) already carries its absolute file path.
Resolver ContentResolver();

// True when a window can be opened: a display is named and the video driver starts.
bool DisplayAvailable();

// Draws the engine's current scene into a PNG file of the engine's screen size.
// False (with a log line) when the picture could not be written.
bool SaveScreenshot(Engine& engine, const std::string& file, const Resolver& resolve);

// While it lives, text is measured by the drawing's own layout (fonts on an offscreen
// renderer), so a headless run that is drawn afterwards sizes its boxes exactly.
class LayoutMeasure {
  public:
    LayoutMeasure();
    ~LayoutMeasure();
    LayoutMeasure(const LayoutMeasure&) = delete;
    LayoutMeasure& operator=(const LayoutMeasure&) = delete;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

struct WindowOptions {
    std::string title = "stagebook";
    int width = 540;  // window size; the scene keeps the engine's screen size, scaled
    int height = 960;
    // Called before every frame step; returning false closes the window.
    std::function<bool()> beforeFrame;
};

// Opens a resizable portrait window and runs the frame loop until the window closes or
// the application asks to quit. Returns a process exit code.
int RunWindow(Engine& engine, const Resolver& resolve, const WindowOptions& options);

}  // namespace sb::sdl
