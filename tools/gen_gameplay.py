#!/usr/bin/env python3
"""Generates the driving level's data: the town of "Game Play", the ten buses and
the passenger template. The output is committed; a test runs this script again
and checks that the committed files are its current output.

    tools/gen_gameplay.py            write the files under data/
    tools/gen_gameplay.py --check    exit 1 if a committed file differs
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genout import dump_compact, write_or_check  # noqa: E402
import uikit  # noqa: E402
from uikit import BUTTON_SKIN, PANEL_SKIN, WHITE, stretch  # noqa: E402,F401
import gen_props  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# ---------------------------------------------------------------- the town
# A grid of streets: GRID x GRID intersections, BLOCK metres apart, roads along x
# and z. The road graph is the grid itself; bays sit in the middle of a street,
# in the right-hand lane, facing along the street.
GRID = 5
BLOCK = 100.0
ROAD_WIDTH = 14.0
LANE_OFFSET = 3.5          # right-hand lane centre from the road centre line
ORIGIN = -BLOCK * (GRID - 1) / 2

LEVELS = 15
# Level clock (s), cash a completed level hands to the results, earning target.
MISSION_TIMES = [240, 240, 240, 250, 250, 250, 260, 260, 260, 270, 270, 270, 480, 660, 720]
HTE = [500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000, 1050, 1200, 1350, 1500]
TARGETS = [100] * 12 + [200, 300, 300]


def node_pos(i, j):
    return [ORIGIN + i * BLOCK, 0.0, ORIGIN + j * BLOCK]


def node_id(i, j):
    return j * GRID + i


def r3(v):
    return [round(float(x), 4) for x in v]


def yaw_of(dx, dz):
    """Heading in degrees of a direction on the ground (0 = +z, 90 = +x)."""
    return round(math.degrees(math.atan2(dx, dz)) % 360.0, 4)


def street_bay(i, j, axis, sign):
    """A bay on the street leaving node (i, j) along axis ('x' or 'z') in direction
    sign, halfway to the next node, in the right-hand lane."""
    p = node_pos(i, j)
    if axis == "x":
        d = (sign, 0.0)
    else:
        d = (0.0, sign)
    mid = [p[0] + d[0] * BLOCK / 2, 0.0, p[2] + d[1] * BLOCK / 2]
    # Right-hand side of travel direction (dx, dz) is (dz, -dx).
    right = (d[1], -d[0])
    pos = [mid[0] + right[0] * LANE_OFFSET, 0.0, mid[2] + right[1] * LANE_OFFSET]
    return pos, yaw_of(*d), right


def parking_bays():
    """Twenty bays spread over the town; each entry is (pickup, dropoff)."""
    streets = []
    for j in range(GRID):
        for i in range(GRID - 1):
            streets.append((i, j, "x", 1.0))
            streets.append((i + 1, j, "x", -1.0))
    for i in range(GRID):
        for j in range(GRID - 1):
            streets.append((i, j, "z", 1.0))
            streets.append((i, j + 1, "z", -1.0))
    # A fixed, well-spread choice of streets (every seventh), deterministic.
    picked = [streets[(k * 7) % len(streets)] for k in range(40)]
    seen, unique = set(), []
    for s in picked:
        key = (s[0], s[1], s[2], s[3])
        if key not in seen:
            seen.add(key)
            unique.append(s)
    pickups = unique[:20]
    dropoffs = unique[20:40] if len(unique) >= 40 else list(reversed(unique[:20]))
    return [(street_bay(*pickups[k]), street_bay(*dropoffs[(k + 3) % len(dropoffs)])) for k in range(20)]


def passenger(idx, local):
    return {"prefab": "Passenger", "name": "Passenger %d" % idx, "position": r3(local)}


def bay_marker(name, tag, pos, yaw, parent_pos, parent_yaw, active):
    # Marker position is relative to the parking point (which sits at the pick-up bay).
    rel = rotate_y([pos[0] - parent_pos[0], 0.0, pos[2] - parent_pos[2]], -parent_yaw)
    return {
        "name": name,
        "active": active,
        "position": r3(rel),
        "rotation": [0, round((yaw - parent_yaw) % 360.0, 4), 0],
        "children": [{
            "name": "Bay",
            "tag": tag,
            "position": [0, 0.05, 0],
            "components": [
                {"type": "BoxCollider", "size": [4.0, 0.1, 9.0], "isTrigger": True},
                mesh("box", [4.0, 0.02, 9.0], BAY_COLOURS[tag], offset=[0, -0.02, 0], unlit=True, shadows=False),
                mesh("box", [3.4, 0.022, 8.4], [c * 0.8 for c in BAY_COLOURS[tag][:3]] + [1], offset=[0, -0.015, 0],
                     unlit=True, shadows=False),
                # An arrow on the road: the way to drive in.
                mesh("cone", [1.2, 0.03, 2.0], MARKING, offset=[0, -0.01, 2.2], rotation=[90, 0, 0], unlit=True,
                     shadows=False),
            ],
            "children": [{"name": "Sign", "position": [0, 6, 0],
                          "components": [mesh("cone", [1.6, 2.2, 1.6], BAY_COLOURS[tag], rotation=[180, 0, 0],
                                              unlit=True, shadows=False)]}],
        }],
    }


def rotate_y(v, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c]


def parking_point(k, pickup, dropoff):
    (ppos, pyaw, _), (dpos, dyaw, _) = pickup, dropoff
    name = "Parking Point %d" % (k + 1)
    here = "Parking Points/" + name
    drop = bay_marker("Drop-off", "EndPoint", dpos, dyaw, ppos, pyaw, False)
    # Where the passengers head once off the bus: into the block beside the drop-off bay.
    drop["children"].append({"name": "Away", "position": [25.0, 0.0, 0.0]})
    # One controller per passenger, listed so that the last to start (the one the bus's
    # back door takes in) is passenger 2, who waits nearest the door and gets there first.
    controllers = [{"type": "PassengerControllerScript",
                    "passenger": "%s/Passengers/Passenger %d" % (here, i),
                    "m_animatorObj": "%s/Passengers/Passenger %d" % (here, i),
                    "targettowardsHardle": here + "/Drop-off/Away",
                    "temporaryPosition": r3([PASSENGER_X, 0.0, z])} for i, z in enumerate(PASSENGER_Z)]
    return {
        "name": name,
        "active": False,
        "position": r3(ppos),
        "rotation": [0, pyaw, 0],
        "components": [{"type": "PassengerCue"}] + controllers,
        "children": [
            bay_marker("Pick-up", "StartPoint", ppos, pyaw, ppos, pyaw, False),
            drop,
            {
                "name": "Passengers",
                # On the pavement to the right of the bay, where each bus's
                # boarding paths begin.
                "children": [passenger(i, [PASSENGER_X, 0.0, z]) for i, z in enumerate(PASSENGER_Z)],
            },
        ],
    }


BAY_COLOURS = {"StartPoint": (1.0, 0.78, 0.1, 1), "EndPoint": (0.15, 0.55, 1.0, 1)}
PASSENGER_X = 7.5          # metres to the right of the bay centre line
PASSENGER_Z = [-2.0, 0.0, 2.0]


def spawn_points(bays):
    """Level n starts 35 m behind its own pick-up bay on levels 1..12, in its lane;
    levels 13..15 start at intersections."""
    out = []
    for lvl in range(LEVELS):
        if lvl < 12:
            (pos, yaw, _), _ = bays[lvl]
            a = math.radians(yaw)
            back = [pos[0] - math.sin(a) * 35.0, 0.5, pos[2] - math.cos(a) * 35.0]
            out.append({"name": "Spawn %d" % (lvl + 1), "position": r3(back), "rotation": [0, yaw, 0]})
        else:
            i, j = [(1, 1), (3, 3), (2, 2)][lvl - 12]
            p = node_pos(i, j)
            out.append({"name": "Spawn %d" % (lvl + 1), "position": r3([p[0] + LANE_OFFSET, 0.5, p[2]]),
                        "rotation": [0, 0, 0]})
    return out


def road_graph():
    nodes = [r3(node_pos(i, j)) for j in range(GRID) for i in range(GRID)]
    edges = []
    for j in range(GRID):
        for i in range(GRID):
            if i + 1 < GRID:
                edges.append([node_id(i, j), node_id(i + 1, j)])
            if j + 1 < GRID:
                edges.append([node_id(i, j), node_id(i, j + 1)])
    return nodes, edges


def mesh(kind, size, color, offset=(0, 0, 0), rotation=None, unlit=False, shadows=True, material=None,
         roughness=None):
    m = {"type": "MeshRenderer", "mesh": kind, "size": r3(size), "color": [round(c, 3) for c in color]}
    if material:
        m["material"] = material
    if roughness is not None:
        m["roughness"] = roughness
    if any(offset):
        m["offset"] = r3(offset)
    if rotation:
        m["rotation"] = r3(rotation)
    if unlit:
        m["unlit"] = True
    if not shadows:
        m["castShadows"] = False
    return m


def hash01(*xs):
    """Deterministic pseudo-random number in [0, 1) from integers."""
    h = 2166136261
    for x in xs:
        h = ((h ^ (x & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 0x5BD1E995) & 0xFFFFFFFF
    return (h ^ (h >> 15)) / 2.0 ** 32


ASPHALT = (0.22, 0.22, 0.24, 1)
PAVEMENT = (0.62, 0.62, 0.6, 1)
GRASS = (0.33, 0.55, 0.27, 1)
MARKING = (0.95, 0.95, 0.9, 1)
KERB = (0.78, 0.77, 0.74, 1)


def street_objects():
    objs = []
    span = BLOCK * (GRID - 1)
    for k in range(GRID):
        c = ORIGIN + k * BLOCK
        # One long strip per row and column of streets; crossings overlap.
        objs.append({"name": "Road X %d" % k, "position": [0, 0.01, c],
                     "components": [mesh("box", [span + ROAD_WIDTH, 0.02, ROAD_WIDTH], ASPHALT, shadows=False,
                                         material="asphalt", roughness=0.9)]})
        objs.append({"name": "Road Z %d" % k, "position": [c, 0.012, 0],
                     "components": [mesh("box", [ROAD_WIDTH, 0.02, span + ROAD_WIDTH], ASPHALT, shadows=False,
                                         material="asphalt", roughness=0.9)]})
        # Dashed centre lines between crossings.
        dashes = []
        for seg in range(GRID - 1):
            start = ORIGIN + seg * BLOCK + ROAD_WIDTH / 2 + 3
            n = 0
            while start + n * 6 + 3 < ORIGIN + (seg + 1) * BLOCK - ROAD_WIDTH / 2 - 2:
                a = start + n * 6
                dashes.append(mesh("box", [3, 0.01, 0.25], MARKING, offset=[a + 1.5, 0.03, c], unlit=True,
                                   shadows=False, material="paint"))
                dashes.append(mesh("box", [0.25, 0.01, 3], MARKING, offset=[c, 0.035, a + 1.5], unlit=True,
                                   shadows=False, material="paint"))
                n += 1
        objs.append({"name": "Markings %d" % k, "components": dashes})
    return objs


def solid(name, base, size):
    """A static box collider standing on the ground at `base` (its footprint centre)."""
    return {"name": name, "position": r3(base),
            "components": [{"type": "BoxCollider", "center": r3([0, size[1] / 2, 0]), "size": r3(size)}]}


def block_objects():
    """Pavements, buildings and trees inside each block of the grid."""
    objs = []
    inner = BLOCK - ROAD_WIDTH
    for bi in range(GRID - 1):
        for bj in range(GRID - 1):
            cx = ORIGIN + (bi + 0.5) * BLOCK
            cz = ORIGIN + (bj + 0.5) * BLOCK
            solids = []
            parts = [mesh("box", [inner, 0.15, inner], PAVEMENT, offset=[0, 0.075, 0], shadows=False,
                          material="paving", roughness=0.85),
                     mesh("box", [inner - 8, 0.05, inner - 8], GRASS, offset=[0, 0.17, 0], shadows=False,
                          material="grass", roughness=0.95)]
            # Kerb stones round the pavement's edge.
            for kx, kz, kw, kd in [(0, -inner / 2 + 0.15, inner, 0.3), (0, inner / 2 - 0.15, inner, 0.3),
                                   (-inner / 2 + 0.15, 0, 0.3, inner - 0.6), (inner / 2 - 0.15, 0, 0.3, inner - 0.6)]:
                parts.append(mesh("box", [kw, 0.18, kd], KERB, offset=[kx, 0.09, kz], shadows=False, material="kerb"))
            # Four buildings set back from the pavement, heights and colours varied.
            for q, (qx, qz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
                h = 8 + 26 * hash01(bi, bj, q)
                w = 16 + 8 * hash01(bj, bi, q, 7)
                d = 16 + 8 * hash01(q, bi, bj, 3)
                tint = 0.55 + 0.35 * hash01(bi, q, bj, 11)
                col = [tint, tint * (0.85 + 0.15 * hash01(q, 5)), tint * (0.75 + 0.2 * hash01(bi, 9)), 1]
                ox, oz = qx * (inner / 4), qz * (inner / 4)
                parts.append(mesh("box", [w, h, d], col, offset=[ox, h / 2 + 0.2, oz], material="facade",
                                  roughness=0.8))
                parts.append(mesh("box", [w + 0.4, 0.6, d + 0.4], [c * 0.7 for c in col[:3]] + [1],
                                  offset=[ox, h + 0.5, oz], material="roof", roughness=0.9))
                # Solid from the ground up, roof ledge included, so a bus stops at the wall.
                solids.append(solid("Building %d" % q, [ox, 0, oz], [w + 0.4, h + 0.8, d + 0.4]))
            # Trees along the pavement edge.
            for t in range(6):
                side = t % 4
                along = -inner / 2 + 8 + (inner - 16) * ((t * 37) % 100) / 100.0
                tx, tz = [(along, -inner / 2 + 2), (along, inner / 2 - 2), (-inner / 2 + 2, along),
                          (inner / 2 - 2, along)][side]
                parts.append(mesh("cylinder", [0.35, 3.0, 0.35], [0.4, 0.27, 0.15, 1], offset=[tx, 1.65, tz]))
                # The trunk is what a bus hits; the crown hangs above the bus roof line.
                solids.append(solid("Tree %d" % t, [tx, 0, tz], [0.5, 3.2, 0.5]))
                parts.append(mesh("sphere", [3.2, 3.2, 3.2], [0.2, 0.5 + 0.15 * hash01(t, bi), 0.2, 1],
                                  offset=[tx, 4.4, tz]))
            objs.append({"name": "Block %d-%d" % (bi, bj), "position": r3([cx, 0, cz]), "components": parts,
                         "children": solids})
    return objs


def town_geometry():
    extent = BLOCK * (GRID - 1) + 200
    objs = [{
        "name": "Ground",
        "tag": "Ground",
        "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [extent, 1.0, extent]},
                       mesh("box", [extent, 1.0, extent], GRASS, shadows=False, material="grass", roughness=0.95)],
    }, {
        "name": "Sun",
        "rotation": [50, -35, 0],
        "components": [{"type": "Light", "color": [1, 0.96, 0.88, 1], "intensity": 1.05, "ambient": 0.38}],
    }, {"name": "Streets", "children": street_objects()},
       {"name": "Blocks", "children": block_objects()},
       world_edge(extent), lake(), airfield(), pedestrians(), bus_depot(), town_props()]
    return objs


def town_props():
    gen_props.T.update({"mesh": mesh, "r3": r3, "hash01": hash01, "bays": parking_bays(), "GRID": GRID,
                        "BLOCK": BLOCK, "ORIGIN": ORIGIN, "ROAD_WIDTH": ROAD_WIDTH, "AIRFIELD": AIRFIELD,
                        "DEPOT": DEPOT, "LAKE_CENTRE": LAKE_CENTRE, "LAKE_SIZE": LAKE_SIZE})
    return gen_props.objects()


def world_edge(extent):
    """Invisible walls along the edge of the ground, so no bus drives off the world."""
    half, t, h = extent / 2, 2.0, 8.0
    walls = [("North", [0, 0, half - t / 2], [extent, h, t]), ("South", [0, 0, -half + t / 2], [extent, h, t]),
             ("East", [half - t / 2, 0, 0], [t, h, extent]), ("West", [-half + t / 2, 0, 0], [t, h, extent])]
    return {"name": "World Edge", "children": [solid(name, base, size) for name, base, size in walls]}


# ---------------------------------------------------------------- hazards
# Everything here stays off the road centre lines and away from the bays, so a
# careful driver (and the autopilot) never meets it.
WATER = "Water"
LAKE_CENTRE = [BLOCK * (GRID - 1) / 2 + 55, 0.0, 0.0]   # east of the outer road
LAKE_SIZE = [70.0, 120.0]
AIRFIELD = [-(BLOCK * (GRID - 1) / 2 + 60), 0.0, 0.0]  # west of the outer road
PLANE_ALTITUDE = 60.0
WATER_COLOUR = (0.12, 0.35, 0.6, 1)
# Pavement walks: (i, j, axis, side); a pedestrian walks to and fro along the
# pavement of the street leaving node (i, j) along axis, between 20 m and 36 m from
# the crossing, on the given side (+1 / -1) of the street.
WALKS = [(0, 1, "x", 1), (1, 2, "z", -1), (2, 1, "x", -1), (3, 3, "z", 1), (1, 0, "x", 1), (2, 3, "z", -1)]
WALK_OFFSET = ROAD_WIDTH / 2 + 3.3


SKIN = (0.92, 0.75, 0.6, 1)


def person(shirt, trousers, hair=(0.2, 0.13, 0.08, 1), path=""):
    """A person about 1.85 m tall: torso and head on the object itself, legs and arms
    as children pivoting at hip and shoulder, swung by a WalkCycle. `path` is the
    object's own path in a scene file ("" in a template). Returns the components and
    the children."""
    def leg(name, x):
        return {"name": name, "position": [x, 0.92, 0], "components": [
            mesh("box", [0.2, 0.86, 0.22], trousers, offset=[0, -0.43, 0]),
            mesh("box", [0.21, 0.1, 0.32], (0.1, 0.08, 0.07, 1), offset=[0, -0.87, 0.05])]}

    def arm(name, x):
        return {"name": name, "position": [x, 1.56, 0], "components": [
            mesh("box", [0.14, 0.62, 0.16], shirt, offset=[0, -0.3, 0]),
            mesh("sphere", [0.13, 0.14, 0.13], SKIN, offset=[0, -0.66, 0])]}

    comps = [mesh("box", [0.5, 0.7, 0.3], shirt, offset=[0, 1.25, 0]),
             mesh("box", [0.46, 0.14, 0.28], trousers, offset=[0, 0.92, 0]),
             mesh("cylinder", [0.13, 0.1, 0.13], SKIN, offset=[0, 1.63, 0]),
             mesh("sphere", [0.3, 0.34, 0.3], SKIN, offset=[0, 1.8, 0]),
             mesh("sphere", [0.32, 0.2, 0.32], hair, offset=[0, 1.9, -0.02]),
             {"type": "WalkCycle", "leftLeg": path + "Left Leg", "rightLeg": path + "Right Leg",
              "leftArm": path + "Left Arm", "rightArm": path + "Right Arm"}]
    children = [leg("Left Leg", -0.12), leg("Right Leg", 0.12), arm("Left Arm", -0.33), arm("Right Arm", 0.33)]
    return comps, children


# Shirt, trousers, hair: the people about town.
PEDESTRIAN_LOOKS = [((0.3, 0.6, 0.85, 1), (0.25, 0.3, 0.3, 1), (0.2, 0.13, 0.08, 1)),
                    ((0.85, 0.25, 0.45, 1), (0.15, 0.15, 0.2, 1), (0.55, 0.35, 0.15, 1)),
                    ((0.95, 0.8, 0.2, 1), (0.3, 0.25, 0.2, 1), (0.08, 0.07, 0.06, 1)),
                    ((0.25, 0.6, 0.35, 1), (0.55, 0.5, 0.4, 1), (0.85, 0.8, 0.7, 1)),
                    ((0.9, 0.9, 0.92, 1), (0.2, 0.3, 0.55, 1), (0.35, 0.2, 0.1, 1)),
                    ((0.55, 0.3, 0.75, 1), (0.1, 0.1, 0.1, 1), (0.75, 0.55, 0.25, 1))]


def pedestrian_model(path, k=0):
    shirt, trousers, hair = PEDESTRIAN_LOOKS[k % len(PEDESTRIAN_LOOKS)]
    comps, limbs = person(shirt, trousers, hair, path=path + "/")
    if k % 3 == 1:     # a cap
        comps.append(mesh("cylinder", [0.34, 0.1, 0.34], shade(trousers, 1.2), offset=[0, 1.97, 0]))
        comps.append(mesh("box", [0.26, 0.03, 0.16], shade(trousers, 1.2), offset=[0, 1.93, 0.2]))
    if k % 3 == 2:     # a bag over the shoulder
        comps.append(mesh("box", [0.12, 0.36, 0.32], (0.4, 0.25, 0.12, 1), offset=[-0.32, 1.05, 0]))
    return comps, limbs


def pedestrians():
    walks, people = [], []
    for k, (i, j, axis, side) in enumerate(WALKS):
        p = node_pos(i, j)
        if axis == "x":
            a = [p[0] + 20, 0.2, p[2] + side * WALK_OFFSET]
            b = [p[0] + 36, 0.2, p[2] + side * WALK_OFFSET]
        else:
            a = [p[0] + side * WALK_OFFSET, 0.2, p[2] + 20]
            b = [p[0] + side * WALK_OFFSET, 0.2, p[2] + 36]
        mid = [(a[0] + b[0]) / 2, 0.2, (a[2] + b[2]) / 2]
        walks.append({"name": "Walk %d" % k,
                      "components": [{"type": "SplinePath", "points": [r3(a), r3(mid), r3(b)]}]})
        looks, limbs = pedestrian_model("Pedestrians/Pedestrian %d" % k, k)
        people.append({
            "name": "Pedestrian %d" % k, "tag": "Passengers", "position": r3(a),
            "components": [{"type": "RigidBody", "mass": 70, "isKinematic": True},
                           {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.4]},
                           {"type": "SplineFollower", "spline": "Pedestrians/Walks/Walk %d" % k, "speed": 1.3,
                            "endBehavior": 1, "useRigidBody": True, "distance": round(7.0 * k % 20, 3)},
                           {"type": "HornListener"}, {"type": "KnockBack"}]
            + looks,
            "children": limbs})
    return {"name": "Pedestrians", "children": [{"name": "Walks", "children": walks}] + people}


def lake():
    cx, _, cz = LAKE_CENTRE
    w, d = LAKE_SIZE
    return {"name": "Lake", "children": [
        {"name": "Water", "tag": WATER, "position": r3([cx, 0.0, cz]),
         "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [w, 2.0, d], "isTrigger": True},
                        {"type": "WaterSplash"},
                        mesh("box", [w, 0.04, d], WATER_COLOUR, offset=[0, 0.03, 0], shadows=False, material="water",
                             roughness=0.1)]},
        {"name": "Shore", "position": r3([cx, 0.0, cz]),
         "components": [mesh("box", [w + 6, 0.02, d + 6], (0.76, 0.7, 0.5, 1), offset=[0, 0.01, 0], shadows=False,
                             material="sand", roughness=0.95)]},
        # The quay at the north end: a passenger who falls off it ends the level.
        {"name": "Quay Edge", "position": r3([cx, 0.0, cz + d / 2 + 8]),
         "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [w, 2.0, 4.0], "isTrigger": True},
                        {"type": "End"},
                        mesh("box", [w, 0.3, 4.0], (0.45, 0.42, 0.4, 1), offset=[0, 0.15, 0], shadows=False,
                             material="paving")]},
    ]}


def airfield():
    ax, _, az = AIRFIELD
    # The plane circles the field; the circuit is a closed path.
    circuit = []
    for n in range(8):
        ang = math.radians(n * 45)
        circuit.append(r3([ax + 12 * math.cos(ang), PLANE_ALTITUDE, az + 70 * math.sin(ang)]))
    return {"name": "Airfield", "children": [
        {"name": "Runway", "tag": "Terr", "position": r3([ax, -0.45, az]),
         # Deep enough that a falling plane cannot pass through it in one step.
         "components": [{"type": "BoxCollider", "center": [0, -2.5, 0], "size": [40.0, 6.0, 180.0]},
                        mesh("box", [40.0, 1.0, 180.0], (0.3, 0.3, 0.32, 1), shadows=False)]},
        {"name": "Circuit", "components": [{"type": "SplinePath", "points": circuit, "closed": True}]},
        {"name": "Jet Plane", "position": circuit[0],
         # A real body: the follower flies it round the circuit, and a plane that
         # leaves it (its follower stopped) falls, hits the runway and explodes.
         "components": [{"type": "RigidBody", "mass": 20000},
                        {"type": "BoxCollider", "size": [14.0, 3.0, 16.0]},
                        {"type": "SplineFollower", "spline": "Airfield/Circuit", "speed": 25, "rotateYOnly": False,
                         "useRigidBody": True},
                        {"type": "OnBlast", "object": "Explosion", "emit_object": "Airfield/Jet Plane",
                         "jetPlane": "Airfield/Jet Plane", "fors": 10}] + jet_model()},
        # A fuel depot beside the runway: driving into it blows it up.
        {"name": "Fuel Depot", "position": r3([ax + 35, 0.0, az + 60]),
         "components": [{"type": "BoxCollider", "center": [0, 2, 0], "size": [14.0, 4.0, 14.0], "isTrigger": True},
                        {"type": "BlastScript", "object": "Explosion", "emit_object": "Airfield/Fuel Depot",
                         "jetPlane": "Airfield/Jet Plane", "fors": 10},
                        mesh("cylinder", [5.0, 4.0, 5.0], (0.85, 0.5, 0.1, 1), offset=[-3, 2, 0]),
                        mesh("cylinder", [4.0, 3.0, 4.0], (0.85, 0.5, 0.1, 1), offset=[3.5, 1.5, 2])]},
        # The landing zone at the head of the runway.
        {"name": "Landing Zone", "position": r3([ax, 0.0, az - 70]),
         "components": [{"type": "BoxCollider", "center": [0, 1.5, 0], "size": [30.0, 3.0, 30.0], "isTrigger": True},
                        {"type": "Planeland"},
                        mesh("box", [30.0, 0.02, 30.0], (0.95, 0.85, 0.15, 1), offset=[0, 0.07, 0], unlit=True,
                             shadows=False)]},
    ]}


def jet_model():
    """A twin-engined airliner, nose along +z: fuselage with nose and tail cones,
    cockpit glass and a row of windows, swept wings with engines on pylons, a swept
    fin and tailplane."""
    hull, grey, dark, glass = (0.93, 0.94, 0.96, 1), (0.7, 0.72, 0.76, 1), (0.2, 0.21, 0.24, 1), (0.1, 0.14, 0.2, 1)
    red = (0.8, 0.1, 0.12, 1)
    parts = [
        mesh("cylinder", [1.9, 13.0, 1.9], hull, rotation=[90, 0, 0]),
        mesh("cone", [1.9, 3.2, 1.9], hull, offset=[0, 0, 8.1], rotation=[90, 0, 0]),
        mesh("cone", [1.9, 3.6, 1.9], hull, offset=[0, 0.25, -8.3], rotation=[-90, 0, 0]),
        mesh("box", [1.3, 0.45, 1.0], glass, offset=[0, 0.55, 7.4], rotation=[-18, 0, 0]),
        mesh("box", [1.96, 0.18, 11.0], glass, offset=[0, 0.35, -0.2]),     # cabin windows
        mesh("box", [1.94, 0.22, 14.0], red, offset=[0, -0.12, -0.2]),      # cheat line
    ]
    for side in (-1, 1):
        # Swept main wing in two pieces, thicker at the root.
        parts.append(mesh("box", [4.2, 0.3, 3.4], grey, offset=[side * 2.6, -0.45, 0.3], rotation=[0, side * 22, 0]))
        parts.append(mesh("box", [4.6, 0.2, 2.2], grey, offset=[side * 6.4, -0.3, -1.4], rotation=[0, side * 22, 0]))
        parts.append(mesh("box", [0.1, 0.6, 0.5], red, offset=[side * 8.5, 0.05, -2.3], rotation=[0, 0, side * -15]))
        # Engine on its pylon under the inner wing.
        ex = side * 3.4
        parts.append(mesh("box", [0.18, 0.5, 1.6], grey, offset=[ex, -0.8, 0.6]))
        parts.append(mesh("cylinder", [1.0, 2.8, 1.0], (0.82, 0.83, 0.86, 1), offset=[ex, -1.25, 1.0],
                          rotation=[90, 0, 0]))
        parts.append(mesh("cylinder", [0.8, 0.08, 0.8], dark, offset=[ex, -1.25, 2.42], rotation=[90, 0, 0]))
        parts.append(mesh("cone", [0.7, 0.8, 0.7], dark, offset=[ex, -1.25, -0.75], rotation=[-90, 0, 0]))
        # Tailplane.
        parts.append(mesh("box", [3.0, 0.16, 1.5], grey, offset=[side * 1.7, 0.45, -8.4], rotation=[0, side * 28, 0]))
    parts.append(mesh("box", [0.2, 2.4, 1.6], red, offset=[0, 1.8, -8.7], rotation=[-32, 0, 0]))   # fin
    parts.append(mesh("box", [0.2, 1.2, 2.2], red, offset=[0, 1.05, -8.1], rotation=[-32, 0, 0]))  # fin root
    return parts


DEPOT = [BLOCK * (GRID - 1) / 2 + 40, 0.0, -(BLOCK * (GRID - 1) / 2 - 50)]  # east of the outer road


def bus_depot():
    """A depot shed east of town whose doors open when a bus drives up to them."""
    dx, _, dz = DEPOT
    leaf = lambda name, x, angle: {
        "name": name, "position": r3([x, 0.0, -10.0]),
        "components": [{"type": "Animator", "enabled": False}, {"type": "DoorSwing", "openAngle": angle},
                       mesh("box", [4.0, 5.0, 0.2], (0.55, 0.2, 0.15, 1), offset=[2.0 if angle < 0 else -2.0, 2.5, 0])]}
    return {"name": "Bus Depot", "position": r3([dx, 0.0, dz]), "children": [
        {"name": "Shed", "components": [
            mesh("box", [10.0, 6.0, 0.4], (0.7, 0.7, 0.72, 1), offset=[-9.0, 3.0, 10.0]),
            mesh("box", [0.4, 6.0, 20.0], (0.7, 0.7, 0.72, 1), offset=[-4.2, 3.0, 0.0]),
            mesh("box", [0.4, 6.0, 20.0], (0.7, 0.7, 0.72, 1), offset=[4.2, 3.0, 0.0]),
            mesh("box", [8.8, 0.4, 20.4], (0.5, 0.5, 0.55, 1), offset=[0.0, 6.2, 0.0])],
         "children": [solid("Back Wall", [-9.0, 0, 10.0], [10.0, 6.0, 0.4]),
                      solid("Left Wall", [-4.2, 0, 0.0], [0.4, 6.0, 20.0]),
                      solid("Right Wall", [4.2, 0, 0.0], [0.4, 6.0, 20.0])]},
        leaf("Left Door", -4.0, -100), leaf("Right Door", 4.0, 100),
        {"name": "Door Trigger", "position": [0.0, 0.0, -16.0],
         "components": [{"type": "BoxCollider", "center": [0, 1.5, 0], "size": [10.0, 3.0, 8.0], "isTrigger": True},
                        {"type": "DoorAnim", "D1": "Bus Depot/Left Door", "D2": "Bus Depot/Right Door"}]},
    ]}


def explosion_template():
    """A fuel blast: a cluster of fireballs, a white flash at the core, burning debris
    thrown out, and smoke puffs that rise above it; ExplosionEffect animates them."""
    fire, bits, smoke, kids = [], [], [], []
    balls = [([0, 2.0, 0], 9.0), ([3.0, 3.0, 1.2], 6.5), ([-2.8, 2.6, -1.5], 7.0), ([1.0, 5.0, -2.2], 6.0),
             ([-1.6, 4.6, 2.4], 5.5), ([2.4, 1.4, -2.6], 5.0), ([-3.2, 1.2, 2.0], 4.5), ([0, 1.2, 0], 5.0)]
    for i, (off, d) in enumerate(balls):
        name = "Fireball %d" % i
        kids.append({"name": name, "position": off, "scale": [d, d * 0.9, d],
                     "components": [mesh("sphere", [1, 1, 1], (1.0, 0.6, 0.15, 1), unlit=True, shadows=False)]})
        fire.append(name)
    for i in range(14):
        a = math.radians(i * (360 / 14) + 10)
        name = "Debris %d" % i
        size = [0.35 + 0.3 * hash01(i, 1), 0.25 + 0.2 * hash01(i, 2), 0.5 + 0.5 * hash01(i, 3)]
        kids.append({"name": name, "position": r3([math.sin(a) * 1.5, 1.0 + 0.5 * (i % 3), math.cos(a) * 1.5]),
                     "components": [mesh("box", size, (0.16, 0.14, 0.13, 1), shadows=False)]})
        bits.append(name)
    for i in range(8):
        name = "Smoke %d" % i
        d = 6.0 + 2.0 * (i % 3)
        kids.append({"name": name, "position": r3([1.8 * math.sin(i * 2.1), 4.0 + 0.6 * i, 1.8 * math.cos(i * 2.1)]),
                     "scale": [d, d * 0.8, d],
                     "components": [mesh("sphere", [1, 1, 1], (0.22, 0.2, 0.19, 1), shadows=False)]})
        smoke.append(name)
    return {
        "name": "Explosion",
        "components": [{"type": "RigidBody", "mass": 1, "useGravity": False},
                       {"type": "ExplosionEffect", "fireballs": fire, "debris": bits, "smoke": smoke,
                        "debrisSpeed": 10}],
        "children": kids,
    }


def ui_rect(name, pos=(0, 0, 0), size=(200, 60), anchor=(0.5, 0.5), active=True, extra=None, children=None):
    """uikit's rect, centred on its pivot; extra: the components after the RectTransform."""
    return uikit.rect(name, pos[:2], size, anchor, active=active, comps=extra, children=children)


