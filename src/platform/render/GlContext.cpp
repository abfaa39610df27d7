#include "platform/render/GlContext.h"

#include <SDL.h>

namespace bl {

GlContext::~GlContext() {
    if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void requestGlAttributes() {
#ifdef __EMSCRIPTEN__
    // The browser: WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth in the window's own image: the 3D view is drawn offscreen, with a
    // depth buffer of its own, and only the interface is drawn straight to the window.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

std::unique_ptr<GlContext> GlContext::create(int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    requestGlAttributes();
    SDL_Window* win = SDL_CreateWindow("bayline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                       height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win) {
        error = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<GlContext> c(new GlContext());
    c->window_ = win;
    SDL_GLContext gl = SDL_GL_CreateContext(win);
    if (!gl) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    c->gl_ = gl;
    return c;
}

void GlContext::makeCurrent() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(gl_));
}

} // namespace bl
