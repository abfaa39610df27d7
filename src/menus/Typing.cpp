/*
 * Types a message by redrawing an ever longer prefix of it, counted in UTF-8 characters. `Typer`
 * stores the message and starts `TypeIn`; `TypeOff` walks the count back down.
 */
#include "menus/Typing.h"

#include "platform/scene/SceneObject.h"

namespace bl {

namespace {
// UTF-8 continuation bytes have the top bits 10.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

std::string firstCharacters(const std::string& text, size_t characters) {
    size_t i = 0, n = 0;
    while (i < text.size() && n < characters) {
        // Takes a lead byte, then its continuation bytes, so a two-byte "é" counts once.
        ++i;
        while (i < text.size() && continuation(text[i])) ++i;
        ++n;
    }
    return text.substr(0, i);
}

size_t characterCount(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if (!continuation(c)) ++n;
    return n;
}

void Typing::awake() { textComp = object().getComponent<Text>(); }

void Typing::start() {
    if (typeOnStart) Typer(message, startdelay);
}

void Typing::Typer(const std::string& msg, float startTime) {
    startdelay = startTime;
    message = msg;
    // A new message replaces one still being typed instead of typing over it.
    if (typing_) stopRoutine(typing_);
    typing_ = startRoutine(TypeIn());
}

size_t Typing::length() const { return characterCount(message); }

void Typing::setShown(size_t characters) {
    if (Text* t = textComp.get()) t->text = firstCharacters(message, characters);
}

Routine Typing::TypeIn() {
    co_await WaitForSeconds{startdelay};
    const size_t n = length();
    // Runs from 0 to n inclusive: "Hi" shows 0, 1, then 2 characters, and an empty message still
    // reaches `typedIn`.
    for (size_t i = 0; i <= n; ++i) {
        setShown(i);
        if (i == n) typedIn(); // from the moment the last character shows
        co_await WaitForSeconds{typingDelay};
    }
}

Routine Typing::TypeOff() {
    // Testing before decrementing lets the unsigned index reach 0 without wrapping.
    for (size_t i = length() + 1; i-- > 0;) {
        setShown(i);
        co_await WaitForSeconds{typingDelay};
    }
}

void Typing::reflect(Reflection<Typing>& r) { reflectTyping(r); }

} // namespace bl
