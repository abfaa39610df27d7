/* Preloaded into any X11 program drawn by Mesa's software rasteriser, this notes
 * the moment its first frame reaches the X server: Mesa hands each finished
 * frame over with XShmPutImage (or XPutImage without shared memory), whoever
 * the program is, so the same hook times Bayline, the bare-window floor and any
 * other OpenGL program side by side.
 *
 *   FIRST_PRESENT_OUT=file  the CLOCK_MONOTONIC time of the first hand-over, in
 *                           nanoseconds, is written there
 *   FIRST_PRESENT_EXIT=1    the program is ended right after that frame (for
 *                           programs that would otherwise keep running)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Xlib's types, spelt out so that the probe needs no X headers to build. */
typedef void Display;
typedef unsigned long Drawable;
typedef void* GC;
typedef void XImage;
typedef int Bool;

static int seen;

static void firstPresent(Display* dpy) {
    if (__atomic_exchange_n(&seen, 1, __ATOMIC_SEQ_CST)) return;
    /* The frame is on the server only once the request has been handled. */
    int (*sync)(Display*, Bool) = (int (*)(Display*, Bool))dlsym(RTLD_DEFAULT, "XSync");
    if (sync) sync(dpy, 0);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const char* out = getenv("FIRST_PRESENT_OUT");
    if (out && *out) {
        char line[64];
        int n = snprintf(line, sizeof line, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
        int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (n > 0 && write(fd, line, (size_t)n) != n) { /* nothing more can be done */
            }
            close(fd);
        }
    }
    const char* quit = getenv("FIRST_PRESENT_EXIT");
    if (quit && strcmp(quit, "1") == 0) _exit(0);
}

typedef Bool (*ShmPut)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
typedef int (*Put)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);

Bool XShmPutImage(Display* dpy, Drawable d, GC gc, XImage* image, int sx, int sy, int dx, int dy,
                  unsigned w, unsigned h, Bool sendEvent) {
    static ShmPut real;
    if (!real) real = (ShmPut)dlsym(RTLD_NEXT, "XShmPutImage");
    Bool r = real ? real(dpy, d, gc, image, sx, sy, dx, dy, w, h, sendEvent) : 0;
    firstPresent(dpy);
    return r;
}

int XPutImage(Display* dpy, Drawable d, GC gc, XImage* image, int sx, int sy, int dx, int dy, unsigned w,
              unsigned h) {
    static Put real;
    if (!real) real = (Put)dlsym(RTLD_NEXT, "XPutImage");
    int r = real ? real(dpy, d, gc, image, sx, sy, dx, dy, w, h) : 0;
    firstPresent(dpy);
    return r;
}
