#pragma once
// Graphics quality: the player's choice in the options (stored as "Graphics",
// 0 LOW, 1 MEDIUM, 2 HIGH) and the global shadow switch. Each level changes what
// the renderer really spends: shadow-map resolution, shadow filter taps, how far
// the cameras draw, and multisampling.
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
    static int shadowFilterTaps();    // depth comparisons per pixel: 1 / 9 / 16
    static float drawDistanceScale(); // times the camera's far clip: 0.5 / 0.75 / 1
    static int msaaSamples();         // 1 (off) / 2 / 4; the renderer may get fewer
    static float shadowDistance();    // metres of the view that receive shadows

    // The same for a given level (menus show what a choice costs; tests).
    static int shadowMapSizeFor(int level);
    static int shadowFilterTapsFor(int level);
    static float drawDistanceScaleFor(int level);
    static int msaaSamplesFor(int level);
};

} // namespace bl
