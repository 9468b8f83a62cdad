#!/usr/bin/env python3
"""Writes the demo battle's model sources (vmx source form) next to this
script: the two scene models, the weapon models, the missile, the
backgrounds and the sky domes. Run it again after changing a layout; the
build only reads the .src files it writes."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LENGTH = 180


def box(x0, x1, y0, y1, z0, z1, uv=1.0, inside=False):
    """24 vertices and 12 triangles of an axis box (normals outward, or
    inward for a dome)."""
    faces = [
        ((1, 0, 0), [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)]),
        ((-1, 0, 0), [(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)]),
        ((0, 1, 0), [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)]),
        ((0, -1, 0), [(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)]),
        ((0, 0, 1), [(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)]),
        ((0, 0, -1), [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)]),
    ]
    verts, tris = [], []
    uvs = [(0, uv), (0, 0), (uv, 0), (uv, uv)]
    for n, quad in faces:
        base = len(verts)
        nn = tuple(-c for c in n) if inside else n
        for (p, t) in zip(quad, uvs):
            verts.append((p, nn, t))
        if inside:
            tris += [(base, base + 2, base + 1), (base, base + 3, base + 2)]
        else:
            tris += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return verts, tris


def plane(x0, x1, z0, z1, y, uv):
    verts = [((x0, y, z0), (0, 1, 0), (0, uv)), ((x0, y, z1), (0, 1, 0), (0, 0)),
             ((x1, y, z1), (0, 1, 0), (uv, 0)), ((x1, y, z0), (0, 1, 0), (uv, uv))]
    return verts, [(0, 1, 2), (0, 2, 3)]


def merge(*parts):
    verts, tris = [], []
    for v, t in parts:
        base = len(verts)
        verts += v
        tris += [(a + base, b + base, c + base) for a, b, c in t]
    return verts, tris


def f(x):
    s = ('%.4f' % x).rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


class Model:
    def __init__(self, comment, animations=()):
        self.lines = ['# ' + line for line in comment.split('\n')]
        self.lines.append('vmx2 1.8')
        self.materials = []
        self.animations = list(animations)
        self.nodes = []

    def material(self, name, texture, ambient=128):
        self.materials.append('material "%s" diffuse 255 255 255 255 ambient %d %d %d 255 specular 0 0 0 255 '
                              'emissive 0 0 0 255 power 0 texture "%s" "" "" ""' % (name, ambient, ambient, ambient,
                                                                                     texture))
        return len(self.materials) - 1

    def node(self, name, parent=None, shape=None, material=0, keys=None, flags=None, pivot=(0, 0, 0),
             rot=(1, 0, 0, 0)):
        """keys: list of (frame, x, y, z) position keys for each animation
        (the same for all); no keys: the node rests at (0, 0, 0)."""
        fl = flags if flags is not None else (0x101 if shape else 0x1)
        out = ['node "%s" flags 0x%x group 0 parent %s' % (name, fl, '"%s"' % parent if parent else '-')]
        out.append('  matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1')
        out.append('  pivot %s %s %s' % tuple(f(c) for c in pivot))
        for _ in self.animations or [None]:
            if not self.animations:
                break
            out.append('  anim')
            for k in keys or [(0, 0, 0, 0)]:
                out.append('    pos %d %s %s %s' % (k[0], f(k[1]), f(k[2]), f(k[3])))
            out.append('    rot 0 %s %s %s %s' % tuple(f(c) for c in rot))
            out.append('    scale 0 1 1 1')
        if shape:
            verts, tris = shape
            out.append('  shape flags 0x1 effect 0 material %d' % material)
            for (p, n, t) in verts:
                out.append('    v %s %s %s %s %s %s %s %s 0x00000000 0x00000000' %
                           tuple(f(c) for c in (p + n + t)))
            for tri in tris:
                out.append('    tri %d %d %d' % tri)
        self.nodes += out

    def write(self, name, out_dir=HERE):
        text = self.lines + self.materials + ['effect "plain"']
        for (aname, length) in self.animations:
            text.append('animation "%s" layer 0 length %d marks 0 0 0 0 offset 0 0 0 turn 0 0 0' % (aname, length))
        text += self.nodes
        with open(os.path.join(out_dir, name + '.src'), 'w') as out:
            out.write('\n'.join(text) + '\n')


def marker_keys(x, z, up, down, low=-1.0, high=2.0, length=LENGTH):
    """A marker below the ground that rises past y 1 at `up` and sinks at `down`."""
    return [(0, x, low, z), (up - 1, x, low, z), (up, x, high, z), (down, x, high, z), (down + 1, x, low, z),
            (length, x, low, z)]


def still(x, y, z, length=LENGTH):
    return [(0, x, y, z), (length, x, y, z)]


def scene(name, comment, attack, defence, cameras, backs, fire, hit, answer, destroyed_path, targets, length=LENGTH,
          out=HERE, facing=None):
    """facing: the rotation of each side's members (attackers along +z and
    defenders along -z unless given)."""
    m = Model(comment, [('battle', length)])
    for eye, aim, keys_eye, keys_aim in cameras:
        m.node(eye, keys=keys_eye)
        m.node(aim, keys=keys_aim)
    m.node('N:back01', keys=still(*backs[0], length=length))
    m.node('N:back02', keys=still(*backs[1], length=length))
    for side, places in (('Attack', attack), ('Defence', defence)):
        short = 'A' if side == 'Attack' else 'D'
        rot = (facing or {}).get(side, (1, 0, 0, 0) if side == 'Attack' else (0, 0, 1, 0))
        fire_at, hit_at = (fire, answer) if side == 'Attack' else (answer, hit)
        for i, keys in enumerate(places):
            x, z = keys[-1][1], keys[-1][3]
            for suffix in ('', '_d'):
                path = keys if suffix == '' else destroyed_path(keys)
                m.node('N:%s%02d%s' % (side, i, suffix), keys=path, rot=rot)
                m.node('N:%s_effect%02d%s' % (side, i, suffix), keys=marker_keys(x, z, *fire_at, length=length))
                m.node('N:%s_Damage_effect%02d%s' % (short, i, suffix),
                       keys=marker_keys(x, z, *hit_at, length=length))
            target = targets(side, i, x, z)
            m.node('N:TARGET_%s%02d' % (short, i),
                   keys=target if isinstance(target, list) else still(*target, length=length))
    m.write(name, out)


def land_scene():
    attack = [[(0, -10 + 10 * i, 0, -12), (40, -10 + 10 * i, 0, 0), (LENGTH, -10 + 10 * i, 0, 0)] for i in range(3)]
    defence = [still(390 + 10 * i, 0, 40) for i in range(3)]

    def sink(keys):
        x, y, z = keys[-1][1:]
        return [(0, x, y, z), (100, x, y, z), (118, x, y - 0.4, z + 3), (LENGTH, x, y - 0.4, z + 3)]

    def targets(side, i, x, z):
        return (x, 1.5, 60) if side == 'Attack' else (x, 1.5, z - 60)

    cam_a = ('U:cameraA', 'N:cameraA_aim',
             [(0, -26, 7, -28), (89, 6, 6, -30), (90, 372, 7, 8), (LENGTH, 418, 6, 6)],
             [(0, 0, 1, 8), (89, 0, 1, 8), (90, 400, 1, 40), (LENGTH, 400, 1, 40)])
    cam_b = ('U:cameraB', 'N:cameraB_aim',
             [(0, 24, 5, -22), (89, -12, 9, -26), (90, 426, 6, 12), (LENGTH, 384, 8, 10)],
             [(0, 0, 1, 8), (89, 0, 1, 8), (90, 400, 1, 40), (LENGTH, 400, 1, 40)])
    scene('sc_land', 'The land battle: three attackers roll in and fire at frame 30, the camera\n'
          'jumps to the defenders at frame 90 (the focus moves on), the defenders are\n'
          'hit from frame 100 (a destroyed one slides onto its _d node) and answer at 140.',
          attack, defence, [cam_a, cam_b], [(0, 0, 0), (400, 0, 0)], (30, 70), (100, 130), (140, 165), sink,
          targets)


def sea_scene():
    attack = [still(-24 + 24 * i, 0, 0) for i in range(3)]
    defence = [still(-24 + 24 * i, 0, 130) for i in range(3)]

    def sink(keys):
        x, y, z = keys[-1][1:]
        return [(0, x, y, z), (110, x, y, z), (140, x, y - 1.5, z), (LENGTH, x, y - 1.5, z)]

    def targets(side, i, x, z):
        return (x, 2, 130) if side == 'Attack' else (x, 2, 0)

    cam_a = ('U:cameraA', 'N:cameraA_aim',
             [(0, -46, 14, -36), (LENGTH, -30, 22, 50)], [(0, 0, 3, 20), (LENGTH, 0, 3, 100)])
    cam_b = ('U:cameraB', 'N:cameraB_aim',
             [(0, 46, 12, -30), (LENGTH, 36, 20, 60)], [(0, 0, 3, 30), (LENGTH, 0, 3, 110)])
    scene('sc_sea', 'The sea battle: three destroyers fire their missiles at frame 30 at three\n'
          'transports 130 units ahead; one stage, the camera follows the missiles.',
          attack, defence, [cam_a, cam_b], [(0, 0, 0), (0, 0, 0)], (30, 60), (110, 150), (200, 200), sink, targets)


def bench_sea_scene():
    """Not part of the demo data: the battle scene bench's sea battle, with the
    placement nodes of ten destroyers a side (the most a side shows), both
    sides firing early so that every unit's missiles fly within the cut."""
    length = 300
    attack = [still(-90 + 20 * i, 0, 0, length=length) for i in range(10)]
    defence = [still(-90 + 20 * i, 0, 130, length=length) for i in range(10)]

    def sink(keys):
        x, y, z = keys[-1][1:]
        return [(0, x, y, z), (110, x, y, z), (140, x, y - 1.5, z), (length, x, y - 1.5, z)]

    def targets(side, i, x, z):
        return (x, 2, 130) if side == 'Attack' else (x, 2, 0)

    cam_a = ('U:cameraA', 'N:cameraA_aim',
             [(0, -20, 60, -110), (length, 20, 70, -70)], [(0, 0, 3, 65), (length, 0, 3, 80)])
    cam_b = ('U:cameraB', 'N:cameraB_aim',
             [(0, 20, 55, -100), (length, -20, 65, -60)], [(0, 0, 3, 65), (length, 0, 3, 80)])
    scene('sc_sea_bench', 'The battle scene bench: ten destroyers a side 130 units apart; the\n'
          'attackers fire at frame 30, the defenders at 40, hits from frame 110.',
          attack, defence, [cam_a, cam_b], [(0, 0, 0), (0, 0, 0)], (30, 60), (110, 150), (40, 70), sink, targets,
          length=length, out=os.path.join(HERE, 'bench'))


