#include <string>
#include <vector>

#include "app/Runner.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef __EMSCRIPTEN__
    // In a page: the packed data, the saves the page keeps in the browser's
    // storage, and the options of the page's address.
    args = {"--data-dir", "/save", "--assets", "/assets"};
    for (std::string& a : bl::web::pageArguments()) args.push_back(std::move(a));
#endif
    return bl::app::runMain(args);
}
