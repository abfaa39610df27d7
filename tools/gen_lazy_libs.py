#!/usr/bin/env python3
"""Writes the source that opens SDL and epoxy at their first use.

A headless run never opens a window, a sound device or a GL context, yet linking
SDL and epoxy makes the loader open them and the 50-odd libraries SDL needs (X11,
Wayland, PulseAudio, ALSA...) at every start: a third of a headless run's memory
and much of its start-up. The build runs this script on the engine's library after
compiling it: every SDL function and epoxy pointer the engine's objects use gets a
definition under its own name here that opens the real library on first call and
forwards to it. The list follows the code, so nothing is kept by hand.

usage: gen_lazy_libs.py ENGINE.a SDL_INCLUDE_DIR SDL_LIBRARY EPOXY_INCLUDE_DIR EPOXY_LIBRARY OUT.cpp
"""
import os
import re
import subprocess
import sys


def undefined_symbols(archive):
    out = subprocess.run(["nm", "-A", archive], capture_output=True, text=True, check=True).stdout
    undefined, defined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[-2] == "U":
            undefined.add(parts[-1])
        elif len(parts) >= 3:
            defined.add(parts[-1])
    return sorted(s for s in undefined - defined if s.startswith(("SDL_", "epoxy_")))


def soname(library):
    out = subprocess.run(["objdump", "-p", os.path.realpath(library)], capture_output=True, text=True,
                         check=True).stdout
    m = re.search(r"SONAME\s+(\S+)", out)
    if not m:
        sys.exit(f"gen_lazy_libs: no SONAME in {library}")
    return m.group(1)


def read_headers(directory, pattern):
    text = []
    for root, _, files in os.walk(directory):
        for f in sorted(files):
            if re.fullmatch(pattern, f):
                with open(os.path.join(root, f), encoding="utf-8", errors="replace") as h:
                    text.append(h.read())
    return "\n".join(text)


def split_params(params):
    params = " ".join(params.split())
    if params in ("", "void"):
        return []
    out, depth, cur = [], 0, ""
    for ch in params:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(cur.strip())
            cur = ""
        else:
            cur += ch
    out.append(cur.strip())
    return out


def param_name(p):
    m = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*(\[[^\]]*\])*\s*$", p)
    if not m or m.group(1) in ("int", "char", "float", "double", "void", "Uint8", "Uint16", "Uint32", "Uint64"):
        sys.exit(f"gen_lazy_libs: a parameter without a name: {p!r}")
    return m.group(1)


# What a call returns when the library cannot be opened.
def failure_value(ret):
    ret = " ".join(ret.split())
    if ret == "void":
        return None
    if ret.endswith("*") or ret in ("SDL_GLContext",):
        return "nullptr"
    if ret in ("int", "SDL_JoystickID", "SDL_SensorID"):
        return "-1"
    if ret == "SDL_SensorType":
        return "SDL_SENSOR_INVALID"
    return "{}"


# Answered here without opening SDL: SDL's own answer on Linux, the monotonic clock
# in nanoseconds (headless runs ask for the time, and for nothing else).
OWN = {
    "SDL_GetPerformanceCounter": """    timespec now{};
    clock_gettime(kClock, &now);
    return Uint64(now.tv_sec) * 1000000000u + Uint64(now.tv_nsec);""",
    "SDL_GetPerformanceFrequency": "    return 1000000000u;",
}
# Closing what was never opened needs no library.
IF_OPEN = {"SDL_QuitSubSystem", "SDL_GetError"}