def text(value, size=32, color=WHITE, fit=True, face=None):
    """The HUD's texts (uikit's) leave the alignment to the component unless centred."""
    return uikit.text(value, size, color, align=None, fit=fit, face=face)


def title_text(value, size, color=WHITE):
    """A pause or dialog title, or a banner over the level: the display face."""
    return text(value, size, color, face=uikit.TITLE)


def fit(margin=16):
    """Shrinks a panel into the screen on a small or narrow window."""
    return {"type": "ScaleToFit", "margin": [margin, margin], "maxScale": 1}


def centred(t):
    t["alignment"] = 1
    return t


# The HUD shares the menus' skin (uikit's BUTTON_SKIN, PANEL_SKIN); captions that
# have an icon of their own show the icon.
ICONS = {"II": "pause", "<<": "rewind", "VIEW": "view", "HORN": "horn", "<": "left", ">": "right"}


def skin_image(color, skin=None):
    return uikit.image(color, **(skin or BUTTON_SKIN))


def caption(label, size, font, label_size=None):
    """The caption of a button: its icon, or its words."""
    if label in ICONS:
        side = round(min(size) * 0.56)
        return ui_rect("Icon", size=(side, side), extra=[{"type": "Image", "color": [1, 1, 1, 1], "shape": ICONS[label]}])
    return stretch(ui_rect("Label", size=(0, 0), extra=[centred(text(label, font))]))


