/*
 * Walks the arguments left to right, letting each one's command table entry write into the
 * options, and stops at the first error.
 */
#include "app/Options.h"

#include "app/Commands.h"

namespace bl::app {

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i] == "-h" ? std::string("--help") : args[i];
        const Command* c = findOption(a);
        if (!c) {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
        std::string value;
        if (c->takesValue) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return r;
            }
            // Taken even when it looks like an option: "--seconds --help" hands "--help" to
            // --seconds.
            value = args[++i];
        }
        if (!c->option(r.options, value, r.error)) return r;
    }
    return r;
}

} // namespace bl::app
