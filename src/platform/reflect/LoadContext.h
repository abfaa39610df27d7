#pragma once
// State of one scene or template file being read: where references point, and the
// references still to resolve once every object of the file exists.
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace bl {

class SceneObject;
class SceneManager;

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class LoadContext {
public:
    std::string file;              // for messages
    SceneManager* scenes = nullptr; // template lookups
    std::vector<SceneObject*> roots;
    bool templateFile = false; // paths are relative to the single root
    std::unordered_map<std::string, SceneObject*> ids;
    int depth = 0;                      // objects above the one being read, templates included
    std::vector<std::string> templates; // the templates being copied, outermost first

    // The object at `ref`: "#id", or a path of names separated by '/' from a root
    // object of the file (from the template's root in a template, where "." is the
    // root itself). nullptr when nothing is there.
    SceneObject* lookup(const std::string& ref) const;

    // Deferred until all objects exist; `where` names the field for messages.
    void later(std::string where, std::function<void()> fn) { fixups_.push_back({std::move(where), std::move(fn)}); }
    // Runs the deferred steps; on a LoadError, `where` names the field that failed.
    void resolve();

    // Name of the field being read, for messages ("Canvas/Panel: HoodScript.mytime").
    std::string where;

private:
    struct Fixup {
        std::string where;
        std::function<void()> fn;
    };
    std::vector<Fixup> fixups_;
};

} // namespace bl
