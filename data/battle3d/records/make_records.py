#!/usr/bin/env python3
"""Writes the demo battle's fight records (524 bytes each) next to this
script: land.bin, three main battle tanks (3854, main gun) against three
light tanks (3867) on grass, one destroyed and one damaged; sea.bin, three
destroyers (4001) firing missiles (slot 1) at three transports (4002); and
one record per other scene of the check matrix (air_air.bin, ...), three
against three, one defender destroyed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def side(weapon, slot, land, before, shown):
    b = bytearray(260)
    struct.pack_into('<i', b, 0, weapon)
    struct.pack_into('<i', b, 16, slot)
    struct.pack_into('<i', b, 20, len(before))
    struct.pack_into('<i', b, 24, sum(1 for s in shown if s))
    struct.pack_into('<i', b, 40, land)
    for i, (x, y) in enumerate(zip(before, shown)):
        struct.pack_into('<i', b, 52 + 4 * i, x)
        struct.pack_into('<i', b, 92 + 4 * i, y)
        struct.pack_into('<i', b, 132 + 4 * i, y)
    return b


def record(name, a, d):
    data = a + d + bytes(4)
    assert len(data) == 524
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(data)


record('land.bin', side(3854, 0, 1, [10, 10, 10], [10, 10, 10]), side(3867, 0, 1, [10, 10, 10], [0, 5, 10]))
record('sea.bin', side(4001, 1, 6, [10, 10, 10], [10, 10, 10]), side(4002, 0, 6, [10, 10, 10], [10, 10, 10]))

# One fight per other scene kind: attacker (weapon, slot, land), defender.
for name, a, d in [('air_air', (2001, 0, 1), (2002, 0, 1)), ('air_ground', (2003, 1, 1), (3801, 0, 1)),
                   ('air_sea', (2005, 0, 6), (4005, -1, 6)), ('ground_air', (3906, 0, 1), (2005, 1, 1)),
                   ('ground_sea', (3877, 0, 1), (4004, 0, 6)), ('sea_ground', (4001, 0, 6), (3888, -1, 1)),
                   ('sea_air', (4001, 1, 6), (2003, 0, 6)),
                   ('sea_under', (4001, 3, 6), (4003, 0, 6)), ('under_sea', (4003, 0, 6), (4006, 0, 6)),
                   ('air_under', (2014, 0, 6), (4003, -1, 6))]:
    record(name + '.bin', side(a[0], a[1], a[2], [10, 10, 10], [10, 10, 10]),
           side(d[0], d[1], d[2], [10, 10, 10], [0, 10, 10]))
