// The floor under the game's start-up time: a bare program that does only what
// any SDL game must before its first frame is seen. It opens a window with the
// same flags and the same OpenGL context the game asks for, clears it, presents
// that one frame, prints "first frame" and exits. The start-up benchmark runs it
// beside the real game and reports how far above this floor the game starts.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "platform/render/GlContext.h"

int main() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "first_frame_floor: no video: %s\n", SDL_GetError());
        return 1;
    }
    bl::requestGlAttributes();
    SDL_Window* win = SDL_CreateWindow("Bayline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        std::fprintf(stderr, "first_frame_floor: no window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(win);
    if (!gl) {
        std::fprintf(stderr, "first_frame_floor: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(win, &w, &h);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.12f, 0.17f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(win);
    std::puts("first frame");
    std::fflush(stdout);
    // Tearing down is not part of the measure; leave as the game does after its line.
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