def tank(name, texture, comment, size=1.0):
    m = Model(comment, [('idle', 48)])
    m.material('hull', texture)
    m.material('steel', 'steel.png')
    hull = box(-1.3 * size, 1.3 * size, 0.2, 1.2 * size, -2.2 * size, 2.2 * size)
    m.node('hull', shape=hull, material=0)
    turret = box(-0.8 * size, 0.8 * size, 1.2 * size, 1.8 * size, -1.0 * size, 0.6 * size)
    m.node('turret', shape=turret, material=0)
    barrel = box(-0.12, 0.12, 1.4 * size, 1.6 * size, 0.6 * size, 3.4 * size)
    m.node('barrel', shape=barrel, material=1)
    m.node('N:Arms00', keys=still(0, 1.5 * size, 3.5 * size))
    m.node('N:Arms00_end', keys=still(0, 1.5 * size, 12))
    for suffix in ('', '_d'):
        m.node('N:Damage00' + suffix, keys=still(0, 1.9 * size, -0.2))
        m.node('N:Damage01' + suffix, keys=still(0, 1.3 * size, -1.8 * size))
    m.write(name)


def ship(name, comment, turret=True, length=14.0):
    m = Model(comment, [('idle', 48)])
    m.material('hull', 'steel.png')
    m.material('deck', 'sand.png')
    w = length / 7
    m.node('hull', shape=box(-w, w, -1.0, 1.2, -length / 2, length / 2), material=0)
    m.node('bridge', shape=box(-w * 0.6, w * 0.6, 1.2, 3.6, -length / 5, length / 10), material=1)
    if turret:
        m.node('M:gt00_0', shape=box(-0.8, 0.8, 1.2, 2.0, length / 4 - 0.8, length / 4 + 0.8), material=0,
               flags=0x101, pivot=(0, 1.2, length / 4))
        m.node('M:barrel00_0', parent='M:gt00_0', shape=box(-0.1, 0.1, 1.5, 1.7, length / 4, length / 4 + 2.4),
               material=0, flags=0x101, pivot=(0, 1.6, length / 4))
    m.node('N:Arms00', keys=still(0, 3.8, -length / 8))
    m.node('N:Arms00_end', keys=still(0, 9.0, -length / 8 + 4))
    for suffix in ('', '_d'):
        m.node('N:Damage00' + suffix, keys=still(0, 3.8, 0))
        m.node('N:Damage01' + suffix, keys=still(0, 1.6, -length / 3))
    m.write(name)


