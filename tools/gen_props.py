"""The street furniture and life of the town in "Game Play": a shelter and a sign at
every bus bay, lamp posts and benches along the pavements, parked cars, cones,
fences, conifers among the round trees, clouds drifting over and birds circling.
tools/gen_gameplay.py places these with the rest of the town; the shapes a bus can
reach carry static box colliders, and none stands on a road, a bay or a waiting
passenger's way to the bus."""
import math

# Filled in by gen_gameplay before objects() is called (it owns the town's layout).
T = {}

STEEL = (0.32, 0.34, 0.37, 1)
DARK_STEEL = (0.18, 0.19, 0.21, 1)
SHELTER_GLASS = (0.55, 0.7, 0.78, 1)
SIGN_BLUE = (0.1, 0.3, 0.75, 1)
WOOD = (0.5, 0.33, 0.18, 1)
WARM_LAMP = (1.0, 0.92, 0.7, 1)
CONE_ORANGE = (1.0, 0.42, 0.05, 1)
WHITE = (0.95, 0.95, 0.95, 1)
CAR_COLOURS = [(0.8, 0.1, 0.1, 1), (0.15, 0.3, 0.75, 1), (0.92, 0.92, 0.9, 1), (0.12, 0.12, 0.13, 1),
               (0.2, 0.55, 0.3, 1), (0.9, 0.65, 0.1, 1), (0.55, 0.57, 0.6, 1), (0.45, 0.12, 0.4, 1)]


def m(kind, size, colour, at, **kw):
    return T["mesh"](kind, size, colour, offset=at, **kw)


def collider(size, centre):
    return {"type": "BoxCollider", "center": T["r3"](centre), "size": T["r3"](size)}


def prop(name, pos, yaw, comps):
    return {"name": name, "position": T["r3"](pos), "rotation": [0, round(yaw % 360.0, 3), 0], "components": comps}


def local_to_world(pos, yaw, x, z):
    """A point x to the right and z ahead of a bay at pos facing yaw."""
    a = math.radians(yaw)
    # Forward (sin a, cos a); right (cos a, -sin a).
    return [pos[0] + x * math.cos(a) + z * math.sin(a), 0.0, pos[2] - x * math.sin(a) + z * math.cos(a)]


# ---------------------------------------------------------------- bus stops

def bus_stop(name, pos, yaw, shelter=True):
    """A shelter on the grass behind the queue, its open side to the road, and the
    stop's sign at the kerb behind the bay. The prop's +z runs along the street the
    bay faces, +x away from the road."""
    y = 0.19
    parts = [
        m("box", [0.12, 2.5, 4.2], SHELTER_GLASS, [0.8, y + 1.25, 0], material="glass", roughness=0.1),
        m("box", [1.9, 0.12, 4.5], STEEL, [0.05, y + 2.56, 0], roughness=0.4),
        m("box", [1.9, 0.3, 0.06], SIGN_BLUE, [0.05, y + 2.4, 2.22], roughness=0.4),
        m("box", [1.6, 2.4, 0.08], SHELTER_GLASS, [0.05, y + 1.2, -2.05], material="glass", roughness=0.1),
        m("box", [0.1, 2.5, 0.1], DARK_STEEL, [-0.8, y + 1.25, 2.1]),
        m("box", [0.1, 2.5, 0.1], DARK_STEEL, [-0.8, y + 1.25, -2.1]),
        m("box", [0.5, 0.08, 3.0], WOOD, [0.5, y + 0.5, 0], roughness=0.8),
        collider([1.9, 2.6, 4.4], [0.05, y + 1.3, 0]),
    ]
    sign = prop(name + " Sign", local_to_world(pos, yaw, 8.4, -5.6), yaw, [
        m("box", [0.09, 2.6, 0.09], STEEL, [0, 0.15 + 1.3, 0]),
        m("cylinder", [0.7, 0.05, 0.7], SIGN_BLUE, [0, 0.15 + 2.75, 0], rotation=[0, 0, 90], roughness=0.4),
        m("box", [0.07, 0.14, 0.42], WHITE, [0, 0.15 + 2.75, 0], unlit=True, shadows=False),
        collider([0.3, 2.8, 0.3], [0, 1.5, 0]),
    ])
    if not shelter:
        return [sign]
    return [prop(name + " Shelter", local_to_world(pos, yaw, 10.6, -7.5), yaw, parts), sign]


