#pragma once
// A fresh empty directory for the test that makes it (makeTempDir: it goes once the test
// passes and is kept for a look when it fails), with a file's path inside it.
#include <string>

#include "support/Process.h"

namespace bl::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tmp") : path_(makeTempDir(prefix)) {}
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace bl::test
