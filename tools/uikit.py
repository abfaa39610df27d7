"""Building blocks of the menu scenes: rectangles, images, texts, buttons, canvases.
Every menu generator (tools/gen_menus.py and the panel modules it pulls in) builds
its widgets from these, so all screens share one look."""

WHITE = (1, 1, 1, 1)
GREY = (0.55, 0.58, 0.62, 1)
DARK = (0.08, 0.1, 0.14, 0.92)
ACCENT = (0.98, 0.72, 0.12, 1)
GREEN = (0.16, 0.62, 0.3, 1)
BLUE = (0.16, 0.42, 0.78, 1)
RED = (0.75, 0.16, 0.14, 1)
CENTER = 1  # Text alignment


def rect(name, pos=(0, 0), size=(200, 60), anchor=(0.5, 0.5), pivot=(0.5, 0.5), active=True, comps=None,
         children=None, id_=None):
    c = [{"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
          "anchoredPosition": [pos[0], pos[1], 0], "sizeDelta": list(size)}]
    o = {"name": name}
    if id_:
        o["id"] = id_
    if not active:
        o["active"] = False
    o["components"] = c + (comps or [])
    if children:
        o["children"] = children
    return o


def band(name, anchor_min, anchor_max, pivot, pos, size, comps=None, children=None, active=True, id_=None):
    """A rectangle stretched between two anchors: size is what it adds to their span."""
    o = rect(name, pos, size, anchor_min, pivot, comps=comps, children=children, active=active, id_=id_)
    o["components"][0]["anchorMax"] = list(anchor_max)
    return o


def group(kind, padding=(0, 0), spacing=(12, 10), align=(0.5, 0.5), wrap=True, scale=True, cell=None):
    """A layout group: kind is "Horizontal", "Vertical" or "Grid"."""
    g = {"type": kind + "LayoutGroup", "padding": list(padding), "spacing": list(spacing),
         "childAlignment": list(align), "wrap": wrap, "scaleToFit": scale}
    if cell:
        g["cellSize"] = list(cell)
    return g


def fit(margin=16, max_scale=1):
    """Shrinks the element into its parent (a dialog box on a small screen)."""
    return {"type": "ScaleToFit", "margin": [margin, margin], "maxScale": max_scale}


def stretch(o):
    """The element's anchors span its parent's whole rectangle."""
    o["components"][0]["anchorMin"] = [0, 0]
    o["components"][0]["anchorMax"] = [1, 1]
    return o


def fill_parent(name, comps=None, children=None, active=True, id_=None):
    return stretch(rect(name, size=(0, 0), comps=comps, children=children, active=active, id_=id_))


def image(color, **extra):
    d = {"type": "Image", "color": list(color)}
    d.update(extra)
    return d


TITLE = "title"  # the display face of screen and dialog titles; other texts use the text face


def text(value, size=28, color=WHITE, align=CENTER, fit=True, pad=(6, 2), face=None):
    """A text that shrinks to stay inside its box, kept a little off the box's edges;
    align None leaves the alignment to the component's default; face TITLE sets it
    in the display face."""
    t = {"type": "Text", "text": value, "fontSize": size, "color": list(color)}
    if align is not None:
        t["alignment"] = align
    if fit:
        t.update({"bestFit": True, "minFontSize": max(8, round(size * 0.4)), "padding": list(pad)})
    if face:
        t["font"] = face
    return t


def title_text(value, size=44, color=ACCENT, align=CENTER):
    """A screen's or a dialog's title: the display face, fitted to its box."""
    return text(value, size, color, align, face=TITLE)


def label(name, value, pos=(0, 0), size=(300, 50), font=28, color=WHITE, anchor=(0.5, 0.5), align=CENTER,
          comps=None, id_=None, active=True, face=None):
    return rect(name, pos, size, anchor, comps=[text(value, font, color, align, face=face)] + (comps or []),
                id_=id_, active=active)


def title_label(name, value, pos=(0, 0), size=(300, 50), font=44, color=ACCENT, anchor=(0.5, 0.5), comps=None,
          id_=None, active=True):
    """A label holding a title in the display face."""
    return label(name, value, pos, size, font, color, anchor, comps=comps, id_=id_, active=active, face=TITLE)


# The skin every screen shares: rounded buttons and panels on soft shadows.
BUTTON_SKIN = {"cornerRadius": 16, "shadow": 10}
PANEL_SKIN = {"cornerRadius": 22, "shadow": 16}
# Captions drawn as icons alone, and captions that get an icon at their left.
ICON_ONLY = {"<": "left", ">": "right"}
ICON_BESIDE = {"SHOP": "shop", "SETTINGS": "settings", "BACK": "back", "HOME": "home", "RESTART": "restart"}


def icon(name, shape, side, pos=(0, 0), anchor=(0.5, 0.5), color=WHITE):
    return rect(name, pos, (side, side), anchor, comps=[image(color, shape=shape)])


def skin_panel(color=None):
    """The Image of a panel in the skin."""
    return image(color or DARK, **PANEL_SKIN)


def button(name, caption, calls, pos=(0, 0), size=(240, 76), anchor=(0.5, 0.5), color=BLUE, active=True,
           id_=None, font=30, enabled=True, children=None, back=False):
    """back: the back key presses it while it is the top one that can be pressed."""
    b = {"type": "Button", "onClick": calls}
    if not enabled:
        b["enabled"] = False
    if caption in ICON_ONLY:
        kids = [icon("Icon", ICON_ONLY[caption], round(min(size) * 0.5))]
    else:
        kids = [fill_parent("Label", comps=[text(caption, font)])] if caption is not None else []
        side = round(size[1] * 0.4)
        if caption in ICON_BESIDE and size[0] >= font * 0.62 * len(caption) + side + 24:
            # The words move over to make room for the icon at the left.
            kids[0]["components"][0]["anchoredPosition"] = [side / 2 + 4, 0, 0]
            kids[0]["components"][0]["sizeDelta"] = [-(side + 8), 0]
            kids.append(icon("Icon", ICON_BESIDE[caption], side, (side * 0.5 + 10, 0), (0, 0.5)))
    comps = [image(color, **BUTTON_SKIN), b] + ([{"type": "BackKey"}] if back else [])
    return rect(name, pos, size, anchor, active=active, id_=id_, comps=comps, children=kids + (children or []))


def video_offer(b):
    """A button that offers a rewarded video: hidden where no ad network can show one."""
    b["components"] += [{"type": "VideoOffer"}, {"type": "CanvasGroup"}]
    return b


def call(target, component, method, arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = str(arg)
    return c


def canvas(name, children, screen, id_):
    """A screen: a root object that is the canvas (only root canvases are laid out)
    and carries the screen's own component."""
    return {"name": name, "id": id_,
            "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                           canvas_scaler()[0],
                           screen],
            "children": children}


def canvas_scaler(sort_order=None):
    """The canvas of every screen: 720 units on the window's shorter side, whichever
    way it is held, so a phone upright gets a tall canvas and a wide monitor a wide one."""
    c = {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "matchShorterSide": True}
    if sort_order is not None:
        c["sortOrder"] = sort_order
    return [c]


def loading_overlay(id_="loading"):
    return fill_parent("Loading", active=False, id_=id_, comps=[image((0, 0, 0, 0.94))],
                       children=[label("Label", "Loading...", font=40)])


def counting_sound(clip):
    """A counting sound beside a text: it plays while the results screen has it on."""
    return {"type": "AudioSource", "clip": clip, "loop": True, "playOnAwake": True, "volume": 0.6,
            "enabled": False}
