#pragma once
// PNG files read back for the screenshot tests, and the pixel counts they check.
#include <cstdint>
#include <string>
#include <vector>

namespace bl::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A rectangle of pixels, rows from the top: [left, right) x [top, bottom).
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    int area() const { return width() > 0 && height() > 0 ? width() * height() : 0; }
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows from the top

    bool empty() const { return rgba.empty(); }
    Rgb at(int x, int y) const;
    // The rectangle clipped to the image.
    PixelRect clip(PixelRect r) const;
    // Pixels of the rectangle within `tolerance` of the colour on every channel.
    int countNear(PixelRect r, Rgb colour, int tolerance) const;
    // Pixels of the rectangle that pass `keep`.
    template <typename F> int count(PixelRect r, F keep) const {
        r = clip(r);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += keep(at(x, y)) ? 1 : 0;
        return n;
    }
    // Pixels of the rectangle that differ from the other image's by more than
    // `tolerance` on some channel; the images must be the same size.
    int countDifferent(const Image& other, PixelRect r, int tolerance) const;
};

// Empty when the file is missing or not an image.
Image loadPng(const std::string& path);

} // namespace bl::test
