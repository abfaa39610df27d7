#pragma once
// The launch picture: the first screen as this game drew it at an earlier start,
// kept in the data directory ("launch-picture.bin"), so that a later start can
// show it as its first frame with a plain copy into the window (no shader to build
// or run) while the renderer gets ready; the next frame is drawn as usual and
// looks the same.
//
// A picture stands for one frame only when nothing it depends on has changed: the
// key in its header is a hash of the game's executable (its size, time and inode),
// the graphics driver's names, the frame's size, the quality level, the colour
// the frame is cleared to, the interface's whole draw list (every vertex, colour
// and atlas coordinate) and the font atlas's texels that list samples. Frames a
// camera draws, and frames of more than 1920 x 1080 pixels (whose copy costs what
// it saves), get no picture (key 0). A file that is short, long, damaged, of
// another size or key is not used, and is replaced by the frame drawn instead.
//
// The picture is taken from a frame drawn after the first one that shows the same
// (the splash stands still), or, in a run that stops after its first frame, from
// that frame drawn once more at the end.
//
// Windowed desktop starts only: the browser build keeps its first frame as it is.
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace bl {

class World;
class Font;

class LaunchPicture {
public:
    // A frame as the window's own pixels: rows from the top down, 4 bytes a pixel
    // (`format`, `type`: their order in GL's names).
    struct Picture {
        uint64_t key = 0;
        int width = 0, height = 0;
        uint32_t format = 0, type = 0;
        std::vector<uint8_t> pixels;
    };

    explicit LaunchPicture(std::string file);
    // A write under way is waited for.
    ~LaunchPicture();
    LaunchPicture(const LaunchPicture&) = delete;
    LaunchPicture& operator=(const LaunchPicture&) = delete;

    // From the header alone: the file may hold a width x height picture, so the
    // renderer can wait until a frame needs it.
    bool mayShow(int width, int height) const;
    // The first frame: when the kept picture is this frame's, it is copied into the
    // window's back buffer (ready to present) and true. Needs the window's context.
    bool show(World& world, int width, int height);
    // Whether a drawn frame is still wanted for the picture: the first frame could
    // have one, was drawn (not shown from the file), and none is kept yet.
    bool wanted() const { return key_ != 0 && !shown_ && !writing_.valid(); }
    // The renderer has drawn a frame into the window's back buffer, not yet
    // presented: when it shows exactly what the first frame showed (the same draw
    // list, size, driver..., so the same atlas texels too: the key without those,
    // which are not read again), it is read back, written on a worker, and true. Not the first frame itself:
    // the read would hold up the start that drew it (a first start, or one after
    // the picture went stale), and the first frame's text samples a copy of its own
    // glyphs (see Renderer), so the next frames show the splash as it stays.
    bool keepIfSame(World& world, int width, int height);
    bool shown() const { return shown_; }

    // What decides an all-interface frame's pixels (see the top); 0 when a camera
    // draws in it. Needs a current context (the driver's names).
    static uint64_t frameKey(World& world, int width, int height, const Font* font);
    // False (and `out` untouched) unless the file holds a picture of exactly that
    // key and size.
    static bool read(const std::string& file, uint64_t key, int width, int height, Picture& out);
    // Written aside and renamed: a reader sees the old file or the new, never half.
    static bool write(const std::string& file, const Picture& p);

private:
    std::string file_;
    uint64_t key_ = 0;      // the first frame's
    uint64_t drawnKey_ = 0; // the same without the atlas's texels (see keepIfSame)
    bool shown_ = false;
    int width_ = 0, height_ = 0;
    uint32_t format_ = 0, type_ = 0;
    std::future<bool> writing_;
};

} // namespace bl
