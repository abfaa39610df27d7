#pragma once
// Graphics quality: the player's choice in the options (stored as "Graphics",
// 0 LOW, 1 MEDIUM, 2 HIGH) and the global shadow switch. Each level changes what
// the renderer really spends: shadow-map resolution, shadow filter taps, how far
// the cameras draw and how far small props are kept, edge smoothing, and surface
// detail (LOW: plainer patterns; HIGH: the sky's light dimmed where walls meet the
// ground).
namespace bl {

class Quality {
public:
    enum Level : int { LOW = 0, MEDIUM = 1, HIGH = 2 };

    // Values outside 0..2 are clamped.
    static void setLevel(int level);
    static int level();
    static void setShadows(bool on);
    static bool shadows();

    // What the current level asks for.
    static int shadowMapSize();       // texels per side: 1024 / 1536 / 2048
    static int shadowFilterTaps();    // filtered shadow-map lookups per pixel: 1 / 4 / 5
    static float drawDistanceScale(); // times the camera's far clip: 0.5 / 0.75 / 1
    // Edge smoothing asked for: 1 (off) / 2 / 4 samples a pixel. A device may give
    // more (software rasterisers often offer only 4); where samples are dear (a
    // software rasteriser) or missing, the renderer smooths edges with one pass over
    // the finished view instead (Renderer::EdgeSmoothing).
    static int msaaSamples();
    static float shadowDistance();    // metres of the view that receive shadows
    // Metres beyond which small shapes (props: bounds of a radius under kPropRadius)
    // are left out: 70 / 160 / 0 (0: as far as everything else).
    static float propDistance();
    static constexpr float kPropRadius = 2.5f;
    // Texels per side of the small map for shapes that move: 512 / 1024 / 1024.
    static int movingShadowMapSize();

    // The same for a given level (menus show what a choice costs; tests).
    static int shadowMapSizeFor(int level);
    static int shadowFilterTapsFor(int level);
    static float drawDistanceScaleFor(int level);
    static int msaaSamplesFor(int level);
    static float propDistanceFor(int level);
};

} // namespace bl
