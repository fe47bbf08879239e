#!/usr/bin/env python3
"""Writes scenes/game.json, the game's scene: the raft, the player, the sea with its depth layers and
fish, the submarine with its tails, the HUD and the managers; and scenes/icons.json with
scenes/icons.script, the capture of the fish icons (scripts/icons).

The scene is data; this script is how it is laid out, so that the per-kind tables (fish, tails,
layers) stay in one place. Edit here, run `python3 scenes/make_game_scene.py`, and commit both;
`--check` only tells whether the file is up to date (the tests run it).
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------------------------
# Helpers


def obj(name, components=None, children=None, position=None, rotation=None, scale=None, active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 2) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 3) for v in (scale if isinstance(scale, (list, tuple)) else (scale, scale, scale))]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(kind, color, emission=None, **extra):
    c = {"type": "MeshRenderer", "mesh": kind, "color": color}
    if emission:
        c["emission"] = emission
    c.update(extra)
    return c


def part(name, kind, color, position, scale, rotation=None, emission=None, children=None, components=(), **extra):
    return obj(name, [mesh(kind, color, emission, **extra)] + list(components), children, position, rotation, scale)


def look_at(eye, target):
    """Euler degrees [pitch, yaw, 0] of a camera at `eye` looking at `target` (pitch > 0 looks down)."""
    dx, dy, dz = (target[i] - eye[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [pitch, yaw, 0]


def camera(name, eye, target, fov=50, active=False, parent_offset=None):
    return obj(name, [{"type": "Camera", "fieldOfView": fov, "farClipPlane": 200}],
               position=eye if parent_offset is None else parent_offset, rotation=look_at(eye, target),
               active=active)


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def clip(length, curves, loop=True):
    return {"type": "AnimationClip", "length": length, "loop": loop,
            "curves": [{"path": p, "property": prop, "keys": [{"time": t, "value": v} for t, v in keys]}
                       for p, prop, keys in curves]}


def param(name, kind):
    return {"name": name, "type": kind}


def cond(parameter, mode="If", threshold=None):
    c = {"parameter": parameter, "mode": mode}
    if threshold is not None:
        c["threshold"] = threshold
    return c


def transition(src, dst, conditions=(), duration=0.15, exit_time=None):
    t = {"from": src, "to": dst, "conditions": list(conditions), "duration": duration}
    if exit_time is not None:
        t["hasExitTime"] = True
        t["exitTime"] = exit_time
    return t


def spin(path, axis, period, phase=0):
    """A looping turn about one local axis: keys every third of a turn (rotations interpolate along
    the short way, so a whole turn needs at least three steps)."""
    keys = []
    for i in range(4):
        v = [0, 0, 0]
        v[axis] = phase + 120 * i
        keys.append((period * i / 3, v))
    return (path, "LocalRotation", keys)


def particles(name, position, color, rate, speed, lifetime, size, shape="Sphere", radius=0.3, angle=25,
              gravity=0.0, looping=True, bursts=None, space="World", active=True, rotation=None, fade=True,
              max_particles=200):
    ps = {"type": "ParticleSystem", "looping": looping, "playOnAwake": True, "duration": 1 if not looping else 5,
          "startLifetime": lifetime, "startSpeed": speed, "startSize": size, "startColor": color,
          "gravityModifier": gravity, "rateOverTime": rate, "shape": shape, "shapeRadius": radius,
          "shapeAngle": angle, "simulationSpace": space, "maxParticles": max_particles}
    if bursts:
        ps["bursts"] = [{"time": t, "count": n} for t, n in bursts]
    if fade:
        ps["colorOverLifetime"] = {"enabled": True, "color": {
            "colorKeys": [{"color": "#ffffff", "time": 0}, {"color": "#ffffff", "time": 1}],
            "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 1, "time": 0.6}, {"alpha": 0, "time": 1}]}}
    return obj(name, [ps, {"type": "ParticleRenderer"}], position=position, rotation=rotation, active=active)


# ---------------------------------------------------------------------------------------------
# The world's numbers

DECK = 0.3            # top of the raft's deck
SUB_Z = -3.7          # the submarine floats in front of the raft; its 2D plane is z = SUB_Z
SUB_START = (0.6, -0.2, SUB_Z)
LAYERS = [            # depth layers: creation area (centre y, height), rates and maxima
    {"name": "Sunlit", "y": -7.0, "h": 8.0, "rate": 2, "special_rate": 20, "max": 12, "water": "#3aa6dc"},
    {"name": "Twilight", "y": -19.0, "h": 8.0, "rate": 3, "special_rate": 25, "max": 10, "water": "#1f6aa8"},
    {"name": "Deep", "y": -31.0, "h": 8.0, "rate": 3, "special_rate": 30, "max": 8, "water": "#0f3566"},
]
AREA_WIDTH = 22.0

# Kinds of fish: name, layer, special, sale price, aquarium price, body colour, size (x, y, z), emission,
# extra parts. The onboarding fish is its own kind.
FISH = [
    ("Sardine", 0, False, 10, 1, "#e9f1f7", (0.715, 0.65, 1.17), None, "stripe"),
    ("Clownfish", 0, False, 15, 1, "#ff7a1f", (0.91, 0.975, 1.105), None, "bands"),
    ("Goldfish", 0, True, 50, 4, "#ffc21a", (1.04, 1.04, 1.17), "#4a3000", "crown"),
    ("Tuna", 1, False, 25, 1, "#4f86e8", (1.04, 1.04, 1.69), None, "fins"),
    ("Pufferfish", 1, False, 30, 1, "#f2d24b", (1.3, 1.3, 1.17), None, "spikes"),
    ("Angelfish", 1, True, 80, 6, "#b06ce8", (0.455, 1.69, 1.235), "#200a30", "sail"),
    ("Lanternfish", 2, False, 45, 1, "#8a6cf0", (0.91, 0.91, 1.17), None, "lure"),
    ("Swordfish", 2, False, 60, 1, "#9cc2e8", (0.78, 0.78, 1.95), None, "sword"),
    ("Ghostfish", 2, True, 150, 10, "#bff6ff", (0.91, 1.04, 1.3), "#1c6b80", "glow"),
]
STARTER = ("Minnow", "#5fd068", (0.65, 0.65, 1.04))


def fish_extras(style, color, size):
    sx, sy, sz = size
    if style == "stripe":
        return [part("Stripe", "Box", "#2d6fb5", (0, 0.02 * sy, 0.1 * sz), (sx * 0.44, 0.06 * sy, sz * 0.6))]
    if style == "bands":
        return [part("Band%d" % i, "Cylinder", "#ffffff", (0, 0, z * sz), (sx * 0.5, 0.06, sy * 0.75),
                     rotation=(90, 0, 0)) for i, z in enumerate((0.3, 0.0))]
    if style == "crown":
        return [part("Crown", "Cone", "#fff1a8", (0, 0.42 * sy, 0.1 * sz), (0.18, 0.25, 0.3), emission="#605000")]
    if style == "fins":
        return [part("Dorsal", "Cone", "#233b6b", (0, 0.42 * sy, 0.05 * sz), (0.08, 0.35, 0.4), rotation=(-30, 0, 0)),
                part("Belly", "Box", "#dfe6f0", (0, -0.22 * sy, 0.1 * sz), (sx * 0.36, 0.12, sz * 0.55))]
    if style == "spikes":
        return [part("Spike%d" % i, "Cone", "#d9a520", (0.34 * math.cos(a), 0.34 * math.sin(a), 0.12), (0.08, 0.2, 0.08),
                     rotation=(0, 0, math.degrees(a) - 90)) for i, a in enumerate(i * math.pi / 3 for i in range(6))]
    if style == "sail":
        return [part("Sail", "Cone", "#f0d04a", (0, 0.55 * sy, 0.0), (0.06, 0.5, 0.45), rotation=(-20, 0, 0)),
                part("Keel", "Cone", "#f0d04a", (0, -0.55 * sy, 0.0), (0.06, 0.5, 0.45), rotation=(200, 0, 0))]
    if style == "lure":
        return [part("Stalk", "Cylinder", "#2a2d40", (0, 0.45 * sy, 0.35 * sz), (0.03, 0.3, 0.03), rotation=(40, 0, 0)),
                part("Light", "Sphere", "#fffbb0", (0, 0.58 * sy, 0.52 * sz), 0.14, emission="#fff27a")]
    if style == "sword":
        return [part("Sword", "Cone", "#c8d6e5", (0, 0.02, 0.55 * sz), (0.07, 0.7, 0.07), rotation=(90, 0, 0))]
    if style == "glow":
        return [part("Halo", "Sphere", [0.75, 0.97, 1.0, 0.25], (0, 0, 0.05), (sx * 0.7, sy * 0.7, sz * 0.9),
                     emission="#2aa0b8")]
    return []


def fish_template(name, asset, color, size, emission, style, special, price, tag=None, onboarding=False):
    sx, sy, sz = size
    body_parts = [part("Model", "Fish", color, (0, 0, 0), size, emission=emission)] + fish_extras(style, color, size)
    components = [{"type": "ItemObject", "itemAsset": "@asset:" + asset, "price": price, "isSpecial": special},
                  {"type": "BoxCollider", "size": [sx * 0.6, sy * 0.7, sz]}]
    if onboarding:
        # It starts in front of where the first dive ends, so the player sees it at once.
        components.append({"type": "OnBoardFish", "placeInView": True, "showAt": [3.2, -6.6, SUB_Z]})
    # The swimmer moves a fish only while the camera sees it: the body's bounds say where it is.
    body = obj("Body", [{"type": "SkinnedMeshRenderer", "localBounds": {"center": [0, 0, 0],
                                                                        "size": [sx, sy, sz * 1.2]}}],
               children=body_parts)
    return obj(name, components, [body], tag=tag or "Fish")


# ---------------------------------------------------------------------------------------------
# Templates and assets

templates = {}
assets = {}

for name, layer, special, price, tank_price, color, size, emission, style in FISH:
    key = name.lower()
    assets[key] = {"type": "InventoryItemAsset", "id": key, "named": name,
                   "prefab": "@template:" + name, "price": price, "isSpecial": False}
    templates[name] = fish_template(name, key, color, size, emission, style, special, tank_price)

starter_name, starter_color, starter_size = STARTER
assets["minnow"] = {"type": "InventoryItemAsset", "id": "minnow", "named": starter_name,
                    "prefab": "@template:" + starter_name, "price": 20, "isSpecial": False}
templates[starter_name] = fish_template(starter_name, "minnow", starter_color, starter_size, "#0a2a0a", "stripe",
                                        False, 1, tag="OnBoardFish", onboarding=True)

# Bubbles: a glassy ball with a bright rim of light; the fish inside are placed by the stack manager.
def bubble(name, alpha, scale):
    return obj(name, [mesh("Sphere", [0.8, 0.95, 1.0, alpha], "#103040")], scale=scale,
               children=[part("Shine", "Sphere", [1, 1, 1, 0.55], (0.22, 0.25, -0.22), 0.16, emission="#808080")])


templates["Bubble"] = bubble("Bubble", 0.28, 0.68)
# Small enough that a full pile stays a slim column over the head; the stack manager spaces the
# bubbles by this scale, so they sit one on the next.
templates["BubbleOnPlayer"] = bubble("BubbleOnPlayer", 0.3, 0.5)

# Animation: the player.
assets["PlayerIdle"] = clip(1.6, [("Body/Model", "LocalPosition", [(0, [0, 0, 0]), (0.8, [0, 0.03, 0]), (1.6, [0, 0, 0])]),
                                  ("Body/Model/ArmL", "LocalRotation", [(0, [0, 0, 8]), (1.6, [0, 0, 8])]),
                                  ("Body/Model/ArmR", "LocalRotation", [(0, [0, 0, -8]), (1.6, [0, 0, -8])])])
assets["PlayerWalk"] = clip(0.5, [("Body/Model", "LocalPosition", [(0, [0, 0, 0]), (0.125, [0, 0.08, 0]), (0.25, [0, 0, 0]),
                                                                   (0.375, [0, 0.08, 0]), (0.5, [0, 0, 0])]),
                                  ("Body/Model", "LocalRotation", [(0, [0, 0, 4]), (0.25, [0, 0, -4]), (0.5, [0, 0, 4])]),
                                  ("Body/Model/ArmL", "LocalRotation", [(0, [35, 0, 8]), (0.25, [-35, 0, 8]), (0.5, [35, 0, 8])]),
                                  ("Body/Model/ArmR", "LocalRotation", [(0, [-35, 0, -8]), (0.25, [35, 0, -8]), (0.5, [-35, 0, -8])])])
# The carried pile rests on the raised hands, just over the cap: from the
# raft camera's height it rises above the head whichever way the character faces, so head and face show.
STACK_POINT = (0, 1.9, 0)


def stack_keys(keys):
    return [(t, [STACK_POINT[0], STACK_POINT[1] + dy, STACK_POINT[2]]) for t, dy in keys]


assets["PlayerCarryIdle"] = clip(1.6, [("Body/Model", "LocalPosition", [(0, [0, 0, 0]), (0.8, [0, 0.02, 0]), (1.6, [0, 0, 0])]),
                                       ("Body/StackPoint", "LocalPosition", stack_keys([(0, 0), (0.8, 0.02), (1.6, 0)])),
                                       ("Body/StackPoint", "LocalRotation", [(0, [0, 0, 0]), (1.6, [0, 0, 0])]),
                                       ("Body/Model/ArmL", "LocalRotation", [(0, [-160, 0, 10]), (1.6, [-160, 0, 10])]),
                                       ("Body/Model/ArmR", "LocalRotation", [(0, [-160, 0, -10]), (1.6, [-160, 0, -10])])])
assets["PlayerCarryWalk"] = clip(0.5, [("Body/Model", "LocalPosition", [(0, [0, 0, 0]), (0.125, [0, 0.06, 0]), (0.25, [0, 0, 0]),
                                                                        (0.375, [0, 0.06, 0]), (0.5, [0, 0, 0])]),
                                       # The pile bobs with the steps and leans from side to side, most at the top.
                                       ("Body/StackPoint", "LocalPosition",
                                        stack_keys([(0, 0), (0.125, 0.06), (0.25, 0), (0.375, 0.06), (0.5, 0)])),
                                       ("Body/StackPoint", "LocalRotation", [(0, [0, 0, 3]), (0.25, [0, 0, -3]), (0.5, [0, 0, 3])]),
                                       ("Body/Model/ArmL", "LocalRotation", [(0, [-160, 0, 10]), (0.5, [-160, 0, 10])]),
                                       ("Body/Model/ArmR", "LocalRotation", [(0, [-160, 0, -10]), (0.5, [-160, 0, -10])])])
assets["PlayerFlip"] = clip(0.9, [("Body/Model", "LocalRotation", [(0, [0, 0, 0]), (0.3, [-120, 0, 0]), (0.6, [-240, 0, 0]),
                                                                   (0.9, [-360, 0, 0])]),
                                  ("Body/Model", "LocalPosition", [(0, [0, 0, 0]), (0.45, [0, 0.8, 0]), (0.9, [0, 0, 0])])],
                            loop=False)
assets["Player"] = {
    "type": "AnimatorController",
    "parameters": [param("speed", "Float"), param("isCarrying", "Bool"), param("doFlip", "Trigger")],
    "states": [{"name": "Idle", "clip": "@asset:PlayerIdle"}, {"name": "Walk", "clip": "@asset:PlayerWalk"},
               {"name": "CarryIdle", "clip": "@asset:PlayerCarryIdle"},
               {"name": "CarryWalk", "clip": "@asset:PlayerCarryWalk"},
               {"name": "Flip", "clip": "@asset:PlayerFlip"}],
    "defaultState": "Idle",
    "transitions": [
        transition("", "Flip", [cond("doFlip")], 0.05),
        transition("Flip", "Idle", [], 0.1, exit_time=1),
        transition("Idle", "Walk", [cond("speed", "Greater", 0.1), cond("isCarrying", "IfNot")]),
        transition("Walk", "Idle", [cond("speed", "Less", 0.1)]),
        transition("Idle", "CarryIdle", [cond("isCarrying")]),
        transition("Walk", "CarryWalk", [cond("isCarrying")]),
        transition("CarryIdle", "Idle", [cond("isCarrying", "IfNot")]),
        transition("CarryWalk", "Walk", [cond("isCarrying", "IfNot")]),
        transition("CarryIdle", "CarryWalk", [cond("speed", "Greater", 0.1)]),
        transition("CarryWalk", "CarryIdle", [cond("speed", "Less", 0.1)]),
    ],
}

# Animation: the submarine. The hatch opens for the character and shuts behind it; the propeller
# idles slowly and spins up while working.
assets["SubIdle"] = clip(3, [("Body/Hatch", "LocalRotation", [(0, [0, 0, 0])]), spin("Body/Propeller", 2, 3),
                             ("Body/Hull", "LocalPosition", [(0, [0, 0, 0]), (1.5, [0, 0.06, 0]), (3, [0, 0, 0])])])
assets["SubGlassOpen"] = clip(0.4, [("Body/Hatch", "LocalRotation", [(0, [0, 0, 0]), (0.4, [-105, 0, 0])]),
                                    spin("Body/Propeller", 2, 3)], loop=False)
assets["SubWorking"] = clip(0.45, [("Body/Hatch", "LocalRotation", [(0, [0, 0, 0])]), spin("Body/Propeller", 2, 0.45)])
assets["Submarine"] = {
    "type": "AnimatorController",
    "parameters": [param("openGlass", "Trigger"), param("closeGlass", "Trigger"), param("isWorking", "Bool"),
                   param("isIdle", "Bool")],
    "states": [{"name": "Idle", "clip": "@asset:SubIdle"}, {"name": "GlassOpen", "clip": "@asset:SubGlassOpen"},
               {"name": "Working", "clip": "@asset:SubWorking"}],
    "defaultState": "Idle",
    "transitions": [
        transition("", "GlassOpen", [cond("openGlass")], 0.05),
        transition("GlassOpen", "Working", [cond("closeGlass")], 0.25),
        transition("Working", "Idle", [cond("isIdle")], 0.3),
        transition("Idle", "Working", [cond("isWorking"), cond("isIdle", "IfNot")], 0.3),
    ],
}

# Animation: small loops for markers and weed.
assets["MarkerBob"] = clip(1.2, [("Arrow", "LocalPosition", [(0, [0, 0, 0]), (0.6, [0, 0.35, 0]), (1.2, [0, 0, 0])]),
                                 spin("Arrow", 1, 2.4)])
assets["WeedSway"] = clip(3, [("", "LocalRotation", [(0, [0, 0, -6]), (1.5, [0, 0, 6]), (3, [0, 0, -6])])])

# ---------------------------------------------------------------------------------------------
# The raft: four parts, the deck of each a solid box the walker stands on.


def planks(width, depth, along_x=True, base_color=("#b98a5e", "#a67a50")):
    rows = []
    n = int(round(depth / 0.5))
    for i in range(n):
        z = -depth / 2 + 0.25 + i * 0.5
        rows.append(part("Plank%d" % i, "Plank", base_color[i % 2], (0, DECK / 2, z), (width - 0.04, DECK, 0.47)))
    return rows


def raft_part(name, centre, width, depth, extra=(), active=True):
    children = planks(width, depth)
    # Floats under the corners keep the raft's look of a raft.
    for i, (fx, fz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        children.append(part("Float%d" % i, "Cylinder", "#6e4a2c", (fx * (width / 2 - 0.35), -0.1, fz * (depth / 2 - 0.35)),
                             (0.55, 0.5, 0.55), rotation=(0, 0, 90)))
    children += list(extra)
    return obj(name, [{"type": "BoxCollider", "center": [0, DECK / 2, 0], "size": [width, DECK, depth]}], children,
               position=centre, active=active)


def marker(name, position, color="#ffd23c", active=True):
    # It pops into view when its step comes due, rather than blink on.
    return obj(name, [{"type": "Animator", "controller": "@asset:MarkerBindings"},
                      {"type": "PopIn", "from": 0.1, "time": 0.35}], [
        part("Arrow", "Cone", color, (0, 0, 0), (0.45, 0.6, 0.45), rotation=(180, 0, 0), emission="#6a5000"),
        part("Ring", "Cylinder", [1.0, 0.85, 0.2, 0.6], (0, -1.05, 0), (1.1, 0.03, 1.1), emission="#403000"),
    ], position=position, active=active)


assets["MarkerBindings"] = {"type": "AnimatorController", "states": [{"name": "Bob", "clip": "@asset:MarkerBob"}]}


def station(name, position, color, label_parts, children=()):
    return obj(name, [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.6, 0], "size": [1.6, 1.2, 1.6]}],
               label_parts + list(children), position=position)


sell_station = station("SellTrigger", (0.3, DECK, 0.2), "#3fae5a", [
    part("Counter", "Box", "#7b5534", (0, 0.4, 0), (1.4, 0.8, 0.7)),
    part("Top", "Plank", "#d8b07a", (0, 0.83, 0), (1.55, 0.08, 0.85)),
    part("Sign", "Cylinder", "#ffd23c", (0, 1.45, 0), (0.55, 0.08, 0.55), rotation=(90, 0, 0), emission="#4a3500"),
    part("Post", "Cylinder", "#5a3b22", (0, 1.05, 0), (0.08, 0.5, 0.08)),
    part("Crate", "Box", "#a8784c", (0.9, 0.25, 0.5), 0.5),
], [obj("SellCenter", position=(0, 1.0, 0))])

upgrade_station = station("UpgradeTrigger", (0, DECK, 0.6), "#3f7fd6", [
    part("Bench", "Box", "#55606e", (0, 0.35, 0), (1.4, 0.7, 0.8)),
    part("Wrench", "Box", "#c9ced6", (0.1, 0.78, 0), (0.9, 0.08, 0.14), rotation=(0, 30, 0)),
    part("Gear", "Cylinder", "#ff9f2e", (-0.35, 0.8, 0.1), (0.4, 0.08, 0.4)),
    part("Lamp", "Sphere", "#fff3c0", (0.55, 1.2, -0.2), 0.2, emission="#8a7a40"),
])

aquarium_station = station("AquariumTrigger", (0, DECK, 0.6), "#2fb6c9", [
    part("Stand", "Box", "#6b4a2e", (0, 0.2, 0), (1.8, 0.4, 1.0)),
    part("Tank", "Box", [0.6, 0.9, 1.0, 0.35], (0, 0.9, 0), (1.7, 1.0, 0.9), emission="#0a2a36"),
    part("Sand", "Box", "#e8d49a", (0, 0.45, 0), (1.66, 0.1, 0.86)),
    part("Weed", "Cone", "#3fbf5a", (0.5, 0.7, 0.1), (0.2, 0.45, 0.2)),
], [obj("TankFish", position=(0, 0.9, 0))])

coin_pile = obj("CoinPile", None, [
    part("Coin%d" % i, "Cylinder", "#ffcf33", (0.12 * (i % 3) - 0.12, 0.03 + 0.06 * (i // 3), 0.05 * (i % 2)),
         (0.35, 0.05, 0.35), emission="#4a3800") for i in range(7)
], position=(-1.3, DECK, 0.4))

raft = obj("Raft", None, [
    raft_part("Part0", (0, 0, 0), 4, 4, [
        part("Barrel", "Cylinder", "#7a5030", (-1.4, DECK + 0.35, 1.4), (0.5, 0.7, 0.5)),
        part("Rope", "Cylinder", "#d9c089", (1.5, DECK + 0.08, -1.5), (0.6, 0.12, 0.6)),
        part("Mast", "Cylinder", "#8a6040", (-1.5, DECK + 1.2, -1.5), (0.14, 2.4, 0.14)),
        part("Flag", "Box", "#ff5a4a", (-1.18, DECK + 2.1, -1.5), (0.6, 0.4, 0.03)),
    ]),
    raft_part("Part1", (0, 0, 3.25), 4, 2.5, [sell_station, coin_pile], active=False),
    raft_part("Part2", (-3.25, 0, 1.25), 2.5, 6.5, [upgrade_station], active=False),
    raft_part("Part3", (3.25, 0, 1.25), 2.5, 6.5, [aquarium_station], active=False),
    # Where each step of the onboarding points the player; the unlocks put them away one by one.
    marker("PortalSub", (0.6, DECK + 1.5, -2.4)),
    marker("PortalShop", (0.3, DECK + 2.4, 3.45)),
    marker("PortalUpgrade", (-3.25, DECK + 2.4, 1.85)),
    marker("PortalAquarium", (3.25, DECK + 2.6, 1.85)),
    # The camera views of the unlock sequences, one per new part.
    camera("ShopView", (0.5, 8.5, -5.5), (0.2, 0.5, 3.2), 45),
    camera("UpgradeView", (-1.0, 8.5, -6.0), (-3.25, 0.5, 1.6), 45),
    camera("AquariumView", (1.5, 8.5, -6.0), (3.25, 0.5, 1.6), 45),
])

# ---------------------------------------------------------------------------------------------
# The player: capsule, walker, a body that turns, and the stack point on its back.

player_model = obj("Model", None, [
    part("Legs", "Capsule", "#2f5fa8", (0, 0.3, 0), (0.42, 0.5, 0.32)),
    part("Torso", "Capsule", "#ff6f3c", (0, 0.68, 0), (0.55, 0.55, 0.42)),
    part("Head", "Sphere", "#ffd2a6", (0, 1.12, 0.02), 0.42),
    part("Cap", "Sphere", "#ffcc22", (0, 1.26, -0.02), (0.45, 0.22, 0.45)),
    # A rounded brim, half under the cap: a box's square corners read as a block on the head from behind.
    part("Visor", "Cylinder", "#ffcc22", (0, 1.21, 0.12), (0.36, 0.04, 0.3)),
    # Eyes standing out of the head and below the brim, so the camera above still sees them.
    part("EyeL", "Sphere", "#1a1a22", (-0.075, 1.11, 0.2), 0.07),
    part("EyeR", "Sphere", "#1a1a22", (0.075, 1.11, 0.2), 0.07),
    obj("ArmL", None, [part("Arm", "Capsule", "#ff6f3c", (0, -0.2, 0), (0.14, 0.38, 0.14))], position=(-0.32, 0.85, 0)),
    obj("ArmR", None, [part("Arm", "Capsule", "#ff6f3c", (0, -0.2, 0), (0.14, 0.38, 0.14))], position=(0.32, 0.85, 0)),
], scale=1.2)

player = obj("Player", [
    {"type": "CharacterController", "center": [0, 0.6, 0], "height": 1.2, "radius": 0.3, "stepOffset": 0.2,
     "slopeLimit": 45},
    {"type": "Animator", "controller": "@asset:Player"},
    {"type": "CharacterControllerMover", "lookObject": "@/Player/Body", "animator": "@/Player:Animator",
     "playerSpeed": 2.6},
    {"type": "TriggerUnderwater", "waterColliderName": "Sea"},
], [
    obj("Body", None, [player_model, obj("StackPoint", position=STACK_POINT)]),
], position=(0.0, DECK + 0.02, 0.2))

# ---------------------------------------------------------------------------------------------
# Drilling: each barrier between two layers is a drilling area of rock boxes. The drill opens a box
# into its broken copy, two rock cells that block the way until the drill breaks them.

BARRIERS = [          # per drilling area: centre y, stone colours, the tool's colours (bit, collar)
    {"y": -13.0, "stone": ("#8c7a66", "#7d6b58"), "crack": "#4a3c30", "tool": ("#c9d2dc", "#5a6270")},
    {"y": -25.0, "stone": ("#5d6274", "#4f5466"), "crack": "#2a2d3c", "tool": ("#ffd24a", "#8a5a20")},
]
ROCK_BOXES = 9        # boxes across a barrier, wall to wall
ROCK_SPAN = 27.0
ROCK_HEIGHT = 2.0
ROCK_DEPTH = 2.0      # of the 3D colliders the drill touches
ROCK_REACH = 1.2      # the 2D rock reaches this far above and below the stone: the hull stops at the stone
ROCK_TAG = "Rock"     # on every box and cell
ROCK_BACK = 0.9       # the stones sit this far behind the submarine's plane: the drill shows in front of them
BURST_COLORS = [      # per depth layer: the rock burst, start and end of a particle's life
    ("#c9ab84", "#7d6446"), ("#a3acc2", "#5a6278"), ("#8e7fb0", "#3e3458"),
]


def rock_colliders(width):
    return [{"type": "BoxCollider", "size": [width, ROCK_HEIGHT, ROCK_DEPTH]},
            {"type": "BoxCollider2D", "size": [width, ROCK_HEIGHT + 2 * ROCK_REACH]}]


def rock_box(area, i):
    width = ROCK_SPAN / ROCK_BOXES
    a, b = BARRIERS[area]["stone"]
    x = -ROCK_SPAN / 2 + width * (i + 0.5)
    return obj("drilling", rock_colliders(width), [
        part("Stone", "Sphere", a if i % 2 else b, (0, 0.05 * (i % 3), ROCK_BACK), (width * 1.12, ROCK_HEIGHT * 1.2, 2.6)),
        part("Boulder", "Sphere", b if i % 2 else a, (width * (0.22 if i % 2 else -0.22), 0.55, ROCK_BACK - 0.45),
             (width * 0.5, 0.9, 1.0)),
        part("Pebble", "Sphere", b, (width * (-0.3 if i % 2 else 0.3), -0.6, ROCK_BACK - 0.7), (0.7, 0.55, 0.6)),
    ], position=(x, 0, 0), tag=ROCK_TAG)


def rock_parts(area):
    """The broken box: two cells, each with a crack across it."""
    width = ROCK_SPAN / ROCK_BOXES / 2
    a, b = BARRIERS[area]["stone"]
    cells = []
    for i, side in enumerate((-1, 1)):
        cells.append(obj("cell", rock_colliders(width), [
            part("Stone", "Sphere", a if i else b, (0, 0, ROCK_BACK), (width * 1.15, ROCK_HEIGHT * 1.15, 2.4)),
            part("Crack", "Box", BARRIERS[area]["crack"], (0, 0.1, ROCK_BACK - 1.13), (0.09, ROCK_HEIGHT * 0.8, 0.05),
                 rotation=(0, 0, 18 * side)),
            part("Chip", "Sphere", b if i else a, (width * 0.2 * side, 0.6, ROCK_BACK - 0.6), (0.6, 0.5, 0.6)),
        ], position=(side * width / 2, 0, 0), tag=ROCK_TAG))
    return obj("RockParts%d" % area, None, cells)


def barrier(area):
    """A drilling area: its volume reaches past the rocks, so the drill is in it before it touches one."""
    y = BARRIERS[area]["y"]
    return obj("Barrier%d" % area, None, [
        obj("drillingArea", [{"type": "BoxCollider", "isTrigger": True,
                              "size": [ROCK_SPAN, ROCK_HEIGHT + 2 * ROCK_REACH + 2.2, 4]},
                             {"type": "ItemNumber", "itemNumber": area}]),
        # The rock's saved entity keeps which boxes are open; its id is the one saves already use.
        obj("Rocks", [{"type": "SavedEntityImplementation", "id": "rocks-%d" % (area + 1)}, {"type": "RockSave"}],
            [rock_box(area, i) for i in range(ROCK_BOXES)]),
    ], position=(0, y, SUB_Z))


def fish_areas():
    """One volume a layer, from the bottom of the barrier above (or the surface) to the next one."""
    tops = [1.0] + [b["y"] - ROCK_HEIGHT / 2 - 0.5 for b in BARRIERS]
    bottoms = tops[1:] + [-38.0]
    return obj("FishAreas", None, [
        obj("fishArea", [{"type": "BoxCollider", "isTrigger": True, "size": [ROCK_SPAN, top - bottom, 4]},
                         {"type": "ItemNumber", "itemNumber": i}], position=(0, (top + bottom) / 2, SUB_Z))
        for i, (top, bottom) in enumerate(zip(tops, bottoms))])


def rocks_vfx():
    """The burst where a cell breaks: chunks thrown out and falling, and a cloud of grit. The drill manager
    colours both for the layer."""
    return obj("RocksVfx", None, [
        particles("Chunks", (0, 0, 0), [1, 1, 1, 1], 0, 4.5, 0.9, 0.3, radius=0.7, gravity=1.1, looping=False,
                  bursts=[(0, 22)]),
        particles("Grit", (0, 0, -0.4), [1, 1, 1, 0.7], 0, 1.4, 1.1, 0.55, radius=0.9, looping=False,
                  bursts=[(0, 30)]),
    ], position=(0, BARRIERS[0]["y"], SUB_Z), active=False)


def burst_gradient(start, end):
    return {"colorKeys": [{"color": start, "time": 0}, {"color": end, "time": 1}],
            "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 1, "time": 0.55}, {"alpha": 0, "time": 1}]}


def drill_tool(area):
    """The tool at the nose, one per drilling area: a fluted bit that slides out of the hull and spins."""
    bit, collar = BARRIERS[area]["tool"]
    flutes = [part("Flute%d" % k, "Box", collar, (0.16 * math.cos(a), 0.16 * math.sin(a), 0.1),
                   (0.06, 0.09, 0.72), rotation=(0, 0, math.degrees(a) + 30))
              for k, a in enumerate(i * 2 * math.pi / 3 for i in range(3))]
    head = obj("Head", None, [part("Cone", "Cone", bit, (0, 0, 0.2), (0.62, 1.1, 0.62), rotation=(90, 0, 0),
                                   emission="#202020")] + flutes)
    return obj("DrillTool%d" % area, [{"type": "Animator", "controller": "@asset:DrillTool"}], [
        obj("Bit", None, [part("Collar", "Cylinder", collar, (0, 0, -0.28), (0.62, 0.14, 0.62), rotation=(90, 0, 0)),
                          head], position=(0, 0, DRILL_IN)),
    ], position=(0, -0.1, 1.15), active=False)


DRILL_IN, DRILL_OUT = -0.55, 0.5   # the bit's slide along the nose
assets["DrillOut"] = clip(0.3, [("Bit", "LocalPosition", [(0, [0, 0, DRILL_IN]), (0.3, [0, 0, DRILL_OUT])]),
                               spin("Bit/Head", 2, 0.3)], loop=False)
assets["DrillSpin"] = clip(0.3, [("Bit", "LocalPosition", [(0, [0, 0, DRILL_OUT])]), spin("Bit/Head", 2, 0.3)])
assets["DrillIn"] = clip(0.4, [("Bit", "LocalPosition", [(0, [0, 0, DRILL_OUT]), (0.4, [0, 0, DRILL_IN])])],
                         loop=False)
assets["DrillTool"] = {
    "type": "AnimatorController",
    "parameters": [param("Show", "Bool"), param("Hide", "Bool")],
    "states": [{"name": "Out", "clip": "@asset:DrillOut"}, {"name": "Spin", "clip": "@asset:DrillSpin"},
               {"name": "In", "clip": "@asset:DrillIn"}],
    "defaultState": "Out",
    "transitions": [
        transition("Out", "Spin", [], 0.05, exit_time=1),
        transition("Out", "In", [cond("Hide")], 0.1),
        transition("Spin", "In", [cond("Hide")], 0.1),
        transition("In", "Out", [cond("Show"), cond("Hide", "IfNot")], 0.1),
    ],
}
for area in range(len(BARRIERS)):
    templates["RockParts%d" % area] = rock_parts(area)


def drill_manager():
    # The layer picks the burst's colour: one a layer, or the manager logs the gap at the first burst.
    assert len(BURST_COLORS) == len(LAYERS), "BURST_COLORS needs one entry per layer"
    return obj("Drill", [{
        "type": "DrillManager", "drillingPartsZPosition": SUB_Z, "currentDrillSpeed": 1,
        "drillingBoxParts": ["@template:RockParts%d" % a for a in range(len(BARRIERS))],
        "drillObject": ["@/Submarine/Body/DrillTool%d" % a for a in range(len(BARRIERS))],
        "rocksVfx": "@/Sea/RocksVfx",
        "rocksVfxSystem": ["@/Sea/RocksVfx/Chunks:ParticleSystem", "@/Sea/RocksVfx/Grit:ParticleSystem"],
        "colors": [burst_gradient(a, b) for a, b in BURST_COLORS],
    }])


def drill_volume():
    """The drill's reach at the nose: wide enough that what it breaks under the hull lets the hull through."""
    return obj("Drill", [{"type": "SphereCollider", "isTrigger": True, "radius": 1.4}, {"type": "DrillingLogic"}],
               position=(0, -0.1, 1.6))