def missile():
    m = Model('A missile: a slim body along +z.', [('idle', 48)])
    m.material('body', 'steel.png', ambient=200)
    m.node('body', shape=box(-0.25, 0.25, -0.25, 0.25, -1.2, 1.2), material=0)
    m.write('effect01')


def backgrounds():
    m = Model('The plains: a wide grass field with a few low hills.')
    m.material('grass', 'grass.png')
    m.material('sand', 'sand.png')
    parts = [plane(-600, 600, -600, 600, 0, 60)]
    for (x, z, w, h) in [(-120, 160, 60, 14), (90, 220, 80, 20), (-260, -40, 50, 10), (200, 60, 40, 8)]:
        parts.append(box(x - w / 2, x + w / 2, 0, h, z - w / 2, z + w / 2, uv=4))
    m.node('ground', shape=merge(*parts), material=0)
    m.write('plains')
    m = Model('The open sea: far islands (the sea actor draws the water).')
    m.material('sand', 'sand.png')
    m.material('grass', 'grass.png')
    islands = [box(x - w / 2, x + w / 2, -2, h, z - w / 2, z + w / 2, uv=4)
               for (x, z, w, h) in [(-300, 420, 120, 18), (260, 500, 160, 30), (420, -200, 90, 12)]]
    m.node('islands', shape=merge(*islands), material=0)
    m.write('sea')
    # The coast of the ground-against-sea fights: the land (its edge at z
    # 14) a little above the water (the sea actor at the sea level of
    # info.txt, 0), a sand beach down under the water, low hills inland,
    # far islands at sea.
    m = Model('The coast: grass land for z below 14, a beach sloping under the water, the open sea beyond.')
    m.material('grass', 'grass.png')
    m.material('sand', 'sand.png')
    land = [plane(-600, 600, -600, 8, COAST_LAND, 60)]
    for (x, z, w, h) in [(-140, -160, 70, 16), (110, -220, 90, 22), (-300, -60, 50, 10), (260, -90, 40, 9)]:
        land.append(box(x - w / 2, x + w / 2, COAST_LAND, h, z - w / 2, z + w / 2, uv=4))
    m.node('land', shape=merge(*land), material=0)
    beach = ([((-600, COAST_LAND, 8), (0, 1, 0), (0, 4)), ((-600, -3, 24), (0, 1, 0), (0, 0)),
              ((600, -3, 24), (0, 1, 0), (60, 0)), ((600, COAST_LAND, 8), (0, 1, 0), (60, 4))],
             [(0, 1, 2), (0, 2, 3)])
    islands = [box(x - w / 2, x + w / 2, -2, h, z - w / 2, z + w / 2, uv=4)
               for (x, z, w, h) in [(-260, 460, 110, 16), (300, 520, 150, 28)]]
    m.node('beach', shape=merge(beach, *islands), material=1)
    m.write('coast')


def dome(name, texture, comment, horizon=True):
    m = Model(comment)
    m.material('sky', texture, ambient=255)
    m.node('dome', shape=box(-900, 900, -300, 900, -900, 900, uv=1, inside=True), material=0, flags=0x111)
    # The band below the horizon; its top stays under the ground (the sky
    # draws without culling). Under water there is no ground: the band's top
    # would hide the ships on the surface from the submarines below.
    if horizon:
        m.node('horizon', shape=box(-880, 880, -300, -2, -880, 880, uv=1, inside=True), material=0,
               flags=0x111)
    m.write(name)



