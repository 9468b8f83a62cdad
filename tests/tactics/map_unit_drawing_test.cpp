// Unit pieces and action units: drawing (digits, mirroring, bob, marks,
// shadow), loaded slots, routes, jumps, pauses and the destroy show.
#include "app/gimage.h"
#include "model/document_parts.h"
#include "rules/commands/command_rules.h"
#include "tac_fixture.h"
#include "tactics/tac_document.h"
#include "tactics/tac_standins.h"
#include "tactics/unit_images.h"

using namespace ov::app;
using namespace ov::tactics;


namespace {

// Gives the drawing code images of known size without loading any. Only pictures 5 and 20 are
// entered in the shared table, so a test has to use one of these to see a sprite.
struct Pieces : TacDocFixture
{
    void SetUp() override
    {
        TacDocFixture::SetUp();
        for (auto& image : images) {
            image.SetSizeForTest(128, 96);
            image.SetCellLayout(64, 48, 0, 0);
        }
        digits.SetSizeForTest(160, 32);
        // Cells of 8 by 16 in a sheet of 160 by 32 give 20 cells to a row, so all ten digits lie
        // in the first row.
        digits.SetCellLayout(8, 16, 0, 0);
        UnitImageTable& t = GetUnitImages();
        t.units[20] = &images[0];
        t.plates[20] = &images[1];
        t.units[5] = &images[2];
        t.plates[5] = &images[3];
        t.shadow = &images[4];
        t.digits = &digits;
        t.endMark = &images[5];
        t.autoMark = &images[6];
    }
    void TearDown() override
    {
        // The table outlives the test but the images are members of the fixture, so its pointers
        // must be cleared before they are destroyed.
        UnitImageTable& t = GetUnitImages();
        t.units[20] = t.plates[20] = t.units[5] = t.plates[5] = nullptr;
        t.shadow = t.digits = t.endMark = t.autoMark = nullptr;
        TacDocFixture::TearDown();
    }
    GImage images[7];
    GImage digits;
    GDraw draw{0};
};

} // namespace

TEST_F(Pieces, TenMembersDrawTheTensDigitLeftOfTheUnits)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    p->Draw(&draw, false);
    // Packet 0 is the units digit and packet 1 the tens, so "10" is laid out from right to left.
    EXPECT_EQ(p->DigitPacket(0).srcX, digits.GetCellWidth() * 0); // "0"
    EXPECT_LT(p->DigitPacket(1).x, p->DigitPacket(0).x);          // "1" to the left
    int x1, y1, w1, h1;
    digits.GetCellRect(1, &x1, &y1, &w1, &h1);
    EXPECT_EQ(p->DigitPacket(1).srcX, x1);
}

TEST_F(Pieces, HostilePiecesAreMirroredWithTheirPlates)
{
    GOActionUnit* own = MakePiece(0, 0, 3, 3);
    GOActionUnit* foe = MakePiece(1, 0, 5, 5);
    own->Draw(&draw, false);
    foe->Draw(&draw, false);
    // The two flag words differ in bit 0x10 alone, which mirrors the piece of the side that is not
    // viewed.
    EXPECT_EQ(own->SpritePacket().flags, 0x01);
    EXPECT_EQ(foe->SpritePacket().flags, 0x11);
    ASSERT_NE(foe->GetPlate(), nullptr);
    EXPECT_EQ(foe->GetPlate()->GetPacket().flags & PACKET_MIRROR, PACKET_MIRROR);
    EXPECT_EQ(own->GetPlate()->GetPacket().flags & PACKET_MIRROR, 0);
    // With no viewed side nothing is mirrored.
    doc->turn().phase().bytes[8] = 8;
    // The flags are set anew by each draw, so the second one has to remove the mirror bit that the
    // first had set.
    foe->Draw(&draw, false);
    EXPECT_EQ(foe->SpritePacket().flags, 0x01);
}

