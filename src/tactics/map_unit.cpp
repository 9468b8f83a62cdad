/*
 * Keeps a map piece in step with its troop record and draws it. Attach binds a piece to a troop
 * and takes a shadow and plate from the shared pools; Refresh copies the record into snapshot_,
 * which most queries and the drawing then read, and works out placing, visibility and whether the
 * piece tops its hex. Animate advances the tick count and idle frames, and Draw turns snapshot and
 * frame into packets queued for sprite, plate, digits, shadow and marks. Pool entries are given
 * back by clearing their flags, so Release has to run before the pointers to them are dropped.
 */
#include "tactics/map_unit.h"

#include "app/gimage.h"
#include "model/troop_record.h"
#include "tactics/map_object_pools.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "tactics/unit_group.h"
#include "tactics/unit_images.h"

#include <cstdio>

using namespace ov::app;


using ov::model::TroopRecord;

namespace ov::tactics {

int UnitSnapshot::CountLiveMembers() const
{
    int n = 0;
    for (uint8_t s : memberStrengths)
        n += s != 0;
    return n;
}

// --- GUnitInfo ---

void GUnitInfo::Reset()
{
    side_ = 0;
    troopIndex_ = -1;
    snapshot_.automatic = 0;
}

bool GUnitInfo::Attach(TroopRecord* troop, int side, int troopIndex)
{
    Release();
    troop_ = troop;
    side_ = side;
    troopIndex_ = troopIndex;
    // The qualified call does just the snapshot copy, without the placing and visibility work of
    // GOUnit::Refresh.
    return GUnitInfo::Refresh();
}

bool GUnitInfo::Refresh()
{
    // A side's troop table moves when it grows (a computer side producing
    // troops), so a piece of a document troop finds its record again by side
    // and index instead of keeping the address it was attached with.
    if (troopIndex_ >= 0 && tacdoc::Doc())
        troop_ = tacdoc::Troop(side_, troopIndex_);
    // On failure the snapshot keeps its former values, so callers must go by the return value and
    // not by what the snapshot holds.
    if (!troop_ || !troop_->IsValid())
        return false;
    const TroopRecord& t = *troop_;
    UnitSnapshot& s = snapshot_;
    s.presence = t.presence;
    s.weaponNo = t.weaponNo;
    s.col = t.col;
    s.row = t.row;
    s.armamentSet = t.armamentSet;
    s.slotAmmo = t.ammo;
    s.fuel = t.fuel;
    s.flags = t.flags;
    s.memberNumber = uint16_t(t.GetCharacterIndex() + 1);
    s.cargo = t.cargo;
    s.memberStrengths = t.members;
    s.memberCount = uint8_t(t.CountMembers());
    s.valueD = 0;
    s.nameFlag = t.name[0] != 0;
    // This is a pointer into the troop record, not a copy of the name, so it holds only as long as
    // the record stays where it is; each successful Refresh sets it again.
    s.name = t.name.data();
    // A troop with no weapon record leaves the previous weapon data in the snapshot.
    if (const ov::model::WeaponInfo_t* w = tacdoc::TroopWeapon(t))
        s.weapon.Assign(*w);
    // Here the data runs the other way: automatic belongs to the piece and is written back to the
    // troop as flag 0x200. s.flags was copied earlier, so it shows a change of this bit only after
    // the next Refresh.
    if (s.automatic)
        troop_->flags = uint16_t(troop_->flags | 0x200);
    else
        troop_->flags = uint16_t(troop_->flags & ~0x200);
    return true;
}

int GUnitInfo::GetLoadedSlotIndex(int n) const
{
    // Finds the n-th slot with ammunition, counting from 0. With set ammunition 5, 0, 3, 0, 2, n =
    // 1 gives slot 2 and n = 3 gives -1. The order of the && matters: seen advances only on loaded
    // slots.
    int seen = 0;
    for (int slot = 0; slot < 5; ++slot)
        if (snapshot_.weapon.GetSetAmmo(snapshot_.armamentSet, slot) > 0 && seen++ == n)
            return slot;
    return -1;
}

int GUnitInfo::GetLoadedSlotOrdinal(int slot) const
{
    const int set = snapshot_.armamentSet;
    // The inverse of GetLoadedSlotIndex: with 5, 0, 3, 0, 2, slot 2 gives 1, as one loaded slot
    // comes before it. An empty slot has no ordinal and gives -1.
    if (snapshot_.weapon.GetSetAmmo(set, slot) <= 0)
        return -1;
    int n = 0;
    for (int s = 0; s < slot; ++s)
        n += snapshot_.weapon.GetSetAmmo(set, s) > 0;
    return n;
}

int GUnitInfo::GetSlotLayerValue(int slot, int layer) const
{
    const ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc ? snapshot_.weapon.GetSlotAttack(*doc, slot, layer) : 0;
}

int GUnitInfo::GetSlotParam8(int slot) const
{
    const ov::model::KVORDocument* doc = tacdoc::Doc();
    return doc ? snapshot_.weapon.GetSlotArmsValue1(*doc, slot) : 0;
}

int GUnitInfo::GetSlotFlag2(int slot) const
{
    const ov::model::KVORDocument* doc = tacdoc::Doc();
    // Moves bit 0 of the arms flags to bit 1, so the result is 0 or 2.
    return doc ? (snapshot_.weapon.GetSlotArmsFlags(*doc, slot) & 1) * 2 : 0;
}

int GUnitInfo::GetWeaponKind() const
{
    return tacdoc::WeaponKind(snapshot_.weapon);
}

bool GUnitInfo::IsOnMap() const
{
    return snapshot_.presence > 0 && snapshot_.CountLiveMembers() > 0;
}

int GUnitInfo::GetKindCode(int k)
{
    // The ranges leave gaps: kinds 19 to 21, negative ones and those above 25 fall through to 0.
    // The codes do not rise with the kind, as 14 to 16 give 238 but 17 and 18 give 237.
    if (k >= 0 && k <= 1)
        return 233;
    if (k == 2)
        return 234;
    if (k >= 3 && k <= 8)
        return 235;
    if (k >= 9 && k <= 13)
        return 236;
    if (k >= 14 && k <= 16)
        return 238;
    if (k >= 17 && k <= 18)
        return 237;
    if (k >= 22 && k <= 23)
        return 239;
    if (k >= 24 && k <= 25)
        return 240;
    return 0;
}

// --- GOUnit ---

GOUnit::GOUnit()
{
    depthBase_ = 21;
    direction_ = 2;
    framePeriod_ = 2;
}

void GOUnit::Reset()
{
    // The pool pointers are nulled below without clearing the entries' flags, so a piece that
    // still holds entries needs Release first, or they stay taken.
    GUnitInfo::Reset();
    unitId_ = 0;
    groupIndex_ = 0;
    group_ = nullptr;
    removed_ = excluded_ = hexTop_ = false;
    visible_.fill(0);
    motion_ = action_ = previousAction_ = 1;
    actionEnded_ = false;
    shadow_ = nullptr;
    plate_ = nullptr;
    effect_ = nullptr;
    depthBase_ = 21;
    direction_ = 2;
    framePeriod_ = 2;
    ticks_ = frame_ = 0;
    pos_ = HexPos{};
    depthRow_ = -1;
    dirty_ = DIRTY_ALL;
}

void GOUnit::Release()
{
    if (shadow_)
        shadow_->inUse = false;
    if (plate_)
        plate_->inUse = false;
    if (effect_)
        effect_->inUse = false;
}

bool GOUnit::Attach(TroopRecord* troop, int side, int troopIndex)
{
    Release();
    // Release cleared only the flags. The pointers must go too, or the piece would keep using
    // entries that another piece can now take.
    shadow_ = nullptr;
    plate_ = nullptr;
    if (!GUnitInfo::Attach(troop, side, troopIndex))
        return false;
    TacObjectPools* pools = GetTacPools();
    // A missing or full pool is no failure: shadow_ or plate_ stays null and Draw leaves that part
    // out.
    if (HasShadow() && pools)
        if ((shadow_ = pools->AllocShadow()))
            shadow_->Attach(this);
    const int image = GetImageIndex(1);
    if (image >= 0 && pools)
        if ((plate_ = pools->AllocShape()))
            plate_->Attach(this, image, side_);
    effect_ = nullptr;
    const int random = TacRand() % 3;
    // For a non-negative random number this gives foot kinds 3 to 5 and others 8 to 10, the ranges
    // StepIdleAnimation checks for.
    framePeriod_ = int16_t(random + (IsFootKind() ? 3 : 8));
    PlaceAtTroop();
    return true;
}

bool GOUnit::Refresh()
{
    if (!GUnitInfo::Refresh()) {
        // A piece without a valid troop must not go on counting as the top of its hex or as seen
        // by a side.
        hexTop_ = false;
        visible_.fill(0);
        return false;
    }
    // The order matters: UpdateHexTop may ask IsVisibleToSide, so visibility is worked out before
    // it.
    PlaceAtTroop();
    UpdateSideVisibility();
    UpdateHexTop();
    return true;
}

void GOUnit::SetHexPosPacked(uint32_t packed, int level)
{
    // Unlike the base method this raises no dirty bit, since Draw fills the sprite packet on each
    // call. It does set depthRow_, from which Draw takes the depth.
    pos_ = MakeHexPos(int16_t(packed & 0xFFFF), int16_t(packed >> 16), level);
    depthRow_ = pos_.row;
}

bool GOUnit::IsPlacedOnMap(bool strict) const
{
    if (!IsPlaced())
        return false;
    // The strict form also turns down a placed piece that has any one of these three flags.
    return !strict || !(snapshot_.flags & (0x2 | 0x8 | 0x4000));
}

bool GOUnit::IsHexRepresentative() const
{
    return group_ && group_->PickAtHex(pos_) == this;
}

void GOUnit::PlaceAt(int col, int row)
{
    // The level runs against the layer: layer 2 gives level 4.
    pos_ = MakeHexPos(col, row, 6 - GetLayer());
    depthRow_ = row;
}

void GOUnit::SetMotion(int kind)
{
    if (kind != motion_)
        frame_ = 0;
    if (kind == 0)
        motion_ = 0;
}

void GOUnit::SetAction(int action)
{
    // Asking for the current action again changes nothing, so its tick count runs on instead of
    // starting over.
    if (action == action_)
        return;
    ticks_ = 0;
    previousAction_ = action_;
    action_ = action;
    static const struct
    {
        int action, motion;
    } kMotion[] = {{0, 0}, {14, 0}, {1, 1}, {4, 1}, {7, 1},  {11, 1}, {15, 1},  {2, 3},
                   {3, 2}, {6, 8},  {8, 9}, {9, 5}, {10, 4}, {12, 7}, {20, 10}, {21, 11}};
    for (const auto& m : kMotion)
        if (m.action == action)
            SetMotion(m.motion);
    // Action 13 has no row in kMotion, so its frame is restarted here.
    if (action == 13)
        frame_ = 0;
    // Of the actions that get past this test, PlayActionVoice speaks just for 9, 10 and 13.
    if (action != 5 && action != 6 && action != 8 && action != 12 && action != 20 && action != 21)
        PlayActionVoice(action);
}

void GOUnit::PlayVoice(int situation) const
{
    const VoiceTable* table = GetVoiceTable();
    if (table && table->HasEntry(situation))
        TacPlayVoice(table->GetName(situation));
}

bool GOUnit::PlayActionVoice(int action) const
{
    const VoiceTable* table = GetVoiceTable();
    if (!table || (action != 9 && action != 10 && action != 13) || !table->HasEntry(action))
        return false;
    PlayVoice(action);
    return true;
}

bool GOUnit::EndAction()
{
    // The flag records that an action ran out, as action_ itself goes back to 0 on the next line.
    // Animate does no idle stepping while action_ is 0.
    actionEnded_ = true;
    SetAction(0);
    return true;
}

void GOUnit::StartEffect(int kind)
{
    if (kind == -1)
        return;
    TacObjectPools* pools = GetTacPools();
    GOEffect* e = pools ? pools->AllocEffect() : nullptr;
    // With no pools or no free entry the effect is simply not shown, and effect_ keeps its value.
    if (!e)
        return;
    effect_ = e;
    e->Attach(this, kind);
    e->SetRunning(true);
}

GImage* GOUnit::GetUnitImageFor(int flag) const
{
    const int i = GetImageIndex(flag);
    return (i >= 0 && i < UNIT_IMAGE_COUNT) ? GetUnitImages().units[i] : nullptr;
}

GImage* GOUnit::GetPlateImage() const
{
    const int i = GetImageIndex(1);
    return (i >= 0 && i < UNIT_IMAGE_COUNT) ? GetUnitImages().plates[i] : nullptr;
}

// The argument has no influence: the picture depends on the snapshot's weapon alone.
int GOUnit::GetImageIndex(int) const
{
    const int n = tacdoc::WeaponImageNumber(snapshot_.weapon);
    // Pictures outside the table have no sprite and no plate.
    return (n >= 0 && n < UNIT_IMAGE_COUNT) ? n : -1;
}

bool GOUnit::UnitImageHasShadowFor(int index)
{
    return index >= 0 && UnitImageHasShadow(index);
}

void GOUnit::MirrorPlacement()
{
    // Rotates the piece half a turn about the map's centre. On a map 20 wide, column 3 becomes 16;
    // direction 2 becomes 5, and 4 becomes (4 + 3) % 6 = 1.
    PlaceAt(tacdoc::MapWidth() - pos_.col - 1, tacdoc::MapHeight() - pos_.row - 1);
    direction_ = int8_t((direction_ + 3) % 6);
}

bool GOUnit::IsHostileToView() const
{
    // Sides run from 0 to 7; a view side of 8 is none of them, and then no piece counts as
    // hostile.
    const int view = tacdoc::ViewSide();
    if (view == 8)
        return false;
    return !tacdoc::IsFriendly(view, side_);
}

void GOUnit::SetGroup(GUnitGroup* group)
{
    // The first group stays: a piece that has one ignores another until it is cleared with null.
    if (!group)
        group_ = nullptr;
    else if (!group_)
        group_ = group;
}

bool GOUnit::IsFootKind() const
{
    const int k = GetWeaponKind();
    return k >= 0 && k <= 2;
}

bool GOUnit::MatchesTargetKind(int code, const GOUnit& other) const
{
    // Code 1 takes whatever is not a foot kind, negative kinds included, code 2 takes foot kinds 0
    // to 2, and other codes match everything.
    const int k = other.GetWeaponKind();
    if (code == 1)
        return !(k >= 0 && k <= 2);
    if (code == 2)
        return k >= 0 && k <= 2;
    return true;
}

bool GOUnit::IsEnemyOf(const GOUnit& other) const
{
    return tacdoc::IsEnemy(side_, other.side_);
}

void GOUnit::UpdateSideVisibility()
{
    for (int s = 0; s < 8; ++s)
        visible_[size_t(s)] = tacdoc::IsSideInPlay(s) && troopIndex_ != -1 &&
                              tacdoc::IsTroopVisibleToSide(s, side_, troopIndex_);
}

void GOUnit::UpdateHexTop()
{
    const int col = snapshot_.col, row = snapshot_.row;
    const uint16_t word = tacdoc::HexRangeWord(col, row);
    const int mask = GetTacDisplayState().layerShowMask;
    TacDisplayState& st = GetTacDisplayState();
    const int hiddenSide = st.hiddenSide, hiddenTroop = st.hiddenTroop;
    int candSide = -1, candTroop = -1;
    bool found = false;
    // With either bit set the acting troop is tried first. Bit 0x80 adds 100 to the side looked
    // up, so acting side 2 becomes 102. If the troop is invalid, or is the hidden one while 0x100
    // is set, the search goes on through the hex's places.
    if (word & (0x20 | 0x80)) {
        candSide = st.actingSide + ((word & 0x80) ? 100 : 0);
        candTroop = st.actingTroop;
        TroopRecord* t = tacdoc::Troop(candSide, candTroop);
        found = t && t->IsValid() && !((word & 0x100) && candSide == hiddenSide && candTroop == hiddenTroop);
    }
    if (!found) {
        int skipSide = -1, skipTroop = -1;
        // The comma makes both assignments depend on the if. Without bit 0x10 the pair stays at -1
        // and does not stand for the acting troop.
        if (word & 0x10)
            skipSide = st.actingSide, skipTroop = st.actingTroop;
        // Without stacking only place 0 is looked at; with it the first acceptable troop of up to
        // six wins.
        const int places = tacdoc::RuleOption(ov::model::kOption28Stacking) ? 6 : 1;
        const int view = tacdoc::ViewSide();
        for (int p = 0; p < places && !found; ++p) {
            int s, i;
            if (!tacdoc::HexTroop(col, row, p, s, i) || (s == skipSide && i == skipTroop))
                continue;
            if (tacdoc::RuleOption(ov::model::kOption31Scouting) && !(view < 8 && IsVisibleToSide(view)))
                continue;
            if ((word & 0x100) && s == hiddenSide && i == hiddenTroop)
                continue;
            TroopRecord* t = tacdoc::Troop(s, i);
            const ov::model::WeaponInfo_t* w = t ? tacdoc::TroopWeapon(*t) : nullptr;
            // The mask has one bit per weapon layer: a layer 2 weapon needs bit 4. A troop without
            // a weapon record cannot be chosen.
            if (w && (mask & (1 << w->layer))) {
                candSide = s, candTroop = i;
                found = true;
            }
        }
    }
    // Each piece looks for the troop to show on the hex and then asks whether that is its own, so
    // the result is stored without touching the other pieces.
    hexTop_ = found && candSide == GetSideOrZero() && candTroop == troopIndex_;
}

bool GOUnit::StepIdleAnimation(int clock, bool loop)
{
    int cycle;
    if (IsFootKind()) {
        // A refreshed weapon can change the piece between foot and other kinds, so a period
        // outside the new range is drawn again.
        if (framePeriod_ > 5)
            framePeriod_ = int16_t(3 + TacRand() % 3);
        cycle = 6;
    } else {
        if (framePeriod_ < 8)
            framePeriod_ = int16_t(8 + TacRand() % 3);
        cycle = 2;
    }
    // A looping cycle (the bob of a waiting troop) shows the shared clock's
    // frame (its own count's right after a restart); the piece's own ticks
    // still tell when a cycle has finished.
    int f = framePeriod_ > 0 ? ticks_ / framePeriod_ : 0;
    const bool shared = loop && !restarted_;
    // Cleared at once, so a restart makes just one step follow the piece's own count.
    restarted_ = false;
    // A foot piece with period 4 needs 6 x 4 = 24 ticks for a cycle: tick 23 gives f = 5, and tick
    // 24 gives 6 and reports the end.
    if (f < cycle) {
        frame_ = int16_t(shared ? SharedIdleFrame(clock) : f);
        return false;
    }
    // Past the end, a cycle that does not loop holds its last frame.
    frame_ = int16_t(shared ? SharedIdleFrame(clock) : (loop ? f % cycle : cycle - 1));
    // ticks_ is a 16-bit value, so it is set back well before it could pass 32767.
    if (ticks_ > 0x3fff)
        ticks_ = 0;
    return true;
}

int GOUnit::SharedIdleFrame(int clock) const
{
    // Every foot troop steps on the same frames, every fourth; vehicles on
    // every eighth. Troops are spread over a few phases of the cycle (foot:
    // three, two frames apart; vehicles: two) by their troop number, so the
    // map does not bob in step, and between steps nothing moves.
    const bool foot = IsFootKind();
    const unsigned period = foot ? BOB_PERIOD_FOOT : BOB_PERIOD_VEHICLE;
    const unsigned cycle = foot ? 6 : 2, phases = foot ? 3 : 2;
    // Foot troop 4 gets phase 4 % 3 * 2 = 2; at clock 10 with a period of 4 it shows frame (2 + 2)
    // % 6 = 4. A negative index counts as troop 0.
    const unsigned phase = unsigned(troopIndex_ < 0 ? 0 : troopIndex_) % phases * (cycle / phases);
    return int((unsigned(clock) / period + phase) % cycle);
}

void GOUnit::ForgetFinishedEffect()
{
    // An entry already given back may go to another piece, and a later Release here would then
    // clear that piece's flag.
    if (effect_ && !effect_->inUse)
        effect_ = nullptr;
}

void GOUnit::Animate(int arg)
{
    // The step uses the tick count from before the increment. When the action ends, SetAction has
    // zeroed ticks_, so it leaves this method as 1.
    if (action_ != 0 && StepIdleAnimation(arg, true))
        EndAction();
    ++ticks_;
    ForgetFinishedEffect();
}

int GOUnit::CurrentBob() const
{
    // A piece that has acted or is not active on the map stands still, whatever its frame.
    if (!snapshot_.IsActiveOnMap() || snapshot_.HasActed())
        return 0;
    const int f = frame_;
    // Frames 0 to 5 give -1, 0, 1, 2, 1, 0 pixels, a rise and fall without a jump where the cycle
    // wraps. Other kinds switch between 0 and 1.
    if (IsFootKind())
        return (f < 4 ? f : 6 - f) - 1;
    return f < 2 ? f : 2 - f;
}

void GOUnit::Draw(GDraw* draw, bool dim)
{
    if (!draw)
        return;
    const bool hostile = IsHostileToView();
    const HexPos at = GetDrawHexPos();
    int sx, sy;
    HexToPixelXY(at.col, at.row, &sx, &sy);
    const uint32_t colour = dim ? COLOUR_DIM : COLOUR_WHITE;
    const int bob = CurrentBob();
    const int index = GetImageIndex(1);
    const int lift = index >= 0 ? UnitImageLift(index) : 0;
    if (GImage* image = GetUnitImageFor(1)) {
        // Depth goes in steps of 32 per row, with small offsets ordering the parts in a row. In
        // row 4 the sprite gets 149 and the mark 156, while the digits take 182, one more than a
        // sprite in row 5.
        InitDrawPacket(&sprite_, sx - 2, sy - 9 + bob + lift, depthRow_ * 32 + 21, image, 0);
        sprite_.flags = hostile ? 0x11 : 0x01;
        sprite_.width = 36;
        sprite_.height = 27;
        sprite_.colour = colour;
        draw->QueuePacket(&sprite_);
    }
    if (plate_ && index >= 0) {
        // Attached again at every draw, so the plate follows the image index when the troop's
        // weapon changes. It is passed hostile where the shadow gets dim.
        plate_->Attach(this, index, side_);
        plate_->SetOffset(-2, bob - 9 + lift);
        plate_->Draw(draw, hostile);
    }
    const UnitImageTable& images = GetUnitImages();
    if (!GetTacDisplayState().troopCountHidden && images.digits) {
        const int n = snapshot_.CountLiveMembers();
        const int count = n < 10 ? 1 : 2;
        // The units digit comes first and each further digit goes one cell to the left: 12 draws 2
        // at sx and 1 beside it. Two places cover counts up to 99.
        const int value[2] = {n % 10, n / 10};
        for (int i = 0; i < count; ++i) {
            DrawPacket& d = digits_[i];
            InitDrawPacket(&d, sx - images.digits->GetCellWidth() * i, sy + 2 + bob,
                           (depthRow_ + 1) * 32 + 22, images.digits, value[i]);
            d.flags = 1;
            draw->QueuePacket(&d);
        }
    }
    if (shadow_) {
        shadow_->SetOffset(-5, -7);
        shadow_->Draw(draw, dim);
    }
    // The frame comes from the tick count, not from the piece's animation: a count of 1530 gives
    // 15 % 6 = 3. The packet is one of the draw list's, and the mark is left out when there is
    // none.
    if (snapshot_.CarriesTroops() && images.transportMark)
        if (DrawPacket* p = draw->DrawNumber()) {
            const int w = images.transportMark->GetCellWidth(), h = images.transportMark->GetCellHeight();
            InitDrawPacket(p, sx + (32 - w) / 2, sy - 24 + h, depthRow_ * 32 + 25, images.transportMark,
                           int(TacTickCount() / 100 % 6));
            p->flags = 1;
            draw->QueuePacket(p);
        }
    const bool acted = snapshot_.HasActed();
    // The end mark takes precedence, so an automatic piece that has acted does not show its
    // automatic mark.
    GImage* markImage = acted ? images.endMark : (snapshot_.automatic ? images.autoMark : nullptr);
    if (markImage) {
        InitDrawPacket(&mark_, sx + (acted ? 23 : 21), sy + 8 + bob, depthRow_ * 32 + 28, markImage, 0);
        if (!acted)
            mark_.srcX = int16_t(mark_.srcX - 1);
        mark_.flags = 1;
        draw->QueuePacket(&mark_);
    }
}

void GOUnit::DrawName(void (*drawText)(float, float, const char*, void*), void* context) const
{
    // A piece whose troop has no name draws nothing.
    if (!drawText || !snapshot_.nameFlag || !snapshot_.name || !snapshot_.name[0] ||
        !GetTacDisplayState().showNames)
        return;
    const HexPos at = GetDrawHexPos();
    // The draw position can lie off the map, for instance at -1 for a piece not placed, and no
    // name is drawn there.
    if (at.col < 0 || at.row < 0 || at.col >= tacdoc::MapWidth() || at.row >= tacdoc::MapHeight())
        return;
    int x, y;
    HexToPixelXY(at.col, at.row, &x, &y);
    const char* deco = TacLabelDecoration();
    char text[160];
    // snprintf cuts a long name to fit the buffer and still ends it with a zero. The decoration
    // goes on both sides.
    std::snprintf(text, sizeof text, "%s%s%s", deco, snapshot_.name, deco);
    drawText(float(x) + 16.0f, float(y) + 12.0f, text, context);
}

}  // namespace ov::tactics