def hood_button(name, pos, size, label, method, anchor=(0.5, 0.5), color=(0.15, 0.45, 0.8, 1), back=False):
    """back: the back key presses it while it is the top one that can be pressed."""
    return ui_rect(name, pos, size, anchor, extra=[
        skin_image(color),
        {"type": "Button", "onClick": [{"target": "Level", "component": "HoodScript", "method": method}]},
    ] + ([{"type": "BackKey"}] if back else []), children=[caption(label, size, 32)])


def pause_menu():
    # The dimming covers the whole window, whatever its shape.
    return stretch(ui_rect("Pause Menu", size=(0, 0), active=False, extra=[
        {"type": "Image", "color": [0, 0, 0, 0.6]}], children=[
        ui_rect("Title", (0, 200, 0), (600, 90), extra=[centred(title_text("Paused", 64))]),
        hood_button("Resume", (0, 60, 0), (360, 90), "Resume", "ResumeFun", back=True),
        hood_button("Restart", (0, -50, 0), (360, 90), "Restart", "RestartFun"),
        hood_button("Home", (0, -160, 0), (360, 90), "Home", "MenuFun"),
        hood_button("Exit", (0, -270, 0), (360, 70), "Level selection", "ExitFun", color=(0.4, 0.4, 0.45, 1)),
    ]))


