// A small world for the computer player's tests: a 12 x 8 map of plain
// hexes, sides 0 and 1 computer-played with capitals at the west and east
// edges, 10-member weapons, and the think report's lines collected.
#pragma once

#include "ai/think_pattern.h"
#include "ai/think_state.h"
#include "model/document_services.h"
#include "rules/rules_fixtures.h"

#include <string>
#include <vector>

namespace ov::ai::test {

class AiWorldFixture : public ov::rules::test::RulesWorld
{
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        Map(12, 8);
        for (int s = 0; s < 4; ++s) {
            doc().sides().getSide(s).inPlay = s < 2 ? 2 : 0;
            doc().sides().getSide(s).state = s < 2 ? 1 : 0;
        }
        gun.members = 10;
        gun.strengthPerMember = 10;
        ov::rules::SetSideCapitalHex(doc(), 0, 0, 4);
        ov::rules::SetSideCapitalHex(doc(), 1, 11, 4);
        ThinkState() = ThinkThreadState();
        SetThinkReport([this](const std::string& line) { lines.push_back(line); });
    }
    // One step of behaviour B for troop of side 0 over its full map.
    template <class B, class F> bool With(int troop, F step, int param = 0)
    {
        MapSlot full = BuildFullMap(doc(), 0, troop, TroopFuel(doc(), 0, troop));
        B b(doc(), 0, troop, param);
        b.setMaps(full.get(), nullptr, nullptr);
        return step(b);
    }
    template <class B> bool Plan(int troop, int param = 0)
    {
        return With<B>(
            troop, [](B& b) { return b.searchPlan(); }, param);
    }
    template <class B> bool Keeps(int troop, int param = 0)
    {
        return With<B>(
            troop, [](B& b) { return b.tryInPlace(); }, param);
    }
    template <class B> bool Run(int troop, int param = 0)
    {
        return With<B>(
            troop, [](B& b) { return b.run(); }, param);
    }
    void TearDown() override
    {
        SetThinkReport(nullptr);
        for (int b = 0; b < ov::rules::BaseCount(doc()); ++b)
            doc().getHexOccupancy(ov::rules::Base(doc(), b).col, ov::rules::Base(doc(), b).row).base1 = 0;
        doc().bases().setBaseCount(0);
        doc().services().strategicAnalysis.reset();
        RulesWorld::TearDown();
    }
    // A full-strength troop with fuel 50.
    ov::model::TroopRecord& Troop10(int side, int index, int col, int row)
    {
        ov::model::TroopRecord& t = Put(side, index, col, row);
        t.fuel = 50;
        t.members = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
        return t;
    }
    bool Said(const std::string& part) const
    {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string All() const
    {
        std::string s;
        for (const auto& l : lines)
            s += l + "\n";
        return s;
    }
    std::vector<std::string> lines;
};

} // namespace ov::ai::test