def bus_stops():
    out = []
    for k, ((ppos, pyaw, _), (dpos, dyaw, _)) in enumerate(T["bays"]):
        out += bus_stop("Stop %d Pick-up" % (k + 1), ppos, pyaw)
        # Drop-off points are a sign on a pole; the shelters are where people wait.
        out += bus_stop("Stop %d Drop-off" % (k + 1), dpos, dyaw, shelter=False)
    return out


# ---------------------------------------------------------------- along the streets

def street_sides():
    """Every street between two crossings, both sides: (start, direction, right) with
    the start at the crossing, direction along the street, right the side's outward
    normal from the road's centre line."""
    grid, block, origin = T["GRID"], T["BLOCK"], T["ORIGIN"]
    out = []
    for a in range(grid):
        for s in range(grid - 1):
            c, b = origin + a * block, origin + s * block
            for side in (-1, 1):
                out.append(([b, 0, c], (1, 0), (0, side)))   # along x at z = c
                out.append(([c, 0, b], (0, 1), (side, 0)))   # along z at x = c
    return out


def lamp(name, pos, yaw):
    # The arm reaches out over the pavement toward the road (the prop's -x).
    return prop(name, pos, yaw, [
        m("box", [0.16, 6.5, 0.16], DARK_STEEL, [0, 3.4, 0], roughness=0.5),
        m("box", [3.2, 0.1, 0.12], DARK_STEEL, [-1.55, 6.6, 0], roughness=0.5),
        m("box", [0.6, 0.14, 0.3], WARM_LAMP, [-3.0, 6.5, 0], unlit=True, shadows=False),
        collider([0.3, 6.2, 0.3], [0, 3.1, 0])])


def bench(name, pos, yaw):
    return prop(name, pos, yaw, [
        m("box", [0.45, 0.07, 1.8], WOOD, [0, 0.62, 0], roughness=0.8),
        m("box", [0.07, 0.4, 1.8], WOOD, [0.22, 0.9, 0], roughness=0.8),
        m("box", [0.36, 0.47, 1.3], DARK_STEEL, [0, 0.38, 0]),
        collider([0.5, 1.0, 1.9], [0, 0.6, 0])])


def yaw_facing(right):
    """The yaw that turns a prop's +x to point along `right` (away from the road)."""
    return math.degrees(math.atan2(-right[1], right[0]))


def street_furniture():
    lamps, benches = [], []
    half = T["ROAD_WIDTH"] / 2
    for n, (start, d, right) in enumerate(street_sides()):
        # One side of each street has the lamps, the other the bench.
        for along in ((38.0, 62.0) if n % 2 == 1 else ()):
            # At the back of the pavement: a bus swinging wide round a corner runs
            # over the kerb, and the lamps stay out of its way.
            p = [start[0] + d[0] * along + right[0] * (half + 4.3), 0.15,
                 start[2] + d[1] * along + right[1] * (half + 4.3)]
            lamps.append(lamp("Lamp %d" % len(lamps), p, yaw_facing(right)))
        # A bench on every other side, a few metres on from the first lamp.
        if n % 4 == 0:
            p = [start[0] + d[0] * 66.0 + right[0] * (half + 5.2), 0.19,
                 start[2] + d[1] * 66.0 + right[1] * (half + 5.2)]
            benches.append(bench("Bench %d" % len(benches), p, yaw_facing(right)))
    return lamps, benches


# ---------------------------------------------------------------- parked cars

def car(name, pos, yaw, colour, k):
    """A small car, nose along +z: body, glasshouse, roof, wheels, lights."""
    body = [
        m("box", [1.8, 0.6, 4.2], colour, [0, 0.65, 0], roughness=0.35),
        m("box", [1.62, 0.55, 2.2], (0.16, 0.2, 0.26, 1), [0, 1.22, -0.25], material="glass", roughness=0.1),
        m("box", [1.66, 0.08, 2.0], colour, [0, 1.52, -0.3], roughness=0.35),
        m("box", [1.5, 0.14, 0.06], (1, 0.97, 0.85, 1), [0, 0.75, 2.11], unlit=True, shadows=False),
        m("box", [1.5, 0.12, 0.06], (0.85, 0.05, 0.05, 1), [0, 0.8, -2.11], unlit=True, shadows=False),
        collider([1.8, 1.5, 4.2], [0, 0.8, 0]),
    ]
    for z in (-1.35, 1.35):   # each axle's pair of wheels as one dark drum
        body.append(m("wheel", [1.86, 0.64, 0.64], (0.07, 0.07, 0.08, 1), [0, 0.32, z], roughness=0.95))
    if k % 3 == 0:   # a van among the cars: a taller back
        body.append(m("box", [1.8, 0.8, 2.6], colour, [0, 1.3, -0.8], roughness=0.35))
    return prop(name, pos, yaw, body)


