#pragma once
// The browser build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose
// functions Emscripten links directly, so there is nothing to load. Only the
// questions the renderer asks of libepoxy are answered here.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
// Asked only of desktop OpenGL.
inline bool epoxy_has_gl_extension(const char*) { return false; }

// Desktop-only names the renderer uses only on desktop OpenGL.
#ifndef GL_BACK_LEFT
#define GL_BACK_LEFT 0x0402
#endif

// Desktop-only timer queries: declared so the renderer compiles; it asks for them
// only on desktop OpenGL.
#ifndef GL_TIME_ELAPSED
#define GL_TIME_ELAPSED 0x88BF
#endif
inline void glGetQueryObjectui64v(GLuint, GLenum, GLuint64* out) { *out = 0; }