# ---------------------------------------------------------------------------------------------
# The submarine.

KINDS = len(FISH) + 1   # every kind in the scene, the onboarding fish included: one tail per count
BONE_SPACING = 0.55


def tail(k):
    return obj("Tail%d" % k, [{"type": "TailChain", "boneCount": k + 3, "boneSpacing": BONE_SPACING,
                               "direction": [0, -0.25, -1], "stiffness": 7, "swayAmplitude": 0.12,
                               "swayFrequency": 0.6, "swayAxis": [0, 1, 0]},
                              ], position=(0, 0, 0))


sub_body = obj("Body", None, [
    part("Hull", "Submarine", "#ffcc22", (0, 0, 0), (2.0, 2.0, 2.8)),
    # The hatch over the dome: hinged at its back edge, opened by the animator.
    obj("Hatch", None, [part("Glass", "Dome", [0.7, 0.92, 1.0, 0.4], (0, -0.16, 0.42), (0.82, 0.62, 0.92),
                             emission="#0a2030")], position=(0, 0.5, -0.3)),
    obj("Propeller", None, [part("Blade%d" % i, "Box", "#5a5f6b", (0, 0, 0), (0.08, 0.55, 0.05), rotation=(0, 0, a))
                            for i, a in enumerate((0, 60, 120))], position=(0, -0.26, -1.58)),
    obj("Driver", None, [part("Head", "Sphere", "#ffd2a6", (0, 0, 0), 0.32),
                         part("Cap", "Sphere", "#ffcc22", (0, 0.1, -0.02), (0.34, 0.16, 0.34))],
        position=(0, 0.48, 0.2), active=False),
    particles("TurboLeft", (-0.3, -0.26, -1.75), [0.9, 0.97, 1.0, 0.8], 40, 1.5, 0.6, 0.12, shape="Cone", radius=0.1,
              angle=15, rotation=(-90, 0, 0), active=False),
    particles("TurboRight", (0.3, -0.26, -1.75), [0.9, 0.97, 1.0, 0.8], 40, 1.5, 0.6, 0.12, shape="Cone", radius=0.1,
              angle=15, rotation=(-90, 0, 0), active=False),
    obj("Tails", None, [tail(k) for k in range(1, KINDS + 1)], position=(0, -0.15, -1.2)),
    part("Lamp", "Sphere", "#fff7c8", (0, -0.1, 1.55), 0.22, emission="#b0a060"),
] + [drill_tool(a) for a in range(len(BARRIERS))] + [drill_volume()], rotation=(0, 90, 0))

