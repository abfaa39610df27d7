/*
 * Opens the path, measures what was opened, then reads until the system reports the end. The size
 * limit is applied to the measured size before any buffer is allocated, and again while reading,
 * because the file can grow in between. Failures fill in error and return nullopt, never partial
 * bytes.
 */
#include "platform/core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace bl {

std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes, ReadError& error) {
    error = {};
    // Non-blocking, so that opening a pipe nobody writes to cannot hang the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error.missing = errno == ENOENT || errno == ENOTDIR;
        error.message =
            error.missing ? "no such file" : std::string("cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error.message = S_ISDIR(st.st_mode) ? "is a directory, not a file" : "not a regular file";
        return std::nullopt;
    }
    auto tooLarge = [&] {
        ::close(fd);
        error.message = "larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    if (uint64_t(st.st_size) > maxBytes) return tooLarge();
    std::string out;
    // The spare byte lets the end show without growing the buffer: a 10-byte file gets 11, the
    // first read can fill 10 and the next returns 0.
    out.resize(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            // The file grew since it was measured; read on, up to the limit.
            if (out.size() > maxBytes) return tooLarge();
            // Growth stops one byte past the limit, so filling that byte proves the file too
            // large.
            out.resize(std::min(maxBytes + 1, out.size() * 2 + 4096));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before close, which may change errno.
            error.message = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        error.message = "larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    out.resize(got);
    return out;
}

} // namespace bl
