#pragma once
// Small JSON settings files of the game: data/config/<name> as shipped, with the keys
// of a file of the same name in the player's data directory laid over it (the way the
// remote settings find their override). A file that is missing gives nothing; one
// that is not a JSON object is logged and gives nothing, so the shipped values (or
// the reader's defaults) stand.
#include <nlohmann/json.hpp>
#include <string>

namespace bl::ConfigFiles {

// The runner sets both at start-up; tests point them at folders of their own.
// An empty folder is skipped.
void setDirs(std::string assetsDir, std::string dataDir);
const std::string& assetsDir();
const std::string& dataDir();

// The merged object (empty when neither file gives one).
nlohmann::json read(const std::string& name);

} // namespace bl::ConfigFiles
