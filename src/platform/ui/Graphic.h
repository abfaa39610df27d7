#pragma once
// Drawable user-interface elements. These hold what the renderer needs; drawing
// them is the renderer's business.
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Graphic : public Component {
public:
    // Tint, channels 0..1; alpha multiplies with any CanvasGroup above.
    Color color;
    // 0..1, multiplied in by the renderer on top of color.a. Cross-fades animate
    // this, so the colour from scene data is left as authored. Not scene data.
    float rendererAlpha = 1.0f;

protected:
    // Each drawable type registers the shared fields under its own name.
    template <typename T> static void reflectGraphic(Reflection<T>& r) {
        r.field("color", static_cast<Color T::*>(&T::color));
    }
};

class Image : public Graphic {
public:
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    // Fraction drawn, 0..1 (timers and progress bars).
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Radial fills only.
    bool fillClockwise = true;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    // The skin. Canvas units: corners rounded by cornerRadius; a soft shadow that
    // spreads `shadow` beyond the rectangle, dropped below it (none while its button
    // is held, so a pressed button sits down on the screen).
    float cornerRadius = 0;
    float shadow = 0;
    // Canvas units over which a rounded panel's edge fades out (a glow); 0 gives
    // the usual one-pixel soft rim.
    float softEdge = 0;
    // An icon drawn in place of the rectangle ("pause", "star", ...; UiShapes.h lists
    // them); a horizontal fill shows its left part. Empty: the rectangle.
    std::string shape;

    static void reflect(Reflection<Image>& r);
};

// The two faces of the interface's text: the text face, and the display face of titles.
enum class FontFace { Body, Title };
// The face a Text's `font` names: "title" is the display face; anything else
// (empty, the default) the text face.
FontFace fontFaceOf(std::string_view name);

class Text : public Graphic {
public:
    enum class TextAlign { Left, Center, Right };
    enum class VerticalAlign { Middle, Top, Bottom };

    std::string text;
    // Canvas units.
    float fontSize = 24.0f;
    TextAlign alignment = TextAlign::Left;
    // Where the block of lines sits in the box: a log reads from the bottom up.
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    // Shrinks the text (no further than minFontSize) until its wrapped lines fit
    // inside the box: a caption longer than its button stays on it.
    bool bestFit = false;
    float minFontSize = 10.0f;
    // Canvas units kept clear inside the box: x on the left and right, y above and below.
    Vec2 padding{0, 0};
    // The face: "title" sets a screen's title in the display face; empty (or any
    // other name) sets it in the text face.
    std::string font;
    FontFace face() const { return fontFaceOf(font); }

    static void reflect(Reflection<Text>& r);
};

} // namespace bl