// Plates take their side's colour as the packets' colour word (red in the
// low byte): side 0 blue, side 1 red. The viewed own side's plate is clear
// until the option to show it is on.
TEST_F(Pieces, PlatesTakeTheSideColours)
{
    GOActionUnit* own = MakePiece(0, 0, 3, 3);
    GOActionUnit* foe = MakePiece(1, 0, 5, 5);
    ASSERT_EQ(tacdoc::ViewSide(), 0);
    own->Draw(&draw, false);
    foe->Draw(&draw, false);
    // With red in the low byte, 0xFF0000FF is opaque red and 0xFFFF0000 opaque blue. A clear plate
    // is 0, with no alpha either.
    EXPECT_EQ(foe->GetPlate()->GetPacket().colour, 0xFF0000FFu);
    EXPECT_EQ(own->GetPlate()->GetPacket().colour, 0u);
    GetTacDisplayState().plateOwnSide = 1;
    own->Draw(&draw, false);
    EXPECT_EQ(own->GetPlate()->GetPacket().colour, 0xFFFF0000u);
    // The display state is shared between tests, so the option is switched off again.
    GetTacDisplayState().plateOwnSide = 0;
}

TEST_F(Pieces, WaitingTroopsBobOnSharedFramesUntilTheyHaveActed)
{
    // Foot troops 0 and 3 share a phase, whenever each was attached and
    // whatever period it drew; troop 1 runs two frames on; a vehicle steps
    // only on every eighth frame. Between steps no piece moves.
    ov::model::TroopRecord& t = MakeTroop(0, 0, 3, 3, 5, 1);
    GOActionUnit* p = pools.AllocUnit();
    ASSERT_TRUE(p->Attach(&t, 0, 0));
    GOActionUnit* next = MakePiece(0, 1, 4, 3, 5, 1);
    GOActionUnit* tank = MakePiece(0, 2, 5, 3);
    GOActionUnit* late = nullptr;
    std::vector<int> bobs;
    for (int clock = 1; clock <= 48; ++clock) {
        // Joins in the middle of a step. If the phase counted from the attachment, this piece
        // would lag behind troop 0 from here on.
        if (clock == 7)
            late = MakePiece(0, 3, 6, 3, 5, 1);
        // Read before the pieces are animated, so that a change can be tied to the clock value
        // that caused it.
        const int footWas = p->CurrentBob(), tankWas = tank->CurrentBob();
        for (GOActionUnit* q : {p, next, tank, late})
            if (q)
                q->Animate(clock);
        // The cycle has six frames, so the lead wraps round: when troop 0 is at frame 5, troop 1
        // is at 1.
        EXPECT_EQ(next->GetFrame(), (p->GetFrame() + 2) % 6) << clock;
        if (late) {
            EXPECT_EQ(late->CurrentBob(), p->CurrentBob()) << clock;
        }
        if (p->CurrentBob() != footWas) {
            EXPECT_EQ(clock % BOB_PERIOD_FOOT, 0) << clock;
        }
        if (tank->CurrentBob() != tankWas) {
            EXPECT_EQ(clock % BOB_PERIOD_VEHICLE, 0) << clock;
        }
        // Collects one bob per step over a single cycle. Six values by clock 24 mean a step on
        // every fourth tick.
        if (clock % BOB_PERIOD_FOOT == 0 && clock <= 24)
            bobs.push_back(p->CurrentBob());
    }
    EXPECT_EQ(bobs, (std::vector<int>{0, 1, 2, 1, 0, -1}));
    // Bit 1 marks the troop as having acted. Refresh brings the change to the piece, which then
    // rests at bob 0 whatever its frame was.
    t.flags |= 1;
    p->Refresh();
    EXPECT_EQ(p->CurrentBob(), 0);
    p->Draw(&draw, false);
    EXPECT_EQ(p->MarkPacket().image, &images[5]); // the end mark, not the automatic one
}

TEST_F(Pieces, ShadowIsLighterOverObjects)
{
    // Picture 5 is asked for because the default one gets no shadow. The shadow's alpha is the top
    // byte of its colour.
    GOActionUnit* p = MakePiece(0, 0, 3, 3, 5); // pictures 0-15 cast shadows
    ASSERT_NE(p->GetShadow(), nullptr);
    p->Draw(&draw, false);
    EXPECT_EQ(p->GetShadow()->GetColour() >> 24, 0x6fu);
}