submarine = obj("Submarine", [
    {"type": "Rigidbody2D", "gravityScale": 0, "freezeRotation": True, "simulated": False, "mass": 2},
    # Without friction the hull slides along a rock it is steered into at a slant, rather than sticking.
    {"type": "BoxCollider2D", "size": [2.4, 0.8], "friction": 0},
    {"type": "SubmarineController", "enabled": False, "submarine": "@/Submarine", "submarineObjects": "@/Submarine/Body",
     "turboEffect": "@/Submarine/Body/TurboLeft", "turboEffect2": "@/Submarine/Body/TurboRight",
     "gameStateCollider": "@/Submarine/ReturnDetector", "subMeshesEuler": [0, 90, 0]},
    {"type": "SubmarineChildRotation", "childObject": "@/Submarine/Body", "defaultRotation": [0, 90, 0],
     "defaultUnderWaterRotation": [0, 90, 0], "target": [0, 0, 0], "maxDeltaToDefaultRotation": 12,
     # Near the surface it levels out rather than stand on its tail (above the return's depth, 2.4).
     "levelFrom": 2.2, "levelTo": 0.6, "surfacePitch": 15},
    {"type": "Animator", "controller": "@asset:Submarine"},
], [
    sub_body,
    obj("HatchPoint", position=(0, 0.65, 0)),
    # Inactive until 2 s after the dive: it meets the raft's dock volume on the way back up.
    obj("ReturnDetector", [{"type": "SphereCollider", "isTrigger": True, "radius": 0.6},
                           {"type": "TriggerOnRaft", "raftColliderName": "RaftDock"}], active=False),
    obj("Catcher", [{"type": "SphereCollider", "isTrigger": True, "radius": 1.25},
                    {"type": "FishCatcher", "attachToThis": True, "absorbVfx": "@/Submarine/Catcher/Absorb"}],
        [particles("Absorb", (0, 0, 0), [0.85, 1.0, 1.0, 0.7], 0, 0.6, 0.5, 0.1, radius=0.6, active=False)],
        active=False),
    obj("OxygenSensor", [{"type": "SphereCollider", "isTrigger": True, "radius": 0.8},
                         {"type": "TriggerStayForOxygen", "getOxygenIn": 1.5}]),
    obj("UnderwaterCamera", [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 200}], position=(0, 1.2, -17.5),
        rotation=look_at((0, 1.2, -17.5), (0, -0.6, 0)), active=False),
], position=SUB_START)

# ---------------------------------------------------------------------------------------------
# The sea: surface, water volume, dock, layers, walls, rocks, weed.


def wall2d(name, centre, size, visible_color=None, visible_depth=3.0):
    comps = [{"type": "BoxCollider2D", "size": list(size)}]
    if visible_color:
        comps.append(mesh("Box", visible_color))
        return obj(name, comps, position=(centre[0], centre[1], SUB_Z), scale=(size[0], size[1], visible_depth))
    return obj(name, comps, position=(centre[0], centre[1], SUB_Z))


layers = []
for i, layer in enumerate(LAYERS):
    layers.append(obj("Layer%d" % i, None, [
        # The creation area: only its bounds matter, so its renderer never draws.
        obj("CreationArea", [mesh("Box", [1, 1, 1, 0], enabled=False)], position=(0, layer["y"], SUB_Z),
            scale=(AREA_WIDTH, layer["h"], 1)),
        obj("Fish"),
        # The wall of water behind the layer: deeper layers are darker.
        part("Backdrop", "Plane", layer["water"], (0, layer["y"] - (9 if i == len(LAYERS) - 1 else 0), SUB_Z + 9),
             (40, 1, 12.5 + (18 if i == len(LAYERS) - 1 else 0)), rotation=(-90, 0, 0)),
    ]))

weed = []
for i, x in enumerate((-9.5, -7.8, -4.2, -1.0, 2.5, 6.0, 8.7)):
    h = 1.6 + 0.5 * (i % 3)
    weed.append(obj("algae", [{"type": "BoxCollider", "center": [0, h / 2, 0], "size": [0.7, h, 0.7]},
                              {"type": "Animator", "controller": "@asset:WeedBindings"}],
                    [part("Blade", "Cone", "#3fbf5a" if i % 2 else "#2ea04a", (0, h / 2, 0), (0.4, h, 0.4)),
                     part("Blade2", "Cone", "#52d06a", (0.25, h * 0.35, 0.1), (0.25, h * 0.7, 0.25))],
                    position=(x, -11.6, SUB_Z + 0.4)))
# Foam on the sea: pale patches that swell and fade around the raft.
assets["FoamSwell"] = clip(3.2, [("", "LocalScale", [(0, [1, 1, 1]), (1.6, [1.25, 1, 1.1]), (3.2, [1, 1, 1])])])
assets["FoamBindings"] = {"type": "AnimatorController", "states": [{"name": "Swell", "clip": "@asset:FoamSwell"}]}
foam = [obj("Foam%d" % i, [{"type": "Animator", "controller": "@asset:FoamBindings"}],
            [part("Patch", "Cylinder", [1, 1, 1, 0.22], (0, 0, 0), (w, 0.01, w * 0.45))],
            position=(x, 0.02, z), rotation=(0, r, 0))
        for i, (x, z, w, r) in enumerate(((-3.2, -2.6, 1.6, 10), (3.4, -1.8, 1.2, -20), (-6.5, 2.5, 2.0, 35),
                                          (6.2, 3.4, 1.8, -5), (-2.0, 7.0, 2.4, 15), (3.0, -6.5, 1.4, 60),
                                          (-5.5, -5.0, 1.1, -40), (7.5, -3.8, 1.5, 25)))]
assets["WeedBindings"] = {"type": "AnimatorController", "states": [{"name": "Sway", "clip": "@asset:WeedSway"}]}

corals = [part("Coral%d" % i, kind, color, (x, -11.4, SUB_Z + 1.2), s)
          for i, (kind, color, x, s) in enumerate((("Sphere", "#ff6f91", -6, (1.2, 0.8, 1.0)),
                                                   ("Cone", "#ff9a3c", 0.8, (0.5, 1.1, 0.5)),
                                                   ("Sphere", "#c77dff", 4.5, (0.9, 0.6, 0.9)),
                                                   ("Cylinder", "#ff5e5e", -2.6, (0.3, 1.0, 0.3))))]

sea = obj("Sea", [
    # The water the walking character falls into: its top is just below the deck.
    {"type": "BoxCollider", "isTrigger": True, "center": [0, -2.6, 0], "size": [80, 4.2, 80]},
], [
    part("Surface", "Plane", "#2f9fe0", (0, 0, 6), (120, 1, 120)),
    obj("Foam", None, foam),
    part("Shallows", "Plane", "#5cc3ea", (0, -1.1, SUB_Z + 9.01), (40, 1, 2.0), rotation=(-90, 0, 0)),
    particles("Splash", (SUB_START[0], 0.1, SUB_Z + 1.3), [0.9, 0.97, 1.0, 0.9], 0, 3.5, 0.9, 0.18, shape="Cone",
              radius=0.6, angle=35, gravity=0.8, looping=False, bursts=[(0, 40)], active=False),
    # The raft's dock: the submarine's return detector meets it near the surface, from wall to wall, so
    # that coming up anywhere goes home.
    obj("RaftDock", [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0, 0], "size": [28, 1.6, 4]}],
        position=(0, -1.0, SUB_Z)),
    # Below the shallows everything counts as under water (the oxygen sensor's view).
    obj("underwaterArea", [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0, 0], "size": [30, 44, 4]}],
        position=(0, -23.5, SUB_Z)),
    obj("Layers", None, layers),
    obj("Walls", None, [
        wall2d("Ceiling", (0, 1.3), (40, 2.0)),
        wall2d("Left", (-14.5, -19), (2, 42), "#4d5260"),
        wall2d("Right", (14.5, -19), (2, 42), "#4d5260"),
        wall2d("Floor", (0, -38.5), (40, 3), "#4a4a52"),
    ]),
    obj("Seabed", None, weed + corals + [
        part("Sand", "Box", "#9c8f6e", (0, -12.0, SUB_Z + 2.5), (28, 0.5, 4)),
    ]),
    barrier(0),
    barrier(1),
    fish_areas(),
    rocks_vfx(),
    particles("RisingBubbles", (0, -10, SUB_Z + 1.5), [0.85, 0.95, 1.0, 0.6], 6, 0.8, 6, 0.12, radius=8, gravity=-0.05),
])

# ---------------------------------------------------------------------------------------------
# Cameras of the raft and the entry.

RAFT_EYE = (0.0, 15.5, -15.5)
raft_camera = camera("RaftCamera", RAFT_EYE, (0.0, 0, -0.4), 46, active=True)
enter_eye = (SUB_START[0] + 3.5, 3.2, SUB_Z - 6.0)
enter_aim = (SUB_START[0] - 0.3, 0.2, SUB_Z + 0.8)
enter_camera = camera("EnterCamera", enter_eye, enter_aim, 50)

# ---------------------------------------------------------------------------------------------
# The HUD.


def pill(name, anchor, pivot, pos, size, icon_color, label_name, text, children=()):
    return obj(name, [rect(anchor, anchor, pivot, pos, size), {"type": "Image", "color": [0, 0, 0, 0.38],
                                                               "cornerRadius": size[1] / 2, "raycastTarget": False}], [
        obj("Icon", [rect([0, 0.5], [0, 0.5], [0, 0.5], [14, 0], [size[1] - 28, size[1] - 28]),
                     {"type": "Image", "sprite": "circle", "color": icon_color, "raycastTarget": False}]),
        obj(label_name, [rect([0, 0], [1, 1], [0.5, 0.5], [size[1] / 2, 0], [-size[1], 0]),
                         {"type": "Label", "text": text, "fontSize": 72, "bold": True, "color": "#ffffff"}]),
    ] + list(children))


hud = obj("Hud", [{"type": "Canvas"}, {"type": "RectTransform"}], [
    # The joystick's touch area fills the screen; the ring shows under the finger.
    obj("Joystick", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), {"type": "Image", "color": [1, 1, 1, 0]},
                     {"type": "JoystickControler", "canvas": "@/Hud:Canvas",
                      "joystickBAckground": "@/Hud/Joystick/Ring:Image", "joystick": "@/Hud/Joystick/Ring/Knob:Image",
                      "radius": 150, "isEnabled": True}], [
        obj("Ring", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [380, 380]),
                     {"type": "Image", "sprite": "ring", "color": [1, 1, 1, 0.55], "raycastTarget": False}], [
            obj("Knob", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [170, 170]),
                         {"type": "Image", "sprite": "circle", "color": [1, 1, 1, 0.85], "raycastTarget": False}]),
        ], active=False),
    ]),
    pill("Money", [0, 1], [0, 1], [40, -70], [400, 120], "#ffcf33", "Amount", "0"),
    pill("Fish", [1, 1], [1, 1], [-40, -70], [400, 120], "#5fd0ff", "Count", "0/10", [
        # Shown when a fish is touched with the hold full; put away on the return.
        obj("Full", [rect([0.5, 0], [0.5, 0], [0.5, 1], [0, -16], [300, 86]),
                     {"type": "Image", "color": "#ff4b4b", "cornerRadius": 43, "raycastTarget": False}], [
            obj("Text", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                         {"type": "Label", "text": "FULL!", "fontSize": 56, "bold": True, "color": "#ffffff"}]),
        ], active=False),
    ]),
    # Points at the upgrade station while that step of the onboarding is due.
    obj("Arrow", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 420], [420, 110]),
                  {"type": "Label", "text": "\u25bc Upgrades", "fontSize": 64, "bold": True, "color": "#ffd23c"}],
        active=False),
    # The upgrade panel's price labels; the panel itself comes with the upgrade station.
    obj("UpgradePanel", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [900, 900]),
                         {"type": "Image", "color": [0.05, 0.1, 0.2, 0.85], "cornerRadius": 60}], [
        obj("FishCapPrice", [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -120], [700, 120]), {"type": "Label", "fontSize": 60}]),
        obj("DrillPrice", [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -360], [700, 120]), {"type": "Label", "fontSize": 60}]),
        obj("SpeedPrice", [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -600], [700, 120]), {"type": "Label", "fontSize": 60}]),
    ], active=False),
])

