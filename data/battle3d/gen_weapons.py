#!/usr/bin/env python3
"""Writes HVRF_WEAPON.csv next to this script from the demo weapon table
(data/tables/weapon.csv): one battle weapon per game weapon, numbered as
it, its model folder named by its number (weapon/<n>/<n>.vpk, written by
models/gen_models.py), one part per armament slot of the game weapon
with the effect its armament fires, and battle weapon 1, the fall-back.
Run it again after adding a weapon to the game table."""
import csv
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, '..', 'tables', 'weapon.csv')

# Category (row and column of the scene check matrix) per game layer.
CATEGORY = {'超高空': 1, '高空': 1, '低空': 1, '地上': 2, '海上': 3, '海中': 4}


def effect_of(arms):
    """Effect list number of an armament: 1 missile, 2 bomb, 3 shell,
    4 torpedo, else 0 (muzzle flash; a tank's gun too)."""
    if 'ミサイル' in arms or 'ロケット' in arms:
        return 1
    if '爆弾' in arms or '爆雷' in arms:
        return 2
    if '魚雷' in arms:
        return 4
    if '砲' in arms and '機関砲' not in arms and '滑腔砲' not in arms:
        return 3
    return 0


def part_name(arms, slot):
    return 'arms%d' % slot if not arms else arms


def weapons():
    with open(TABLE, encoding='utf-8') as f:
        for row in csv.reader(f):
            if row and row[0][:1].isdigit():
                yield row


def main():
    lines = ['戦闘兵器リスト（デモ）' + ',' * 16,
             '番号,ゲーム兵器,区分,フォルダ,表示名,部品0,,兵器0,兵装0,効果0,区分0,部品1,,兵器1,兵装1,効果1,区分1',
             ',' * 16, ',' * 16, ',' * 16]
    for row in weapons():
        number, name, layer = row[0], row[1], row[2]
        cat = CATEGORY[layer]
        cells = [number, number, str(cat), number, name]
        for slot in range(5):
            arms = row[58 + 4 * slot]
            if not arms and slot > 0:
                break
            cells += [part_name(arms, slot), '', number, 'Arms00', str(effect_of(arms)), str(cat)]
        lines.append(','.join(cells))
    lines.append('1,1,2,3854,代替兵器,main_gun,,3854,Arms00,0,2')
    with open(os.path.join(HERE, 'HVRF_WEAPON.csv'), 'w', encoding='utf-8') as out:
        out.write('\n'.join(lines) + '\n')


main()