def exit_dialog():
    # A backdrop over the whole window keeps the pause menu behind it from taking presses.
    return stretch(ui_rect("Exit Dialog", size=(0, 0), active=False, extra=[
        {"type": "Image", "color": [0, 0, 0, 0.45]}], children=[
        ui_rect("Box", size=(700, 320), extra=[skin_image((0.1, 0.1, 0.15, 0.95), PANEL_SKIN), fit()], children=[
            ui_rect("Question", (0, 70, 0), (660, 90), extra=[centred(title_text("Leave this level?", 44))]),
            hood_button("Yes", (-150, -70, 0), (240, 90), "Yes", "Yes", color=(0.7, 0.15, 0.15, 1)),
            hood_button("No", (150, -70, 0), (240, 90), "No", "No", back=True),
        ])]))


# The tutorial's ten hints, in order: field stem, the HUD widget it reveals (path
# under HUD/), where that widget sits (anchor, position, size), the hint's own field,
# its hide operation and its text.
TUTORIAL_ROWS = [
    ("map", "Map", (1, 0), (-120, 120), (200, 200), "mapIndicator", "hideMapIndicator", "Your map"),
    ("timmer", "Clock", (0.5, 1), (0, -40), (240, 70), "timmerIndicator", "hideTimeIndicator", "Time left"),
    ("pauseBtn", "Pause", (0, 1), (70, -50), (90, 70), "pauseBtnIndicator", "hidePauseIndicator", "Pause"),
    ("camera", "Controls/Camera", (0, 1), (75, -130), (110, 70), "cameraIndicator", "hideCameraCountIndicator",
     "Change view"),
    ("horn", "Controls/Horn", (0, 1), (75, -210), (110, 70), "hornIndicator", "hideHornIndicator", "Horn"),
    ("race", "Controls/Accelerator", (1, 0), (-110, 340), (130, 170), "raceButtonIndicator", "hideRaceIndicator",
     "Hold to drive"),
    ("brake", "Controls/Brake", (1, 0), (-250, 300), (130, 130), "brakeIndicator", "hideBrakeIndicator",
     "Brake / reverse"),
    ("left", "Controls/Steer Buttons/Left", (0, 0), (110, 380), (130, 120), "leftButtonIndicator", "hideLeftIndicator",
     "Steer left"),
    ("right", "Controls/Steer Buttons/Right", (0, 0), (270, 380), (130, 120), "rightButtonIndicator", "hideRightIndicator",
     "Steer right"),
    ("pick", "Controls/Pick and Drop", (0.5, 1), (0, -120), (440, 56), "pickIndicator", "hidePickIndicator",
     "Drive to this bay and park in it"),
]
ROW = {r[0]: r for r in TUTORIAL_ROWS}


def row_rect(stem):
    _, path, anchor, pos, size, _, _, _ = ROW[stem]
    return path.split("/")[-1], (pos[0], pos[1], 0), size, anchor


def drive_button(stem, label, button, color, extra=()):
    name, pos, size, anchor = row_rect(stem)
    return ui_rect(name, pos, size, anchor, extra=[
        skin_image(color), {"type": "DriveButton", "button": button}] + list(extra),
        children=[caption(label, size, 30, (size[0], 60))])


def tap_button(stem, label, target, component, method, color=(0.15, 0.45, 0.8, 1), extra=()):
    name, pos, size, anchor = row_rect(stem)
    return ui_rect(name, pos, size, anchor, extra=[
        skin_image(color),
        {"type": "Button", "onClick": [{"target": target, "component": component, "method": method}]}] + list(extra),
        children=[caption(label, size, 26)])


def tutorial_overlay():
    """The hints only: each points at the HUD's own widget, which the tutorial shows
    with its hint."""
    children, fields = [], {}
    for stem, path, anchor, pos, size, hint, hide, words in TUTORIAL_ROWS:
        hname = "Hint " + path.split("/")[-1]
        # Beside its widget, toward the middle of the screen; tapping it moves on.
        gap = size[1] / 2 + 48
        hy = pos[1] + (-gap if anchor[1] == 1 else gap)
        hx = pos[0] + (90 if anchor[0] == 0 else -90 if anchor[0] == 1 else 0)
        width = max(240, 14 * len(words) + 40)
        children.append(ui_rect(hname, (hx, hy, 0), (width, 70), anchor, active=False, extra=[
            skin_image((1, 0.85, 0.1, 0.95)),
            {"type": "Button", "onClick": [{"target": "HUD/Tutorial", "component": "Tutorial", "method": hide}]}],
            children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(text(words + "  >", 26, (0, 0, 0, 1)))]))]))
        fields[stem] = "HUD/" + path
        fields[hint] = "HUD/Tutorial/" + hname
    children.append(ui_rect("Skip", (-90, -120, 0), (150, 70), (1, 1), extra=[
        skin_image((0.4, 0.4, 0.45, 0.95)),
        {"type": "Button", "onClick": [{"target": "HUD/Tutorial", "component": "Tutorial", "method": "OnSkip"}]}],
        children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(text("Skip", 32))]))]))
    children.append({"name": "Click", "components": [{"type": "AudioSource", "clip": "click"}]})
    comp = {"type": "Tutorial", "tutorial": "HUD/Tutorial", "mainControl": "HUD/Controls",
            "audioSource": "HUD/Tutorial/Click"}
    comp.update(fields)
    return stretch(ui_rect("Tutorial", active=False, size=(0, 0), extra=[comp], children=children))


# Distance behind, height: the first is the start view; the last looks down on the
# bus from above, for lining up in a bay.
CAMERA_VIEWS = [[17, 6.5, 0], [11, 4.0, 0], [26, 12, 0], [3, 34, 0]]


def fade_panel(name, kind):
    return stretch(ui_rect(name, size=(0, 0), active=False, extra=[
        {"type": "Image", "color": [0, 0, 0, 1]},
        {"type": kind, "splashImage": "HUD/" + name, "timeforfadeIn": 0.5, "timeforfadeOut": 0.5},
    ]))


WHEEL_SEGMENTS = 24
WHEEL_RADIUS = 96      # canvas units, to the middle of the rim
WHEEL_RIM = 18         # thickness of the rim


def wheel_rim():
    """A ring of short turned strips, long enough to close the gaps between them."""
    seg_len = round(2 * math.pi * WHEEL_RADIUS / WHEEL_SEGMENTS + 4, 2)
    out = []
    for k in range(WHEEL_SEGMENTS):
        a = 2 * math.pi * k / WHEEL_SEGMENTS
        pos = (round(WHEEL_RADIUS * math.cos(a), 3), round(WHEEL_RADIUS * math.sin(a), 3), 0)
        seg = ui_rect("Rim %d" % k, pos, (WHEEL_RIM, seg_len),
                      extra=[{"type": "Image", "color": [0.16, 0.16, 0.18, 1]}])
        seg["rotation"] = [0, 0, round(math.degrees(a), 3)]
        out.append(seg)
    return out


def wheel_spoke(name, angle, length):
    """A spoke from the hub out to the rim at `angle` degrees (0 = right, counter-clockwise)."""
    a = math.radians(angle)
    mid = length / 2 + 10
    o = ui_rect(name, (round(mid * math.cos(a), 3), round(mid * math.sin(a), 3), 0), (length, 16),
                extra=[{"type": "Image", "color": [0.62, 0.62, 0.66, 1]}])
    o["rotation"] = [0, 0, angle]
    return o


def steering_wheel():
    # The rim turns with everything on it; the square behind it catches the pointer
    # wherever the rim is, and is all but clear so the wheel reads as round.
    spoke = WHEEL_RADIUS - 18
    rim = ui_rect("Rim", size=(220, 220), children=wheel_rim() + [
        wheel_spoke("Spoke Left", 180, spoke),
        wheel_spoke("Spoke Right", 0, spoke),
        wheel_spoke("Spoke Down", 270, spoke),
        ui_rect("Hub", size=(46, 46), extra=[{"type": "Image", "color": [0.3, 0.3, 0.33, 1]}]),
        ui_rect("Top", (0, WHEEL_RADIUS, 0), (14, WHEEL_RIM + 4), extra=[{"type": "Image", "color": [0.9, 0.2, 0.15, 1]}]),
    ])
    return ui_rect("Wheel", (270, 410, 0), (240, 240), (0, 0), active=False, extra=[
        {"type": "Image", "color": [0, 0, 0, 0.08]},
        {"type": "SteeringWheel", "wheel": "HUD/Controls/Wheel/Rim", "maxAngle": 450, "returnSpeed": 720}],
        children=[rim])