# ---------------------------------------------------------------------------------------------
# Managers.

fish_layers = []
for i in range(len(LAYERS)):
    common = [f[0] for f in FISH if f[1] == i and not f[2]]
    special = [f[0] for f in FISH if f[1] == i and f[2]]
    # A pass walks the list once: the first kind comes twice as often.
    entries = [common[0], common[1], common[0], common[0], common[1]]
    fish_layers.append({"commonDuplicates": 1, "commonFish": ["@template:" + n for n in entries],
                        "specialFish": "@template:" + special[0]})

managers = obj("Managers", None, [
    obj("SaveManager", [{"type": "SaveImplementation"}]),
    obj("Progress", [
        {"type": "SavedEntityImplementation", "id": "main"},
        {"type": "MainManager", "moneyText": "@/Hud/Money/Amount", "fishText": "@/Hud/Fish/Count",
         "MaxUI": "@/Hud/Fish/Full", "fishCapUpTxt": "@/Hud/UpgradePanel/FishCapPrice",
         "drillUpTxt": "@/Hud/UpgradePanel/DrillPrice", "speedUpTxt": "@/Hud/UpgradePanel/SpeedPrice",
         "fishCapacity": 10, "unlockedDrills": [False, False],
         "allUpgrades": [
             {"upgradeName": "Fish capacity", "isUsed": [False] * 10,
              "levelPrice": [150, 300, 600, 1000, 1500, 2200, 3000, 4000, 5200, 6500]},
             {"upgradeName": "Drill", "isUsed": [False, False], "levelPrice": [800, 3000]},
             {"upgradeName": "Speed", "isUsed": [False] * 6, "levelPrice": [100, 250, 500, 900, 1400, 2000]},
         ]},
    ]),
    obj("Onboarding", [
        {"type": "SavedEntityImplementation", "id": "onboarding"},
        {"type": "OnboardingManager", "raftLvl0": "@/Raft/Part0", "raftLvl1": "@/Raft/Part1",
         "raftLvl2": "@/Raft/Part2", "raftLvl3": "@/Raft/Part3", "cmShop": "@/Raft/ShopView",
         "cmUpgrades": "@/Raft/UpgradeView", "cmAquarium": "@/Raft/AquariumView",
         "portalSub": "@/Raft/PortalSub", "portalShop": "@/Raft/PortalShop",
         "PortalUpgrade": "@/Raft/PortalUpgrade", "PortalAquarium": "@/Raft/PortalAquarium",
         "UIArrow": "@/Hud/Arrow", "raftCamera": "@/RaftCamera"},
    ]),
    obj("GameFlow", [
        {"type": "GameStateManager", "raftCamera": "@/RaftCamera", "underwaterCamera": "@/Submarine/UnderwaterCamera",
         "raftPlayer": "@/Player", "submarineDriver": "@/Submarine/Body/Driver",
         "submarineController": "@/Submarine:SubmarineController",
         "submarineChildRotation": "@/Submarine:SubmarineChildRotation", "cmEnterSubAnim": "@/EnterCamera",
         "playerEnterPosition": "@/Submarine/HatchPoint", "sumbarineAnimator": "@/Submarine:Animator",
         "playerAnimator": "@/Player:Animator", "submarineIdleTriggerName": "isIdle",
         "submarineWorkTriggerName": "isWorking", "waterSplashVfx": "@/Sea/Splash", "fishCatcher": "@/Submarine/Catcher"},
    ]),
    obj("Inventory", [{"type": "InventorySystem"}]),
    drill_manager(),
    obj("Stack", [
        {"type": "StackManager", "tails": ["@/Submarine/Body/Tails/Tail%d:TailChain" % k for k in range(1, KINDS + 1)],
         "bubble": "@template:Bubble", "bubbleOnPlayer": "@template:BubbleOnPlayer",
         "playerFishParent": "@/Player/Body/StackPoint", "bubbleFishScale": 0.28, "onPlayerFishScale": 0.2,
         "bubbleRadius": 0.28, "sellObjectCenter": "@/Raft/Part1/SellTrigger/SellCenter"},
    ]),
    obj("Spawner", [
        {"type": "FishManager", "fishLayers": fish_layers, "currentLayer": 0, "zPosition": SUB_Z,
         "fishCreationAreas": ["@/Sea/Layers/Layer%d/CreationArea" % i for i in range(len(LAYERS))],
         "fishParents": ["@/Sea/Layers/Layer%d/Fish" % i for i in range(len(LAYERS))],
         "OnBoardFish": "@template:" + starter_name,
         "commonfishSpawnRate": [l["rate"] for l in LAYERS],
         "specialfishSpawnRate": [l["special_rate"] for l in LAYERS],
         "commonfishSpawnMax": [l["max"] for l in LAYERS],
         "commonfishCurrently": [0] * len(LAYERS), "specialfishCurrently": [0] * len(LAYERS),
         "specialfishSpawnMax": 1},
    ]),
])


def analytics_object():
    # A root object, so it lives across scene loads. The game is an idle game: play time and the
    # drill's levels are reported too.
    return obj("Analytics", [{"type": "VantreEventCall", "isArcadeIdle": True}])


# What the submarine's hull feels when it knocks against something (the tag of what it hits, and how
# hard): rocks hard, the sea's side walls and floor firmly, the surface under the raft lightly.
HULL_KNOCKS = [("Rock", "maximal"), ("Wall", "medium"), ("Surface", "minimal")]


def wire_haptics():
    managers["children"].append(obj("Haptics", [{"type": "HapticsController"}]))
    submarine["components"].append({"type": "VibrateOnCollision2D", "tagsAndFeedback": [
        {"tagsAllowedColliders": tag, "feedback": strength} for tag, strength in HULL_KNOCKS]})
    walls = next(c for c in sea["children"] if c["name"] == "Walls")
    for wall in walls["children"]:
        wall["tag"] = "Surface" if wall["name"] == "Ceiling" else "Wall"
    # Whatever solid the rock barriers hold (their cells) knocks hard.
    def tag_rock(o):
        if any(c["type"].endswith("Collider2D") for c in o.get("components", [])) and "tag" not in o:
            o["tag"] = "Rock"
        for child in o.get("children", []):
            tag_rock(child)
    for rocks in (c for c in sea["children"] if c["name"].startswith("Rocks")):
        tag_rock(rocks)


wire_haptics()


def signs_face_camera():
    # The sell station's round sign turns to the camera, so it reads from wherever the player looks.
    def wrap(o):
        for i, child in enumerate(o.get("children", [])):
            if child["name"] == "Sign" and "LookCamera" not in [c["type"] for c in child.get("components", [])]:
                board = dict(child, name="Board", position=[0, 0, 0])
                o["children"][i] = obj("Sign", [{"type": "LookCamera"}], [board], position=child["position"])
            else:
                wrap(child)
    wrap(sell_station)


signs_face_camera()


# ---------------------------------------------------------------------------------------------
# The economy: the stations' coin generators, the coin, the coin pile's trigger, the aquarium's tank,
# the upgrade panel and the economy manager.

# Upgrade prices, level by level, tuned with the sale prices in FISH, the layers' rates and ECONOMY
# below so that a quick player (tests/soak/stage_bot, which plays without pauses) reaches raft stage 4
# in 10 to 11 minutes; scenes/stage_times.txt has its table. A dive of 10 sunlit fish (~120 on sale)
# takes the bot about half a minute, and the speed levels are the goals on the way:
#   ~0:20   the onboarding fish, sold                -> stages 1 and 2
#   ~0:50 to ~6:30   speed 100, 200, 320, 480, 620   (one every one to five dives)
#   ~9:10   the first fish-hold level (900)          -> stage 3: the special fish start to swim
#   ~10:20  the first special fish into the tank     -> stage 4
# The drill (1000) is the next goal: the second layer's fish sell for twice as much. It costs more
# than the first hold level, so that the hold, which grows the raft, is always bought first.
UPGRADE_PRICES = {
    "Fish capacity": [900, 1300, 1800, 2400, 3100, 3900, 4800, 5800, 6900, 8100],
    "Drill": [1000, 4000],
    "Speed": [100, 200, 320, 480, 620, 950],
}

# Economy tuning: money per coin, the coins' pace and flight, the tank's payout and size.
ECONOMY = {"amountDivider": 10, "coinDelay": 0.2, "coinSpeed": 1.8, "coinDepth": 4.0, "collectMoneyIn": 15,
           "maxFishInAquarium": 4, "aquariumFishScale": 0.6, "aquariumFishPrice": 2}

templates["Coin"] = obj("Coin", [{"type": "MoveToUI", "newScale": [0.16, 0.02, 0.16], "speed": ECONOMY["coinSpeed"],
                                  "targetDepth": ECONOMY["coinDepth"]}],
                        # A darker rim and a raised middle, so a coin in flight reads as a coin, not a dot.
                        [part("Face", "Cylinder", "#ffcf33", (0, 0, 0), (1, 1, 1), emission="#3a2a00"),
                         part("Rim", "Cylinder", "#b5780f", (0, 0, 0), (1.2, 0.8, 1.2)),
                         part("Mark", "Cylinder", "#f0a818", (0, 0.6, 0), (0.6, 0.3, 0.6), emission="#2a1c00")],
                        scale=(0.4, 0.05, 0.4), rotation=(-45, 0, 0), tag="coin")


def find_child(o, name):
    for c in o.get("children", []):
        if c["name"] == name:
            return c
    raise KeyError(name)


def coin_generator(name, position):
    return obj(name, [{"type": "CoinGenerator", "moneyPrefab": "@template:Coin", "target": "@/Hud/Money/Icon",
                       "coinDelay": ECONOMY["coinDelay"]}], position=position)


# The pictures on the cards and buttons, drawn by scripts/ui_sprites.py (rerun it when a shape changes).
for name in ("drill", "gear", "hold", "speed", "cross", "play"):
    assets[name] = {"type": "Sprite", "file": "../assets/ui/%s.png" % name}
# Shown at the first frame, drawn near its size: a mipmapped picture there makes the software driver
# build its costliest sampler before the first frame.
assets["gear"]["mipmaps"] = False


def upgrade_card(index, key, title, picture, color, levels, operation, price_label, blurb):
    pip_w = min(60, (400 - 8 * (levels - 1)) / levels)
    # Centred pivots: a pip that lights pops about its middle.
    pips = [obj("Pip%d" % i, [rect([0, 0], [0, 0], [0.5, 0.5], [0, 0], [pip_w, 34]),
                              {"type": "Image", "color": [1, 1, 1, 0.18], "cornerRadius": 12, "raycastTarget": False}])
            for i in range(levels)]
    path = "/Hud/UpgradePanel/%sCard" % key
    return obj(key + "Card", [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -210 - index * 410], [880, 380]),
                              {"type": "Image", "color": [1, 1, 1, 0.08], "cornerRadius": 48, "raycastTarget": False},
                              {"type": "UpgradeCard", "track": index,
                               "pips": ["%s/Pips/Pip%d:Image" % ("@" + path, i) for i in range(levels)],
                               "coinIcon": "@%s/Buy/Coin" % path, "buyImage": "@%s/Buy:Image" % path}], [
        obj("Icon", [rect([0, 0.5], [0, 0.5], [0, 0.5], [36, 30], [180, 180]),
                     {"type": "Image", "sprite": "circle", "color": color, "raycastTarget": False}], [
            obj("Picture", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [166, 166]),
                            {"type": "Image", "sprite": picture, "raycastTarget": False}])]),
        obj("Name", [rect([0, 1], [0, 1], [0, 1], [240, -40], [330, 90]),
                     {"type": "Label", "text": title, "fontSize": 58, "bold": True, "color": "#ffffff",
                      "alignment": "MiddleLeft", "wrap": False}]),
        # What a level does, in a line under the name.
        obj("Blurb", [rect([0, 1], [0, 1], [0, 1], [240, -145], [300, 60]),
                      {"type": "Label", "text": blurb, "fontSize": 38, "color": "#9fbbe0", "alignment": "MiddleLeft",
                       "wrap": False}]),
        obj("Pips", [rect([0, 0], [0, 0], [0, 0], [240, 70], [400, 34]),
                     {"type": "HorizontalLayoutGroup", "spacing": 8, "childAlignment": "MiddleLeft"}], pips),
        # Thumb-sized: 300 x 170 canvas units.
        # The coin and the price centred as a row: "MAX", without its coin, sits in the middle.
        obj("Buy", [rect([1, 0.5], [1, 0.5], [1, 0.5], [-36, 0], [300, 170]),
                    {"type": "Image", "color": "#45bf59", "cornerRadius": 40},
                    {"type": "Button", "onClickTarget": "@/Managers/Progress:MainManager",
                     "onClickOperation": operation},
                    {"type": "HorizontalLayoutGroup", "spacing": 8, "childAlignment": "MiddleCenter"}], [
            # The counter's own coin, so a price reads as money at a glance.
            obj("Coin", [rect([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [70, 70]),
                         {"type": "Image", "sprite": "coin", "color": "#ffcc22", "raycastTarget": False}]),
            obj(price_label, [rect([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [190, 170]),
                              {"type": "Label", "text": "", "fontSize": 64, "bold": True, "color": "#ffffff",
                               "wrap": False}]),
        ]),
    ])


def upgrade_panel(tracks):
    cards = [upgrade_card(0, "FishCap", "Fish hold", "hold", "#5fd0ff", len(tracks[0]["isUsed"]),
                          "UpgradeFishCapacity", "FishCapPrice", "Carry more fish"),
             upgrade_card(1, "Drill", "Drill", "drill", "#ff9f2e", len(tracks[1]["isUsed"]), "UpgradeDrill",
                          "DrillPrice", "Break the rocks"),
             upgrade_card(2, "Speed", "Speed", "speed", "#c77dff", len(tracks[2]["isUsed"]), "UpgradeSpeed",
                          "SpeedPrice", "A faster sub")]
    # Opaque: the station names behind it would ghost through its title and cards.
    return obj("UpgradePanel", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -40], [960, 1480]),
                                {"type": "Image", "color": [0.05, 0.1, 0.2, 1.0], "cornerRadius": 64}], [
        obj("Title", [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -50], [700, 110]),
                      {"type": "Label", "text": "UPGRADES", "fontSize": 84, "bold": True, "color": "#ffd23c"}]),
        # Thumb-sized too: 150 x 150.
        obj("Close", [rect([1, 1], [1, 1], [1, 1], [-30, -30], [150, 150]),
                      {"type": "Image", "sprite": "circle", "color": "#ff5a4a"},
                      {"type": "Button", "onClickTarget": "@/Managers/Progress:MainManager",
                       "onClickOperation": "HideUpgradeUI"}], [
            obj("Cross", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [96, 96]),
                          {"type": "Image", "sprite": "cross", "raycastTarget": False}])]),
    ] + cards, active=False)


def add_economy():
    player["components"].append({"type": "TriggerSell"})

    part1 = find_child(raft, "Part1")
    find_child(part1, "SellTrigger")["children"].append(coin_generator("SellCoins", (0, 1.2, 0)))
    # The coin pile: its trigger and coins under one parent, all paid for and flown in at the first visit.
    find_child(part1, "CoinPile")["children"].append(
        obj("CoinTrigger", [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0], "size": [0.9, 1.0, 0.9]}]))

    aquarium = find_child(find_child(raft, "Part3"), "AquariumTrigger")
    aquarium["children"] = [
        part("Stand", "Box", "#6b4a2e", (0, 0.2, 0), (2.2, 0.4, 1.5)),
        part("Tank", "Box", [0.6, 0.9, 1.0, 0.3], (0, 1.05, 0), (2.2, 1.3, 1.5), emission="#0a2a36"),
        part("Sand", "Box", "#e8d49a", (0, 0.45, 0), (2.16, 0.1, 1.46)),
        part("Weed", "Cone", "#3fbf5a", (0.8, 0.7, 0.4), (0.2, 0.45, 0.2)),
        part("Rim", "Box", "#3a2a1a", (0, 1.72, 0), (2.26, 0.06, 1.56)),
        # The fish wander in a ball around this point: small, so the ball fits the glass.
        obj("TankFish", position=(0, 1.05, 0), scale=0.22),
        coin_generator("AquariumCoins", (0, 1.8, 0)),
    ]

    hud_children = hud["children"]
    main = managers["children"][1]["components"][1]
    for track in main["allUpgrades"]:
        track["levelPrice"] = UPGRADE_PRICES[track["upgradeName"]]
    hud_children[[c["name"] for c in hud_children].index("UpgradePanel")] = upgrade_panel(main["allUpgrades"])
    main.update({
        "fishCapUpTxt": "@/Hud/UpgradePanel/FishCapCard/Buy/FishCapPrice",
        "drillUpTxt": "@/Hud/UpgradePanel/DrillCard/Buy/DrillPrice",
        "speedUpTxt": "@/Hud/UpgradePanel/SpeedCard/Buy/SpeedPrice",
        "upgradingUI": "@/Hud/UpgradePanel", "submarineController": "@/Submarine:SubmarineController",
        "characterControllerMover": "@/Player:CharacterControllerMover",
        "joystickControler": "@/Hud/Joystick:JoystickControler"})

    # Its own saved entity: the tank's fish are kept across restarts.
    managers["children"].append(obj("Economy", [{"type": "SavedEntityImplementation", "id": "aquarium"}, {
        "type": "CoinsManager", "sellCoinsGenerator": "@/Raft/Part1/SellTrigger/SellCoins:CoinGenerator",
        "aquariumCoinsGenerator": "@/Raft/Part3/AquariumTrigger/AquariumCoins:CoinGenerator",
        "amountDivider": ECONOMY["amountDivider"], "coinToPlayerTarget": "@/Player/Body/StackPoint",
        "aquariumCenter": "@/Raft/Part3/AquariumTrigger/TankFish", "collectMoneyIn": ECONOMY["collectMoneyIn"],
        "maxFishInAquarium": ECONOMY["maxFishInAquarium"],
        "aquariumFishScaleMultiplier": ECONOMY["aquariumFishScale"],
        "aquariumFishPriceMultiplier": ECONOMY["aquariumFishPrice"]}]))


