// Which code may include which: the engine layer never reaches into the game, and
// the game reaches the machine (window, GL, physics, storage, web) only through the
// engine layer. Read from the include lines of every source file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rule {
    std::vector<std::string> folders;   // under src/
    std::vector<std::string> forbidden; // prefixes of what follows "#include "
};

const Rule kRules[] = {
    {{"platform"},
     {"\"state/", "\"level/", "\"results/", "\"menus/", "\"monetization/", "\"app/"}},
    {{"state", "level", "results", "menus", "monetization"},
     {"<SDL", "\"SDL", "<GL/", "<epoxy/", "<btBullet", "<bullet/", "<Bullet", "<BulletCollision/",
      "<BulletDynamics/", "<LinearMath/", "<sqlite3", "<curl/", "\"app/"}},
};

TEST(Layering, IncludeLinesKeepTheLayersApart) {
    std::vector<std::string> offences;
    size_t filesRead = 0;
    for (const Rule& rule : kRules)
        for (const std::string& folder : rule.folders) {
            const fs::path root = fs::path(BAYLINE_SOURCE_DIR) / "src" / folder;
            ASSERT_TRUE(fs::is_directory(root)) << root;
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                if (!entry.is_regular_file()) continue;
                const std::string ext = entry.path().extension().string();
                if (ext != ".h" && ext != ".cpp") continue;
                ++filesRead;
                std::ifstream in(entry.path());
                int lineNo = 0;
                for (std::string line; std::getline(in, line);) {
                    ++lineNo;
                    size_t at = line.find_first_not_of(" \t");
                    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
                    at = line.find_first_not_of(" \t", at + 8);
                    if (at == std::string::npos) continue;
                    for (const std::string& bad : rule.forbidden)
                        if (line.compare(at, bad.size(), bad) == 0)
                            offences.push_back(fs::relative(entry.path(), BAYLINE_SOURCE_DIR).string() + ":" +
                                               std::to_string(lineNo) + ": " + line);
                }
            }
        }
    EXPECT_GT(filesRead, 100u);
    std::string all;
    for (const std::string& o : offences) all += o + "\n";
    EXPECT_TRUE(offences.empty()) << "includes across the layers:\n" << all;
}

} // namespace
