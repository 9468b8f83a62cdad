#!/usr/bin/env python3
"""Writes the demo battle's fight records (524 bytes each) next to this
script: land.bin, three main battle tanks (3854, main gun) against three
light tanks (3867) on grass, one destroyed and one damaged; sea.bin, three
destroyers (4001) firing missiles (slot 1) at three transports (4002)."""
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
