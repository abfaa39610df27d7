"""The daily prize calendar of "Vehicle Selection". Pulled in by tools/gen_menus.py."""
from uikit import *  # noqa: F401,F403


def objects():
    """Root objects added to "Vehicle Selection"."""
    return []