def hud():
    off = (-2000, 0, 0)
    return {
        "name": "HUD",
        # 720 canvas units on the window's shorter side, whichever way it is held.
        "components": [{"type": "RectTransform", "sizeDelta": [1280, 720]},
                       {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                        "matchShorterSide": True}],
        "children": [
            # The clock at the top, the bay banner below it and the passenger timer
            # below that: none of the three ever covers another.
            ui_rect("Clock", (0, -40, 0), (240, 70), (0.5, 1), extra=[
                centred(text(" 4:00", 44)), {"type": "bubbleEffect", "enabled": False}]),
            ui_rect("Earning", (-112, -40, 0), (200, 60), (1, 1), extra=[dict(text("0", 36), alignment=2)]),
            ui_rect("Passenger Timer", (0, -185, 0), (360, 50), (0.5, 1), active=False, extra=[
                centred(text("00:00 sec", 30)), {"type": "bubbleEffect", "enabled": False}]),
            ui_rect("Passenger Missed", off, (700, 160), extra=[skin_image((0.1, 0.1, 0.1, 0.85), PANEL_SKIN), fit()],
                    children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(text("Passenger missed!", 40))]))]),
            ui_rect("Passenger Lost", off, (700, 160), extra=[skin_image((0.5, 0.05, 0.05, 0.9), PANEL_SKIN), fit()],
                    children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(text("Passenger lost!", 40))]))]),
            # The parking gauge: a glow while aligned, a frame, the fill, and the sign
            # that asks for a straighter line.
            ui_rect("Parking Glow", (0, 120, 0), (476, 96), (0.5, 0), active=False, extra=[
                skin_image((0.35, 1.0, 0.45, 0.55), {"cornerRadius": 40, "softEdge": 36})]),
            ui_rect("Parking Frame", (0, 120, 0), (440, 60), (0.5, 0), active=False, extra=[
                skin_image((0.06, 0.08, 0.1, 0.85), {"cornerRadius": 18, "shadow": 10})], children=[
                ui_rect("Track", size=(420, 40), extra=[skin_image((0.2, 0.23, 0.27, 1), {"cornerRadius": 12})])]),
            ui_rect("Parking Fill", (0, 120, 0), (420, 40), (0.5, 0), active=False, extra=[
                {"type": "Image", "color": [0.2, 0.9, 0.3, 1], "fillAmount": 0, "fillMethod": 0, "cornerRadius": 12}]),
            ui_rect("Straighten Up", (0, 196, 0), (360, 64), (0.5, 0), active=False, extra=[
                skin_image((1.0, 0.78, 0.1, 0.97), PANEL_SKIN)], children=[
                ui_rect("Icon", (-140, 0, 0), (40, 40), extra=[{"type": "Image", "color": [0.08, 0.08, 0.1, 1],
                                                               "shape": "restart"}]),
                ui_rect("Label", (20, 0, 0), (300, 56), extra=[centred(text("Straighten up", 34, (0.08, 0.08, 0.1, 1)))])]),
            ui_rect("Parking Feel", extra=[{"type": "ParkingGauge", "fill": "HUD/Parking Fill",
                                            "frame": "HUD/Parking Frame", "glow": "HUD/Parking Glow",
                                            "straighten": "HUD/Straighten Up"}]),
            # Stretched over the whole canvas, so the pedals keep to the screen's edges on a
            # tall phone as well as a wide one.
            stretch(ui_rect("Controls", size=(0, 0), extra=[
                {"type": "CanvasGroup"},
                # Shows the steering of the chosen style: arrows, wheel, or neither for tilt.
                {"type": "SteeringControls", "steerButtons": "HUD/Controls/Steer Buttons",
                 "wheel": "HUD/Controls/Wheel"}], children=[
                drive_button("race", "GAS", 0, (0.2, 0.75, 0.3, 0.85), extra=[{"type": "CameraShakerOnGas"}]),
                drive_button("brake", "BRAKE", 1, (0.8, 0.2, 0.15, 0.85)),
                stretch(ui_rect("Steer Buttons", size=(0, 0), children=[
                    drive_button("left", "<", 2, (0.15, 0.45, 0.8, 0.85)),
                    drive_button("right", ">", 3, (0.15, 0.45, 0.8, 0.85))])),
                steering_wheel(),
                tap_button("camera", "VIEW", "HUD/Controls/Camera", "CameraSwitch", "NextView", extra=[
                    {"type": "CameraSwitch", "follow": "Main Camera", "views": CAMERA_VIEWS}]),
                tap_button("horn", "HORN", "Level", "HoodScript", "HornFun", color=(0.85, 0.6, 0.1, 1)),
                # Goes with the controls, so the cut-scenes hide it with them.
                ui_rect("Pick and Drop", *row_rect("pick")[1:], extra=[
                    skin_image((0, 0, 0, 0.45), {"cornerRadius": 14}),
                    {"type": "BayFinder", "label": "HUD/Controls/Pick and Drop/Label"}],
                    children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(text("", 28, (1, 0.9, 0.3, 1)))]))]),
            ])),
            ui_rect("Dollar", (0, -1000, 0), (120, 120), extra=[text("$", 96, (1, 0.85, 0.1, 1))]),
            ui_rect("Good Job", off, (600, 160), extra=[skin_image((0.1, 0.5, 0.1, 0.9), PANEL_SKIN), fit()],
                    children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(title_text("Good job!", 48))]))]),
            ui_rect("Level Complete", off, (760, 200), extra=[skin_image((0.1, 0.3, 0.7, 0.95), PANEL_SKIN), fit()],
                    children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(title_text("Level complete!", 56))]))]),
            ui_rect("Level Failed", off, (760, 200), extra=[skin_image((0.6, 0.08, 0.08, 0.95), PANEL_SKIN), fit()],
                    children=[stretch(ui_rect("Label", size=(0, 0), extra=[centred(title_text("Level failed!", 56))]))]),
            # The town, north up; the map lays out its streets and moves its markers itself.
            ui_rect("Map", (-120, 120, 0), (200, 200), (1, 0), extra=[
                skin_image((0.05, 0.08, 0.1, 0.6), {"cornerRadius": 12, "shadow": 8}),
                {"type": "MiniMap", "roads": "Level", "roadWidth": ROAD_WIDTH, "roadColor": [0.78, 0.78, 0.82, 1],
                 "busColor": [0.2, 0.6, 1, 1], "pickUpColor": [1, 0.85, 0.1, 1], "dropOffColor": [0.2, 0.95, 0.35, 1]}]),
            tutorial_overlay(),
            hood_button("Pause", (70, -50, 0), (90, 70), "II", "pauseFunction", anchor=(0, 1), back=True),
            ui_rect("Save Me", (110, 210, 0), (150, 150), (0, 0), extra=[skin_image((0, 0, 0, 0.4), {"cornerRadius": 75})],
                    children=[ui_rect("Fill", size=(150, 150), extra=[
                        {"type": "Image", "color": [0.95, 0.75, 0.15, 0.9], "fillAmount": 1, "fillMethod": 2,
                         "cornerRadius": 75}])]),
            ui_rect("Rewind", (110, 210, 0), (110, 110), (0, 0), extra=[
                skin_image((0.15, 0.45, 0.8, 1), {"cornerRadius": 55, "shadow": 10}),
                {"type": "Button", "onClick": [{"target": "Level", "component": "TimeBody", "method": "StartRewindGP"}]}],
                children=[caption("<<", (110, 110), 44)]),
            ui_rect("No Video", (0, 0, 0), (700, 200), active=False, extra=[
                skin_image((0.1, 0.1, 0.1, 0.9), PANEL_SKIN), fit(),
                {"type": "Button", "onClick": [{"target": "Level", "component": "HoodScript", "method": "WaitNONet"}]}],
                children=[ui_rect("Label", size=(680, 120), extra=[centred(text("No video available", 40))])]),
            fade_panel("Pick-up Fade 1", "Fading"),
            fade_panel("Pick-up Fade 2", "Fading1"),
            fade_panel("Drop-off Fade 1", "FadingDrop1"),
            fade_panel("Drop-off Fade 2", "FadingDrop2"),
            # Above the cut-scenes' fades: paused in the middle of one, the menu still shows.
            pause_menu(),
            exit_dialog(),
            stretch(ui_rect("Loading", size=(0, 0), active=False, extra=[{"type": "Image", "color": [0, 0, 0, 1]}],
                            children=[ui_rect("Label", size=(600, 100), extra=[centred(text("Loading...", 48))])])),
        ],
    }


def game_play():
    bays = parking_bays()
    nodes, edges = road_graph()
    points = [parking_point(k, p, d) for k, (p, d) in enumerate(bays)]
    objects = town_geometry()
    objects += [
        {"name": "Spawn Points", "children": spawn_points(bays)},
        {"name": "Parking Points", "children": points},
        {"name": "Main Camera", "position": [0, 5, -10],
         "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 800},
                        {"type": "SmoothFollowVista1", "distance": 17, "height": 6.5},
                        {"type": "CameraShaker"}]},
        {"name": "Sounds", "children": [
            {"name": "Warning", "active": False,
             "components": [{"type": "AudioSource", "clip": "warning", "loop": True, "playOnAwake": True}]},
            {"name": "Effects", "components": [{"type": "AudioSource"}]},
        ]},
        hud(),
        # The stored settings that concern the level: the sun's shadows and the level's
        # sound objects. The music is the one that follows the player from the menus.
        {"name": "Settings Check", "components": [
            {"type": "CheckQualitySettingsOnGamePlay", "directionalLight": "Sun", "soundSource": "Sounds"}]},
        {"name": "Level", "components": [
            {"type": "GameManager",
             "parkingPoint": "Parking Points",
             "spawnPoint": "Spawn Points",
             "tutorail": "HUD/Tutorial",
             "mainControl": "HUD/Controls",
             "vehicles": ["Bus%d" % n for n in range(1, 11)],
             "missionAchivement": TARGETS},
            {"type": "HoodScript",
             "timeWarning": "Sounds/Warning",
             "source": "Sounds/Effects",
             "buttonclick": "click", "dollarEffect": "cash", "hornEffect": "horn",
             "timeText": "HUD/Clock",
             "passengerDropTime": "HUD/Passenger Timer",
             "passengerEarning": "HUD/Earning",
             "passengermissed": "HUD/Passenger Missed",
             "passengerlost": "HUD/Passenger Lost",
             "parkingImage": "HUD/Parking Fill",
             "passengerpicPanel1": "HUD/Pick-up Fade 1",
             "passengerpicPanel2": "HUD/Pick-up Fade 2",
             "passengerdropPanel1": "HUD/Drop-off Fade 1",
             "passengerdropPanel2": "HUD/Drop-off Fade 2",
             "controls": "HUD/Controls",
             "dollarSign": "HUD/Dollar",
             "goodJob": "HUD/Good Job",
             "gameComplete": "HUD/Level Complete",
             "gameFailed": "HUD/Level Failed",
             "pauseMenu": "HUD/Pause Menu",
             "loadingtoVS": "HUD/Loading",
             "exitpanel": "HUD/Exit Dialog",
             "noVideo": "HUD/No Video",
             "savemeImage": "HUD/Save Me",
             "water": "Lake/Water",
             "map": "HUD/Map",
             "mainCamera": "Main Camera",
             "missionTimes": MISSION_TIMES,
             "hte": HTE},
            {"type": "AutopilotDriver", "nodes": nodes, "edges": edges},
            {"type": "TimeBody", "recordTime": 5},
        ]},
    ]
    return {"_comment": "Generated by tools/gen_gameplay.py; edit the generator, not this file.",
            "objects": objects}