# The money piles: a tip jar by the sell station that gains two bills at every visit to the station,
# and the aquarium's pile, a bill every collectMoneyIn seconds once the tank is on the raft. Walking
# into a pile pays it out; the bills fly into the player.
templates["Cash"] = part("Cash", "Box", "#4fbf62", (0, 0, 0), (0.5, 0.1, 0.2), emission="#0f3a14",
                         children=[part("Band", "Box", "#f0e6b0", (0, 0, 0), (0.3, 1.05, 1.05))])


def money_pile(name, kind, position, extra):
    path = "@" + name
    pile = dict({"type": kind, "moneyPrefab": "@template:Cash", "placeOnObject": path + "/Spot",
                 "startingYPosition": DECK, "sparcleVfx": path + "/Sparkle", "player": "@/Player",
                 "characterControllerMover": "@/Player:CharacterControllerMover"}, **extra)
    return obj(name.rsplit("/", 1)[1], [
        pile,
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0], "size": [0.9, 1.0, 0.9]},
        {"type": "TriggerCall", "otherName": "Player", "target": path + ":" + kind, "operation": "AddMoneyToUI"},
    ], [
        part("Mat", "Cylinder", "#2e7d3a", (0, 0.01, 0), (0.8, 0.02, 0.8)),
        obj("Spot"),
        particles("Sparkle", (0, 0.6, 0), [1.0, 0.95, 0.5, 1.0], 40, 1.2, 0.6, 0.1, radius=0.4, active=False),
    ], position=position)


def add_money_piles():
    part1 = find_child(raft, "Part1")
    # The caps keep a pile left alone waist-to-head high and the pick-up short (8 x 0.5 s, 12 x 0.2 s).
    part1["children"].append(money_pile("/Raft/Part1/TipJar", "CreateMoney", (1.5, DECK, -0.6),
                                         {"amount": 2, "maxModels": 8}))
    sell = find_child(part1, "SellTrigger")
    sell["components"].append({"type": "TriggerCall", "otherName": "Player",
                               "target": "@/Raft/Part1/TipJar:CreateMoney", "operation": "CreateMoneyModels"})
    part3 = find_child(raft, "Part3")
    part3["children"].append(money_pile("/Raft/Part3/TankPile", "AquariumMoney", (0.6, DECK, -1.2), {
        "aquariumCenter": "@/Raft/Part3/AquariumTrigger/TankFish", "collectMoneyIn": ECONOMY["collectMoneyIn"],
        "fishesInAquarium": ["@/Raft/Part3/AquariumTrigger/TankFish"], "maxModels": 12}))


add_economy()
add_money_piles()

look = obj("Look", [{"type": "RenderSettings", "backgroundColor": "#8fd6f7", "ambientColor": [0.5, 0.55, 0.62, 1],
                     "lightColor": [1, 0.97, 0.9, 1], "lightDirection": [-0.35, -1, 0.45], "fog": True,
                     "fogColor": "#0d3f6e", "fogStart": 16, "fogEnd": 70}])

# ---------------------------------------------------------------------------------------------
# The look (scenes/STYLE.md): light, water, shadows, framing and the HUD's dress, applied over the
# objects built above so that the layout and the look can change apart.


def find(root, path):
    """The object at `path` ("Sea/Surface") under `root`, by child names."""
    o = root
    for name in path.split("/"):
        o = next(c for c in o.get("children", []) if c["name"] == name)
    return o


def components_of(o, kind):
    return [c for c in o.get("components", []) if c["type"] == kind]


def each_object(o):
    yield o
    for c in o.get("children", []):
        yield from each_object(c)


def bob(root, amount):
    """Every mesh under `root` rides the swell by `amount` (the raft and what stands on it)."""
    for o in each_object(root):
        for m in components_of(o, "MeshRenderer"):
            m["waves"] = -amount


def shadow(o, ground, radius, opacity=0.35, fade=4.0):
    o.setdefault("components", []).append({"type": "BlobShadow", "groundHeight": ground, "radius": radius,
                                           "opacity": opacity, "fadeHeight": fade})


LOOK = {              # the scene's light and water
    "backgroundColor": "#8fd6f7", "ambientColor": [0.52, 0.56, 0.66, 1], "lightColor": "#fff0d6",
    "lightDirection": [-0.35, -1, 0.45], "toonBands": 3, "rimColor": "#fff4dc", "rimStrength": 0.35,
    "rimPower": 3, "fog": True, "fogColor": "#2aa8e0", "fogStart": 12, "fogEnd": 34, "depthGradient": True,
    "surfaceHeight": 0, "depthColor": "#061a3e", "depthRange": 38, "waveLength": 7, "waveSpeed": 1.1,
}
SEA_COLOR = "#0e5aa6"
RAFT_BOB = 0.05       # how far the raft and its character ride the swell
SEA_WAVES = 0.07      # the height of the waves around the raft
# The raft camera follows the character from above and behind; aimed a little nearer the camera than
# the character, so the character stands above the middle of the screen, clear of the thumb.
RAFT_VIEW = {"offset": (0.0, 9.0, -10.5), "aim": (0.0, 0.0, -1.6), "fov": 46}


def dress_look():
    look["components"][0].update(LOOK)


def dress_sea():
    surface = find(sea, "Surface")
    surface["components"][0].update({"mesh": "Grid", "color": SEA_COLOR, "waves": SEA_WAVES})
    surface["position"] = [0, 0, 2]
    surface["scale"] = [44, 1, 44]
    # Beyond the waves the sea lies flat, a hair lower so the two never fight.
    sea["children"].insert(1, part("FarSea", "Plane", SEA_COLOR, (0, -0.06, 6), (160, 1, 160)))


WOOD = ["#c8955f", "#b07c4c", "#8a5a34"]   # light, mid and dark wood
ROPE = "#b8945a"
RED, WHITE, GOLD, STEEL = "#ff5a4a", "#fff6ea", "#ffcc22", "#7d8797"


def restyle(o, old_names, new_parts):
    """Replaces the named placeholder parts of `o` with `new_parts`, keeping every other child (trigger
    points, tank fish, what the stations' own code adds)."""
    o["children"] = [c for c in o.get("children", []) if c["name"] not in old_names] + new_parts


