#pragma once
// A typewriter caption: after a wait the text on the same object shows its message
// one more character at a time, and TypeOff takes it back the same way. At most one
// character appears per frame, however short typingDelay is.
//
// Another component starts it with Typer(message, startdelay); a caption that
// should type itself when the scene opens sets typeOnStart in the scene.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/ui/Graphic.h"

namespace bl {

class Typing : public Component {
public:
    std::string message = "Hello World";
    Ref<Text> textComp; // the text on this object, found when it is created
    float startdelay = 2;
    float typingDelay = 0.01f;
    bool typeOnStart = false;

    void awake() override;
    void start() override;

    void Typer(const std::string& msg, float startTime);
    Routine TypeIn();
    Routine TypeOff();

    static void reflect(Reflection<Typing>& r);

protected:
    template <typename T> static void reflectTyping(Reflection<T>& r) {
        r.field("message", static_cast<std::string T::*>(&T::message));
        r.field("startdelay", static_cast<float T::*>(&T::startdelay));
        r.field("typingDelay", static_cast<float T::*>(&T::typingDelay));
        r.field("typeOnStart", static_cast<bool T::*>(&T::typeOnStart));
    }
    // Runs once the whole message shows.
    virtual void typedIn() {}
    void setShown(size_t characters);
    size_t length() const;

private:
    RoutineId typing_ = 0; // the TypeIn that Typer started last
};

// The first `characters` characters of UTF-8 text, never cutting one in two.
std::string firstCharacters(const std::string& text, size_t characters);
// Characters (code points) in UTF-8 text.
size_t characterCount(const std::string& text);

} // namespace bl