TEST_F(Pieces, LoadedSlotsAreCountedInTheCurrentSet)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    // The snapshot is taken by reference, so the ammunition set here is what the lookups see.
    ov::model::WeaponInfo_t& w = p->Snapshot().weapon;
    w.sets[0].ammo[1] = 4;
    w.sets[0].ammo[3] = 2;
    // The two lookups are inverses over the loaded slots: slots 1 and 3 have ordinals 0 and 1. An
    // ordinal past the last loaded slot and an empty slot both give -1.
    EXPECT_EQ(p->GetLoadedSlotIndex(0), 1);
    EXPECT_EQ(p->GetLoadedSlotIndex(1), 3);
    EXPECT_EQ(p->GetLoadedSlotIndex(2), -1);
    EXPECT_EQ(p->GetLoadedSlotOrdinal(1), 0);
    EXPECT_EQ(p->GetLoadedSlotOrdinal(3), 1);
    EXPECT_EQ(p->GetLoadedSlotOrdinal(2), -1);
}

TEST_F(Pieces, PicturesOutsideTheTableDrawNoSpriteOrPlate)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3, 60);
    EXPECT_EQ(p->GetImageIndex(1), -1);
    EXPECT_EQ(p->GetPlate(), nullptr);
    // The packet count shows that nothing at all was queued; a missing sprite image alone would
    // not rule out digits or marks.
    const int before = draw.PacketsUsed();
    p->Draw(&draw, false);
    EXPECT_EQ(p->SpritePacket().image, nullptr);
    EXPECT_EQ(draw.PacketsUsed(), before);
}

TEST_F(Pieces, RouteOfFiveHexesOneAFrameFacingTheDestination)
{
    GOActionUnit* p = MakePiece(0, 0, 1, 5);
    const HexPos route[5] = {MakeHexPos(2, 5, 0), MakeHexPos(3, 5, 0), MakeHexPos(4, 4, 0),
                             MakeHexPos(5, 3, 0), MakeHexPos(6, 2, 0)};
    ASSERT_TRUE(p->LoadRoute(route, 5));
    p->StartMove();
    // Taken before the first Animate: StartMove already shows the first hex of the route. The five
    // calls add five more entries, of which the last is not compared.
    std::vector<HexPos> shown{p->GetDrawHexPos()};
    for (int i = 0; i < 5; ++i) {
        // At the destination there is no direction left to compare.
        if (!(p->GetDrawHexPos() == route[4])) {
            EXPECT_EQ(p->GetDirection(), DirectionBetween(p->GetDrawHexPos(), route[4]));
        }
        p->Animate(0);
        shown.push_back(p->GetDrawHexPos());
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shown[size_t(i)].col, route[i].col);
        EXPECT_EQ(shown[size_t(i)].row, route[i].row);
    }
    EXPECT_EQ(p->GetAction(), 1);
    EXPECT_EQ(p->GetHexPos().col, 6);
    EXPECT_EQ(p->GetHexPos().row, 2);
    // Routes hold 31 hexes: longer counts are clamped.
    p->SetRouteCount(40);
    EXPECT_EQ(p->GetRouteCount(), ROUTE_MAX);
    // With 31 hexes the last valid index is 30, so 31 is refused.
    EXPECT_FALSE(p->SetRoutePoint(1, 1, 31));
}

TEST_F(Pieces, JumpLandsHalfWayAndPauseLasts31Ticks)
{
    GOActionUnit* p = MakePiece(0, 0, 1, 1);
    const HexPos to = MakeHexPos(4, 4, 0);
    p->LoadRoute(&to, 1);
    p->NextRouteStep();
    p->SetAction(4);
    int landed = -1, ended = -1;
    // The limit of 40 ticks ends the loop even if the jump never finishes; ended then stays -1 and
    // the check below fails.
    for (int tick = 0; tick < 40 && ended < 0; ++tick) {
        p->Animate(0);
        if (landed < 0 && p->GetHexPos().col == 4)
            landed = p->GetTicks();
        if (p->GetAction() == 1)
            ended = p->GetTicks();
    }
    EXPECT_EQ(landed, 17); // moved by the step at tick 16, counted up after it
    EXPECT_GT(ended, 0);

    GOActionUnit* q = MakePiece(0, 1, 2, 2);
    q->Wake();
    q->SetAction(15);
    int steps = 0;
    while (q->GetAction() == 15 && steps < 100) {
        q->Animate(0);
        ++steps;
    }
    EXPECT_EQ(steps, 32); // ticks 0-31: FinishAction once the counter passes 30
}