def lashings(part_obj, width, depth):
    """Ropes across the planks near both ends, and the floats as barrels on their sides."""
    ropes = [part("Lashing%d" % i, "Box", ROPE, (x, DECK + 0.005, 0), (0.05, 0.03, depth - 0.1))
             for i, x in enumerate((-width / 2 + 0.35, width / 2 - 0.35))]
    floats = [part("Float%d" % i, "Barrel", WOOD[2], (fx * (width / 2 - 0.4), -0.05, fz * (depth / 2 - 0.4)),
                   (0.5, 0.7, 0.5), rotation=(0, 0, 90))
              for i, (fx, fz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    # Foam where the raft meets the water, tucked under the deck where two parts join.
    foam = [part("Foam%d" % i, "Box", [1, 1, 1, 0.35], (x, 0.03, z), size)
            for i, (x, z, size) in enumerate(((0, -depth / 2 - 0.12, (width + 0.4, 0.02, 0.3)),
                                               (0, depth / 2 + 0.12, (width + 0.4, 0.02, 0.3)),
                                               (-width / 2 - 0.12, 0, (0.3, 0.02, depth)),
                                               (width / 2 + 0.12, 0, (0.3, 0.02, depth))))]
    restyle(part_obj, {"Float0", "Float1", "Float2", "Float3"}, ropes + floats + foam)


FLAG_FLUTTER = 0.12   # how far the pennant's free end swings


def solid(part_name, name, center, size, position):
    # A station's body that the character stops at, in the raft part it stands on.
    find(raft, part_name)["children"].append(obj(name, [{"type": "BoxCollider", "center": center, "size": size}],
                                                 position=position))


def dress_models():
    for name, w, d in (("Part0", 4, 4), ("Part1", 4, 2.5), ("Part2", 2.5, 6.5), ("Part3", 2.5, 6.5)):
        lashings(find(raft, name), w, d)
    # The first part: barrels, a coil of rope and a mast with a two-coloured pennant.
    restyle(find(raft, "Part0"), {"Barrel", "Rope", "Mast", "Flag"}, [
        part("Barrel", "Barrel", WOOD[1], (-1.4, DECK + 0.36, 1.4), (0.55, 0.72, 0.55)),
        part("Barrel2", "Barrel", WOOD[0], (-0.85, DECK + 0.3, 1.55), (0.45, 0.6, 0.45)),
        part("Rope", "Torus", ROPE, (1.45, DECK + 0.06, -1.45), (0.7, 0.5, 0.7)),
        part("Rope2", "Torus", ROPE, (1.45, DECK + 0.14, -1.45), (0.55, 0.5, 0.55)),
        part("Mast", "Cylinder", WOOD[2], (-1.5, DECK + 1.3, -1.5), (0.14, 2.6, 0.14)),
        part("MastTop", "Sphere", GOLD, (-1.5, DECK + 2.62, -1.5), 0.16),
        part("Flag", "Cloth", RED, (-1.13, DECK + 2.25, -1.5), (0.62, 0.38, 1), flutter=FLAG_FLUTTER),
        part("FlagStripe", "Cloth", WHITE, (-1.13, DECK + 2.25, -1.51), (0.62, 0.1, 1), flutter=FLAG_FLUTTER),
        part("FlagStripeBack", "Cloth", WHITE, (-1.13, DECK + 2.25, -1.49), (0.62, 0.1, 1), flutter=FLAG_FLUTTER),
    ])
    # The sell stall: a counter under a striped awning, a sign with a fish on it, a crate of fish.
    sell = find(raft, "Part1/SellTrigger")
    awning = [part("Awning%d" % i, "Plank", RED if i % 2 == 0 else WHITE, (-0.6 + 0.3 * i, 1.75, -0.05),
                   (0.3, 0.06, 1.0), rotation=(-12, 0, 0)) for i in range(5)]
    # The stall stands at the back of the selling spot, so the character selling stands before its
    # counter rather than in it.
    restyle(sell, {"Counter", "Top", "Sign", "Post", "Crate"}, [obj("Stall", None, [
        part("Counter", "Plank", WOOD[1], (0, 0.36, 0), (1.5, 0.72, 0.7)),
        part("Top", "Plank", WOOD[0], (0, 0.75, 0), (1.65, 0.08, 0.85)),
        part("PostL", "Cylinder", WOOD[2], (-0.72, 1.1, 0.3), (0.08, 1.4, 0.08)),
        part("PostR", "Cylinder", WOOD[2], (0.72, 1.1, 0.3), (0.08, 1.4, 0.08)),
        part("Sign", "Plank", GOLD, (0, 2.05, 0.32), (0.95, 0.36, 0.06), emission="#3a2a00"),
        part("SignFish", "Fish", "#ff8a3d", (0, 2.05, 0.26), (0.5, 0.28, 0.42), rotation=(0, 90, 0)),
        part("Crate", "Plank", WOOD[0], (0.95, 0.22, -0.45), (0.5, 0.44, 0.5)),
        part("CrateFish", "Fish", "#cfe3f2", (0.95, 0.5, -0.45), (0.3, 0.25, 0.4), rotation=(0, 30, 0)),
    ] + awning, position=(0, 0, 0.5))])
    shadow(find(sell, "Stall"), DECK, 1.0, 0.3, 2.0)
    # The stall is solid, so the character stops at the counter rather than walk through it into the
    # sea; the station's volume reaches past its sides, so a walk along it still sells.
    stall_at = [sell["position"][i] + (0, 0, 0.5)[i] for i in range(3)]
    solid("Part1", "StallSolid", [0, 0.45, 0], [1.65, 0.9, 0.85], stall_at)
    sell["components"][0]["size"] = [2.25, 1.2, 1.6]
    # The upgrade workshop: a bench with a big gear, a wrench and a lamp before a blue tool board.
    workshop = find(raft, "Part2/UpgradeTrigger")
    restyle(workshop, {"Bench", "Wrench", "Gear", "Lamp"}, [
        part("Bench", "Plank", WOOD[1], (0, 0.68, 0), (1.5, 0.1, 0.8)),
        part("Board", "Plank", "#3f7fd6", (0, 1.15, 0.42), (1.5, 1.1, 0.08)),
        part("Gear", "Torus", "#ff9f2e", (-0.35, 1.25, 0.34), (0.7, 0.7, 0.7), rotation=(90, 0, 0)),
        part("Hub", "Cylinder", STEEL, (-0.35, 1.25, 0.34), (0.16, 0.08, 0.16), rotation=(90, 0, 0)),
        part("Wrench", "Box", STEEL, (0.3, 0.76, -0.05), (0.6, 0.05, 0.1), rotation=(0, 30, 0)),
        part("WrenchHead", "Torus", STEEL, (0.56, 0.76, -0.2), (0.22, 0.5, 0.22)),
        part("Lamp", "Sphere", "#fff3c0", (0.55, 1.5, 0.3), 0.2, emission="#8a7a40"),
    ] + [part("Leg%d" % i, "Box", WOOD[2], (x, 0.32, z), (0.1, 0.64, 0.1))
         for i, (x, z) in enumerate(((-0.65, -0.3), (0.65, -0.3), (-0.65, 0.3), (0.65, 0.3)))])
    shadow(workshop, DECK, 1.0, 0.3, 2.0)
    # The bench and its board are solid, as the stall is; the station's volume reaches past their sides.
    solid("Part2", "BenchSolid", [0, 0.6, 0.03], [1.5, 1.2, 0.86], workshop["position"])
    workshop["components"][0]["size"] = [2.1, 1.2, 1.6]
    # The aquarium: a glass tank of water on a stand, framed, with sand, weed and pebbles; the tank's
    # size is the economy's (the fish swim in it), its lid an open frame so the tank reads from above.
    tank = find(raft, "Part3/AquariumTrigger")
    w, h, d, y = 2.2, 1.3, 1.5, 1.05
    frame = [part("Frame%d" % i, "Box", STEEL, (fx * (w / 2 - 0.03), y, fz * (d / 2 - 0.03)), (0.06, h, 0.06))
             for i, (fx, fz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    top = y + h / 2
    restyle(tank, {"Stand", "Tank", "Sand", "Weed", "Rim"}, [
        part("Stand", "Plank", WOOD[2], (0, 0.2, 0), (w, 0.4, d)),
        part("Sand", "Box", "#e8d49a", (0, 0.45, 0), (w - 0.04, 0.1, d - 0.04)),
        part("Water", "Box", [0.3, 0.7, 1.0, 0.3], (0, y - 0.08, 0), (w - 0.06, h - 0.2, d - 0.06), emission="#062838"),
        part("Tank", "Box", [0.8, 0.95, 1.0, 0.18], (0, y, 0), (w, h, d), emission="#0a2a36"),
        part("RimFront", "Box", STEEL, (0, top, -d / 2 + 0.03), (w, 0.06, 0.06)),
        part("RimBack", "Box", STEEL, (0, top, d / 2 - 0.03), (w, 0.06, 0.06)),
        part("RimLeft", "Box", STEEL, (-w / 2 + 0.03, top, 0), (0.06, 0.06, d)),
        part("RimRight", "Box", STEEL, (w / 2 - 0.03, top, 0), (0.06, 0.06, d)),
        part("Weed", "Cone", "#3fbf5a", (0.8, 0.75, 0.4), (0.2, 0.5, 0.2)),
        part("Weed2", "Cone", "#52d06a", (0.62, 0.66, -0.35), (0.15, 0.35, 0.15)),
        part("Pebble", "Sphere", "#b06ce8", (-0.6, 0.52, 0.3), (0.2, 0.1, 0.18)),
    ] + frame)
    shadow(tank, DECK, 1.3, 0.3, 2.0)
    # The tank is solid, so the character stops at the glass rather than walk through it; the station's
    # volume reaches out before the glass, where the character then stands.
    tank["components"][0].update({"center": [0, 0.6, -0.2], "size": [w + 0.6, 1.2, 1.6]})
    solid("Part3", "TankSolid", [0, (h + 0.4) / 2, 0], [w, h + 0.4, d], tank["position"])
    # The coin chest: an open chest heaped with gold.
    chest = find(raft, "Part1/CoinPile")
    coins = [part("Coin%d" % i, "Cylinder", GOLD, (0.16 * (i % 3) - 0.16, 0.5 + 0.05 * (i // 3), 0.08 * (i % 2) - 0.04),
                  (0.2, 0.04, 0.2), emission="#4a3800") for i in range(6)]
    restyle(chest, {"Coin%d" % i for i in range(7)}, [
        part("Chest", "Plank", WOOD[1], (0, 0.22, 0), (0.8, 0.44, 0.55)),
        part("Band", "Box", GOLD, (0, 0.22, 0), (0.82, 0.06, 0.57)),
        part("Lid", "Plank", WOOD[0], (0, 0.55, 0.32), (0.8, 0.42, 0.08), rotation=(-20, 0, 0)),
        part("Heap", "Dome", GOLD, (0, 0.44, 0), (0.66, 0.24, 0.44), emission="#4a3800"),
    ] + coins)
    shadow(chest, DECK, 0.6, 0.3, 2.0)


# Each station's name over it, facing the view: (the part it rides on, text, pill colour, height over it).
# The chest's rides on its heap of gold, which flies to the player with the rest of the pile (every
# object of the pile is paid for, so the label adds none).
STATION_LABELS = [
    ("Part1/SellTrigger", "SELL", "#2f9e4a", 2.5),
    ("Part2/UpgradeTrigger", "UPGRADES", "#2f6fc6", 1.95),
    ("Part3/AquariumTrigger", "AQUARIUM", "#1f9fb4", 1.95),
    ("Part1/CoinPile/Heap", "COINS", "#d99a00", 0.6),
]
# The guide's marker of each station is an arrow its name carries, laid out with it: always whole on
# the screen and clear of the counters, pointing from the edge at a station out of sight.
STATION_MARKERS = {"Part1/SellTrigger": "PortalShop", "Part2/UpgradeTrigger": "PortalUpgrade",
                   "Part3/AquariumTrigger": "PortalAquarium"}
assets["pointer"] = {"type": "Sprite", "file": "../assets/ui/pointer.png"}
LABEL_HEIGHT = 0.36   # world units a line: about 30 pixels at 540 x 960 from the raft camera
LABEL_REACH = 20      # the raft camera is 14 away; from under water the labels do not show
# The back of the raft comes to the top of the view as the character walks to the front: a name there
# moves down out from under the counters, the bars and the gear.
LABEL_CLEAR_OF = ["@/Hud/Money", "@/Hud/Fish", "@/Hud/Fish/Full", "@/Hud/Gear", "@/InventoryBars/Ordinary",
                  "@/InventoryBars/Special"]


def dress_labels():
    for path, text, color, y in STATION_LABELS:
        find(raft, path).setdefault("components", []).append(
            {"type": "WorldLabel", "text": text, "height": LABEL_HEIGHT, "color": "#ffffff", "background": color,
             "offset": [0, y, 0], "maxDistance": LABEL_REACH, "clearOf": LABEL_CLEAR_OF, "apart": True})
    for path, name in STATION_MARKERS.items():
        label = components_of(find(raft, path), "WorldLabel")[0]
        label.update({"pointer": "@/Raft/" + name, "pointerSprite": "pointer"})
        # Only the popping in is left of the cone: the arrow is drawn with the name.
        marker = find(raft, name)
        marker["components"] = [c for c in marker["components"] if c["type"] == "PopIn"]
        marker.pop("children", None)


def dress_raft():
    bob(raft, RAFT_BOB)
    bob(player, RAFT_BOB)
    shadow(player, DECK, 0.42, 0.4, 2.0)
    # Back from a dive the character hops out of the hatch onto its spot, rather than popping up there.
    find(player, "Body").setdefault("components", []).append({"type": "HopIn", "from": "@/Submarine/HatchPoint",
                                                              "height": 1.4, "time": 0.45, "fromScale": 0.5})


def frame_next_part():
    # The second and third unlocks share one viewpoint: it looks at whichever part comes up next.
    find(raft, "UpgradeView")["components"].append({"type": "FrameNextPart", "parts": ["@/Raft/Part2", "@/Raft/Part3"],
                                                    "views": [None, "@/Raft/AquariumView"]})


def raise_parts():
    # Each new part of the raft comes up out of the sea as its unlock shows it. (No spray of particles:
    # they would draw from the game's random numbers, and so change what the sea stocks afterwards.)
    for name in ("Part1", "Part2", "Part3"):
        find(raft, name)["components"].append({"type": "RiseFromSea", "depth": 3, "time": 0.7})


def dress_cameras():
    eye = tuple(RAFT_VIEW["offset"][i] + player["position"][i] for i in range(3))
    aim = tuple(RAFT_VIEW["aim"][i] + player["position"][i] for i in range(3))
    raft_camera["position"] = [round(v, 3) for v in eye]
    raft_camera["rotation"] = [round(v, 2) for v in look_at(eye, aim)]
    raft_camera["components"][0]["fieldOfView"] = RAFT_VIEW["fov"]
    raft_camera["components"].append({"type": "FollowCamera", "target": "@/Player", "offset": list(RAFT_VIEW["offset"]),
                                      "smoothTime": 0.3})


THUMB_ZONE = 0.45     # the lower share of the screen where the joystick shows: under the character, not on it
HUD_PILL = "#12305a"  # the counters' badge: solid, so the numbers read over sky, sea and depths


HUD_RIM = [0.8, 0.92, 1.0, 0.3]   # a pale edge: the navy badges stand out from the deep's dark water too


def rim(o):
    """A pale edge round a badge or button, drawn over its fill and under what it holds."""
    o.setdefault("children", []).insert(0, obj("Rim", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                                                       {"type": "Image", "sprite": "ring", "color": HUD_RIM,
                                                        "raycastTarget": False}]))


def dress_hud():
    for name, sprite, color in (("Money", "coin", "#ffcc22"), ("Fish", "fish", "#ff8a3d")):
        pill = find(hud, name)
        image = components_of(pill, "Image")[0]
        image["color"] = HUD_PILL
        rim(pill)
        find(pill, "Icon")["components"][1].update({"sprite": sprite, "color": color})
        r = pill["components"][0]
        # A soft shadow a little below the badge: a sibling drawn before it.
        hud["children"].insert(hud["children"].index(pill), obj(name + "Shadow", [
            rect(r["anchorMin"], r["anchorMax"], r["pivot"], [r["anchoredPosition"][0], r["anchoredPosition"][1] - 10],
                 [r["sizeDelta"][0] + 8, r["sizeDelta"][1] + 8]),
            {"type": "Image", "color": [0, 0.03, 0.1, 0.35], "cornerRadius": r["sizeDelta"][1] / 2 + 4,
             "raycastTarget": False}]))
    # The joystick: smaller and translucent, and never half off the screen.
    components_of(find(hud, "Joystick"), "JoystickControler")[0].update({"keepOnScreen": True, "thumbZone": THUMB_ZONE})
    ring = find(hud, "Joystick/Ring")
    ring["components"][0]["sizeDelta"] = [300, 300]
    components_of(ring, "Image")[0]["color"] = [1, 1, 1, 0.4]
    knob = find(ring, "Knob")
    knob["components"][0]["sizeDelta"] = [130, 130]
    components_of(knob, "Image")[0]["color"] = [1, 1, 1, 0.7]
    # A faint dark well inside the ring, so ring and knob read over the white foam and the yellow hull
    # as well as over the sea.
    components_of(ring, "Image")[0].update({"sprite": "circle", "color": [0.02, 0.1, 0.22, 0.22]})
    ring["children"].insert(0, obj("Edge", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                                            {"type": "Image", "sprite": "ring", "color": [1, 1, 1, 0.55],
                                             "raycastTarget": False}]))


# Under water: the view of the submarine, and the scenery that hides the world's edges.
UNDERWATER_VIEW = {"offset": (0.0, 0.9, -14.5), "aim": (0.0, -1.1, 0.0), "fov": 58}
FLOORS = [-11.75, -23.85, -37.0]   # the top of each layer's floor: where its fish cast their shadows
FISH_SCALE = 1.25                  # fish read bigger than their tables say, on a phone
# Each layer its own stone, sand and plants: warm sandstone in the sunlit water, slate in the twilight,
# violet basalt with glowing anemones in the deep. Bright enough to survive the depth's darkening.
ROCK_LOOK = [["#e0924f", "#c77a3c", "#eeaa68"], ["#7f93c4", "#6a7db0", "#98a9d6"], ["#8a6fc4", "#7259a8", "#a088dc"]]
SAND_LOOK = ["#e6c98a", "#a9b4cf", "#7a6aa6"]
PLANT_LOOK = [("#2fae6a", "#4fcf7a", None), ("#2fa89a", "#4cc7b4", None), ("#ff5fb4", "#5fe8ff", "#3a1030")]


def layer_at(y):
    """The depth layer a height belongs to: above the first barrier's floor, between, or below."""
    return sum(y < f for f in FLOORS[:-1])


def rock(name, x, y, z, size, color, turn=0):
    # Turned each its own way, so one boulder shape reads as many.
    return part(name, "Rock", color, (x, y, z), size, rotation=(turn % 11 - 5, turn * 67 % 360, turn % 7 - 3))


def dress_underwater():
    cam = find(submarine, "UnderwaterCamera")
    eye, aim = UNDERWATER_VIEW["offset"], UNDERWATER_VIEW["aim"]
    cam["position"] = list(eye)
    cam["rotation"] = [round(v, 2) for v in look_at(eye, aim)]
    cam["components"][0]["fieldOfView"] = UNDERWATER_VIEW["fov"]
    # Coming up, the view rises out of the water to the entry's, as seen from the submarine at its
    # mooring: the submarine breaks the surface before the raft while the return waits.
    cam["components"].append({"type": "SurfacingCamera", "submarine": "@/Submarine", "liftFrom": 2.2, "liftTo": 0.2, "breakDepth": 0.5, "followDive": True,
                              "surfaceOffset": [round(enter_eye[i] - SUB_START[i], 3) for i in range(3)],
                              "surfaceAim": [round(enter_aim[i] - SUB_START[i], 3) for i in range(3)],
                              "surfaceFieldOfView": 50, "homeView": "@/EnterCamera:Camera"})
    # The world's edges: colliders stay, the slabs go; stacks of rock stand where they were.
    walls = find(sea, "Walls")
    for w in walls["children"]:
        w["components"] = [c for c in w["components"] if c["type"] != "MeshRenderer"]
        w.pop("scale", None)
    edges = []
    for side in (-1, 1):
        for i in range(14):
            y = -1.5 - i * 2.7
            size = (3.2 + 0.6 * (i % 3), 3.0 + 0.4 * (i % 2), 3.5)
            edges.append(rock("Edge%d" % (i if side < 0 else 100 + i), side * (13.6 + 0.5 * (i % 2)), y,
                              SUB_Z + 0.5 * (i % 3), size, ROCK_LOOK[layer_at(y)][i % 3], i + 3 * side))
    sea["children"].append(obj("Edges", None, edges))
    # Scenery in layers: a far row of rocks and weed behind the floor, a near row of pebbles.
    seabed = find(sea, "Seabed")
    for n, floor in enumerate(FLOORS):
        for i, x in enumerate(range(-12, 13, 3)):
            seabed["children"].append(rock("Far%d_%d" % (n, i), x + 0.7 * (i % 2), floor - 0.1, SUB_Z + 3.2 + 0.4 * (i % 3),
                                           (2.4 + 0.5 * (i % 3), 1.6 + 0.6 * (i % 2), 1.8), ROCK_LOOK[n][(i + n) % 3],
                                           i + 5 * n))
        a, b, glow = PLANT_LOOK[n]
        for i, x in enumerate((-10.5, -6.8, -3.3, 1.7, 5.2, 9.4)):
            h = 1.2 + 0.6 * (i % 3)
            seabed["children"].append(part("Kelp%d_%d" % (n, i), "Cone", a if i % 2 else b,
                                           (x, floor + h / 2, SUB_Z + 2.2), (0.35, h, 0.35), emission=glow))
        if n > 0:
            seabed["children"].append(part("Sand%d" % n, "Box", SAND_LOOK[n], (0, floor - 0.25, SUB_Z + 2.5), (28, 0.5, 4)))
    find(seabed, "Sand")["components"][0]["color"] = SAND_LOOK[0]
    # Light from the surface: pale shafts that fade into the water, and motes drifting in them. Each
    # shaft's highest corner stays just under the surface: above it, it shows through the raft's deck.
    def ray_y(w, a):
        return -0.15 - (7.5 * math.cos(math.radians(a)) + w / 2 * math.sin(math.radians(a)))
    rays = [part("Ray%d" % i, "Box", [1.0, 0.98, 0.85, 0.07], (x, ray_y(w, a), SUB_Z + 2.5), (w, 15, 0.05),
                 rotation=(0, 0, a), emission="#506070")
            for i, (x, w, a) in enumerate(((-8, 1.2, 12), (-3.5, 2.0, 16), (1.5, 0.9, 10), (5.5, 1.6, 14), (10, 1.1, 18)))]
    sea["children"].append(obj("LightRays", None, rays))
    sea["children"].append(particles("Motes", (0, -8, SUB_Z + 1.0), [0.9, 0.97, 1.0, 0.5], 5, 0.12, 9, 0.07, radius=10,
                                     gravity=-0.01))
    # Fish: bigger, and each casts a shadow on its own layer's floor.
    for name, layer, *_ in FISH + [(STARTER[0], 0)]:
        t = templates[name]
        body = find(t, "Body")
        body["scale"] = [FISH_SCALE] * 3
        shadow(t, FLOORS[layer], 0.5, 0.3, 3.0)


def dress_rocks():
    """The drilling areas' stones as faceted boulders in their layer's stone; the colliders and the
    boxes' order (the saves and the drill go by it) stay as they are."""
    def restone(o, area, turn):
        for k, c in enumerate(o.get("children", [])):
            m = components_of(c, "MeshRenderer")
            if m and m[0]["mesh"] == "Sphere":
                m[0]["mesh"] = "Rock"
                m[0]["color"] = ROCK_LOOK[area][(turn + k) % 3]
                c["rotation"] = [turn % 9 - 4, (turn * 67 + k * 101) % 360, k * 5 - 5]
    for area in range(len(BARRIERS)):
        for i, box in enumerate(find(sea, "Barrier%d/Rocks" % area)["children"]):
            restone(box, area, i)
        for i, cell in enumerate(templates["RockParts%d" % area]["children"]):
            restone(cell, area, 20 + i)


# Far behind each layer, fogged: what the layer is. Sunlit: a reef of coral heads and tall kelp;
# twilight: spires and an arch of slate; the deep: a trench of violet spires with glowing bulbs.
BACKDROP_Z = SUB_Z + 7.5
# Dimmer than the near stone, so it reads as far off.
FAR_ROCK = [["#e08f8f", "#e8a878", "#c58ad0"], ["#5b6c98", "#4d5d88", "#6a7aa6"], ["#4a3d78", "#3e3366", "#55468a"]]
BACKDROP_WATER = ["#3aaee0", "#2a5fb0", "#1a2466"]   # the walls of water behind, bluer then violet


def dress_layers():
    for n, layer in enumerate(LAYERS):
        find(sea, "Layers/Layer%d/Backdrop" % n)["components"][0]["color"] = BACKDROP_WATER[n]
    floor0, floor1, floor2 = FLOORS
    reef = [rock("Head%d" % i, x, floor0 + 0.2, BACKDROP_Z + (i % 2), (3.2 + i % 3, 2.0 + 0.8 * (i % 2), 2.5),
                 FAR_ROCK[0][i % 3], i) for i, x in enumerate(range(-18, 19, 4))]
    reef += [part("Kelp%d" % i, "Cone", "#2f9a68", (x, floor0 + h / 2, BACKDROP_Z + 1.5), (0.45, h, 0.45))
             for i, (x, h) in enumerate(((-15, 4.5), (-9.5, 3.5), (-4, 5), (3, 4), (8.5, 5), (14, 3.5)))]
    ridge = [rock("Spire%d" % i, x, floor1 + h / 2 - 0.5, BACKDROP_Z + (i % 3) * 0.6, (2.4 + i % 2, h, 2.2),
                  FAR_ROCK[1][i % 3], 7 + i) for i, (x, h) in enumerate(((-17, 6), (-12, 4), (-7.5, 7), (-2, 3.5),
                                                                         (3.5, 5.5), (9, 7.5), (14, 4.5), (18, 6)))]
    ridge += [rock("ArchL", -1.0, floor1 + 2.2, BACKDROP_Z + 1.5, (1.5, 4.6, 1.6), FAR_ROCK[1][0], 3),
              rock("ArchR", 2.6, floor1 + 2.2, BACKDROP_Z + 1.5, (1.5, 4.6, 1.6), FAR_ROCK[1][1], 5),
              rock("ArchTop", 0.8, floor1 + 4.6, BACKDROP_Z + 1.5, (5.2, 1.4, 1.8), FAR_ROCK[1][2], 9)]
    trench = [rock("Spire%d" % i, x, floor2 + h / 2 - 0.5, BACKDROP_Z + 1 + (i % 2) * 0.8, (2.0 + i % 3 * 0.6, h, 2.0),
                   FAR_ROCK[2][i % 3], 11 + i)
              for i, (x, h) in enumerate(((-18, 8), (-13, 5), (-8, 9), (-3.5, 4.5), (1, 6.5), (5.5, 9.5), (10, 5),
                                          (14.5, 7.5), (19, 6)))]
    # Glowing bulbs on stalks among the deep's floor plants.
    for i, (x, h, c) in enumerate(((-11.5, 0.9, "#5fe8ff"), (-8.2, 1.4, "#ff5fb4"), (-4.6, 0.7, "#b98aff"),
                                   (-1.8, 1.2, "#5fe8ff"), (3.4, 0.8, "#ff5fb4"), (6.6, 1.5, "#5fe8ff"),
                                   (10.8, 1.0, "#b98aff"), (12.6, 0.6, "#ff5fb4"))):
        trench += [part("Stalk%d" % i, "Cylinder", "#3a2c5c", (x, floor2 + h / 2, SUB_Z + 2.7), (0.07, h, 0.07)),
                   part("Bulb%d" % i, "Sphere", c, (x, floor2 + h + 0.1, SUB_Z + 2.7), 0.3 + 0.08 * (i % 2),
                        emission=c)]
    sea["children"].append(obj("Scenery", None, [obj("Reef", None, reef), obj("Ridge", None, ridge),
                                                 obj("Trench", None, trench)]))
    # Bedrock under the deepest floor, so the bottom of the world is stone, not open water.
    bed = [rock("Bed%d" % i, x + 1.2 * row, floor2 - 2.3 - 3.4 * row, SUB_Z + 0.6 + row,
                (4.6 + i % 2, 3.6, 4.0), ROCK_LOOK[2][(i + row) % 3], 30 + i + 9 * row)
           for row in (0, 1) for i, x in enumerate(range(-20, 21, 4))]
    sea["children"].append(obj("Bedrock", None, bed))


CATCH_VOLUME = [3.0, 1.4, 2.0]  # the catch covers the hull as drawn (2.8 long, 1.1 high), both ways it faces


def dress_catch():
    catcher = find(submarine, "Catcher")
    catcher["components"][0] = {"type": "BoxCollider", "isTrigger": True, "size": CATCH_VOLUME}
    catcher["children"] = [particles("Absorb", (0, 0, 0), [1.0, 0.93, 0.55, 1.0], 0, 3.2, 0.45, 0.16, radius=0.5,
                                     looping=False, bursts=[(0, 26)], active=False)]
    templates["CatchIcon"] = obj("CatchIcon", [rect([0, 0], [0, 0], [0.5, 0.5], [0, 0], [96, 96]),
                                               {"type": "Image", "sprite": "fish", "color": "#ff8a3d",
                                                "raycastTarget": False}])
    managers["children"].append(obj("CatchFeel", [
        # The icons land on the counter's fish, which punches, as the coins do on the money counter's coin:
        # over the figure they would hide it as it counts.
        {"type": "CatchFeedback", "icon": "@template:CatchIcon", "canvas": "@/Hud", "counter": "@/Hud/Fish/Icon",
         "badge": "@/Hud/Fish", "flightTime": 0.45, "punchScale": 1.25}]))


# The propeller turns with the submarine's speed (5.5 a second cruising, 10 with the turbo).
PROPELLER = {"axis": [0, 0, 1], "idleTurns": 0.4, "turnsPerSpeed": 0.45, "maxTurns": 5, "spinUpTime": 0.3}
SKIN, SHIRT, CAP = "#ffd2a6", "#ff6f3c", "#ffcc22"   # the character's, as on the raft


# Moored at the raft the submarine rides high, its deck and dome out of the water; it settles to its
# working depth as the dive begins and floats up again on the return. Only the model moves: the body
# the physics steers stays where it is.
SUB_MOORED_LIFT = 0.5


# Where the moored hull meets the sea: a ring of foam, and the hull showing pale through the water
# beside it. Shown only while moored (shrunk to nothing under water).
SUB_WATERLINE = -SUB_START[1] + 0.04   # the sea's top, a hair above the waves' mean, in the submarine's space
WAKE_AT = (0.12, SUB_WATERLINE, 0)     # round the hull's middle, in the submarine's space


def line(name, points, color, thickness):
    """Cylinders from point to point, each along the y-z plane it spans."""
    pieces = []
    for i in range(len(points) - 1):
        (x0, y0, z0), (x1, y1, z1) = points[i], points[i + 1]
        length = math.hypot(y1 - y0, z1 - z0)
        tilt = math.degrees(math.atan2(z1 - z0, y1 - y0))
        pieces.append(part("%s%d" % (name, i), "Cylinder", color, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2),
                           (thickness, length, thickness), rotation=(tilt, 0, 0)))
    return pieces


def moor_submarine():
    moored = {"SubIdle": (SUB_MOORED_LIFT, 1), "SubGlassOpen": (SUB_MOORED_LIFT, 1), "SubWorking": (0, 0.001)}
    for name, (y, wake) in moored.items():
        clip_asset = assets[name]
        # The whole model rides the swell while moored, the dome with the hull.
        bob_keys = [(0, y), (1.5, y + 0.06), (3, y)] if name == "SubIdle" else [(0, y)]
        clip_asset["curves"] = [c for c in clip_asset["curves"] if c["path"] != "Body/Hull"] + [
            {"path": "Body", "property": "LocalPosition", "keys": [{"time": t, "value": [0, h, 0]} for t, h in bob_keys]},
            {"path": "Wake", "property": "LocalScale", "keys": [{"time": 0, "value": [wake] * 3}]}]
    # The glass shuts over the character while the submarine is still moored; it settles only as the dive
    # begins, with the character at the wheel.
    transitions = assets["Submarine"]["transitions"]
    transitions[:] = [transition("GlassOpen", "Idle", [cond("closeGlass")], 0.25) if t["from"] == "GlassOpen" else t
                      for t in transitions]
    # The character flips in head first and, at half its size, sits where the driver will: its legs in
    # the hull, its head (0.67 above its feet) at the height of the driver's (0.64 up the model).
    find(submarine, "HatchPoint")["position"] = [0, round(SUB_MOORED_LIFT + 0.64 - 0.67, 3), 0]
    wake_at = tuple(SUB_START[i] + WAKE_AT[i] for i in range(3))   # in the world
    submarine["children"].append(obj("Wake", None, [
        part("Glow", "Sphere", [0.85, 0.93, 0.55, 0.35], (0, 0, 0), (2.75, 0.02, 1.5)),
        part("Foam", "Torus", [1, 1, 1, 0.6], (0, 0.01, 0), (3.45, 0.06, 1.85)),
        # The line from the raft's coil to the bow, sagging to the water between them.
        *line("Line", [tuple(p - wake_at[i] for i, p in enumerate(point))
                       for point in ((1.45, 0.52, -3.45), (1.45, 0.16, -2.6), (1.45, DECK + 0.16, -1.75))],
              ROPE, 0.045),
    ], position=WAKE_AT))
    # The hatch's steel plate on the deck, under the dome: the glass reads as glass over it.
    find(submarine, "Body")["children"].append(part("HatchPlate", "Cylinder", "#4a5f78", (0, 0.37, 0.12), (0.9, 0.04, 1.0)))


def dress_submarine():
    shadow(submarine, -11.75, 1.3, 0.3, 9.0)
    body = find(submarine, "Body")
    find(body, "Propeller").setdefault("components", []).append(dict(PROPELLER, type="Spinner", speedFrom="@/Submarine"))
    for name in ("SubIdle", "SubGlassOpen", "SubWorking"):
        clip_asset = assets[name]
        clip_asset["curves"] = [c for c in clip_asset["curves"] if c["path"] != "Body/Propeller"]
    moor_submarine()
    # The character at the wheel under a taller dome: cap, face and shoulders, hands on the wheel.
    glass = find(body, "Hatch/Glass")
    glass["scale"] = [1.0, 0.95, 1.1]
    glass["components"][0]["color"] = [0.75, 0.94, 1.0, 0.28]   # clear enough to see who drives
    find(body, "Driver")["children"] = [
        part("Torso", "Capsule", SHIRT, (0, -0.02, -0.06), (0.34, 0.3, 0.26)),
        part("Head", "Sphere", SKIN, (0, 0.16, -0.04), 0.27),
        part("Cap", "Sphere", CAP, (0, 0.25, -0.06), (0.29, 0.14, 0.29)),
        part("Visor", "Box", CAP, (0, 0.23, 0.09), (0.22, 0.03, 0.13)),
        part("EyeL", "Sphere", "#1a1a22", (-0.065, 0.17, 0.09), 0.055),
        part("EyeR", "Sphere", "#1a1a22", (0.065, 0.17, 0.09), 0.055),
        part("ArmL", "Capsule", SHIRT, (-0.15, 0.0, 0.08), (0.09, 0.22, 0.09), rotation=(70, 0, 0)),
        part("ArmR", "Capsule", SHIRT, (0.15, 0.0, 0.08), (0.09, 0.22, 0.09), rotation=(70, 0, 0)),
        part("Wheel", "Torus", "#7a5030", (0, 0.02, 0.24), (0.24, 0.4, 0.24), rotation=(70, 0, 0)),
    ]


dress_look()
dress_sea()
dress_models()
dress_labels()
dress_raft()
raise_parts()
frame_next_part()
dress_cameras()
dress_submarine()
dress_hud()
dress_catch()
dress_underwater()
dress_rocks()
dress_layers()

# ---------------------------------------------------------------------------------------------
# Icons: every kind of fish shows its icon in the inventory bars. The icons are rendered from the fish
# templates themselves by a capture scene (scenes/icons.json) and its walk (scenes/icons.script), both
# written here; scripts/icons runs the walk and puts the pictures in assets/icons/.

ICON_DIR = "../assets/icons/"      # from scenes/, where the game scene's Sprite assets look
ICON_SPACING = 8.0                 # between items of the capture row, so one never shows in another's icon
ICON_FOV = 30.0                    # the capture camera's field of view, degrees
ICON_FILL = 0.6                    # the first look's share of the icon for a fish's longer side: roomy, as
                                   # scripts/icons then frames each fish from its picture (scripts/icon_tool.py)
ICON_TURN = (8, 62, -4)            # the fish's pose: head to the right, turned a little toward the camera


def fish_kinds():
    """(asset key, kind name, template name) of every kind of fish, in the order of the tables."""
    return [(name.lower(), name, name) for name, *_ in FISH] + [("minnow", starter_name, starter_name)]


def wire_icons(assets):
    """Each fish kind's asset shows the icon of its kind."""
    for key, name, _ in fish_kinds():
        assets["icon_" + key] = {"type": "Sprite", "file": ICON_DIR + name + "_.png"}
        assets[key]["sprite"] = "@asset:icon_" + key


def icon_bounds(template_name):
    """(back, front, half height) of a fish along its length (z) and up (y), from its parts' boxes;
    a part turned any way is taken at its largest side, so the box errs on the roomy side."""
    back, front, half = 0.0, 0.0, 0.0

    def walk(o, k=1.0):
        nonlocal back, front, half
        # k: the scale of the parents (a fish's body is scaled as a whole).
        p = [v * k for v in o.get("position", [0, 0, 0])]
        sc = [v * k for v in o.get("scale", [1, 1, 1])]
        for c in o.get("components", []):
            if c.get("type") != "MeshRenderer":
                continue
            if c.get("mesh") == "Fish":  # the body, its tail fin reaching far behind
                zs, ys = (p[2] - 0.8 * sc[2], p[2] + 0.45 * sc[2]), (abs(p[1]) + 0.5 * sc[1],)
            else:
                r = max(sc) / 2
                zs, ys = (p[2] - r, p[2] + r), (abs(p[1]) + r,)
            back, front, half = min(back, zs[0]), max(front, zs[1]), max(half, *ys)
        for child in o.get("children", []):
            walk(child, sc[0])

    for child in templates[template_name].get("children", []):
        walk(child)
    return back, front, half


def icon_capture():
    """The capture scene and the runner script that walks its row, one icon per kind."""
    row, walk = [], ["# Written by scenes/make_game_scene.py; run by scripts/icons: one icon per kind of fish.",
                     "frames 2"]
    for i, (key, name, template_name) in enumerate(fish_kinds()):
        x = i * ICON_SPACING
        back, front, half = icon_bounds(template_name)
        # The stand is what the tool's ray hits; its first child names the icon and carries the model,
        # moved so that the middle of its length sits on the stand.
        model = obj(name, None, [obj("Pose", None, templates[template_name].get("children"),
                                     position=(0, 0, -(back + front) / 2))], rotation=ICON_TURN)
        # Wide enough that the camera, moved to centre the fish, still finds the stand in front of it.
        row.append(obj("Stand%d" % i, [{"type": "BoxCollider", "size": [3, 3, 1]}], [model], position=(x, 0, 0)))
        extent = max(front - back, 2 * half)
        distance = extent / ICON_FILL / (2 * math.tan(math.radians(ICON_FOV / 2)))
        walk += ["teleport /IconCamera %g 0 %g" % (x, -round(distance, 3)), "frames 3",
                 "expect /IconCamera:IconGenerator.gotIconName == \"%s\"" % name,
                 "set /IconCamera:IconGenerator.takeImage true", "frames 1"]
    # A clear backdrop: the icons are cut-outs that sit on any bar. Light from the upper left, front on.
    look = obj("Look", [{"type": "RenderSettings", "backgroundColor": [0.5, 0.5, 0.5, 0],
                         "ambientColor": [0.62, 0.64, 0.68, 1], "lightColor": [1, 0.98, 0.94, 1],
                         "lightDirection": [0.45, -0.6, 0.75], "toonBands": 3, "rimStrength": 0.35,
                         "rimPower": 2.5}])
    cam = obj("IconCamera", [{"type": "Camera", "fieldOfView": ICON_FOV, "nearClipPlane": 0.1, "farClipPlane": 50},
                             {"type": "IconGenerator", "projectPath": "/icons/"}], position=(0, 0, -6))
    capture = {"// ": "The icon capture row: a camera looking along +Z at every kind of fish. Written by "
                      "scenes/make_game_scene.py; scripts/icons renders it.",
               "objects": [look, cam] + row}
    return capture, "\n".join(walk + ["quit"]) + "\n"


wire_icons(assets)


# ---------------------------------------------------------------------------------------------
# The inventory bars: the catch by kind under the counters, ordinary kinds in the first row and special
# kinds in the second, each on a plate that grows with its cells (none while the row is empty), each cell
# the kind's icon on a light tile with its count. A canvas of their own, drawn under the HUD (whose panels
# cover the bars); nothing in it takes touches, so the joystick works under the bars too.

BAR_TOP = 222          # from the top of the canvas to the first row: clear of the counters and a notch
BAR_MARGIN = 40        # from the canvas's sides, as the counters
BAR_CELL = 128         # a cell's side: the icon shows 64 pixels tall on a 540-wide screen
BAR_GAP = 12           # between cells and between the rows
BAR_PAD = 10           # from a plate's edge to its cells
BAR_TILE = [0.84, 0.9, 0.97, 1.0]      # the icon's backing: light, so dark fish read over dark depths, blue
                                       # enough for the silver ones, solid so the world does not show through
BAR_PLATES = {"Ordinary": [0.07, 0.19, 0.35, 0.6],   # as the counters' badge, a little clearer
              "Special": [1.0, 0.76, 0.2, 0.92]}      # gold: the fish for the aquarium


def inventory_cell():
    """The cell template: tile, icon and count; FishUIElement fills in the icon and the count."""
    fill = lambda inset: rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-2 * inset, -2 * inset])
    quiet = {"raycastTarget": False}
    return obj("InventoryCell", [rect([0, 1], [0, 1], [0, 1], [0, 0], [BAR_CELL, BAR_CELL]),
                                 {"type": "FishUIElement", "image": "@./Icon", "text": "@./Count"}], [
        obj("Tile", [fill(0), dict({"type": "Image", "color": BAR_TILE, "cornerRadius": 26}, **quiet)]),
        obj("Icon", [fill(6), dict({"type": "Image", "color": "#ffffff"}, **quiet)]),
        obj("Count", [rect([0, 0], [1, 0], [0.5, 0], [-10, 2], [-20, 50]),
                      {"type": "Label", "text": "0", "fontSize": 44, "bold": True, "alignment": "LowerRight",
                       "wrap": False, "color": "#ffffff"}]),
    ])


def inventory_bars():
    """The bars' canvas and the InventoryUI that fills them."""
    def bar(name, row):
        top = -(BAR_TOP + row * (BAR_CELL + 2 * BAR_PAD + BAR_GAP))
        return obj(name, [rect([0, 1], [0, 1], [0, 1], [BAR_MARGIN, top], [0, 0]),
                          {"type": "Image", "color": BAR_PLATES[name], "cornerRadius": 34, "raycastTarget": False},
                          {"type": "HorizontalLayoutGroup", "spacing": BAR_GAP, "childAlignment": "UpperLeft",
                           "padding": {"left": BAR_PAD, "right": BAR_PAD, "top": BAR_PAD, "bottom": BAR_PAD}},
                          {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize",
                           "verticalFit": "PreferredSize"}])
    return obj("InventoryBars", [{"type": "Canvas", "sortOrder": -1}, {"type": "RectTransform"},
                                 {"type": "InventoryUI", "inventoryBar": "@/InventoryBars/Ordinary",
                                  "specialInventoryBar": "@/InventoryBars/Special",
                                  "itemUIPrefab": "@template:InventoryCell"}],
               [bar("Ordinary", 0), bar("Special", 1)])


templates["InventoryCell"] = inventory_cell()

scene = {
    "// ": "raft-diver: the raft, the player, the sea with three depth layers, the submarine and the HUD. "
           "Written by scenes/make_game_scene.py.",
    "objects": [look, managers, raft_camera, enter_camera, raft, player, submarine, sea, hud],
    "templates": templates,
    "assets": assets,
}
scene["objects"].append(analytics_object())
scene["objects"].append(inventory_bars())


# What the player hears, and at which moment: (object path, sound, what starts it, extra SoundPlayer
# fields). The sounds themselves are scenes/sounds.json.
SOUNDS = [
    ("/Look", "sea", "Enable", {"loop": True, "bus": "Music", "gain": 0.5}),
    ("/Player", "step", "Call", {"pitchStep": 1, "gain": 0.7}),
    ("/Sea/Splash", "splash", "Enable", {}),
    ("/EnterCamera", "glassClose", "Enable", {"delay": 1.1}),
    ("/Submarine/Body/Driver", "dive", "Enable", {}),
    ("/Managers/Inventory", "catch", "Call", {"pitchStep": 1, "maxSteps": 12}),
    ("/Hud/Fish/Full", "holdFull", "Enable", {}),
    ("/Raft/ShopView", "unlock", "Enable", {"delay": 1.0}),
    ("/Raft/UpgradeView", "unlock", "Enable", {"delay": 1.0}),
    ("template:BubbleOnPlayer", "bubbleHop", "Call", {"gain": 0.8}),
]


def scene_object(path):
    if path.startswith("template:"):
        return templates[path[len("template:"):]]
    names = path.strip("/").split("/")
    found = next(o for o in scene["objects"] if o["name"] == names[0])
    for name in names[1:]:
        found = next(o for o in found.get("children", []) if o["name"] == name)
    return found


def wire_sounds():
    for path, sound, on, extra in SOUNDS:
        o = scene_object(path)
        o.setdefault("components", []).append({"type": "SoundPlayer", "sound": sound, "playOn": on, **extra})
    scene_object("/Player")["components"].append(
        {"type": "Footsteps", "step": "@/Player:SoundPlayer", "mover": "@/Player:CharacterControllerMover"})
    scene_object("/Managers/Inventory")["components"].append(
        {"type": "CatchSounds", "pop": "@/Managers/Inventory:SoundPlayer"})


wire_sounds()


# The settings panel: a row per setting (label, the SettingsPanel operation its toggle calls, the
# toggle's label the panel keeps saying ON or OFF).
SETTINGS_ROWS = [("Sound", "ToggleSound", "soundLabel"), ("Music", "ToggleMusic", "musicLabel"),
                 ("Vibration", "ToggleHaptics", "hapticsLabel"), ("Analytics log", "ToggleAnalyticsLog", "analyticsLogLabel")]
# Each row's picture before its name (scripts/ui_sprites.py draws them).
SETTINGS_PICTURES = {"Sound": "sound", "Music": "music", "Vibration": "vibration", "Analytics log": "log"}
for picture in SETTINGS_PICTURES.values():
    assets[picture] = {"type": "Sprite", "file": "../assets/ui/%s.png" % picture}
PANEL = "@/Managers/Settings:SettingsPanel"


def press_button(operation):
    return {"type": "Button", "onClickTarget": PANEL, "onClickOperation": operation, "pressedScale": 0.9,
            "pressedColor": [0.8, 0.8, 0.8, 1]}


def settings_panel():
    hud_children = scene_object("/Hud")["children"]
    # Top right under the fish counter and its FULL badge: the inventory bars take the left side.
    hud_children.append(obj("Gear", [rect([1, 1], [1, 1], [1, 1], [-40, -310], [120, 120]),
                                     {"type": "Image", "sprite": "circle", "color": [0, 0, 0, 0.38]},
                                     press_button("Open")], [
        obj("Cog", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [92, 92]),
                    {"type": "Image", "sprite": "gear", "raycastTarget": False}])]))
    rows = []
    for i, (text, operation, label) in enumerate(SETTINGS_ROWS):
        y = 260 - i * 150
        rows.append(obj(text.replace(" ", ""), [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, y], [760, 130])], [
            obj("Picture", [rect([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [84, 84]),
                            {"type": "Image", "sprite": SETTINGS_PICTURES[text], "color": "#8fd6f7",
                             "raycastTarget": False}]),
            obj("Name", [rect([0, 0], [0.6, 1], [0, 0.5], [108, 0], [0, 0]),
                         {"type": "Label", "text": text, "fontSize": 60, "bold": True, "color": "#ffffff",
                          "alignment": "MiddleLeft"}]),
            obj("Toggle", [rect([1, 0.5], [1, 0.5], [1, 0.5], [0, 0], [240, 120]),
                           {"type": "Image", "color": "#2fbf71", "cornerRadius": 60}, press_button(operation)], [
                # The panel slides it to the end the toggle is at.
                obj("Knob", [rect([1, 0.5], [1, 0.5], [1, 0.5], [-14, 0], [92, 92]),
                             {"type": "Image", "sprite": "circle", "color": "#ffffff", "raycastTarget": False}]),
                obj("State", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                              {"type": "Label", "text": "ON", "fontSize": 50, "bold": True, "color": "#ffffff"}]),
            ]),
        ]))
    # The dim behind the card takes every press, so the joystick never starts under the panel; a tap
    # on it closes the panel, as Done does. A press on the card finds no button and does nothing.
    hud_children.append(obj("Settings", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])], [
        obj("Dim", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), {"type": "Image", "color": [0.02, 0.06, 0.12, 0.55]},
                    {"type": "Button", "onClickTarget": PANEL, "onClickOperation": "Close",
                     "pressedColor": [1, 1, 1, 1]}]),
        obj("Card", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [840, 1040]),
                     {"type": "Image", "color": [0.06, 0.16, 0.3, 1.0], "cornerRadius": 60}], [
            obj("Title", [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -50], [700, 120]),
                          {"type": "Label", "text": "Settings", "fontSize": 84, "bold": True, "color": "#ffd23c"}]),
        ] + rows + [
            obj("Done", [rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 50], [420, 130]),
                         {"type": "Image", "color": "#ffb020", "cornerRadius": 65}, press_button("Close")], [
                obj("Text", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                             {"type": "Label", "text": "Done", "fontSize": 64, "bold": True, "color": "#ffffff"}]),
            ]),
        ]),
    ], active=False))
    labels = {label: "@/Hud/Settings/Card/%s/Toggle/State:Label" % text.replace(" ", "")
              for text, _, label in SETTINGS_ROWS}
    scene_object("/Managers")["children"].append(obj("Settings", [
        {"type": "SettingsPanel", "panel": "@/Hud/Settings", **labels},
    ]))


