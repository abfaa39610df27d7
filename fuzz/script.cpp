// The QA script (--script FILE): any text gives commands or one error naming a line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/Script.h"

// Hands the raw bytes to parseScript as one script, then checks either the opening of the single
// error message or, command by command, the line order and the numbers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using K = bl::app::ScriptCommand::Kind;
    bl::fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bl::app::ScriptParse p = bl::app::parseScript(text, "fuzz.script");
    if (!p.error.empty()) {
        FUZZ_CHECK(p.error.rfind("script fuzz.script line ", 0) == 0, p.error);
        return 0;
    }
    int lastLine = 0;
    for (const auto& c : p.commands) {
        // Starting from 0 and rising strictly, this allows one command at most per line and no
        // line number below 1.
        FUZZ_CHECK(c.line > lastLine, std::to_string(c.line));
        lastLine = c.line;
        if (c.kind == K::Wait || c.kind == K::UntilScene)
            FUZZ_CHECK(std::isfinite(c.seconds) && c.seconds >= 0, std::to_string(c.seconds));
        if (c.kind == K::SetFloat) FUZZ_CHECK(!std::isnan(c.floatValue));
    }
    return 0;
}
