// The document's side of resupply: a base, a carrier or a service troop
// gives a troop what its request asks for and the supplier can give.
#include "model/document_parts.h"
#include "model/troop_internal.h"

namespace ov::model {

using namespace troop_detail;

namespace {
thread_local ResupplyAsk tsResupplyAsk;

// Asks about what stays granted, applies it and raises the supply notice;
// true when anything was granted.
bool ApplyGranted(KVORDocument& doc, SupplyRequest& req)
{
    if (!req.AnyGranted())
        return false;
    if (tsResupplyAsk) {
        tsResupplyAsk(req);
        if (!req.AnyGranted())
            return false;
    }
    if (const auto& notice = GetTroopNotices().supplied)
        notice(req.side, req.index);
    doc.sides().getTroop(req.side, req.index).ApplySupply(doc, req);
    return true;
}
} // namespace

void SetResupplyAsk(ResupplyAsk ask)
{
    tsResupplyAsk = std::move(ask);
}

void KVORDocument::supplyFromBase(int base, SupplyRequest& req)
{
    const TroopRecord& t = sides().getTroop(req.side, req.index);
    const WeaponInfo_t* w = t.Weapon(*this);
    if (!w)
        return;
    int moveClass = w->GetMoveClass();
    if (!baseCanSupplyLayer(base, req.side, moveClass))
        req.fuel.granted = 0;
    if (!baseCanProduceLayer(base, req.side, moveClass))
        for (SupplyPart& part : req.ammo)
            part.granted = 0;
    ApplyGranted(*this, req);
}

void KVORDocument::supplyFromCarrier(SupplyRequest& req)
{
    for (SupplyPart& part : req.ammo)
        part.granted = 0;
    if (!req.fuel.granted)
        return;
    TroopRecord& t = sides().getTroop(req.side, req.index);
    ApplyGranted(*this, req);
    if (req.fuel.applied && t.IsCarried() && sides().isTroopIndexValid(req.side, t.carrierIndex))
        sides().getTroop(req.side, t.carrierIndex).UseAmmoOfKind6(*this, 1);
}

void KVORDocument::supplyFromServiceTroop(SupplyRequest& req, int serviceIndex)
{
    const WeaponInfo_t* w = sides().getTroop(req.side, req.index).Weapon(*this);
    if (w && w->layer <= 1)
        req.ammo[2].granted = 0; // aircraft are not rearmed in the field
    req.ammo[0].granted = 0;
    req.ammo[1].granted = 0;
    if (!ApplyGranted(*this, req) || !sides().isTroopIndexValid(req.side, serviceIndex))
        return;
    TroopRecord& service = sides().getTroop(req.side, serviceIndex);
    if (req.fuel.applied)
        service.UseAmmoOfKind6(*this, 1);
    int before = service.GetExperience();
    service.AddSupplyExperience(*this);
    if (const auto& report = GetTroopNotices().experience)
        report(req.side, serviceIndex, before, service.GetExperience());
}

} // namespace ov::model
