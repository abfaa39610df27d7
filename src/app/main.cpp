#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return bl::app::runMain(args);
}
