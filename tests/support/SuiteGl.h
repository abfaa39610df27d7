#pragma once
// For a suite of tests that draw: the suite's OpenGL context, made once and kept for
// the whole run (tearing the graphics driver down leaks inside the driver, which the
// leak checker would report), and a renderer on it for the suite's tests.
//
//   class MyDraw : public WorldFixture, protected SuiteGl<MyDraw> {
//       static void SetUpTestSuite() { openGl(320, 180); }
//       static void TearDownTestSuite() { closeGl(); }
//       void SetUp() override { if (!renderer) BL_SKIP_WITHOUT_GL() << "no OpenGL context: " << error; ... }
//   };
#include <memory>
#include <string>

#include "platform/render/GlContext.h"
#include "platform/render/Renderer.h"

namespace bl::test {

template <class Suite> class SuiteGl {
protected:
    static void openGl(int width, int height) {
        static GlContext* shared = GlContext::create(width, height, error).release();
        context = shared;
        if (context) {
            context->makeCurrent();
            renderer = Renderer::create(error);
        }
    }
    static void closeGl() { renderer.reset(); }

    static inline GlContext* context = nullptr;
    static inline std::unique_ptr<Renderer> renderer;
    static inline std::string error;
};

} // namespace bl::test
