// Every title of the game's scenes, set in the display face, fits its box: the
// real scene files, every panel and dialog shown at once, laid out in a wide
// window and a phone held upright. A title that overflows would run into the
// buttons and panels beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "results/MenuSceneFixture.h"

namespace bl::test {
namespace {

void showAll(SceneObject& o) {
    o.setActive(true);
    for (int i = 0; i < o.transform.childCount(); ++i)
        showAll(o.transform.child(i)->object());
}

class TitleFit : public MenuSceneFixture {};

TEST_F(TitleFit, EveryTitleOfEveryScreenFitsItsBoxInTheDisplayFace) {
    Font* font = Font::shared();
    if (!font) GTEST_SKIP() << "no " << Font::kDefaultPath;
    struct Screen {
        const char* scene;
        size_t atLeast; // titles it has
    };
    const Screen screens[] = {{scenes::Splash, 1},
                              {scenes::VehicleSelection, 10},
                              {scenes::LevelSelection, 1},
                              {scenes::GameOver, 3},
                              {scenes::GamePlay, 5}};
    struct Window {
        int w, h;
    };
    for (const Screen& s : screens) {
        if (std::string(s.scene) == scenes::GamePlay) {
            // The level's own scene, in place of the fixture's empty stand-in.
            world.reset();
            world = std::make_unique<World>();
            ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        }
        open(s.scene);
        for (SceneObject* root : world->rootObjects())
            showAll(*root);
        for (Window win : {Window{1280, 720}, Window{720, 1280}, Window{2560, 1080}}) {
            SCOPED_TRACE(std::string(s.scene) + " " + std::to_string(win.w) + "x" + std::to_string(win.h));
            size_t titles = 0;
            for (const ui::UiNode& n : ui::collect(*world, win.w, win.h)) {
                Text* t = n.object->getComponent<Text>();
                if (!t || t->face() != FontFace::Title || t->text.empty()) continue;
                ++titles;
                SCOPED_TRACE("\"" + t->text + "\" in " + n.object->name);
                ui::TextSetting set = ui::settleText(font, *t, n.rect, n.pixelScale);
                EXPECT_GE(set.pixelSize, t->fontSize * n.pixelScale.y * 0.5f)
                    << "shrunk to half its size or less";
                auto quads = font->layout(t->text, set.box, set.pixelSize, t->alignment, t->verticalAlignment,
                                          FontFace::Title);
                ASSERT_FALSE(quads.empty());
                for (const Font::Quad& q : quads) {
                    // The glyphs' ink inside the element's rect (a pixel for rounding).
                    EXPECT_GE(q.box.min.x, n.rect.min.x - 1);
                    EXPECT_LE(q.box.max.x, n.rect.max.x + 1);
                    EXPECT_GE(q.box.min.y, n.rect.min.y - 1);
                    EXPECT_LE(q.box.max.y, n.rect.max.y + 1);
                }
            }
            EXPECT_GE(titles, s.atLeast);
        }
    }
}

} // namespace
} // namespace bl::test