def parked_cars():
    out = []
    grid, block, origin = T["GRID"], T["BLOCK"], T["ORIGIN"]
    # Car parks in the yards at the middle of four blocks.
    for bi, bj in [(0, 1), (1, 3), (2, 0), (3, 2)]:
        cx, cz = origin + (bi + 0.5) * block, origin + (bj + 0.5) * block
        for row, z in enumerate((-3.2, 3.2)):
            for slot in range(3):
                k = len(out)
                x = cx + (slot - 1) * 2.8
                out.append(car("Car %d" % k, [x, 0.19, cz + z], 0 if row else 180,
                               CAR_COLOURS[(k * 5 + bi) % len(CAR_COLOURS)], k))
    # Along the grass outside the north and south edges of town.
    edge = origin + (grid - 1) * block
    for z, yaw in ((origin - T["ROAD_WIDTH"] / 2 - 4.0, 90), (edge + T["ROAD_WIDTH"] / 2 + 4.0, 270)):
        stops = [b[0] for pair in T["bays"] for b in pair]
        for s in range(12):
            x = origin + 20 + s * 33.0 + 6 * ((s * 7) % 3)
            # Clear of the stops along the same edge, where people wait and walk.
            if any(abs(p[0] - x) < 16 and abs(p[2] - z) < 12 for p in stops):
                continue
            k = len(out)
            out.append(car("Car %d" % k, [x, 0.0, z], yaw, CAR_COLOURS[(k * 3) % len(CAR_COLOURS)], k))
    return out


# ---------------------------------------------------------------- cones, fences, conifers

def cones():
    """Cones round the airfield's landing zone and along the runway's edges."""
    out = []
    ax, _, az = T["AIRFIELD"]
    for k in range(12):
        a = math.radians(k * 30)
        out.append((ax + 17 * math.cos(a), az - 70 + 17 * math.sin(a)))
    for k in range(4):
        out += [(ax - 21.5, az - 30 + k * 30), (ax + 21.5, az - 30 + k * 30)]
    return [prop("Cone %d" % i, [x, 0.0, z], 0, [
        m("cone", [0.42, 0.75, 0.42], CONE_ORANGE, [0, 0.42, 0], roughness=0.6),
        m("box", [0.55, 0.05, 0.55], (0.1, 0.1, 0.1, 1), [0, 0.03, 0], shadows=False),
        m("cylinder", [0.3, 0.1, 0.3], WHITE, [0, 0.5, 0], shadows=False),
        collider([0.5, 0.8, 0.5], [0, 0.4, 0])]) for i, (x, z) in enumerate(out)]


def fence_run(name, a, b):
    """A white picket fence from a to b (on the ground)."""
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    parts = [m("box", [0.06, 0.08, length], WHITE, [0, 0.9, 0], roughness=0.7),
             m("box", [0.06, 0.08, length], WHITE, [0, 0.45, 0], roughness=0.7),
             collider([0.2, 1.1, length], [0, 0.55, 0])]
    n = int(length / 3.0)
    for i in range(n + 1):
        parts.append(m("box", [0.1, 1.1, 0.12], WHITE, [0, 0.55, -length / 2 + i * length / max(n, 1)],
                       roughness=0.7))
    return prop(name, [(a[0] + b[0]) / 2, 0.0, (a[2] + b[2]) / 2], yaw, parts)


def fences():
    """Along the lake's far shore and round the back of the airfield: never between a
    road and a hazard."""
    lx, _, lz = T["LAKE_CENTRE"]
    w, d = T["LAKE_SIZE"]
    ax, _, az = T["AIRFIELD"]
    far = lx + w / 2 + 6
    return [fence_run("Fence Lake East", [far, 0, lz - d / 2], [far, 0, lz + d / 2]),
            fence_run("Fence Lake South", [lx - w / 2 + 10, 0, lz - d / 2 - 5], [far, 0, lz - d / 2 - 5]),
            fence_run("Fence Airfield West", [ax - 26, 0, az - 90], [ax - 26, 0, az + 90])]