def battle_scene(name, comment, attack_y, defence_y, attack_gap, defence_gap, stages=2, meet=True):
    """A scene between two altitude classes: three attackers a side at
    height attack_y, three defenders at defence_y, attack_gap and
    defence_gap units apart. With two stages the attackers stand at back
    position 0 and the defenders at (400, 0, 0), and the camera jumps to
    them at frame 90 (the focus moves on); with one stage both sides face
    each other 120 units apart. The attackers fire at frame 30, the
    defenders are hit from frame 100 and answer at 140; a destroyed member
    falls or sinks onto its _d node.

    With `meet` (two sides that can share a place: not ground units and
    ships) each stage shows both sides: in the attackers' stage the
    defenders wait 40 units ahead, seen over the attackers' shoulders; at
    frame 90 both sides move to the defenders' stage, the attackers 40
    units ahead of the defenders, and the camera looks over the defenders'
    shoulders at them. Each side's muzzle effects end on the member of the
    other side it faces."""
    far = 400 if stages > 1 else 0
    dz = 40 if stages > 1 else 120
    two = stages > 1 and meet
    ax = [-attack_gap + attack_gap * i for i in range(3)]
    dx = [-defence_gap + defence_gap * i for i in range(3)]
    if two:
        # A submarine in the other side's stage above the surface comes up
        # to periscope depth: its sail shows over the water.
        # Under an aircraft it is caught nearly surfaced, its hull awash.
        def visiting(y, host_y):
            if y < 0 <= host_y:
                return -1.0 if host_y > 5 else -2.5
            return y

        ay1, dy0 = visiting(attack_y, defence_y), visiting(defence_y, attack_y)
        # The attackers roll in, then stand before the defenders' stage.
        attack = [[(0, x, attack_y, -12), (40, x, attack_y, 0), (89, x, attack_y, 0), (90, far + x, ay1, 0),
                   (LENGTH, far + x, ay1, 0)] for x in ax]
        defence = [[(0, x, dy0, dz), (89, x, dy0, dz), (90, far + x, defence_y, dz),
                    (LENGTH, far + x, defence_y, dz)] for x in dx]
    else:
        attack = [[(0, x, attack_y, -12), (40, x, attack_y, 0), (LENGTH, x, attack_y, 0)] for x in ax]
        defence = [still(far + x, defence_y, dz) for x in dx]

    def down(keys):
        x, y, z = keys[-1][1:]
        drop = 12.0 if y > 5 else 1.5
        # Where the member stood before the hit: its path when it moves
        # between the stages, else its last place.
        before = [k for k in keys if k[0] < 100] if two else [(0, x, y, z)]
        return before + [(100, x, y, z), (130, x, y - drop, z + 3), (LENGTH, x, y - drop, z + 3)]

    def targets(side, i, x, z):
        if two:
            other = defence[i] if side == 'Attack' else attack[i]
            return [(k[0], k[1], k[2] + 1.5, k[3]) for k in other]
        return (x, defence_y + 1.5, dz) if side == 'Attack' else (x, attack_y + 1.5, 0)

    sa, sd = attack_gap / 10.0, defence_gap / 10.0

    def eye(y, up):
        # Above a side in the air, on land or afloat; under the surface
        # with a side below it, or the sea would hide it.
        return y + up if y >= 0 else min(y + up, 0.4 * y)

    if two:
        # Over the attackers' shoulders at the defenders ahead, then over
        # the defenders' shoulders (from beyond them) back at the attackers.
        mid = (attack_y + defence_y) / 2
        low = min(attack_y, defence_y)
        aim_y = max(mid, low + 4)
        cam_a_keys = [[(0, -26 * sa, eye(attack_y, 7 * sa), -28 * sa), (89, 6 * sa, eye(attack_y, 6 * sa), -30 * sa)],
                      [(0, 0, aim_y, dz * 0.6), (89, 0, aim_y, dz * 0.6)]]
        cam_b_keys = [[(0, 24 * sa, eye(attack_y, 5 * sa), -22 * sa), (89, -12 * sa, eye(attack_y, 9 * sa), -26 * sa)],
                      [(0, 0, aim_y, dz * 0.6), (89, 0, aim_y, dz * 0.6)]]
        if attack_y < 0 <= dy0 < 5:
            # The submarines' own stage under the ships: from below and
            # close behind them, looking up past them at the hulls on the
            # surface.
            cam_a_keys = [[(0, -14, attack_y - 5, -34), (89, 4, attack_y - 5, -36)],
                          [(0, 0, dy0 - 2, dz * 0.8), (89, 0, dy0 - 2, dz * 0.8)]]
            cam_b_keys = [[(0, 12, attack_y - 4, -30), (89, -6, attack_y - 6, -34)],
                          [(0, 0, dy0 - 2, dz * 0.8), (89, 0, dy0 - 2, dz * 0.8)]]
        cam_a_keys[0] += [(90, far - 28 * sd, eye(defence_y, 7 * sd), dz + 32 * sd),
                          (LENGTH, far + 18 * sd, eye(defence_y, 6 * sd), dz + 34 * sd)]
        cam_a_keys[1] += [(90, far, aim_y, dz * 0.4), (LENGTH, far, aim_y, dz * 0.4)]
        cam_b_keys[0] += [(90, far + 26 * sd, eye(defence_y, 6 * sd), dz + 28 * sd),
                          (LENGTH, far - 16 * sd, eye(defence_y, 8 * sd), dz + 30 * sd)]
        cam_b_keys[1] += [(90, far, aim_y, dz * 0.4), (LENGTH, far, aim_y, dz * 0.4)]
        if defence_y < 0 <= ay1 < 5:
            cam_a_keys[0][2:] = [(90, far - 14, defence_y - 5, dz + 34), (LENGTH, far + 4, defence_y - 5, dz + 36)]
            cam_a_keys[1][2:] = [(90, far, ay1 - 2, dz * 0.2), (LENGTH, far, ay1 - 2, dz * 0.2)]
            cam_b_keys[0][2:] = [(90, far + 12, defence_y - 4, dz + 30), (LENGTH, far - 6, defence_y - 6, dz + 34)]
            cam_b_keys[1][2:] = [(90, far, ay1 - 2, dz * 0.2), (LENGTH, far, ay1 - 2, dz * 0.2)]
        cam_a = ('U:cameraA', 'N:cameraA_aim', cam_a_keys[0], cam_a_keys[1])
        cam_b = ('U:cameraB', 'N:cameraB_aim', cam_b_keys[0], cam_b_keys[1])
    else:
        cam_a = ('U:cameraA', 'N:cameraA_aim',
                 [(0, -26 * sa, eye(attack_y, 7 * sa), -28 * sa), (89, 6 * sa, eye(attack_y, 6 * sa), -30 * sa),
                  (90, far - 28 * sd, eye(defence_y, 7 * sd), dz - 32 * sd),
                  (LENGTH, far + 18 * sd, eye(defence_y, 6 * sd), dz - 34 * sd)],
                 [(0, 0, attack_y + 1, 8), (89, 0, attack_y + 1, 8), (90, far, defence_y + 1, dz),
                  (LENGTH, far, defence_y + 1, dz)])
        cam_b = ('U:cameraB', 'N:cameraB_aim',
                 [(0, 24 * sa, eye(attack_y, 5 * sa), -22 * sa), (89, -12 * sa, eye(attack_y, 9 * sa), -26 * sa),
                  (90, far + 26 * sd, eye(defence_y, 6 * sd), dz - 28 * sd),
                  (LENGTH, far - 16 * sd, eye(defence_y, 8 * sd), dz - 30 * sd)],
                 [(0, 0, attack_y + 1, 8), (89, 0, attack_y + 1, 8), (90, far, defence_y + 1, dz),
                  (LENGTH, far, defence_y + 1, dz)])
    if stages == 1:
        mid = (attack_y + defence_y) / 2
        cam_a = ('U:cameraA', 'N:cameraA_aim',
                 [(0, -40 * sa, mid + 10, -30), (LENGTH, -30 * sa, mid + 16, 40)],
                 [(0, 0, mid, 20), (LENGTH, 0, mid, 90)])
        cam_b = ('U:cameraB', 'N:cameraB_aim',
                 [(0, 40 * sa, mid + 8, -24), (LENGTH, 30 * sa, mid + 14, 50)],
                 [(0, 0, mid, 30), (LENGTH, 0, mid, 100)])
    scene(name, comment, attack, defence, [cam_a, cam_b], [(0, 0, 0), (far, 0, 0)], (30, 70), (100, 130),
          (140, 165), down, targets)


