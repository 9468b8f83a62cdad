// The per-turn situation history: base counts and income move with the bases.
#pragma once

namespace ov::model {
class KVORDocument;
}

namespace ov::rules {

using ov::model::KVORDocument;

// Positions in a situation record's seven values of a side.
enum SituationValue
{
    SIT_BASES = 0,
    SIT_INCOME = 1,
    SIT_LOSS_COUNT = 2,
    SIT_LOSSES = 3,
    SIT_TROOPS = 4,
    SIT_TROOP_VALUE = 5,
    SIT_LOSS_VALUE = 6,
};

// A base of `land` changes hands on the newest record (sides 1-based, 0
// nobody): `from` loses a base and, with income, the income of `oldLand`
// (of `land` when oldLand is -1); `to` gains a base and the income of `land`.
void transferBase(KVORDocument& doc, int to1, int land, int from1, bool withIncome, int oldLand = -1);
// The income of a base of `land` leaves or returns to side side1 - 1.
void loseBaseIncome(KVORDocument& doc, int side1, int land);
void gainBaseIncome(KVORDocument& doc, int side1, int land);

} // namespace ov::rules