settings_panel()


def dress_gear():
    # The settings button in the counters' navy, so it reads over the sky as well as the deep.
    gear = find(hud, "Gear")
    components_of(gear, "Image")[0]["color"] = HUD_PILL
    rim(gear)
    # On a 9:16 screen the upgrade panel's close button sits under the gear: the gear makes way.
    # The world dims behind the panel, as behind the settings, but under the counters: the balance
    # stays bright beside the prices. The dim takes the presses beside the card, which move nothing
    # while the panel is up.
    hud_children = hud["children"]
    hud_children.insert(hud_children.index(find(hud, "MoneyShadow")), obj("UpgradeDim", [
        rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), {"type": "Image", "color": [0.02, 0.06, 0.12, 0.55]}],
        active=False))
    find(hud, "UpgradePanel")["components"].append({"type": "HideWhileShown", "hidden": ["@/Hud/Gear"],
                                                     "shown": ["@/Hud/UpgradeDim"]})


dress_gear()


def pop_panels():
    # The panels pop open rather than appear; the FULL badge and the arrow to the upgrades pop harder.
    for path in ("UpgradePanel", "Settings/Card"):
        find(hud, path)["components"].append({"type": "PopIn"})
    for path in ("Fish/Full", "Arrow"):
        find(hud, path)["components"].append({"type": "PopIn", "from": 0.5, "time": 0.3})