# ---------------------------------------------------------------- the buses
# Garage order. Faster buses cost more in the garage; these are the real numbers
# the level drives with.
BUSES = [
    # name,            len,  wid,  hgt, mass,  top, motor, steer, grip, colour
    ("City Hopper",    10.0, 2.5, 3.0,  9000,  70, 5200, 34, 2.2, [0.95, 0.75, 0.10, 1]),
    ("Metro 12",       12.0, 2.55, 3.1, 11000, 75, 6500, 32, 2.3, [0.10, 0.45, 0.85, 1]),
    ("Harbour Line",   12.0, 2.55, 3.2, 11500, 80, 7000, 32, 2.3, [0.85, 0.20, 0.20, 1]),
    ("Green Arrow",    12.5, 2.55, 3.1, 12000, 85, 7600, 31, 2.4, [0.15, 0.65, 0.30, 1]),
    ("Shuttle S",      9.0,  2.4, 2.9,  8000,  85, 5600, 36, 2.5, [0.95, 0.95, 0.95, 1]),
    ("Night Owl",      11.0, 2.5, 3.0,  10500, 90, 7200, 34, 2.5, [0.20, 0.15, 0.35, 1]),
    ("Coastliner",     13.0, 2.55, 3.4, 14000, 95, 9000, 30, 2.5, [0.10, 0.70, 0.75, 1]),
    ("Express 300",    13.5, 2.55, 3.5, 14500, 100, 9800, 29, 2.6, [0.60, 0.60, 0.65, 1]),
    ("Royal Coach",    14.0, 2.55, 3.6, 15500, 105, 10800, 28, 2.6, [0.55, 0.10, 0.50, 1]),
    ("Thunder GT",     14.0, 2.55, 3.5, 15000, 115, 12000, 29, 2.8, [0.05, 0.05, 0.05, 1]),
]


# ---------------------------------------------------------------- bus bodies
# Each bus is built from the same kit of parts (a painted core, glass panes with
# pillars, a rounded roof, an open windscreen with the driver behind it, lights,
# mirrors, a route number, wheels and a two-leaf door) in its own shape. The shapes
# stay inside the bus's physics box, except the double-deckers' upper decks.
GLASS = (0.13, 0.18, 0.24, 1)
INTERIOR = (0.07, 0.08, 0.1, 1)
RUBBER = (0.05, 0.05, 0.06, 1)
CHROME = (0.78, 0.8, 0.82, 1)
HEADLAMP = (1, 0.98, 0.85, 1)
TAIL = (0.92, 0.06, 0.05, 1)
AMBER = (1.0, 0.62, 0.05, 1)
BODY_BASE = 0.45          # the body's underside above the road
WHEEL_Y = 0.6             # wheel centre height at rest

# shape, second colour (two-tone), stripe colour, stripe style, route number.
# Styles: band (one broad band), twin (two thin bands), skirt (lower panels in the
# second colour), swoosh (rising stripes to the rear).
BUS_LOOKS = [
    ("city",     (0.95, 0.75, 0.10, 1), (0.1, 0.1, 0.12, 1),   "band",   7),
    ("artic",    (0.9, 0.92, 0.95, 1),  (1.0, 1.0, 1.0, 1),    "twin",   12),
    ("double",   (0.95, 0.9, 0.8, 1),   (0.95, 0.85, 0.2, 1),  "band",   24),
    ("hybrid",   (0.85, 0.95, 0.85, 1), (0.95, 0.95, 0.9, 1),  "skirt",  31),
    ("minibus",  (0.2, 0.35, 0.8, 1),   (0.2, 0.35, 0.8, 1),   "swoosh", 5),
    ("school",   (0.1, 0.1, 0.12, 1),   (0.95, 0.6, 0.1, 1),   "twin",   9),
    ("coach",    (1.0, 1.0, 1.0, 1),    (1.0, 0.85, 0.3, 1),   "swoosh", 56),
    ("highdeck", (0.25, 0.25, 0.3, 1),  (0.85, 0.1, 0.1, 1),   "skirt",  300),
    ("ddcoach",  (0.95, 0.8, 0.3, 1),   (0.95, 0.8, 0.3, 1),   "twin",   88),
    ("gt",       (0.85, 0.1, 0.1, 1),   (0.95, 0.1, 0.1, 1),   "swoosh", 1),
]

