"""Shared by the data generators: write their files, or check that the committed
files are still their current output."""
import os
import sys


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
