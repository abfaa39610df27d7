/*
 * Registers the fields of images and texts by name for reflection, and maps a text's font name to
 * a face.
 */
#include "platform/ui/Graphic.h"

namespace bl {

// The inherited colour is registered through a member pointer cast to Image, since the reflection
// is typed by the concrete class.
void Image::reflect(Reflection<Image>& r) {
    reflectGraphic(r);
    r.field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillOrigin", &Image::fillOrigin)
        .field("cornerRadius", &Image::cornerRadius)
        .field("shadow", &Image::shadow)
        .field("softEdge", &Image::softEdge)
        .field("shape", &Image::shape);
}

// The match is exact and case-sensitive: "Title" gives Body, as does an empty name.
FontFace fontFaceOf(std::string_view name) { return name == "title" ? FontFace::Title : FontFace::Body; }

// Only the font's name is registered; face() works the face out from it at each call, so no stored
// face can go stale.
void Text::reflect(Reflection<Text>& r) {
    reflectGraphic(r);
    r.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("verticalAlignment", &Text::verticalAlignment)
        .field("bestFit", &Text::bestFit)
        .field("minFontSize", &Text::minFontSize)
        .field("padding", &Text::padding)
        .field("font", &Text::font);
}

} // namespace bl