def conifers():
    """Pointed trees on the grass between the pavement and the buildings, two shades."""
    out = []
    grid, block, origin = T["GRID"], T["BLOCK"], T["ORIGIN"]
    inner = block - T["ROAD_WIDTH"]
    for bi in range(grid - 1):
        for bj in range(grid - 1):
            cx, cz = origin + (bi + 0.5) * block, origin + (bj + 0.5) * block
            # In the gaps between the four buildings, well back from the pavement.
            r = inner / 2 - 13
            for k, (x, z) in enumerate([(cx - r, cz - 5), (cx + r, cz + 5), (cx - 5, cz + r), (cx + 5, cz - r)]):
                h = 5.5 + 3.0 * T["hash01"](bi, bj, k, 21)
                green = (0.12, 0.36 + 0.1 * T["hash01"](bj, k, bi), 0.18, 1)
                out.append(prop("Conifer %d" % len(out), [x, 0.19, z], 0, [
                    m("box", [0.3, 1.4, 0.3], (0.38, 0.25, 0.14, 1), [0, 0.7, 0], roughness=0.9),
                    m("cone", [2.6, h * 0.6, 2.6], green, [0, 1.2 + h * 0.3, 0], roughness=0.9),
                    m("cone", [1.8, h * 0.45, 1.8], green, [0, 1.2 + h * 0.62, 0], roughness=0.9),
                    collider([0.6, 3.0, 0.6], [0, 1.5, 0])]))
    return out


# ---------------------------------------------------------------- sky life

def clouds():
    """Flat white clouds high over town, drifting east and round again."""
    out = []
    for k in range(10):
        x = -450 + 95 * k
        z = -300 + 600 * T["hash01"](k, 31)
        y = 110 + 30 * T["hash01"](k, 37)
        s = 1.0 + 0.8 * T["hash01"](k, 41)
        puffs = [m("sphere", [40 * s, 9 * s, 24 * s], WHITE, [0, 0, 0], unlit=True, shadows=False),
                 m("sphere", [26 * s, 10 * s, 18 * s], WHITE, [12 * s, 3 * s, 4 * s], unlit=True, shadows=False),
                 m("sphere", [22 * s, 8 * s, 16 * s], WHITE, [-13 * s, 2 * s, -3 * s], unlit=True, shadows=False)]
        out.append(prop("Cloud %d" % k, [x, y, z], 0, puffs + [
            {"type": "Drift", "velocity": [2.5 + 1.5 * T["hash01"](k, 43), 0, 0], "wrapMin": -500, "wrapMax": 500}]))
    return out


def birds():
    """Two flocks circling over the park blocks, wings beating."""
    out = []
    for f, (cx, cz, radius) in enumerate([(-50.0, 50.0, 40.0), (100.0, -120.0, 55.0)]):
        for b in range(5):
            wing = {"name": "Wings", "components": [
                m("box", [1.1, 0.04, 0.22], (0.15, 0.15, 0.17, 1), [0, 0, 0], rotation=[0, 0, 0], shadows=False)]}
            out.append({"name": "Bird %d-%d" % (f, b),
                        "position": T["r3"]([cx + radius, 38 + 3 * b, cz]),
                        "components": [
                            m("box", [0.18, 0.14, 0.5], (0.2, 0.2, 0.22, 1), [0, 0, 0], shadows=False),
                            {"type": "Circle", "centre": T["r3"]([cx, 38 + 3 * b, cz]), "radius": radius + 3 * b,
                             "speed": 9.0 + b, "phase": round(b * 0.35 + f, 3), "flap": "Props/Birds/Bird %d-%d/Wings" % (f, b)}],
                        "children": [wing]})
    return out


def objects():
    lamps, benches = street_furniture()
    return {"name": "Props", "children": [
        {"name": "Bus Stops", "children": bus_stops()},
        {"name": "Lamps", "children": lamps},
        {"name": "Benches", "children": benches},
        {"name": "Parked Cars", "children": parked_cars()},
        {"name": "Cones", "children": cones()},
        {"name": "Fences", "children": fences()},
        {"name": "Conifers", "children": conifers()},
        {"name": "Clouds", "children": clouds()},
        {"name": "Birds", "children": birds()},
    ]}
