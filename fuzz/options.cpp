// The command line: the input is the arguments, separated by NUL bytes. Any list
// gives options or one error; --help text never breaks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bl::fuzz::quietLog();
    std::vector<std::string> args;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(char(data[i]));
        }
    }
    if (size) args.push_back(cur);
    const bl::app::ParseResult r = bl::app::parseOptions(args);
    if (!r.error.empty()) return 0;
    const bl::app::Options& o = r.options;
    if (o.seconds) FUZZ_CHECK(std::isfinite(*o.seconds) && *o.seconds >= 0, std::to_string(*o.seconds));
    return 0;
}
