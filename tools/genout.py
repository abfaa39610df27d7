"""Shared by the data generators: write their files, or check that the committed
files are still their current output."""
import json
import os
import sys


def _holds_no_structure(v):
    if isinstance(v, dict):
        return False
    return not isinstance(v, list) or all(not isinstance(x, (dict, list)) for x in v)


def _one_line(v):
    # Objects and arrays holding no objects (components, positions, colours).
    if isinstance(v, dict):
        return all(_holds_no_structure(x) for x in v.values())
    if isinstance(v, list):
        return all(_holds_no_structure(x) for x in v)
    return True


def dump_compact(v, ensure_ascii=True, indent=0):
    """JSON text the game reads quickly: an object or array holding no objects on one
    line without spaces, everything else one entry a line, indented by one. The
    game's loader reads every byte, blanks included: this is under half the size of
    json.dumps(v, indent=1)."""
    if _one_line(v):
        return json.dumps(v, separators=(",", ":"), ensure_ascii=ensure_ascii)
    pad = " " * (indent + 1)
    if isinstance(v, dict):
        items = [pad + json.dumps(k, ensure_ascii=ensure_ascii) + ":" + dump_compact(x, ensure_ascii, indent + 1)
                 for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump_compact(x, ensure_ascii, indent + 1) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_or_check(outputs, root, script):
    """outputs: relative path -> text. With --check on the command line, report the
    files that differ and return 1; otherwise write them all and return 0."""
    check = "--check" in sys.argv[1:]
    stale = []
    for rel, text in outputs.items():
        path = os.path.join(root, rel)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(rel)
            except OSError:
                stale.append(rel)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("out of date (run tools/%s): %s" % (script, ", ".join(stale)))
        return 1
    return 0