AIR, GROUND, SEA, UNDER = 24.0, 0.0, 0.0, -10.0
# The coast's land stands this high over the sea.
COAST_LAND = 0.8


def coast_scene(name, comment, ground_attacks):
    """Ground against sea (or sea against ground) on the coast: the ground
    units stand on the shore at z 0 facing the sea, the ships lie on the
    water 44 units out facing the shore, whichever side attacks. The
    attackers' stage first (over their shoulders at the others), then at
    frame 90 both sides move to the defenders' stage 400 units on, seen over
    the defenders' shoulders; the coast background lies under both stages.
    The attackers fire at frame 30, the defenders are hit from frame 100
    and answer at 140; a destroyed ship sinks, a destroyed ground unit
    slides back a little."""
    far = 400
    gy, sy, sz = COAST_LAND, SEA, 44
    ground_x = [-10, 0, 10]
    ship_x = [-24, 0, 24]

    def members(xs, y, z, roll_in, attacking):
        out = []
        for x in xs:
            keys = [(0, x, y, z + roll_in if attacking else z), (40, x, y, z), (89, x, y, z), (90, far + x, y, z),
                    (LENGTH, far + x, y, z)]
            out.append(keys)
        return out

    ground = members(ground_x, gy, 0, -12, ground_attacks)
    ships = members(ship_x, sy, sz, 12, not ground_attacks)
    attack, defence = (ground, ships) if ground_attacks else (ships, ground)

    def down(keys):
        x, y, z = keys[-1][1:]
        before = [k for k in keys if k[0] < 100]
        if y < COAST_LAND / 2:
            return before + [(100, x, y, z), (130, x, y - 1.5, z), (LENGTH, x, y - 1.5, z)]
        return before + [(100, x, y, z), (118, x, y - 0.4, z - 3), (LENGTH, x, y - 0.4, z - 3)]

    def targets(side, i, x, z):
        other = defence[i] if side == 'Attack' else attack[i]
        return [(k[0], k[1], k[2] + 1.5, k[3]) for k in other]

    # Over the shoulders of the side of each stage: from behind the shore
    # (z below 0) at the ships, or from beyond the ships at the shore.
    def shore_eye(x0, stage):
        return [(stage, x0 - 20, gy + 7, -28), (stage + 89 if stage == 0 else LENGTH, x0 + 8, gy + 6, -30)]

    def sea_eye(x0, stage):
        return [(stage, x0 + 12, sy + 13, sz + 48), (stage + 89 if stage == 0 else LENGTH, x0 - 10, sy + 15, sz + 50)]

    aim_y = max(gy, sy) + 2
    first, second = (shore_eye, sea_eye) if ground_attacks else (sea_eye, shore_eye)
    eye_a = first(0, 0) + second(far, 90)
    eye_b = [(f, x + (6 if f < 90 else -6), y - 1, z + (4 if z < 0 else -4)) for f, x, y, z in eye_a]
    aim = [(0, 0, aim_y, sz / 2), (89, 0, aim_y, sz / 2), (90, far, aim_y, sz / 2), (LENGTH, far, aim_y, sz / 2)]
    rots = {'Attack': (1, 0, 0, 0), 'Defence': (0, 0, 1, 0)} if ground_attacks else \
        {'Attack': (0, 0, 1, 0), 'Defence': (1, 0, 0, 0)}
    scene(name, comment, attack, defence, [('U:cameraA', 'N:cameraA_aim', eye_a, aim),
                                           ('U:cameraB', 'N:cameraB_aim', eye_b, aim)],
          [(0, 0, 0), (far, 0, 0)], (30, 70), (100, 130), (140, 165), down, targets, facing=rots)


def battle_scenes():
    battle_scene('air_air', 'Air against air: two flights of three face each other in one stage.', AIR, AIR,
                 16, 16, stages=1)
    battle_scene('air_ground', 'Air against ground: the aircraft come in high, then the ground units.', AIR,
                 GROUND, 16, 10)
    battle_scene('air_sea', 'Air against sea: the aircraft, then the ships on the water.', AIR, SEA, 16, 24)
    battle_scene('ground_air', 'Ground against air: the ground units fire up at the aircraft.', GROUND, AIR,
                 10, 16)
    # A ship cannot stand on the plains nor a tank on the sea: these two
    # meet on the coast.
    coast_scene('ground_sea', 'Ground against sea on the coast: the shore guns fire at the ships, then\n'
                'the ships off the shore answer.', True)
    coast_scene('sea_ground', 'Sea against ground on the coast: the ships fire at the shore, then the\n'
                'ground units on the shore answer.', False)
    battle_scene('sea_air', 'Sea against air: the ships fire up at the aircraft over the water.', SEA, AIR,
                 24, 16)
    battle_scene('sea_under', 'Sea against underwater: the ships, then the submarines below the surface.', SEA,
                 UNDER, 24, 24)
    battle_scene('under_sea', 'Underwater against sea: the submarines, then the ships above.', UNDER, SEA, 24,
                 24)
    battle_scene('air_under', 'Air against underwater: the patrol aircraft over the submarines at periscope\n'
                 'depth, then the submarines below the surface.', AIR, UNDER, 16, 24)


