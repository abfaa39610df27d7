#include "platform/services/OpenUrl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

extern char** environ;

namespace bl::OpenUrl {
namespace {

std::string g_last;
bool g_launch = false;
std::string g_program = "xdg-open";
std::vector<pid_t> g_children; // openers started and not yet reaped, oldest first

constexpr size_t kMaxLength = 2048;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Characters an address may hold at all: printable ASCII without spaces, quotes,
// backslashes or the punctuation a shell would act on. No opener here goes through
// a shell, but an address that needs those is not one the game ever links to.
bool plainCharacters(std::string_view s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) return false;
        if (std::strchr("\"'`\\;|&$<>(){}^!*", ch)) return false;
    }
    return true;
}

bool hostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "host" or "host:port", a name of letters, digits, dots and hyphens.
bool validAuthority(std::string_view a) {
    const size_t colon = a.find(':');
    std::string_view host = a.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.') return false;
    for (char c : host)
        if (!hostCharacter(c)) return false;
    if (colon != std::string_view::npos) {
        std::string_view port = a.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (c < '0' || c > '9') return false;
    }
    return true;
}

// An application or developer identifier of a store page.
bool validStoreId(std::string_view id) {
    if (id.empty() || id.size() > 256) return false;
    for (char c : id)
        if (!hostCharacter(c) && c != '_' && c != '+') return false;
    return true;
}

std::optional<std::string> resolveWeb(std::string_view url, size_t schemeLength) {
    std::string_view rest = url.substr(schemeLength);
    const size_t end = rest.find_first_of("/?#");
    if (!validAuthority(rest.substr(0, end))) return std::nullopt;
    return std::string(url);
}

std::optional<std::string> resolveStore(std::string_view url) {
    struct Page {
        std::string_view prefix, web;
    };
    static constexpr Page kPages[] = {
        {"market://details?id=", "https://play.google.com/store/apps/details?id="},
        {"market://dev?id=", "https://play.google.com/store/apps/dev?id="},
        {"market://developer?id=", "https://play.google.com/store/apps/developer?id="},
    };
    for (const Page& p : kPages) {
        if (!startsWithNoCase(url, p.prefix)) continue;
        std::string_view id = url.substr(p.prefix.size());
        if (!validStoreId(id)) return std::nullopt;
        return std::string(p.web) + std::string(id);
    }
    return std::nullopt;
}

#ifndef __EMSCRIPTEN__
// Openers usually hand the address to a browser and end at once; reaping them
// without waiting keeps the game thread free of a slow one.
void reapFinished() {
    std::erase_if(g_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

#endif

#ifdef __EMSCRIPTEN__
// The browser opens the page in a new tab (the address is checked and plain: no
// quotes or control characters get this far).
bool launch(const std::string& resolved) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, resolved.c_str());
    return true;
}
#else
bool launch(const std::string& resolved) {
    reapFinished();
    std::vector<std::string> args = openerArgv(resolved);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, g_program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        BL_WARN("open url: could not start ", g_program, ": ", std::strerror(err));
        return false;
    }
    g_children.push_back(pid);
    return true;
}
#endif

} // namespace

std::optional<std::string> resolve(std::string_view url) {
    if (url.empty() || url.size() > kMaxLength || !plainCharacters(url)) return std::nullopt;
    if (startsWithNoCase(url, "https://")) return resolveWeb(url, 8);
    if (startsWithNoCase(url, "http://")) return resolveWeb(url, 7);
    if (startsWithNoCase(url, "market://")) return resolveStore(url);
    return std::nullopt;
}

bool open(std::string_view url) {
    std::optional<std::string> target = resolve(url);
    if (!target) {
        std::string shown(url.substr(0, 120));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
        BL_WARN("open url: refused '", shown, "' (only http, https and store links are opened)");
        return false;
    }
    g_last = *target;
    BL_INFO("open url: ", g_last);
    if (!g_launch) return true;
    return launch(g_last);
}

const std::string& lastOpened() { return g_last; }
void clearLastOpened() { g_last.clear(); }

void setLaunching(bool on) { g_launch = on; }
bool launching() { return g_launch; }
void setOpenerProgram(std::string program) { g_program = std::move(program); }

std::vector<std::string> openerArgv(const std::string& resolved) { return {g_program, resolved}; }

int waitForOpener() {
    if (g_children.empty()) return -1;
    const pid_t child = g_children.back();
    g_children.pop_back();
    int status = 0;
    pid_t r;
    do {
        r = waitpid(child, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace bl::OpenUrl
