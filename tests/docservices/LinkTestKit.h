#pragma once
// Small helpers of the link tests: a year file of the sample company opened
// on its own, and documents whose link records are written through LnkMdl.

#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "platform/db/Db.h"

#include <QTest>

namespace linktest {

// The sample company's year file of `oldId`.
inline QString yearPath(int oldId) {
    const QString name =
        Globals::cnSysDb2.scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE OldId = ?"), {oldId})
            .toString();
    return Paths::programFile(name);
}

inline void openYear(db::Connection& cn, int oldId) {
    cn.open(yearPath(oldId), Globals::dbKey());
}

// A document of the order family (or another family) for the link rows.
inline LnkMdl::LinkDoc doc(const QString& docType, int docId, qint32 trnId, const QString& pref, qint64 no,
                           const QDate& date, qint32 actId, int oldId) {
    LnkMdl::LinkDoc d;
    d.docType = docType;
    d.docId = docId;
    d.trnId = trnId;
    d.newId = 1;
    d.oldId = oldId;
    d.docPref = pref;
    d.docNo = no;
    d.docDate = date;
    d.grpId = 4;
    d.actId = actId;
    d.userId = -1;
    return d;
}

inline LnkMdl::LinkLine line(int srNo, qint32 prdId, const Currency& qty, const char* rate,
                             qint32 fromOffer = 0) {
    LnkMdl::LinkLine l;
    l.srNo = srNo;
    l.prdId = prdId;
    l.qty = qty;
    l.rate = *Currency::fromString(QString::fromLatin1(rate));
    l.lnkNew1Id = fromOffer;
    return l;
}

// Saves the document's link records in a transaction of their own.
inline LnkMdl::SaveResult save(db::Connection& cnYear, const LnkMdl::LinkDoc& d,
                               const QList<LnkMdl::LinkLine>& lines, qint32 useStep = 0, bool offer = true,
                               const QHash<qint32, docservices::DocNumber>& picked = {}) {
    db::Transaction tx(cnYear);
    LnkMdl::SaveResult r = LnkMdl::SaveLinks(cnYear, Globals::cnMaster, d, lines, {offer, useStep, picked});
    tx.commit();
    return r;
}

// The offer of a document under a step, in the given year file.
inline qint32 offerOf(db::Connection& cnYear, qint32 step, const QString& docType, qint32 trnId) {
    return cnYear
        .scalar(
            QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = ? AND DocType = ? AND TrnId = ?"),
            {step, docType, trnId})
        .toInt();
}

inline int count(db::Connection& cn, const char* table) {
    return cn.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
}

// Copies an offer with its lines into another year file, as the year-end
// carry does.
inline qint32 carry(db::Connection& from, qint32 lnkNew1Id, db::Connection& to) {
    const qint32 id = to.scalar(QStringLiteral("SELECT ifnull(max(LnkNew1Id), 0) + 1 FROM LnkNew1")).toInt();
    db::Recordset h = from.query(
        QStringLiteral("SELECT NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, DocPref, "
                       "DocNo, DocDate, GrpId, ActId, DocAmt, UserId FROM LnkNew1 "
                       "WHERE LnkNew1Id = ?"),
        {lnkNew1Id});
    QVariantList v{id};
    for (int i = 0; i < 15; ++i)
        v << h.value(i);
    to.execute(
        QStringLiteral(
            "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
            "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, UserId, Carried) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        v);
    db::Recordset l = from.query(
        QStringLiteral("SELECT SrNo, PrdId, Qty, Rate, Amt FROM LnkNew2 WHERE LnkNew1Id = ?"), {lnkNew1Id});
    for (; !l.eof(); l.next()) {
        const qint32 id2 =
            to.scalar(QStringLiteral("SELECT ifnull(max(LnkNew2Id), 0) + 1 FROM LnkNew2")).toInt();
        to.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {id2, id, l.value(0), l.value(1), l.value(2), l.value(3), l.value(4)});
    }
    return id;
}

} // namespace linktest
