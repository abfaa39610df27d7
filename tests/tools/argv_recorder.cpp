// Stand-in for the desktop's URL opener in the link tests: writes the number of
// arguments it was started with and then each argument on a line of its own to the
// file named by BAYLINE_ARGV_OUT, and exits 0. Started by a shell, a URL with
// spaces or shell punctuation would arrive split up or rewritten.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* out = std::getenv("BAYLINE_ARGV_OUT");
    if (!out) return 2;
    std::FILE* f = std::fopen(out, "w");
    if (!f) return 3;
    std::fprintf(f, "%d\n", argc);
    for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
