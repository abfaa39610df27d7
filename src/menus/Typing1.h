#pragma once
// A typewriter caption that goes away by itself: it types like Typing (faster by
// default), and four seconds after the last character it hides the object around
// the text and empties the text for the next time.
#include "menus/Typing.h"

namespace bl {

class Typing1 : public Typing {
public:
    static constexpr float kShowSeconds = 4.0f;

    Typing1() { typingDelay = 0.001f; }

    static void reflect(Reflection<Typing1>& r);

protected:
    void typedIn() override;

private:
    Routine clear();
};

} // namespace bl
