/* Runs a program and notes its own peak resident memory.
 *
 *   PEAK_RSS_OUT=file peak_rss_of PROGRAM [ARGS...]
 *
 * The kernel keeps the largest resident size a process ever had across exec, so a
 * program forked from a large one (the benchmarks, after their in-process runs)
 * reports at least its parent's size. Forked from this small program instead, the
 * program's figure is its own. The file gets the peak in kilobytes; the exit
 * status is the program's (128 + the signal if one ended it).
 */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: PEAK_RSS_OUT=file peak_rss_of PROGRAM [ARGS...]\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int st = 0;
    struct rusage ru;
    if (wait4(pid, &st, 0, &ru) != pid) return 127;
    const char* out = getenv("PEAK_RSS_OUT");
    if (out && *out) {
        FILE* f = fopen(out, "w");
        if (f) {
            fprintf(f, "%ld\n", ru.ru_maxrss);
            fclose(f);
        }
    }
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : 127;
}
