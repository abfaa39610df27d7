#pragma once
// Reads the ad sequencer's developer-log lines back as short tokens: "n0" .. "n2"
// for a network asked (":shown" when it showed an ad, ":off" when switched off),
// "e7" for an entry that names no network, "No Ad" when a walk found nothing, and
// "request" for the start of a placement's request.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace bl::test {

inline std::optional<std::string> askToken(std::string_view line) {
    // Lines of the log file and stderr carry a "[info] " prefix.
    if (!line.empty() && line.front() == '[') {
        size_t close = line.find("] ");
        if (close != std::string_view::npos) line.remove_prefix(close + 2);
    }
    auto starts = [&](std::string_view p) { return line.substr(0, p.size()) == p; };
    auto ends = [&](std::string_view p) { return line.size() >= p.size() && line.substr(line.size() - p.size()) == p; };
    if (line == "No Ad") return std::string("No Ad");
    constexpr std::string_view seq = "ad sequencer: ";
    if (!starts(seq)) return std::nullopt;
    line.remove_prefix(seq.size());
    if (ends(" names no network") && starts("entry ")) {
        std::string_view n = line.substr(6, line.size() - 6 - std::string_view(" names no network").size());
        return "e" + std::string(n);
    }
    if (starts("network ") && line.size() > 9 && std::isdigit(static_cast<unsigned char>(line[8])) && line[9] == ' ') {
        std::string token = "n" + std::string(1, line[8]);
        std::string_view rest = line.substr(10);
        if (rest == "is switched off") return token + ":off";
        if (rest == "interstitial: shown" || rest == "rewarded video: shown") return token + ":shown";
        if (rest == "interstitial: none ready" || rest == "rewarded video: none ready") return token;
        return std::nullopt;
    }
    if (ends(" at counter 0") || ends(" at counter 1") || ends(" at counter 2") || ends(" at counter 3"))
        return std::string("request");
    return std::nullopt;
}

} // namespace bl::test
