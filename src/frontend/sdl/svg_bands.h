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

// Where a picture has anything to show: the smallest rectangle holding every pixel that is
// not fully transparent, and whether every pixel is fully opaque.
struct PictureCoverage {
    SDL_Rect box{};
    bool opaque = false;
};

// Finds a picture's coverage a stretch of rows at a time, top to bottom (32-bit pixels whose
// format has an alpha mask).
class CoverageScan {
  public:
    explicit CoverageScan(int width = 0) : left_(width) {}
    void Rows(const SDL_Surface* s, int from, int rows);
    PictureCoverage Result() const;

  private:
    int left_, right_ = -1, top_ = 0, bottom_ = -1;
    bool opaque_ = true;
};

class SvgBands {
  public:
    // Reads the SVG at `file`, to be drawn `rasterWidth` pixels across into a picture of
    // `format` (a 32-bit one with alpha; any other gives RGBA32). Empty when the file does
    // not read or its view cannot be cut into bands (no viewBox with a plain width and height
    // of the same proportions, an aspect-ratio rule, or a length in percent of the view):
    // such a picture is drawn in one go.
    static std::optional<SvgBands> Open(const std::string& file, int rasterWidth,
                                        Uint32 format = SDL_PIXELFORMAT_RGBA32);
    ~SvgBands();
    SvgBands(SvgBands&&) noexcept;
    SvgBands& operator=(SvgBands&&) noexcept;

    // Rasterises bands for about this long, one band at least, each band sized from the
    // time the last ones took (a cost a band and a cost a row: a complex picture with little
    // area gets fewer, taller bands). True when every row is drawn (or a band failed: Take then
    // gives null).
    bool Step(double seconds);
    bool done() const;
    // The coverage of the picture, found band by band as they are drawn, once they all are;
    // empty after a failed band (Take then draws the picture in one go).
    std::optional<PictureCoverage> Coverage() const;
    // Draws what is left and hands the picture over, in the format asked for (RGBA32, as
    // IMG_LoadSizedSVG_RW gives it, after a failed band); null when the document did not
    // rasterise. The caller owns it.
    SDL_Surface* Take();

  private:
    struct State;
    explicit SvgBands(std::unique_ptr<State> s);
    std::unique_ptr<State> s_;
};

}  // namespace sb::sdl
