// A remote settings file: any text is merged (or refused as a whole) and every
// typed read afterwards answers with a value or the caller's default.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/services/RemoteSettings.h"

namespace {
// Keys the game reads, plus a few shapes of key that could trip a lookup.
const char* const kKeys[] = {"AdsSequence", "admobStatus", "applovinStatus", "unityStatus", "", "a", "0",
                             "AdsSequence\u00e9"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace rs = bl::RemoteSettings;
    bl::fuzz::quietLog();
    rs::clear();
    FUZZ_CHECK(rs::mergeText(R"({"AdsSequence": "0,1,2,3", "admobStatus": true})", "base"));

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool merged = rs::mergeText(text, "fuzz");
    FUZZ_CHECK(rs::values().is_object());
    if (!merged) {
        // A refused file leaves the values before it standing.
        FUZZ_CHECK(rs::getString("AdsSequence", "") == "0,1,2,3");
        FUZZ_CHECK(rs::getBool("admobStatus", false));
    }

    for (const char* k : kKeys) {
        (void)rs::has(k);
        const int i = rs::getInt(k, -7);
        (void)i;
        (void)rs::getBool(k, false);
        (void)rs::getString(k, "default");
    }
    // Every key the file gave, read as every kind.
    for (const auto& [k, v] : rs::values().items()) {
        FUZZ_CHECK(rs::has(k));
        (void)rs::getInt(k, 0);
        (void)rs::getBool(k, true);
        (void)rs::getString(k, "");
    }
    // A fresh read of the sources gives the same values.
    const std::string before = rs::values().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    rs::refresh();
    FUZZ_CHECK(rs::values().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) == before);
    return 0;
}
