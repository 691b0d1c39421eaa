// An SVG rasterised a band of rows at a time, for a frame loop without threads: a large
// background takes some 200 ms in one go, far more than a frame may, while a band of it
// takes a few. Each band is the same document with its view cut down to the band's rows,
// so the rasteriser draws only those; the bands put together are the picture that
// IMG_LoadSizedSVG_RW draws in one go, to within rounding at the bands' edges.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace sb::sdl {

class SvgBands {
  public:
    // Reads the SVG at `file`, to be drawn `rasterWidth` pixels across. Empty when the file
    // does not read or its view cannot be cut into bands (no viewBox with a plain width and
    // height of the same proportions, or an aspect-ratio rule): such a picture is drawn in
    // one go.
    static std::optional<SvgBands> Open(const std::string& file, int rasterWidth);
    ~SvgBands();
    SvgBands(SvgBands&&) noexcept;
    SvgBands& operator=(SvgBands&&) noexcept;

    // Rasterises bands for about this long, one band at least, each band sized from the
    // time the last one took. True when every row is drawn (or a band failed: Take then
    // gives null).
    bool Step(double seconds);
    bool done() const;
    // Draws what is left and hands the picture over (RGBA32, as IMG_LoadSizedSVG_RW gives
    // it); null when the document did not rasterise. The caller owns it.
    SDL_Surface* Take();

  private:
    struct State;
    explicit SvgBands(std::unique_ptr<State> s);
    std::unique_ptr<State> s_;
};

}  // namespace sb::sdl