SEGMENTS = {  # seven-segment digits: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc",
    "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def shade(c, k):
    return [round(min(1.0, x * k), 3) for x in c[:3]] + [1]


class Kit:
    """The parts of one bus body, in the bus's space (+z forward, +x right)."""

    def __init__(self, width):
        self.w = width
        self.parts = []

    def add(self, kind, size, colour, at, rotation=None, unlit=False, shadows=True):
        # Glass mirrors the sky, paint and chrome shine, rubber and trim are matt.
        material, rough = ("glass", 0.1) if tuple(colour) in (GLASS, INTERIOR) else \
            (None, 0.9) if tuple(colour) == RUBBER else (None, 0.2) if tuple(colour) == CHROME else (None, None)
        self.parts.append(mesh(kind, size, colour, offset=at, rotation=rotation, unlit=unlit, shadows=shadows,
                               material=material, roughness=None if unlit else rough))

    def box(self, size, colour, at, **kw):
        self.add("box", size, colour, at, **kw)

    def rounded_roof(self, z0, z1, y, r, colour, width=None):
        """A roof over z0..z1 whose top is at y, its edges rounded with radius r."""
        w = width or self.w
        self.box([w, r, z1 - z0], colour, [0, y - r * 1.5, (z0 + z1) / 2])
        self.add("cylinder", [w, z1 - z0, 2 * r], colour, [0, y - r, (z0 + z1) / 2], rotation=[90, 0, 0])

    def nose_round(self, z, y0, y1, r, colour):
        """Rounds the front corners ending at z between heights y0 and y1."""
        for s in (-1, 1):
            self.add("cylinder", [2 * r, y1 - y0, 2 * r], colour, [s * (self.w / 2 - r), (y0 + y1) / 2, z - r])
        self.box([self.w - 2 * r, y1 - y0, 2 * r], colour, [0, (y0 + y1) / 2, z - r])

    def windows(self, z0, z1, y0, y1, pillar_colour, pitch=1.35, sides=(-1, 1)):
        """Glass down both sides over z0..z1, y0..y1, split by pillars, with a
        bright sill and a dark seal along the top."""
        h, mid = y1 - y0, (y0 + y1) / 2
        for s in sides:
            x = s * (self.w / 2 + 0.005)
            self.box([0.03, h, z1 - z0], GLASS, [x, mid, (z0 + z1) / 2], shadows=False)
            self.box([0.05, 0.06, z1 - z0], CHROME, [s * (self.w / 2 + 0.01), y0, (z0 + z1) / 2], shadows=False)
            self.box([0.05, 0.05, z1 - z0], RUBBER, [s * (self.w / 2 + 0.01), y1, (z0 + z1) / 2], shadows=False)
            n = max(1, int(round((z1 - z0) / pitch)))
            for k in range(1, n):
                z = z0 + (z1 - z0) * k / n
                self.box([0.06, h, 0.14], pillar_colour, [s * (self.w / 2 + 0.01), mid, z], shadows=False)

    def windscreen(self, z, y0, y1, colour, rake=0.0, depth=0.45):
        """An open windscreen at the front z: the dark cab behind, the driver at the
        wheel, framed by pillars and a header. rake (m) sets the top back."""
        h, mid = y1 - y0, (y0 + y1) / 2
        back = z - depth - rake
        self.box([self.w - 0.1, h, 0.06], INTERIOR, [0, mid, back])
        for s in (-1, 1):
            # Side glass around the cab, from the screen back to the cab's wall.
            self.box([0.03, h, depth + rake], GLASS, [s * (self.w / 2 + 0.005), mid, z - (depth + rake) / 2],
                     shadows=False)
            if rake:
                ang = math.degrees(math.atan2(rake, h))
                self.box([0.12, h / math.cos(math.radians(ang)), 0.12], colour,
                         [s * (self.w / 2 - 0.06), mid, z - rake / 2 - 0.06], rotation=[-ang, 0, 0])
            else:
                self.box([0.12, h, 0.12], colour, [s * (self.w / 2 - 0.06), mid, z - 0.06])
        self.box([self.w, 0.1, 0.12], RUBBER, [0, y0, z - 0.06])
        # The driver, on the left, hands on the wheel.
        dx, dz = -self.w / 2 + 0.7, back + 0.25
        self.box([0.42, 0.55, 0.26], (0.2, 0.3, 0.45, 1), [dx, y0 + 0.05, dz], shadows=False)
        self.add("sphere", [0.24, 0.28, 0.24], SKIN, [dx, y0 + 0.48, dz + 0.02], shadows=False)
        self.add("sphere", [0.26, 0.14, 0.26], (0.2, 0.13, 0.08, 1), [dx, y0 + 0.6, dz - 0.01], shadows=False)
        self.add("cylinder", [0.42, 0.04, 0.42], RUBBER, [dx, y0 + 0.1, dz + 0.2], rotation=[60, 0, 0],
                 shadows=False)

    def number(self, value, z, y, cell=0.16):
        """The route number in amber on a black destination board at the front."""
        digits = str(value)
        width = len(digits) * cell * 1.4 + 0.9
        self.box([width, cell * 2.2, 0.05], RUBBER, [0, y, z + 0.02], shadows=False)
        t = cell * 0.22
        x0 = -(len(digits) - 1) * cell * 0.7
        for i, d in enumerate(digits):
            cx = x0 + i * cell * 1.4
            for seg in SEGMENTS[d]:
                hx, hy = cell / 2, cell * 0.85
                sx, sy, size = {"a": (0, hy, [cell, t]), "g": (0, 0, [cell, t]), "d": (0, -hy, [cell, t]),
                                "b": (hx, hy / 2, [t, hy]), "c": (hx, -hy / 2, [t, hy]),
                                "f": (-hx, hy / 2, [t, hy]), "e": (-hx, -hy / 2, [t, hy])}[seg]
                # Seen from the front the bus's +x is on the left: read right to left in x.
                self.box([size[0], size[1], 0.02], AMBER, [-(cx + sx), y + sy, z + 0.05], unlit=True,
                         shadows=False)

    def lights(self, zf, zr, y, rear_y):
        w = self.w
        for s in (-1, 1):
            self.box([0.42, 0.22, 0.06], HEADLAMP, [s * (w / 2 - 0.38), y, zf + 0.02], unlit=True, shadows=False)
            self.box([0.16, 0.12, 0.06], AMBER, [s * (w / 2 - 0.1), y, zf + 0.02], unlit=True, shadows=False)
            self.box([0.3, 0.45, 0.06], TAIL, [s * (w / 2 - 0.25), rear_y, zr - 0.02], unlit=True, shadows=False)
            self.box([0.3, 0.14, 0.06], AMBER, [s * (w / 2 - 0.25), rear_y - 0.32, zr - 0.02], unlit=True,
                     shadows=False)

    def bumpers(self, zf, zr):
        self.box([self.w + 0.04, 0.32, 0.18], RUBBER, [0, BODY_BASE + 0.16, zf + 0.02])
        self.box([self.w + 0.04, 0.32, 0.18], RUBBER, [0, BODY_BASE + 0.16, zr - 0.02])

    def mirrors(self, z, y, hang=True):
        """Mirrors on arms reaching forward of the front corners."""
        for s in (-1, 1):
            if hang:
                self.box([0.05, 0.05, 0.5], RUBBER, [s * (self.w / 2 - 0.05), y, z + 0.2], rotation=[0, -s * 20, 0])
                self.box([0.08, 0.42, 0.22], RUBBER, [s * (self.w / 2 + 0.05), y - 0.25, z + 0.42])
            else:
                self.box([0.4, 0.05, 0.05], RUBBER, [s * (self.w / 2 + 0.18), y, z - 0.2])
                self.box([0.1, 0.3, 0.2], RUBBER, [s * (self.w / 2 + 0.38), y - 0.1, z - 0.2])

    def arches(self, zs):
        for z in zs:
            for s in (-1, 1):
                self.box([0.02, 0.8, 1.3], RUBBER, [s * (self.w / 2 + 0.005), BODY_BASE + 0.4, z], shadows=False)

    def stripes(self, style, colour, second, z0, z1, y_belt, y_base):
        w, ln, mid = self.w + 0.03, z1 - z0, (z0 + z1) / 2
        if style == "band":
            self.box([w, 0.3, ln], colour, [0, y_belt - 0.3, mid], shadows=False)
        elif style == "twin":
            self.box([w, 0.12, ln], colour, [0, y_belt - 0.22, mid], shadows=False)
            self.box([w, 0.12, ln], colour, [0, y_belt - 0.45, mid], shadows=False)
        elif style == "skirt":
            h = (y_belt - y_base) * 0.45
            self.box([w, h, ln], second, [0, y_base + h / 2, mid], shadows=False)
            self.box([w + 0.01, 0.08, ln], colour, [0, y_base + h, mid], shadows=False)
        else:  # swoosh: three stripes rising to the rear
            for k in range(3):
                self.box([w, 0.1, ln * 0.6], colour if k != 1 else second,
                         [0, y_belt - 0.55 + k * 0.16, z0 + ln * 0.32], rotation=[-4, 0, 0], shadows=False)


def wheel_object(i, x, z):
    return {"name": "Wheel %d" % i, "position": r3([x, WHEEL_Y, z]), "components": [
        mesh("wheel", [0.32, 1.0, 1.0], (0.07, 0.07, 0.08, 1), roughness=0.95),
        mesh("wheel", [0.34, 0.6, 0.6], (0.72, 0.73, 0.76, 1), roughness=0.25),
        mesh("box", [0.36, 0.5, 0.08], (0.35, 0.36, 0.4, 1), shadows=False),
        mesh("box", [0.36, 0.08, 0.5], (0.35, 0.36, 0.4, 1), shadows=False),
        mesh("wheel", [0.37, 0.16, 0.16], (0.2, 0.2, 0.22, 1), shadows=False)]}


def axle_positions(length):
    axles = 3 if length >= 13 else 2
    front = round(length / 2 - 2.0, 3)
    rear = front - round(length * 0.58, 3)
    return [front, rear] if axles == 2 else [front, rear, rear - 1.3]


def bus_shape(kit, shape, spec, look):
    """Adds the parts of a bus of the given shape to the kit."""
    name, length, width, height, mass, top, motor, steer, grip, colour = spec
    _, second, stripe, style, route = look
    k, c = kit, list(colour)
    zf, zr, base = length / 2, -length / 2, BODY_BASE
    roof = base + height
    belt = base + 0.36 * height
    wtop = base + 0.84 * height
    upper = second if style != "skirt" else c
    if shape in ("double", "ddcoach"):
        roof = base + (4.0 if shape == "double" else 4.05)
    nose = {"school": 1.7, "minibus": 1.2}.get(shape, 0.0)
    zc = zf - nose                           # where the passenger body's front is
    rake = {"coach": 0.5, "highdeck": 0.5, "ddcoach": 0.3, "gt": 1.6, "minibus": 0.9}.get(shape, 0.0)
    # The painted core, behind the driver's cab: the largest shape, in the bus's own colour.
    cab = zc - 0.5 - (0.9 if shape == "minibus" else rake)
    k.box([width - 0.1, roof - base - 0.15, cab - zr], c, [0, (roof + base - 0.15) / 2, (cab + zr) / 2])
    # Lower panels all round, with rounded front corners.
    k.box([width, belt - base, zc - zr - 0.4], c, [0, (belt + base) / 2, (zc + zr - 0.4) / 2])
    k.nose_round(zc, base, belt, 0.4 if shape in ("coach", "highdeck", "ddcoach", "gt") else 0.22, c)
    k.box([width, wtop - belt + 0.2, 0.2], c, [0, (wtop + belt) / 2, zr + 0.1])  # rear panel
    if shape == "double":
        mid0, mid1 = base + 1.95, base + 2.35
        k.windows(zr + 0.5, zc - 0.5, belt, mid0, c)
        k.windscreen(zc, belt, mid0, c)
        k.box([width, mid1 - mid0, zc - zr], c, [0, (mid0 + mid1) / 2, (zc + zr) / 2])
        k.windows(zr + 0.3, zc - 0.3, mid1, roof - 0.35, c)
        k.box([width - 0.1, roof - 0.35 - mid1, 0.05], GLASS, [0, (mid1 + roof - 0.35) / 2, zc + 0.01], shadows=False)
        for s in (-1, 1):
            k.box([0.14, roof - 0.35 - mid1, 0.1], c, [s * (width / 2 - 0.07), (mid1 + roof - 0.35) / 2, zc])
        k.rounded_roof(zr, zc, roof, 0.3, upper)
        k.box([width, roof - 0.35 - mid1, 0.05], GLASS, [0, (mid1 + roof - 0.35) / 2, zr - 0.01], shadows=False)
        k.number(route, zc, mid0 + 0.2)
        k.stripes(style, stripe, second, zr, zc, mid1, base)
    elif shape == "ddcoach":
        mid0, mid1 = base + 1.75, base + 2.1
        k.windows(zr + 0.5, zc - 3.5, base + 1.0, mid0, c, pitch=1.6, sides=(-1,))
        k.windows(zc - 6.0, zc - 3.4, base + 1.0, mid0, c, pitch=1.3, sides=(1,))
        k.windscreen(zc, base + 1.0, mid0, c, depth=0.6)
        k.box([width, mid1 - mid0, zc - zr], c, [0, (mid0 + mid1) / 2, (zc + zr) / 2])
        k.windows(zr + 0.4, zc - 1.4, mid1, roof - 0.4, c, pitch=1.7)
        # A panoramic screen on the upper deck, swept back under a rounded brow.
        k.box([width - 0.1, roof - 0.4 - mid1, 0.05], GLASS, [0, (mid1 + roof - 0.4) / 2, zc - 0.5],
              rotation=[-18, 0, 0], shadows=False)
        for s in (-1, 1):
            k.box([0.03, roof - 0.4 - mid1, 1.0], GLASS, [s * (width / 2 + 0.005), (mid1 + roof - 0.4) / 2, zc - 0.9],
                  shadows=False)
        k.rounded_roof(zr, zc - 1.0, roof, 0.45, upper)
        k.add("cylinder", [1.0, width, 1.0], upper, [0, roof - 0.5, zc - 1.0], rotation=[0, 0, 90])
        k.number(route, zc, mid0 + 0.15)
        k.stripes(style, stripe, second, zr, zc, mid1, base)
    elif shape == "highdeck":
        step = zr + length * 0.45
        low, high = roof - 0.4, roof + 0.4
        k.windows(step + 0.2, zc - 0.8, belt + 0.4, low - 0.4, c, pitch=1.6)
        k.windows(zr + 0.5, step - 0.3, belt + 0.4, high - 0.4, c, pitch=1.6)
        k.windscreen(zc, belt + 0.2, low - 0.3, c, rake=rake)
        k.box([width - 0.1, high - base - 0.2, step - zr - 0.3], c, [0, (high + base - 0.2) / 2, (step + zr - 0.3) / 2])
        k.rounded_roof(step - 0.3, zc - 0.1, low, 0.35, upper)
        k.rounded_roof(zr, step, high, 0.4, upper)
        k.box([width, 0.7, 0.7], upper, [0, high - 0.45, step], rotation=[45, 0, 0])
        k.number(route, zc - rake, low - 0.2)
        k.stripes(style, stripe, second, zr, zc, belt, base)
        for z in (zr + 2.5, zr + 5.5):   # luggage lockers
            for s in (-1, 1):
                k.box([0.02, 0.75, 2.4], shade(second, 0.8), [s * (width / 2 + 0.02), base + 0.65, z], shadows=False)
    else:
        glass_top = wtop
        if shape == "coach":
            glass_top = roof - 0.45
        if shape == "gt":
            roof -= 0.6
            glass_top = roof - 0.35
        z0 = zr + 0.5
        z1 = zc - 0.6 - rake
        if shape == "artic":
            joint = zf - length * 0.52
            k.windows(z0, joint - 0.6, belt, glass_top, c)
            k.windows(joint + 0.6, z1, belt, glass_top, c)
            k.rounded_roof(zr, joint - 0.5, roof, 0.28, upper)
            k.rounded_roof(joint + 0.5, zc, roof, 0.28, upper)
            # The bellows: a concertina of dark rings, lower than the roofs.
            for q in range(6):
                k.box([width - 0.05 - 0.06 * (q % 2), roof - base - 0.4, 0.16], (0.16, 0.16, 0.18, 1),
                      [0, (roof + base - 0.4) / 2 + 0.05, joint - 0.45 + q * 0.18])
            k.box([width - 0.3, 0.1, 1.2], RUBBER, [0, roof - 0.2, joint])
        elif shape == "school":
            k.windows(z0, z1, belt, glass_top, c, pitch=0.9)
            k.rounded_roof(zr, zc, roof, 0.14, upper)
            # The bonnet, a flat-topped engine hood with a grille and wings.
            k.box([width - 0.4, 0.95, nose + 0.1], c, [0, base + 0.5, zf - nose / 2])
            k.add("cylinder", [width - 0.4, nose + 0.1, 0.36], c, [0, base + 0.98, zf - nose / 2], rotation=[90, 0, 0])
            k.box([width - 0.7, 0.7, 0.05], CHROME, [0, base + 0.55, zf + 0.02])
            for q in range(5):
                k.box([width - 0.8, 0.04, 0.06], RUBBER, [0, base + 0.3 + q * 0.12, zf + 0.04], shadows=False)
            for s in (-1, 1):
                k.box([0.35, 0.5, nose - 0.2], RUBBER, [s * (width / 2 - 0.17), base + 0.45, zf - nose / 2 - 0.1])
                k.box([0.26, 0.24, 0.05], HEADLAMP, [s * (width / 2 - 0.17), base + 0.82, zf - 0.28], unlit=True,
                      shadows=False)
        elif shape == "minibus":
            k.windows(z0, z1 - 0.1, belt, glass_top, c, pitch=1.2)
            k.rounded_roof(zr, zc - rake + 0.1, roof, 0.3, upper)
            k.rounded_roof(zc - rake - 0.1, zc + 0.1, roof - 0.1, 0.3, upper)
            # A short van nose under a steep screen.
            k.box([width - 0.1, 0.8, nose + 0.1], c, [0, base + 0.4, zf - nose / 2])
            k.add("cylinder", [width - 0.1, nose + 0.1, 0.5], c, [0, base + 0.8, zf - nose / 2], rotation=[90, 0, 0])
            k.box([width - 0.9, 0.28, 0.05], RUBBER, [0, base + 0.5, zf + 0.02])
            k.box([width - 0.1, 0.6, 0.6], GLASS, [0, base + 1.25, zc + 0.2], rotation=[-40, 0, 0], shadows=False)
        else:
            k.windows(z0, z1, belt, glass_top, c, pitch=1.6 if shape in ("coach", "gt") else 1.35)
            roof_r = {"coach": 0.5, "gt": 0.45}.get(shape, 0.28)
            k.rounded_roof(zr, zc - rake * 0.6, roof, roof_r, upper)
            if shape in ("coach", "gt"):
                # The brow over a raked screen, rounded off into the roof.
                k.add("cylinder", [0.9, width, 0.9], upper, [0, roof - 0.45, zc - rake * 0.6],
                      rotation=[0, 0, 90])
        if shape == "hybrid":
            # Battery pods along the roof and the engine tower at the back.
            k.box([width * 0.8, 0.32, length * 0.55], shade(second, 0.95), [0, roof + 0.16, -length * 0.05])
            k.add("cylinder", [width * 0.8, 0.5, 0.64], shade(second, 0.95), [0, roof + 0.16, length * 0.225],
                  rotation=[90, 0, 0])
            k.box([width, 0.6, 1.9], c, [0, roof + 0.3, zr + 0.95])
            k.box([width + 0.01, 0.3, 1.5], RUBBER, [0, roof + 0.3, zr + 0.95], shadows=False)
        if shape == "gt":
            # A low chin under a steep raked screen, and a wing across the tail.
            k.box([width, 0.5, 1.2], c, [0, belt + 0.1, zc - 0.6], rotation=[12, 0, 0])
            for s in (-1, 1):
                k.box([0.1, 0.6, 0.3], RUBBER, [s * 0.8, roof + 0.25, zr + 0.6])
            k.box([width + 0.2, 0.1, 1.1], second, [0, roof + 0.6, zr + 0.55], rotation=[-8, 0, 0])
            for s in (-1, 1):
                k.box([0.08, 0.7, 1.2], second, [s * (width / 2 + 0.1), roof + 0.35, zr + 0.5])
        if shape in ("city", "hybrid", "artic"):
            k.box([width * 0.5, 0.28, 1.8], shade(upper, 0.85), [0, roof + 0.1, zr + length * 0.35])
        if shape != "minibus":
            k.windscreen(zc, belt, glass_top, c, rake=rake)
        else:
            k.windscreen(zc - 0.3, belt + 0.35, glass_top, c, rake=0.4, depth=0.4)
        # The header over the screen carries the route number.
        if shape not in ("school", "minibus"):
            k.box([width, roof - glass_top - 0.1, 0.1], upper if rake == 0 else c,
                  [0, (roof + glass_top - 0.1) / 2, zc - rake - 0.05])
            k.number(route, zc - rake - 0.05, (roof + glass_top) / 2 - 0.05)
        else:
            k.number(route, zc - 0.05 if shape == "school" else zc - 0.75, glass_top + 0.18)
        # Rear window.
        k.box([width - 0.5, 0.8, 0.04], GLASS, [0, glass_top - 0.5, zr - 0.01], shadows=False)
        k.stripes(style, stripe, second, zr, zc, belt, base)
    k.lights(zf, zr, base + 0.5, base + 0.95)
    k.bumpers(zf, zr)
    k.mirrors(zc, min(roof, base + 2.9) - 0.25, hang=shape not in ("school", "minibus", "gt"))
    k.arches(axle_positions(length))
    k.box([width - 0.6, 0.3, 0.05], (0.25, 0.25, 0.28, 1), [0, base + 0.75, zr - 0.02], shadows=False)  # engine grille


def bus_body(n, spec):
    """What a bus looks like: body, windows, driver, livery, lights, wheels. Shared
    by the driven bus and the garage's display model."""
    name, length, width, height, mass, top, motor, steer, grip, colour = spec
    look = BUS_LOOKS[n - 1]
    kit = Kit(width)
    bus_shape(kit, look[0], spec, look)
    wheels = []
    for a, z in enumerate(axle_positions(length)):
        for side in (-1, 1):
            wheels.append(wheel_object(len(wheels), side * (width / 2 - 0.14), z))
    return {"name": "Body", "components": kit.parts, "children": wheels}


def bus_looks(spec):
    """The bus's moving parts: the wheels in the controller's order, the door's leaves."""
    length = spec[1]
    count = 2 * len(axle_positions(length))
    return {"type": "BusLooks", "wheels": ["Body/Wheel %d" % i for i in range(count)], "gate": "Door",
            "doorLeaves": ["Door/Rear Leaf", "Door/Front Leaf"]}


def door_object(spec):
    """The front door: two glazed leaves hinged at the doorway's edges, swung open
    by BusLooks while the door's animator says so."""
    name, length, width, height, mass, top, motor, steer, grip, colour = spec
    door_z = length / 2 - 1.5

    def leaf(name, z, towards):
        return {"name": name, "position": [0, 0, z], "components": [
            mesh("box", [0.05, 2.2, 0.58], GLASS, offset=[0, 0, towards * 0.3], shadows=False),
            mesh("box", [0.07, 2.24, 0.06], RUBBER, offset=[0, 0, towards * 0.58], shadows=False),
            mesh("box", [0.07, 0.6, 0.58], list(colour), offset=[0, -0.8, towards * 0.3])]}

    return {"name": "Door", "position": r3([width / 2 + 0.03, 1.6, door_z]),
            "components": [{"type": "Animator"},
                           mesh("box", [0.04, 2.3, 1.24], INTERIOR, offset=[-0.03, 0, 0], shadows=False)],
            "children": [leaf("Rear Leaf", -0.6, 1), leaf("Front Leaf", 0.6, -1)]}


def look_rotation(frm, to):
    """Euler degrees [pitch, yaw, 0] that turn +z from `frm` towards `to`."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [pitch, yaw, 0]


def bus_model(n, spec):
    return {"name": "BusModel%d" % n, "children": [bus_body(n, spec)]}


def bus(n, spec):
    name, length, width, height, mass, top, motor, steer, grip, colour = spec
    half = length / 2
    door_z = half - 1.5
    # Boarding paths in the bus's own space: from where passenger i waits (right of
    # the bay, as the parking points place them) to the front door.
    paths = []
    for i, z in enumerate(PASSENGER_Z):
        start = [PASSENGER_X, 0.0, z]
        kerb = [width / 2 + 1.2, 0.0, door_z]
        door = [width / 2 - 0.2, 0.0, door_z]
        # On into the bus, out of sight behind its side.
        aisle = [width / 2 - 0.65, 0.0, door_z - 0.3]
        paths.append({"name": "Path %d" % i,
                      "components": [{"type": "SplinePath", "points": [r3(start), r3([PASSENGER_X - 1.5, 0, door_z]),
                                                                       r3(kerb), r3(door), r3(aisle)]}]})
    axles = len(axle_positions(length))
    # The cut-scene camera stands out on the pavement, looking at the door over the
    # passengers' heads.
    side_cam = [width / 2 + 17, 4.5, door_z + 6]
    return {
        "name": "Bus%d" % n,
        "tag": "Player",
        "layer": 2,
        "components": [
            {"type": "RigidBody", "mass": mass},
            {"type": "BoxCollider", "center": [0, height / 2 + 0.3, 0], "size": r3([width, height, length])},
            {"type": "BusController", "mass": mass, "topSpeed": top, "motorForce": motor,
             "maxSteerAngle": steer, "frictionSlip": grip, "axles": axles,
             "wheelBase": round(length * 0.58, 3), "frontAxleZ": round(half - 2.0, 3),
             "track": round(width - 0.3, 3)},
            {"type": "BusCameraConfig", "splinesHolder": "Splines", "sideCamera": "Side Camera", "gate": "Door"},
            {"type": "EngineSound"},
            bus_looks(spec),
            {"type": "BusEffects", "exhaust": r3([-(width / 2 - 0.5), 0.5, -half - 0.1])},
        ],
        "children": [
            bus_body(n, spec),
            {"name": "Parking Ray", "position": [0, 1.0, 0], "components": [{"type": "RayCastControllerScript"}]},
            {"name": "Splines", "active": False, "children": paths},
            {"name": "Side Camera", "active": False, "position": r3(side_cam),
             "rotation": r3(look_rotation(side_cam, [width / 2, 1.2, door_z - 2])),
             "components": [{"type": "Camera", "fieldOfView": 55}, {"type": "CameraEase", "seconds": 0.8}]},
            door_object(spec),
            # The doorway the passengers step through: a trigger riding on the bus, high
            # enough to stay out of the lake's water (which the bus body itself meets).
            {"name": "Back Door", "tag": "Back Door", "layer": 2, "position": r3([width / 2 - 0.3, 0.0, door_z]),
             "components": [{"type": "BoxCollider", "center": [0, 2.35, 0], "size": [0.4, 0.7, 1.0],
                             "isTrigger": True}]},
        ],
    }


def passenger_template():
    looks, limbs = person((0.85, 0.3, 0.25, 1), (0.2, 0.25, 0.45, 1))
    return {
        "name": "Passenger",
        "tag": "Passengers",
        "components": [
            # No gravity: while the bus is at the stop the passenger's body is let go
            # to physics with its collider off, and must not sink meanwhile.
            {"type": "RigidBody", "mass": 70, "isKinematic": True, "useGravity": False},
            {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.4]},
            {"type": "Animator"},
        ] + looks,
        "children": limbs + [
            # Reaches the bus's back door as the passenger steps into the doorway; the
            # body's own collider is off during the walk, so this one has its own.
            {"name": "Entrance", "components": [
                {"type": "BoxCollider", "center": [0, 1.6, 0], "size": [0.5, 1.4, 0.5], "isTrigger": True},
                {"type": "PassengerEntrance"}]},
        ],
    }


def outputs():
    out = {os.path.join("scenes", "Game Play.json"): game_play(),
           os.path.join("prefabs", "Passenger.json"): passenger_template(),
           os.path.join("prefabs", "Explosion.json"): explosion_template()}
    for n, spec in enumerate(BUSES, start=1):
        out[os.path.join("prefabs", "Bus%d.json" % n)] = bus(n, spec)
        out[os.path.join("prefabs", "BusModel%d.json" % n)] = bus_model(n, spec)
    return {k: dump_compact(v) + "\n" for k, v in out.items()}


def main():
    return write_or_check(outputs(), ROOT, "gen_gameplay.py")


if __name__ == "__main__":
    sys.exit(main())
