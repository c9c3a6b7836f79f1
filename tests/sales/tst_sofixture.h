#pragma once
// Two delivery challans of the sample company offered to sales orders through
// a link step of their own: DC/1 (SPId 901, customer SGF01) and DC/2 (902,
// customer PCL01), each with 5 of BR-6205 at 100 and 3 of BR-6308 at no rate.

#include "core/Globals.h"

namespace sotest {

inline void challanOffers() {
    Globals::cnMaster.execute(QStringLiteral(
        "INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, LinkName, BaseEdit, "
        "AgQDefExt1) VALUES (8, 1, '1', 164, '2', 1, 'Delivery Challan to Sales Order', '4', "
        "'1000000000')"));
    const struct { int spId, custId, no; } challans[] = {{901, 33, 1}, {902, 34, 2}};
    for (const auto& c : challans) {
        Globals::cnYear.execute(
            QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, "
                           "Act1Id, CustId) VALUES (?, 'DC/', ?, 1, 2, 164, '2026-04-20', 32, ?)"),
            {c.spId, c.no, c.custId});
        Globals::cnYear.execute(
            QStringLiteral(
                "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, "
                "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId) "
                "VALUES (?, 1, 2, 8, 0, '1', ?, 0, 164, 'DC/', ?, '2026-04-20', 4, 32, 0, 0, 1)"),
            {c.spId, c.spId, c.no});
        Globals::cnYear.execute(
            QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                           "VALUES (?, ?, 1, 9, 5, 100, 500)"),
            {c.spId * 10 + 1, c.spId});
        Globals::cnYear.execute(
            QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                           "VALUES (?, ?, 2, 10, 3, 0, 0)"),
            {c.spId * 10 + 2, c.spId});
    }
}

} // namespace sotest