def part(m, name, shape, material=0):
    m.node(name, shape=shape, material=material)


def unit_nodes(m, arms, arms_end, damage):
    """The muzzle (N:Arms00 and its end) and the two damage nodes, intact
    and destroyed."""
    m.node('N:Arms00', keys=still(*arms))
    m.node('N:Arms00_end', keys=still(*arms_end))
    for suffix in ('', '_d'):
        for d, p in enumerate(damage):
            m.node('N:Damage%02d%s' % (d, suffix), keys=still(*p))


def infantry(name, texture, comment, men=5):
    m = Model(comment, [('idle', 48)])
    m.material('uniform', texture)
    m.material('skin', 'sand.png', ambient=160)
    spots = [(0, 0), (-1.4, -1.2), (1.4, -1.2), (-2.6, -2.6), (2.6, -2.6), (0, -2.8)][:men]
    bodies = merge(*[box(x - 0.25, x + 0.25, 0, 1.3, z - 0.2, z + 0.2) for x, z in spots])
    heads = merge(*[box(x - 0.15, x + 0.15, 1.3, 1.65, z - 0.15, z + 0.15) for x, z in spots])
    rifles = merge(*[box(x + 0.2, x + 0.28, 0.9, 1.0, z, z + 0.9) for x, z in spots])
    part(m, 'men', bodies, 0)
    part(m, 'heads', heads, 1)
    part(m, 'rifles', rifles, 0)
    unit_nodes(m, (0.24, 1.0, 1.0), (0.24, 1.0, 12), [(0, 1.2, 0), (-1.4, 1.0, -1.2)])
    m.write(name)


def vehicle(name, texture, comment, kind):
    """Tracked or wheeled ground vehicles by kind: 'howitzer', 'aa',
    'apc', 'destroyer' (tank destroyer), 'truck', 'command', 'rocket',
    'missile', 'radar', 'scout', 'towed', 'towed_aa'."""
    m = Model(comment, [('idle', 48)])
    m.material('hull', texture)
    m.material('steel', 'steel.png')
    arms, arms_end = (0, 1.5, 3.5), (0, 1.5, 12)
    if kind in ('howitzer', 'aa', 'apc', 'destroyer'):
        part(m, 'hull', box(-1.4, 1.4, 0.2, 1.3 if kind != 'apc' else 1.9, -2.4, 2.4))
        part(m, 'tracks', merge(box(-1.6, -1.2, 0, 0.7, -2.5, 2.5), box(1.2, 1.6, 0, 0.7, -2.5, 2.5)), 1)
        if kind == 'howitzer':
            part(m, 'turret', box(-1.0, 1.0, 1.3, 2.3, -1.8, 0.6))
            part(m, 'barrel', box(-0.15, 0.15, 1.8, 2.1, 0.6, 5.0), 1)
            arms, arms_end = (0, 1.95, 5.1), (0, 6, 14)
        elif kind == 'aa':
            part(m, 'turret', box(-0.9, 0.9, 1.3, 2.2, -1.0, 0.8))
            part(m, 'barrels', merge(box(-0.6, -0.45, 1.9, 2.05, 0.8, 3.2), box(0.45, 0.6, 1.9, 2.05, 0.8, 3.2)), 1)
            arms, arms_end = (0, 2.0, 3.3), (0, 10, 12)
        elif kind == 'destroyer':
            part(m, 'launcher', box(-0.7, 0.7, 1.3, 1.9, -0.8, 1.2), 1)
            arms, arms_end = (0, 1.6, 1.3), (0, 1.8, 12)
        else:
            part(m, 'gun', box(-0.08, 0.08, 1.9, 2.1, 0.4, 1.6), 1)
            arms, arms_end = (0, 2.0, 1.7), (0, 2, 12)
    elif kind in ('towed', 'towed_aa'):
        part(m, 'carriage', merge(box(-0.8, 0.8, 0.4, 0.8, -1.5, 0.5), box(-0.9, -0.7, 0, 0.8, -0.3, 0.3),
                                  box(0.7, 0.9, 0, 0.8, -0.3, 0.3)))
        part(m, 'shield', box(-0.8, 0.8, 0.8, 1.6, 0.3, 0.45), 1)
        if kind == 'towed':
            part(m, 'barrel', box(-0.1, 0.1, 1.0, 1.2, 0.0, 3.4), 1)
            arms, arms_end = (0, 1.1, 3.5), (0, 5, 12)
        else:
            part(m, 'barrels', merge(box(-0.3, -0.2, 1.0, 1.1, 0.0, 2.2), box(0.2, 0.3, 1.0, 1.1, 0.0, 2.2)), 1)
            arms, arms_end = (0, 1.1, 2.3), (0, 9, 10)
        infantry_men = merge(*[box(x - 0.22, x + 0.22, 0, 1.3, -2.2, -1.8) for x in (-1.2, 1.2)])
        part(m, 'crew', infantry_men)
    else:
        part(m, 'cab', box(-1.1, 1.1, 0.6, 2.2, 1.2, 2.6))
        part(m, 'chassis', box(-1.1, 1.1, 0.5, 0.9, -2.8, 1.2))
        wheels = merge(*[box(x - 0.2, x + 0.2, 0, 0.7, z - 0.35, z + 0.35) for x in (-1.15, 1.15)
                         for z in (-2.2, -0.8, 1.9)])
        part(m, 'wheels', wheels, 1)
        if kind == 'truck':
            part(m, 'cargo', box(-1.1, 1.1, 0.9, 2.3, -2.8, 1.0), 1)
            arms, arms_end = (0, 2.3, 2.6), (0, 2.3, 12)
        elif kind == 'command':
            part(m, 'shelter', box(-1.1, 1.1, 0.9, 2.6, -2.8, 1.0))
            part(m, 'antenna', box(-0.05, 0.05, 2.6, 4.8, -2.4, -2.3), 1)
            arms, arms_end = (0, 2.3, 2.6), (0, 2.3, 12)
        elif kind in ('rocket', 'missile'):
            if kind == 'rocket':
                part(m, 'pods', box(-1.0, 1.0, 1.0, 2.0, -2.8, 0.8), 1)
            else:
                part(m, 'tubes', merge(box(-0.8, -0.2, 1.0, 1.6, -3.2, 1.0), box(0.2, 0.8, 1.0, 1.6, -3.2, 1.0)), 1)
            arms, arms_end = (0, 2.1, 1.0), (0, 12, 12)
        elif kind == 'radar':
            part(m, 'mast', box(-0.1, 0.1, 0.9, 3.6, -1.2, -1.0), 1)
            part(m, 'dish', box(-1.2, 1.2, 3.2, 4.2, -1.2, -1.05), 1)
            arms, arms_end = (0, 2.3, 2.6), (0, 2.3, 12)
        else:
            part(m, 'body', box(-1.1, 1.1, 0.9, 1.7, -2.8, 1.2))
            part(m, 'gun', box(-0.06, 0.06, 2.1, 2.2, 0.0, 1.2), 1)
            arms, arms_end = (0, 2.15, 1.3), (0, 2.2, 12)
    unit_nodes(m, arms, arms_end, [(0, 1.9, -0.2), (0, 1.3, -1.8)])
    m.write(name)


