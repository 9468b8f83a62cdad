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
          out=HERE):
    m = Model(comment, [('battle', length)])
    for eye, aim, keys_eye, keys_aim in cameras:
        m.node(eye, keys=keys_eye)
        m.node(aim, keys=keys_aim)
    m.node('N:back01', keys=still(*backs[0], length=length))
    m.node('N:back02', keys=still(*backs[1], length=length))
    for side, places in (('Attack', attack), ('Defence', defence)):
        short = 'A' if side == 'Attack' else 'D'
        rot = (1, 0, 0, 0) if side == 'Attack' else (0, 0, 1, 0)
        fire_at, hit_at = (fire, answer) if side == 'Attack' else (answer, hit)
        for i, keys in enumerate(places):
            x, z = keys[-1][1], keys[-1][3]
            for suffix in ('', '_d'):
                path = keys if suffix == '' else destroyed_path(keys)
                m.node('N:%s%02d%s' % (side, i, suffix), keys=path, rot=rot)
                m.node('N:%s_effect%02d%s' % (side, i, suffix), keys=marker_keys(x, z, *fire_at, length=length))
                m.node('N:%s_Damage_effect%02d%s' % (short, i, suffix),
                       keys=marker_keys(x, z, *hit_at, length=length))
            tx, ty, tz = targets(side, i, x, z)
            m.node('N:TARGET_%s%02d' % (short, i), keys=still(tx, ty, tz, length=length))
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


def dome(name, texture, comment):
    m = Model(comment)
    m.material('sky', texture, ambient=255)
    m.node('dome', shape=box(-900, 900, -300, 900, -900, 900, uv=1, inside=True), material=0, flags=0x111)
    # The band below the horizon; its top stays under the ground (the sky
    # draws without culling).
    m.node('horizon', shape=box(-880, 880, -300, -2, -880, 880, uv=1, inside=True), material=0, flags=0x111)
    m.write(name)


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
dome('sea_dome', 'deep.png', 'The underwater dome.')
