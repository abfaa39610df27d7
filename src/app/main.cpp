#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/Runner.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap for every thread: the renderer's and the sound's workers allocate
    // little, and each arena of their own would keep its freed pages.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef __EMSCRIPTEN__
    // In a page: the packed data, the saves the page keeps in the browser's
    // storage, and the options of the page's address.
    args = {"--data-dir", "/save", "--assets", "/assets"};
    for (std::string& a : bl::web::pageArguments()) args.push_back(std::move(a));
#endif
    return bl::app::runMain(args);
}