pop_panels()


# The guide's hand (scripts/hand_sprite.py draws it) and where its fingertip is, as a pivot (y up).
assets["hand"] = {"type": "Sprite", "file": "../assets/ui/hand.png", "mipmaps": False}  # drawn near its size
HAND_TIP = (0.34, 0.94)


def first_time_guide():
    # Above the game, below the panels: the hand that shows the drag, and the line that says it.
    hud_children = scene_object("/Hud")["children"]
    below = next((i for i, o in enumerate(hud_children) if o["name"] in ("Gear", "Settings", "Paused")), len(hud_children))
    hud_children.insert(below, obj("Guide", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])], [
        # Near the bottom edge, under the hand's slides: the character and the submarine stand above
        # the middle at every aspect, the counters at the top.
        obj("Hint", [rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 200], [960, 130]),
                     {"type": "Image", "color": HUD_PILL, "cornerRadius": 65, "raycastTarget": False}], [
            obj("Text", [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                         {"type": "Label", "text": "", "fontSize": 58, "bold": True, "color": "#ffffff"}]),
        ], active=False),
        # A pointing glove, its fingertip on the touch point over a soft ripple: it must not read as
        # the joystick, which is a ring and a knob.
        obj("Hand", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -120], [110, 110]),
                     {"type": "Image", "sprite": "circle", "color": [1, 1, 1, 0.35], "raycastTarget": False}], [
            obj("Ring", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [170, 170]),
                         {"type": "Image", "sprite": "ring", "color": [1, 1, 1, 0.45], "raycastTarget": False}]),
            obj("Glove", [rect([0.5, 0.5], [0.5, 0.5], list(HAND_TIP), [0, 0], [250, 250]),
                          {"type": "Image", "sprite": "hand", "raycastTarget": False}]),
        ], active=False),
    ]))
    rim(find(scene_object("/Hud"), "Guide/Hint"))   # a badge of the HUD's own: it reads over sand and rock
    # The hint and the hand would lie over the upgrade panel's cards: they make way, as the gear does,
    # and under the settings' dim too (and the pause screen's, which comes later).
    components_of(find(hud, "UpgradePanel"), "HideWhileShown")[0]["hidden"].append("@/Hud/Guide")
    find(hud, "Settings")["components"].append({"type": "HideWhileShown", "hidden": ["@/Hud/Guide"]})
    scene_object("/Managers")["children"].append(obj("Guide", [
        {"type": "FirstTimeGuide", "hand": "@/Hud/Guide/Hand", "hintBox": "@/Hud/Guide/Hint",
         "hint": "@/Hud/Guide/Hint/Text:Label", "onboarding": "@/Managers/Onboarding:OnboardingManager",
         "walker": "@/Player", "steering": "@/Submarine:SubmarineController", "stationMarkers": ["@/Raft/PortalShop", "@/Raft/PortalUpgrade", "@/Raft/PortalAquarium"]},
    ]))


first_time_guide()


def game_feel():
    # The "+N" that floats up beside the coin counter as each coin lands on it: in the gap right of the
    # badge, since above it is the screen's edge and below it the inventory bar.
    # On the money badge, just right of it: the coin icon punches, and the figure must not go with it.
    templates["CoinText"] = obj("CoinText", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [280, -10], [200, 90]),
                                             {"type": "Label", "text": "+10", "fontSize": 64, "bold": True,
                                              "color": "#ffe066"}])
    scene_object("/Managers")["children"].append(obj("Feel", [
        {"type": "GameFeel", "coinTick": "@/Managers/Feel/Coin:SoundPlayer", "drill": "@/Managers/Feel/Drill:SoundPlayer",
         "rockBurst": "@/Managers/Feel/RockBurst:SoundPlayer", "purchase": "@/Managers/Feel/Purchase:SoundPlayer",
         "tankFish": "@/Managers/Feel/TankFish:SoundPlayer", "floatingText": "@template:CoinText",
         "moneyCounter": "@/Hud/Money/Icon:RectTransform", "floatingTextOn": "@/Hud/Money:RectTransform",
         "floatHeight": 50, "shakeCamera": "@/Submarine/UnderwaterCamera"},
    ], [
        obj("Coin", [{"type": "SoundPlayer", "sound": "coin", "pitchStep": 1, "maxSteps": 12, "pitchResetAfter": 0.5}]),
        obj("Drill", [{"type": "SoundPlayer", "sound": "drill", "loop": True, "gain": 0.8}]),
        obj("RockBurst", [{"type": "SoundPlayer", "sound": "rockBurst"}]),
        obj("Purchase", [{"type": "SoundPlayer", "sound": "purchase"}]),
        obj("TankFish", [{"type": "SoundPlayer", "sound": "tankFish"}]),
    ]))
    # Every button of the HUD clicks as it is pressed, and gives a little under the thumb.
    def buttons(o):
        for c in o.get("components") or []:
            if c["type"] == "Button":
                c.setdefault("clickSound", "button")
                c.setdefault("pressedScale", 0.92)
        for child in o.get("children") or []:
            buttons(child)
    buttons(scene_object("/Hud"))


game_feel()


def pause_screen():
    # The whole screen takes the tap; the button only says where to look.
    play = obj("Play", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [250, 250]),
                        {"type": "Image", "sprite": "circle", "color": "#45bf59", "raycastTarget": False}], [
        obj("Mark", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [6, 0], [170, 170]),
                     {"type": "Image", "sprite": "play", "raycastTarget": False}])])
    rim(play)
    # Last on the HUD, so it covers everything and takes the tap that resumes.
    scene_object("/Hud")["children"].append(obj("Paused", [
        rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), {"type": "Image", "color": [0.02, 0.08, 0.16, 0.72]},
        {"type": "Button", "onClickTarget": "@/Managers/Pause:PauseScreen", "onClickOperation": "Resume",
         "pressedColor": [1, 1, 1, 1]},
        {"type": "HideWhileShown", "hidden": ["@/Hud/Guide"]},
    ], [
        obj("Title", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 250], [900, 200]),
                      {"type": "Label", "text": "Paused", "fontSize": 150, "bold": True, "color": "#ffffff"}]),
        play,
        obj("Hint", [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -210], [900, 100]),
                     {"type": "Label", "text": "Tap to play on", "fontSize": 64, "color": "#cfe8ff"}]),
    ], active=False))
    scene_object("/Managers")["children"].append(obj("Pause", [{"type": "PauseScreen", "overlay": "@/Hud/Paused"}]))


pause_screen()


# On a taller phone the raft's views put most of the extra height above the raft (the sea ahead, clear
# of the counters) rather than as much again of empty sea under the thumb. Not the entry's view: the
# dive cuts from it to the underwater view, which has none.
FIT_SHIFT = {"RaftCamera": 0.6, "ShopView": 0.6, "UpgradeView": 0.6, "AquariumView": 0.6}


def fit_width():
    # Every view is framed on a 9:16 screen: a taller phone sees the same width and more above and
    # below, so the stations' names at the raft's back stay clear of the counters and the bars.
    for root in scene["objects"]:
        for o in each_object(root):
            for c in components_of(o, "Camera"):
                c["fitAspect"] = 0.5625
                if o["name"] in FIT_SHIFT:
                    c["fitShift"] = FIT_SHIFT[o["name"]]


fit_width()


# ---------------------------------------------------------------------------------------------
# Output: one object per line where it fits, so the file reads and diffs well.

def dump(value, indent=0):
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= 110 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + dump(v, indent + 2) for v in value) + "\n" + " " * indent + "]"
    return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + dump(v, indent + 2)
                              for k, v in value.items()) + "\n" + " " * indent + "}"


icon_scene, icon_walk = icon_capture()
outputs = [("game.json", dump(scene) + "\n"), ("icons.json", dump(icon_scene) + "\n"), ("icons.script", icon_walk)]
for name, text in outputs:
    target = os.path.join(HERE, name)
    if "--check" in sys.argv[1:]:
        # The committed files must be what this script writes (a hand edit would be lost at the next run).
        with open(target, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("scenes/%s differs from what scenes/make_game_scene.py writes: edit the script and "
                         "rerun it" % name)
    else:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