def aircraft(name, comment, kind, size=1.0):
    """Aircraft by kind: 'fighter', 'attacker', 'bomber', 'transport',
    'heli'; noses along +z."""
    m = Model(comment, [('idle', 48)])
    m.material('skin', 'steel.png', ambient=150)
    m.material('glass', 'sky.png', ambient=200)
    k = size
    if kind == 'heli':
        part(m, 'body', box(-0.9 * k, 0.9 * k, -0.8 * k, 1.0 * k, -1.6 * k, 2.2 * k))
        part(m, 'boom', box(-0.2 * k, 0.2 * k, 0.0, 0.5 * k, -6.0 * k, -1.6 * k))
        part(m, 'fin', box(-0.05, 0.05, 0.0, 1.4 * k, -6.2 * k, -5.4 * k))
        part(m, 'rotor', box(-5.0 * k, 5.0 * k, 1.3 * k, 1.4 * k, -0.25 * k, 0.25 * k))
        part(m, 'rotor2', box(-0.25 * k, 0.25 * k, 1.3 * k, 1.4 * k, -5.0 * k, 5.0 * k))
        part(m, 'canopy', box(-0.7 * k, 0.7 * k, 0.1 * k, 0.9 * k, 1.6 * k, 2.4 * k), 1)
        part(m, 'stubs', box(-1.8 * k, 1.8 * k, -0.3 * k, -0.1 * k, -0.4 * k, 0.4 * k))
        arms, end = (1.6 * k, -0.4 * k, 0.6 * k), (1.6 * k, -2, 14)
    else:
        length = {'fighter': 8.0, 'attacker': 8.5, 'bomber': 13.0, 'transport': 12.0}[kind] * k
        width = {'fighter': 0.6, 'attacker': 0.7, 'bomber': 1.0, 'transport': 1.4}[kind] * k
        span = {'fighter': 4.0, 'attacker': 5.5, 'bomber': 11.0, 'transport': 11.0}[kind] * k
        wing_y = 0.5 * width if kind == 'transport' else 0.0
        part(m, 'fuselage', box(-width, width, -width, width, -length / 2, length / 2))
        chord = length / 4
        part(m, 'wings', box(-span / 2, span / 2, wing_y - 0.1, wing_y + 0.1, -chord, chord * 0.4))
        part(m, 'tailplane', box(-span / 5, span / 5, -0.05, 0.05, -length / 2, -length / 2 + chord * 0.6))
        part(m, 'fin', box(-0.08, 0.08, width, width + length / 6, -length / 2, -length / 2 + chord * 0.7))
        part(m, 'canopy', box(-width * 0.6, width * 0.6, width * 0.5, width * 1.3, length / 6, length / 3), 1)
        arms, end = (0, -width, length / 2 + 0.3), (0, -width - 2, 24)
    unit_nodes(m, arms, end, [(0, 0.6 * k, 0), (0, 0.4 * k, -2.0 * k)])
    m.write(name)


def special_ship(name, comment, kind, length=16.0):
    """Ships without the destroyer's turret: 'carrier' (a flat deck),
    'hover' (a landing craft), 'supply'."""
    m = Model(comment, [('idle', 48)])
    m.material('hull', 'steel.png')
    m.material('deck', 'sand.png')
    w = length / (5 if kind == 'carrier' else 7)
    if kind == 'hover':
        part(m, 'skirt', box(-w, w, -0.4, 0.8, -length / 2, length / 2))
        part(m, 'deckhouse', box(-w * 0.8, w * 0.8, 0.8, 2.2, -length / 2, -length / 6), 1)
        part(m, 'fans', box(-w * 0.6, w * 0.6, 2.2, 3.2, -length / 2, -length / 2 + 1.2))
        arms, end = (0, 2.4, -length / 6 + 0.5), (0, 2.4, 12)
    else:
        part(m, 'hull', box(-w, w, -1.0, 1.4, -length / 2, length / 2))
        if kind == 'carrier':
            part(m, 'deck', box(-w * 1.2, w * 1.2, 1.4, 1.8, -length / 2, length / 2 + 1), 1)
            part(m, 'island', box(w * 0.6, w * 1.1, 1.8, 5.0, -length / 8, length / 8))
            arms, end = (w * 0.85, 5.2, 0), (w * 0.85, 12, 8)
        else:
            part(m, 'bridge', box(-w * 0.6, w * 0.6, 1.4, 3.8, -length / 2 + 1, -length / 4), 1)
            part(m, 'tanks', box(-w * 0.5, w * 0.5, 1.4, 2.4, -length / 5, length / 3))
            part(m, 'gun', box(-0.1, 0.1, 1.7, 1.9, length / 3 + 0.2, length / 3 + 2.0))
            arms, end = (0, 1.8, length / 3 + 2.1), (0, 3, 14)
    unit_nodes(m, arms, end, [(0, 3.0, 0), (0, 1.6, -length / 3)])
    m.write(name)