def main():
    archive, sdl_inc, sdl_lib, epoxy_inc, epoxy_lib, out_path = sys.argv[1:7]
    symbols = undefined_symbols(archive)
    sdl_src = read_headers(sdl_inc, r"SDL.*\.h")
    epoxy_src = read_headers(os.path.join(epoxy_inc, "epoxy"), r"(gl|gl_generated|common)\.h")

    functions, pointers = [], []
    for name in symbols:
        if name.startswith("SDL_"):
            m = re.search(r"extern\s+DECLSPEC\s+([^;]*?)\s*SDLCALL\s+" + name + r"\s*\(([^;]*?)\)\s*;", sdl_src, re.S)
            if not m:
                sys.exit(f"gen_lazy_libs: no declaration of {name} in {sdl_inc}")
            functions.append(("sdl", name, " ".join(m.group(1).split()), split_params(m.group(2)), "SDLCALL "))
        elif re.search(r"\(EPOXY_CALLSPEC\s*\*" + name + r"\)", epoxy_src):
            pointers.append(name)
        else:
            m = re.search(r"EPOXY_PUBLIC\s+([^;(]*?)\s*\b" + name + r"\s*\(([^;]*?)\)\s*;", epoxy_src, re.S)
            if not m:
                sys.exit(f"gen_lazy_libs: no declaration of {name} in {epoxy_inc}")
            functions.append(("epoxy", name, " ".join(m.group(1).split()), split_params(m.group(2)), ""))

    w = []
    w.append("// Made by tools/gen_lazy_libs.py at build time from what the engine calls.")
    w.append("#ifdef __EMSCRIPTEN__")
    w.append("#error \"the browser links SDL and GL itself\"")
    w.append("#endif")
    w.append("#include <dlfcn.h>")
    w.append("#include <time.h>")
    w.append("")
    w.append("#include <atomic>")
    w.append("#include <cstdio>")
    w.append("")
    w.append("#include <SDL.h>")
    w.append("#include <epoxy/gl.h>")
    w.append("")
    w.append("namespace {")
    w.append(f'constexpr const char* kSdl = "{soname(sdl_lib)}";')
    w.append(f'constexpr const char* kEpoxy = "{soname(epoxy_lib)}";')
    w.append("#ifdef CLOCK_MONOTONIC_RAW")
    w.append("constexpr clockid_t kClock = CLOCK_MONOTONIC_RAW;")
    w.append("#else")
    w.append("constexpr clockid_t kClock = CLOCK_MONOTONIC;")
    w.append("#endif")
    w.append("std::atomic<void*> g_sdl{nullptr};")
    w.append("void* g_epoxy = nullptr;")
    w.append("char g_error[512] = \"\";")
    w.append("")
    w.append("void fillPointers();")
    w.append("")
    w.append("// Both at once, on the first call that needs either: GL is only called once SDL")
    w.append("// has made a context.")
    w.append("// (Once, whichever thread asks first.)")
    w.append("bool open() {")
    w.append("    static const bool opened = [] {")
    w.append("        void* sdl = dlopen(kSdl, RTLD_LAZY | RTLD_GLOBAL);")
    w.append("        g_epoxy = sdl ? dlopen(kEpoxy, RTLD_LAZY | RTLD_GLOBAL) : nullptr;")
    w.append("        if (!sdl || !g_epoxy) {")
    w.append("            const char* why = dlerror();")
    w.append("            std::snprintf(g_error, sizeof g_error, \"could not open %s: %s\", sdl ? kEpoxy : kSdl,")
    w.append("                          why ? why : \"unknown error\");")
    w.append("            return false;")
    w.append("        }")
    w.append("        fillPointers();")
    w.append("        g_sdl = sdl;")
    w.append("        return true;")
    w.append("    }();")
    w.append("    return opened;")
    w.append("}")
    w.append("")
    w.append("// Looked up in the library itself (the process's own names are these forwarders).")
    w.append("template <typename F> F find(bool epoxy, const char* name) {")
    w.append("    if (!open()) return nullptr;")
    w.append("    void* lib = epoxy ? g_epoxy : g_sdl.load();")
    w.append("    void* p = dlsym(lib, name);")
    w.append("    if (!p) std::snprintf(g_error, sizeof g_error, \"%s has no %s\", epoxy ? kEpoxy : kSdl, name);")
    w.append("    return reinterpret_cast<F>(p);")
    w.append("}")
    w.append("} // namespace")
    w.append("")
    w.append('extern "C" {')
    w.append("")
    for name in pointers:
        w.append(f"decltype({name}) {name} = nullptr;")
    w.append("")
    for lib, name, ret, params, callspec in functions:
        args = ", ".join(param_name(p) for p in params)
        w.append(f"{ret} {callspec}{name}({', '.join(params) if params else 'void'}) {{")
        if name in OWN:
            w.append(OWN[name])
            w.append("}")
            w.append("")
            continue
        fail = failure_value(ret)
        if name in IF_OPEN:
            if name == "SDL_GetError":
                w.append("    if (!g_sdl) return g_error;")
            else:
                w.append("    if (!g_sdl) return;")
        w.append(f"    static auto real = find<decltype(&{name})>({'true' if lib == 'epoxy' else 'false'}, \"{name}\");")
        if name == "SDL_GetError":
            w.append("    if (!real) return g_error;")
        elif fail is None:
            w.append("    if (!real) return;")
        else:
            w.append(f"    if (!real) return {fail};")
        w.append(f"    {'return ' if ret != 'void' else ''}real({args});")
        w.append("}")
        w.append("")
    w.append("} // extern \"C\"")
    w.append("")
    w.append("namespace {")
    w.append("void fillPointers() {")
    for name in pointers:
        w.append(f"    if (auto* p = static_cast<decltype({name})*>(dlsym(g_epoxy, \"{name}\"))) {name} = *p;")
    if not pointers:
        w.append("    (void)g_epoxy;")
    w.append("}")
    w.append("} // namespace")
    text = "\n".join(w) + "\n"
    old = open(out_path).read() if os.path.exists(out_path) else None
    if old != text:
        with open(out_path, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
