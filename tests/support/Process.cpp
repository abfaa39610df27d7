#include "support/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace bl::test {

namespace {

// The directories makeTempDir made, and the test each belongs to ("" for those made
// outside a test, by a suite's set-up). A test's go when it passes; a failing
// test's stay for a look, with their paths printed. The rest go when the program
// ends without a failure.
struct TempDirs : testing::EmptyTestEventListener {
    std::vector<std::pair<std::string, std::string>> made; // test, path

    static std::string currentTest() {
        const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
        return t ? std::string(t->test_suite_name()) + "." + t->name() : std::string();
    }
    void settle(const std::string& test, bool keep) {
        for (auto it = made.begin(); it != made.end();) {
            if (it->first != test) {
                ++it;
                continue;
            }
            if (keep) {
                std::printf("kept for a look: %s\n", it->second.c_str());
            } else {
                std::error_code ec;
                std::filesystem::remove_all(it->second, ec);
            }
            it = made.erase(it);
        }
    }
    void OnTestEnd(const testing::TestInfo& t) override {
        settle(std::string(t.test_suite_name()) + "." + t.name(), t.result()->Failed());
    }
    void OnTestProgramEnd(const testing::UnitTest& u) override { settle("", u.Failed()); }
};

TempDirs& tempDirs() {
    // Owned by gtest's listener list once appended.
    static TempDirs* dirs = [] {
        auto* d = new TempDirs;
        testing::UnitTest::GetInstance()->listeners().Append(d);
        return d;
    }();
    return *dirs;
}

std::string slurpFd(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
    return s;
}
} // namespace

ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
    std::string errPath = makeTempDir("stderr") + "/err.txt";
    // Everything the child needs is made before the fork: tests that draw leave
    // Mesa's worker threads running in this process, and after a fork only calls
    // that take no locks (no malloc, so no setenv) are safe until exec.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        size_t eq = kv.find('=');
        if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (auto& [k, v] : env) merged[k] = v;
    std::vector<std::string> envStrings;
    for (auto& [k, v] : merged) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int nul = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int outPipe[2];
    if (errFd < 0 || nul < 0 || pipe(outPipe) != 0) throw std::runtime_error("cannot set up the child's files");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errFd, 2);
        dup2(nul, 0);
        close(outPipe[0]);
        close(outPipe[1]);
        execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(errFd);
    close(nul);
    close(outPipe[1]);
    ProcessResult r;
    r.out = slurpFd(outPipe[0]);
    close(outPipe[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
    r.err = readFile(errPath);
    return r;
}

ProcessResult runGameUnseeded(const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all = {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "offscreen"}};
    for (auto& [k, v] : env) all[k] = v;
    return runProcess(BAYLINE_EXE, args, all);
}

ProcessResult runGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    if (std::find(args.begin(), args.end(), "--seed") != args.end()) return runGameUnseeded(args, env);
    std::vector<std::string> seeded{"--seed", "1"};
    seeded.insert(seeded.end(), args.begin(), args.end());
    return runGameUnseeded(seeded, env);
}

std::string makeTempDir(const std::string& prefix) {
    std::string tmpl = testing::TempDir() + "/bayline-" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    tempDirs().made.emplace_back(TempDirs::currentTest(), buf.data());
    return buf.data();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace bl::test