def submarine(name, comment, length=16.0):
    m = Model(comment, [('idle', 48)])
    m.material('hull', 'steel.png', ambient=110)
    w = length / 12
    part(m, 'hull', box(-w, w, -w, w, -length / 2, length / 2))
    part(m, 'bow', box(-w * 0.6, w * 0.6, -w * 0.6, w * 0.6, length / 2, length / 2 + 1.2))
    part(m, 'sail', box(-w * 0.35, w * 0.35, w, w + 2.0, length / 10, length / 4))
    part(m, 'rudder', box(-0.05, 0.05, -w - 0.6, w + 0.6, -length / 2 - 0.8, -length / 2))
    unit_nodes(m, (0, 0, length / 2 + 1.3), (0, 0, 30), [(0, w + 1.0, length / 6), (0, 0.4, -length / 3)])
    m.write(name)


# The demo game weapons without a model of their own above, by kind.
def unit_models():
    for n, c in [('3801', 'Infantry: a squad of five riflemen.'), ('3873', 'Militia: three riflemen.'),
                 ('3900', 'Engineers: a squad of five.'), ('3960', 'Airborne infantry: a squad of five.')]:
        infantry(n, 'camo.png' if n != '3873' else 'sand.png', c, men=3 if n == '3873' else 5)
    for n, tex, kind, c in [
            ('3840', 'camo.png', 'apc', 'The infantry fighting vehicle: a tall tracked hull with a cannon.'),
            ('3927', 'sand.png', 'apc', 'The armoured personnel carrier: a tall tracked hull.'),
            ('3877', 'camo.png', 'howitzer', 'The self-propelled howitzer: a large turret and a long barrel.'),
            ('3906', 'camo.png', 'aa', 'The anti-aircraft gun vehicle: twin barrels on a tracked hull.'),
            ('3955', 'sand.png', 'destroyer', 'The tank destroyer: a low hull with a missile launcher.'),
            ('3882', 'camo.png', 'rocket', 'The rocket launcher truck: a pod of rockets on a truck.'),
            ('3943', 'camo.png', 'missile', 'The ballistic missile vehicle: long tubes on a truck.'),
            ('3944', 'camo.png', 'missile', 'The ballistic missile vehicle, ready to launch.'),
            ('3913', 'camo.png', 'missile', 'The surface-to-air missile vehicle.'),
            ('3958', 'sand.png', 'missile', 'The anti-aircraft missile vehicle.'),
            ('3959', 'sand.png', 'missile', 'The anti-ship missile vehicle.'),
            ('3888', 'sand.png', 'truck', 'The supply truck: a cab and a covered cargo bed.'),
            ('3894', 'camo.png', 'command', 'The headquarters: a truck with a shelter and an antenna.'),
            ('3950', 'camo.png', 'radar', 'The radar vehicle: a truck with a mast and a screen.'),
            ('3951', 'camo.png', 'radar', 'The radar vehicle, deployed.'),
            ('3921', 'sand.png', 'scout', 'The scout car: a light wheeled car with a gun.'),
            ('3956', 'camo.png', 'towed', 'The towed field gun with its crew.'),
            ('3957', 'camo.png', 'towed_aa', 'The towed anti-aircraft gun with its crew.')]:
        vehicle(n, tex, c, kind)
    tank('3855', 'camo.png', 'The improved main battle tank.', size=1.05)
    for n, kind, size, c in [
            ('2001', 'fighter', 1.0, 'The fighter: a slim fuselage, swept wings, one fin.'),
            ('2002', 'fighter', 1.1, 'The interceptor: a larger fighter.'),
            ('2009', 'fighter', 1.0, 'The carrier fighter.'),
            ('2003', 'attacker', 1.0, 'The attacker: straight broad wings.'),
            ('2010', 'attacker', 0.9, 'The VTOL attacker.'),
            ('2017', 'attacker', 0.85, 'The light attacker.'),
            ('2004', 'bomber', 1.0, 'The bomber: a long fuselage and wide wings.'),
            ('2007', 'transport', 1.0, 'The transport aircraft: a wide fuselage, high wings.'),
            ('2008', 'transport', 1.0, 'The tanker aircraft.'),
            ('2011', 'fighter', 0.9, 'The reconnaissance aircraft.'),
            ('2013', 'transport', 1.0, 'The early warning aircraft.'),
            ('2014', 'transport', 0.8, 'The anti-submarine patrol aircraft.'),
            ('2016', 'transport', 0.9, 'The electronic warfare aircraft.'),
            ('2005', 'heli', 1.0, 'The attack helicopter: body, tail boom, rotor and stub wings.'),
            ('2006', 'heli', 1.3, 'The transport helicopter.'),
            ('2012', 'heli', 0.8, 'The scout helicopter.'),
            ('2015', 'heli', 1.1, 'The anti-submarine helicopter.')]:
        aircraft(n, c, kind, size)
    special_ship('4004', 'The landing craft: a hovercraft with its deckhouse aft.', 'hover', length=14.0)
    special_ship('4005', 'The supply ship: tanks on deck and a bow gun.', 'supply', length=18.0)
    special_ship('4006', 'The carrier: a flat deck and an island.', 'carrier', length=26.0)
    submarine('4003', 'The submarine: a long hull with its sail.')


land_scene()
sea_scene()
bench_sea_scene()
tank('3854', 'camo.png', 'The main battle tank: hull, turret and barrel; the muzzle on N:Arms00.')
tank('3867', 'sand.png', 'The light tank: a smaller tank in sand colours.', size=0.85)
ship('4001', 'The destroyer: a gun turret (M:gt00_0, M:barrel00_0) and a missile launcher (N:Arms00).')
ship('4002', 'The transport: a plain hull without guns.', turret=False, length=18.0)
missile()
backgrounds()
dome('sky_domex2', 'sky.png', 'The clear sky dome.')
dome('sky_domex3', 'cloud.png', 'The cloudy sky dome.')
dome('sea_dome', 'deep.png', 'The underwater dome.', horizon=False)
battle_scenes()
unit_models()
