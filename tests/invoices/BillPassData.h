/*
 * Fills two databases with fixed rows and reads one column back. Parties go through
 * Globals::cnMaster, stamped with the current Globals::intNewId and intOldId, while bills go
 * through Globals::cnYear with ids passed as arguments, 1 and 2 by default. Both connections must
 * be open and the two globals set before addSample runs. Bills refer to parties only by the
 * account id constants, so those tie the two sets together.
 */
#pragma once
// Purchase bills (kind 170) and parties written into the sample company for
// the bill-passing tests.

#include "core/Globals.h"

#include <QDate>
#include <QString>

namespace billpassdata {

// Parties of the test: a supplier, an employee group spelt "EMPY" and one "EMPLY".
constexpr qint32 kSupplier = 9101, kOtherSupplier = 9102, kEmpy = 9103, kEmply = 9104;

inline void addParty(qint32 actId, qint32 grpId, const QString& grpType, const QString& name,
                     const QString& code) {
    // OR IGNORE lets several parties share a group: both suppliers pass 9101, and the second call
    // leaves the first group row in place.
    Globals::cnMaster.execute(
        QStringLiteral("INSERT OR IGNORE INTO ActGrpMst (ActGrpId, NewId, OldId, ActGrpName, "
                       "ActGrpType) VALUES (?, ?, ?, ?, ?)"),
        {grpId, Globals::intNewId, Globals::intOldId, grpType + QStringLiteral(" group"), grpType});
    Globals::cnMaster.execute(QStringLiteral("INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActGrpId, "
                                             "ActUsrCode1) VALUES (?, ?, ?, ?, ?, ?)"),
                              {actId, Globals::intNewId, Globals::intOldId, name, grpId, code});
}

// spId also serves as DocNo and goes into DCNo, so 9001 gives "GRN/9001". billDate fills both
// DocDate and BillDate.
inline void addBill(qint32 spId, const QDate& billDate, const QString& billNo, qint32 actId,
                    const QVariant& terms, double qty, double rate, int docId = 170, int newId = 1,
                    int oldId = 2) {
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate, "
                       "BillNo, BillDate, DCNo, Act1Id, TermsDelevary, DocRmk, RoundUp) "
                       "VALUES (?, ?, ?, ?, 'PI', ?, ?, ?, ?, ?, ?, ?, 'kept', 0.25)"),
        {spId, newId, oldId, docId, spId, billDate, billNo, billDate, QStringLiteral("GRN/%1").arg(spId),
         actId, terms});
    // One detail line per bill with zero discounts, so its value is plainly qty times rate: 2 x
    // 100 = 200 for bill 9001.
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SPDet (SPId, SrNo, PrdId, Qty, Rate, Disc1Val, Disc2Val) "
                       "VALUES (?, 1, 9, ?, ?, 0, 0)"),
        {spId, qty, rate});
}

// Five bills of company 1, year 2 in April-June 2026, one of another kind and
// one of another year.
inline void addSample() {
    addParty(kSupplier, 9101, QStringLiteral("PRTY"), QStringLiteral("Bill Test Supplier"),
             QStringLiteral("BTS"));
    addParty(kOtherSupplier, 9101, QStringLiteral("PRTY"), QStringLiteral("Other Test Supplier"),
             QStringLiteral("OTS"));
    addParty(kEmpy, 9102, QStringLiteral("EMPY"), QStringLiteral("Staff Empy"), QStringLiteral("SE1"));
    addParty(kEmply, 9103, QStringLiteral("EMPLY"), QStringLiteral("Staff Emply"), QStringLiteral("SE2"));
    // Ids do not follow dates: 9002 is dated 1 April, before 9001 on 10 May, so sorting by id and
    // by date differ.
    addBill(9001, QDate(2026, 5, 10), QStringLiteral("B-3"), kSupplier, QStringLiteral("Chapter 84"), 2, 100);
    addBill(9002, QDate(2026, 4, 1), QStringLiteral("B-1"), kSupplier, QStringLiteral("1xchecked"), 1, 50);
    addBill(9003, QDate(2026, 4, 20), QStringLiteral("B-2"), kOtherSupplier, QVariant(), 3, 10);
    addBill(9004, QDate(2026, 6, 30), QStringLiteral("B-4"), kOtherSupplier, QStringLiteral("2 held for QC"),
            1, 1);
    // Dated one day after 9004's 30 June, so a range ending on that day leaves it out.
    addBill(9005, QDate(2026, 7, 1), QStringLiteral("B-5"), kSupplier, QStringLiteral("10"), 1, 1);
    addBill(9006, QDate(2026, 5, 1), QStringLiteral("SO-1"), kSupplier, QString(), 1, 1, 160);
    // 170 and 1 repeat the defaults only to reach oldId, the last parameter.
    addBill(9007, QDate(2026, 5, 1), QStringLiteral("OLD-1"), kSupplier, QString(), 1, 1, 170, 1, 1);
}

// toString turns a NULL into an empty string, so the two look alike to the caller.
inline QString termsOf(qint32 spId) {
    return Globals::cnYear.scalar(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {spId})
        .toString();
}

} // namespace billpassdata