TEST_F(Pieces, DestroyShowEndsWithThePieceUnplaced)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    p->StartDestroyShow();
    EXPECT_EQ(p->GetAction(), 13);
    ASSERT_NE(p->GetEffect(), nullptr);
    p->Animate(0); // the kind-70 effect ends on its first update
    p->Animate(0);
    EXPECT_EQ(p->GetAction(), 0);
    EXPECT_FALSE(p->IsPlaced());
}

TEST_F(Pieces, HitOnASurvivorReturnsToTheActionBefore)
{
    GOActionUnit* p = MakePiece(0, 0, 3, 3);
    const HexPos to = MakeHexPos(6, 3, 0);
    // The route gives action 3 somewhere to go, so that it is a real action to return to after the
    // hit.
    p->LoadRoute(&to, 1);
    p->SetAction(3);
    p->StartHitShow(0);
    EXPECT_EQ(p->GetAction(), 11);
    for (int i = 0; i < 100 && p->GetAction() == 11; ++i)
        p->Animate(0);
    EXPECT_EQ(p->GetAction(), 3);
    // With the motion switch on, poses of motions 6-11 keep the motion (the
    // frame runs on); without it the pose restarts the frame.
    for (bool on : {true, false}) {
        p->SetAction(1);
        // Runs the clock until the frame has left 0. Otherwise a kept frame and a restarted one
        // would look the same.
        for (int clock = 1; p->GetFrame() == 0; ++clock)
            p->Animate(clock);
        SetMotionSwitch(on);
        p->SetAction(6);
        EXPECT_EQ(p->GetFrame() != 0, on);
    }
    // The switch is not part of the piece, so it is turned off for the tests that follow.
    SetMotionSwitch(false);
}

// The command flags ask the rules' command test; the first entry (the move)
// closes for an aircraft held in a base when the weather grounds it.
TEST_F(Pieces, CommandFlagsAskTheRulesAndTheWeather)
{
    GOActionUnit* plane = MakePiece(0, 0, 4, 4, 20, 1); // kind group 0
    doc->sides().getTroop(0, 0).flags |= ov::model::TROOP_IN_BASE;
    uint8_t enabled[20], available[20];
    for (int code : {101, 107, 108, 109, 118, 119})
        EXPECT_EQ(tac_standin::isCommandAvailable(0, 0, 4, 4, code, false, 1),
                  ov::rules::isCommandAvailable(*doc, 0, 0, 4, 4, code, false, true))
            << code;
    MakeTroop(1, 0, 5, 4);
    for (int slot : {-1, 0, 2})
        EXPECT_EQ(
            tac_standin::canAttackAlongRoute(0, 0, 1, 0, slot, false),
            ov::rules::canAttackTroopFromWithSlot(*doc, 0, 0, ov::model::HexPos{4, 4}, 1, 0, false, slot));
    EXPECT_FALSE(tac_standin::canAttackAlongRoute(0, 0, 1, 9, 0, false)) << "no such target";
    EXPECT_FALSE(tac_standin::isCommandAvailable(0, 9, 4, 4, 119, false, 1)) << "no such troop";
    EXPECT_FALSE(tac_standin::isCommandAvailable(0, 999, 4, 4, 119, false, 1));
    doc->turn().setWeather(0, -1);
    plane->BuildCommandFlags(20, enabled, available, 4, 4);
    EXPECT_EQ(enabled[0], 1);
    // Entry 19, the last of the 20, is compared with the rules' answer for command 119.
    EXPECT_EQ(available[19], ov::rules::isCommandAvailable(*doc, 0, 0, 4, 4, 119, false, true) ? 1 : 0);
    doc->turn().setWeather(4, -1);
    plane->BuildCommandFlags(20, enabled, available, 4, 4);
    EXPECT_EQ(enabled[0], 0);
    EXPECT_EQ(available[0], 0);
    // The flag is cleared in the document and no Refresh follows, so the command flags have to
    // read the troop record itself. The weather is still 4, which leaves the base as the only
    // difference from the refusal above.
    doc->sides().getTroop(0, 0).flags &= uint16_t(~ov::model::TROOP_IN_BASE);
    plane->BuildCommandFlags(20, enabled, available, 4, 4);
    EXPECT_EQ(enabled[0], 1) << "out on the map it may move";
    EXPECT_TRUE(tac_standin::IsFeatureOnForLevel(4, 4));
    EXPECT_FALSE(tac_standin::IsFeatureOnForLevel(4, -1));
}
