/*
 * Decodes an image file into rows of four-byte pixels and counts those that match a colour or
 * differ from another image. Comparisons are per channel and ignore alpha.
 */
#include "support/Image.h"

#include <algorithm>
#include <cstdlib>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace bl::test {

Rgb Image::at(int x, int y) const {
    // No bounds check: callers clip first. With width 10, pixel (3, 2) starts at byte (2 * 10 + 3)
    // * 4 = 92.
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

PixelRect Image::clip(PixelRect r) const {
    r.left = std::clamp(r.left, 0, width);
    r.right = std::clamp(r.right, 0, width);
    r.top = std::clamp(r.top, 0, height);
    r.bottom = std::clamp(r.bottom, 0, height);
    return r;
}

int Image::countNear(PixelRect r, Rgb c, int tolerance) const {
    return count(r, [&](Rgb p) {
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    });
}

int Image::countDifferent(const Image& other, PixelRect r, int tolerance) const {
    // -1 keeps a size mismatch apart from 0, no differences.
    if (other.width != width || other.height != height) return -1;
    r = clip(r);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            Rgb a = at(x, y), b = other.at(x, y);
            n += std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance;
        }
    return n;
}

Image loadPng(const std::string& path) {
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &n, 4);
    if (!data) return {};
    img.rgba.assign(data, data + size_t(img.width) * size_t(img.height) * 4);
    stbi_image_free(data);
    return img;
}

} // namespace bl::test
