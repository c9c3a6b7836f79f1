/*
 * Computes what is pending or executed of the documents offered to a link step and writes it to
 * TrnTmp (one row per document) and TrnDetTmp (one row per product) in the work database. Offers
 * come from LnkNew1 and LnkNew2, and what has been taken of them from the LnkTrn tables; the base
 * document's header supplies marks and party. The rows of a run share a run id, which PendRun
 * keeps to delete them later and which linkSelectionFormula puts into the report's selection. The
 * lookups at the end turn a typed step name or document number into ids.
 */
#include "reports/PendWork.h"

#include "docservices/YearFiles.h"
#include "platform/db/Values.h"

#include <QList>

#include <cmath>

namespace reports {

namespace {

// Families of base documents as DocType holds them. They decide the header table: SP for a bill,
// SPOrd for an order, and SPOrdSch leading to SPOrd for a schedule.
const QString kBill = QStringLiteral("1");
const QString kOrder = QStringLiteral("2");
const QString kSchedule = QStringLiteral("3");

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
// Must stay in step with the UPPER and TRIM applied to the column side of the queries that compare
// with it.
QString key(const QString& s) {
    return s.trimmed().toUpper();
}

// The number is rounded to a whole one, so prefix "A/" and 12.0 give "A/12". A null prefix adds
// nothing and a null number prints as 0.
QString docNoText(const QVariant& pref, const QVariant& no) {
    return text(pref) + QString::number(qint64(std::llround(no.toDouble())));
}

// One LnkNew1 row: a base document offered to a link step. The date stays a QVariant so that it
// reaches the work table as it was read.
struct Offer {
    qint64 lnkNew1Id = 0;
    qint32 agQDefId = 0;
    int oldId = 0;
    QString docType;
    qint64 trnId = 0;
    QString docPref;
    QVariant docNo;
    QVariant docDate;
    qint64 actId = 0;
};

// The condition is joined into the SQL as it stands, so values belong in `params`. The id as last
// sort key gives offers with equal date and number a fixed order.
QList<Offer> readOffers(db::Connection& cn, const QString& where, const QVariantList& params) {
    QList<Offer> out;
    db::Recordset rs =
        cn.query(QStringLiteral("SELECT LnkNew1Id, AgQDefId, OldId, DocType, TrnId, DocPref, DocNo, "
                                "DocDate, ActId FROM LnkNew1 WHERE ") +
                     where + QStringLiteral(" ORDER BY DocDate, DocPref, DocNo, LnkNew1Id"),
                 params);
    for (; !rs.eof(); rs.next()) {
        Offer o;
        o.lnkNew1Id = db::readId(rs, 0);
        o.agQDefId = qint32(db::readId(rs, 1));
        o.oldId = int(db::readId(rs, 2));
        o.docType = text(rs.value(3));
        o.trnId = db::readId(rs, 4);
        o.docPref = text(rs.value(5));
        o.docNo = rs.value(6);
        o.docDate = rs.value(7);
        o.actId = db::readId(rs, 8);
        out.append(o);
    }
    return out;
}

// Header values of a base document.
struct Header {
    QString idMark1, idMark2;
    QVariant actId; // null: not found
};

// Returns an empty header with a null party when the document is not found or the family is none
// of the three.
Header readHeader(db::Connection& cn, const QString& schema, const QString& family, qint64 trnId,
                  LinkFigure figure) {
    Header h;
    const QString s = schema + QLatin1Char('.');
    if (family == kBill) {
        db::Recordset rs = cn.query(
            QStringLiteral("SELECT IdMark1, IdMark2, CustId, Act1Id FROM %1SP WHERE SPId = ?").arg(s),
            {trnId});
        if (!rs.eof()) {
            h.idMark1 = text(rs.value(0));
            h.idMark2 = text(rs.value(1));
            const qint64 cust = db::readId(rs, 2);
            // The customer goes before the account: CustId 0 with Act1Id 57 gives 57, while CustId
            // 12 gives 12 whatever Act1Id holds.
            h.actId = cust != 0 ? cust : db::readId(rs, 3);
        }
        return h;
    }
    // A schedule has its marks and party read from its order, so its id is first exchanged for the
    // order's.
    qint64 orderId = trnId;
    if (family == kSchedule) {
        orderId = db::readId(
            cn.scalar(QStringLiteral("SELECT SPOrdId FROM %1SPOrdSch WHERE SPOrdSchId = ?").arg(s), {trnId}),
            QStringLiteral("SPOrdSch.SPOrdId"));
    } else if (family != kOrder) {
        return h;
    }
    db::Recordset rs = cn.query(
        QStringLiteral("SELECT IdMark1, IdMark2, DocId, CNTId, ActId FROM %1SPOrd WHERE SPOrdId = ?").arg(s),
        {orderId});
    if (!rs.eof()) {
        h.idMark1 = text(rs.value(0));
        h.idMark2 = text(rs.value(1));
        const qint64 docId = db::readId(rs, 2);
        // Kind 1 takes its party from CNTId. Kind 2, and an order of another kind, take it from
        // ActId.
        if (docId == 1)
            h.actId = db::readId(rs, 3);
        else if (docId == 2 || family == kOrder)
            h.actId = db::readId(rs, 4);
        // A schedule of another kind: the customer in the pending report, no party in the executed one.
        else if (family == kSchedule && figure == LinkFigure::Pending)
            h.actId = db::readId(rs, 3);
    }
    return h;
}

// A schedule is told apart by its leading text: prefix "A/" and number 7 give "SchA/7", where an
// order gives "A/7". Another family gets an empty number.
QString ordNoOf(const Offer& o) {
    if (o.docType == kBill || o.docType == kOrder) return docNoText(o.docPref, o.docNo);
    if (o.docType == kSchedule) return QStringLiteral("Sch") + docNoText(o.docPref, o.docNo);
    return {};
}

// Call it inside the transaction that writes the run; the id is taken only once a TrnTmp row
// carries it.
qint64 runIdIn(db::Connection& cnWork) {
    return db::nextKey(cnWork, QStringLiteral("TrnTmp"), QStringLiteral("TmpId"));
}

qint64 writeDocRow(db::Connection& cnWork, qint64 runId, const QString& mark1, const QString& mark2,
                   const QVariant& actId, const QVariant& custId, const QString& ordNo,
                   const QVariant& docDate, qint64 lnkNew1Id) {
    // The key is read anew for each row, so the previous row must already be inserted on this
    // connection.
    const qint64 trnId = db::nextKey(cnWork, QStringLiteral("TrnTmp"), QStringLiteral("TrnId"));
    cnWork.execute(
        QStringLiteral("INSERT INTO TrnTmp (TmpId, TrnId, IdMark1, IdMark2, ActId, CustId, OrdNo, DocDate, "
                       "LnkNew1Id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {runId, trnId, mark1, mark2, actId, custId, ordNo, docDate, lnkNew1Id});
    return trnId;
}

// Products of an offer with their figures; writes the TrnDetTmp rows.
int writeLines(db::Connection& cnWork, db::Connection& cnYear, qint64 runId, qint64 workTrnId, const Offer& o,
               qint64 productId, LinkFigure figure, const QDate* from, const QDate* to) {
    // With a product given, the list holds that product or nothing. Otherwise each product comes
    // once, placed by its lowest SrNo, so the lines follow the document.
    QList<qint64> products;
    {
        db::Recordset rs =
            productId != 0
                ? cnYear.query(
                      QStringLiteral("SELECT DISTINCT PrdId FROM LnkNew2 WHERE PrdId = ? AND LnkNew1Id = ?"),
                      {productId, o.lnkNew1Id})
                : cnYear.query(QStringLiteral("SELECT PrdId FROM LnkNew2 WHERE LnkNew1Id = ? "
                                              "GROUP BY PrdId ORDER BY MIN(SrNo)"),
                               {o.lnkNew1Id});
        for (; !rs.eof(); rs.next())
            products.append(db::readId(rs, 0));
    }
    int written = 0;
    for (qint64 prd : std::as_const(products)) {
        // A product may stand on several lines of the offer; they are summed, so 10 and 5 count as
        // one offer of 15.
        const Currency offered =
            db::sumMoney(cnYear, QStringLiteral("SELECT Qty FROM LnkNew2 WHERE PrdId = ? AND LnkNew1Id = ?"),
                         {prd, o.lnkNew1Id});
        // What was taken is found by base document, family, product and link step, so quantities
        // taken through another step do not reduce this one.
        QString takenSql = QStringLiteral(
            "SELECT LnkTrn3.Qty FROM LnkTrn2, LnkTrn3, LnkTrn1 WHERE LnkTrn2.LnkTrn2Id = "
            "LnkTrn3.LnkTrn2Id "
            "AND LnkTrn2.LnkTrn1Id = LnkTrn1.LnkTrn1Id AND LnkTrn2.TrnId = ? "
            "AND UPPER(TRIM(LnkTrn2.DocType)) = ? AND LnkTrn3.PrdId = ? AND LnkTrn2.AgQDefId = ?");
        QVariantList params{o.trnId, key(o.docType), prd, o.agQDefId};
        // The dates are those of the taking document, both days included. A quantity taken after
        // `to` therefore still counts as pending. Without dates everything taken counts.
        if (from && to) {
            takenSql += QStringLiteral(" AND LnkTrn1.DocDate >= ? AND LnkTrn1.DocDate <= ?");
            params << *from << *to;
        }
        const Currency taken = db::sumMoney(cnYear, takenSql, params);
        Currency figureQty;
        // Offered 100 and taken 40 gives 60 pending or 40 executed. Taken 100 gives no pending
        // line and 100 executed. Taken 120 gives a line in neither figure.
        if (figure == LinkFigure::Pending) {
            figureQty = offered - taken;
            if (figureQty <= Currency()) continue;
        } else {
            if (taken.isZero() || taken > offered) continue;
            figureQty = taken;
        }
        // Lines of one product may differ in rate; the first by SrNo stands for all of them, and a
        // null rate is written as 0.
        const QVariant rate = cnYear.scalar(
            QStringLiteral(
                "SELECT Rate FROM LnkNew2 WHERE PrdId = ? AND LnkNew1Id = ? ORDER BY SrNo, LnkNew2Id"),
            {prd, o.lnkNew1Id});
        const qint64 detId = db::nextKey(cnWork, QStringLiteral("TrnDetTmp"), QStringLiteral("TrnDetTmpId"));
        cnWork.execute(
            QStringLiteral("INSERT INTO TrnDetTmp (TrnDetTmpId, TrnId, TmpId, PrdId, Qty, Rate) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {detId, workTrnId, runId, prd, figureQty.toDouble(), rate.isNull() ? 0.0 : rate.toDouble()});
        ++written;
    }
    return written;
}

// Returns null when the company's years do not include `oldId`; `schema` is then left unchanged.
// The connection belongs to YearFiles and must not be deleted by the caller.
db::Connection* companyYear(int newId, int currentOldId, int oldId, QString* schema) {
    docservices::YearFiles& yf = docservices::YearFiles::forCompany(newId, currentOldId);
    for (const auto& y : yf.years())
        if (y.oldId == oldId) {
            *schema = y.schema;
            return &yf.connection(y.connection);
        }
    return nullptr;
}

} // namespace

// Both tables are emptied of the run in one transaction, so no lines stay behind without their
// document. The id is forgotten only after the commit, which lets a failed clear be repeated.
void PendRun::clear(db::Connection& cnWork) {
    if (m_lastRun == 0) return;
    db::Transaction t(cnWork);
    cnWork.execute(QStringLiteral("DELETE FROM TrnTmp WHERE TmpId = ?"), {m_lastRun});
    cnWork.execute(QStringLiteral("DELETE FROM TrnDetTmp WHERE TmpId = ?"), {m_lastRun});
    t.commit();
    m_lastRun = 0;
}

FillResult PendRun::fill(db::Connection& cnWork, db::Connection& cnYear, const LinkSelection& selIn,
                         LinkFigure figure, const FillProgress& progress, const YearReader& years) {
    // The previous run is deleted and committed in a transaction of its own before the new one
    // opens, so a fill that fails afterwards does not bring it back.
    clear(cnWork);
    LinkSelection sel = selIn;
    // A single document applies only to the pending figure; for the executed one the flag is
    // ignored and the range is used. The dates are widened to the whole year because they also
    // limit what counts as taken.
    const bool single = sel.single && figure == LinkFigure::Pending;
    if (single) {
        sel.from = sel.yearFrom;
        sel.to = sel.yearTo;
    }

    FillResult r;
    db::Transaction t(cnWork);
    r.runId = runIdIn(cnWork);

    QList<Offer> offers;
    if (single) {
        // The number is matched as prefix plus whole number in upper case, so a typed " a/12 "
        // finds prefix "A/" with 12.0. No date is asked of the offer itself.
        offers = readOffers(cnYear,
                            QStringLiteral("AgQDefId = ? AND NewId = ? AND UPPER(IFNULL(DocPref, '') || "
                                           "CAST(CAST(DocNo AS INTEGER) AS TEXT)) = ?"),
                            {sel.agQDefId, sel.newId, key(sel.docNo)});
    } else {
        QString where = QStringLiteral("AgQDefId = ? AND NewId = ? AND DocDate >= ? AND DocDate <= ?");
        QVariantList params{sel.agQDefId, sel.newId, sel.from, sel.to};
        // The executed figure keeps to offers of the current year. The pending one also takes
        // offers carried from other years when their date lies in the range.
        if (figure == LinkFigure::Executed) {
            where += QStringLiteral(" AND OldId = ?");
            params << sel.oldId;
        }
        // Party 0 stands for all parties.
        if (sel.partyId != 0) {
            where += QStringLiteral(" AND ActId = ?");
            params << sel.partyId;
        }
        offers = readOffers(cnYear, where, params);
    }
    r.offers = int(offers.size());

    int done = 0;
    for (const Offer& o : std::as_const(offers)) {
        // The base document's own year holds its header and marks.
        db::Connection* cn = &cnYear;
        QString schema = QStringLiteral("main");
        // Only the pending figure can meet an offer of another year here. Its header is read
        // through that year's connection and schema, either from the caller's reader or from
        // YearFiles; the offered and taken quantities still come from cnYear.
        if (o.oldId != sel.oldId && figure == LinkFigure::Pending) {
            cn = years ? years(o.oldId, &schema) : companyYear(sel.newId, sel.oldId, o.oldId, &schema);
        }
        // Offers left out still advance the progress, so that `done` ends at the number of offers.
        if (cn && !marksMatch(*cn, schema, o.docType, o.trnId, sel.jobWork, sel.colour)) {
            if (progress) progress(++done, r.offers);
            continue;
        }
        // Without the base year's file the marks cannot be compared, so an offer is left out when
        // a mark was asked for. Bills stay in, as they do in marksMatch, which does not test them.
        if (!cn && (!sel.jobWork.trimmed().isEmpty() || !sel.colour.trimmed().isEmpty()) &&
            o.docType != kBill) {
            if (progress) progress(++done, r.offers);
            continue;
        }
        const Header h = cn ? readHeader(*cn, schema, o.docType, o.trnId, figure) : Header{};
        // The document row is written before its lines are known. When no product qualifies it
        // stays without lines, and the report leaves it out because linkSelectionFormula joins
        // both tables; r.documents counts it all the same.
        const qint64 workTrnId = writeDocRow(cnWork, r.runId, h.idMark1, h.idMark2, h.actId, QVariant(),
                                             ordNoOf(o), o.docDate, o.lnkNew1Id);
        ++r.documents;
        r.lines +=
            writeLines(cnWork, cnYear, r.runId, workTrnId, o, sel.productId, figure, &sel.from, &sel.to);
        if (progress) progress(++done, r.offers);
    }
    t.commit();
    // Set after the commit, so that the kept id does not name a run whose rows were never stored.
    m_lastRun = r.runId;
    return r;
}

// Works on the offers of one base document under one link step. No date range applies, so
// everything ever taken from the document counts, and its marks are not compared.
FillResult PendRun::fillDocument(db::Connection& cnWork, db::Connection& cnYear, const DocSelection& sel,
                                 LinkFigure figure) {
    clear(cnWork);
    FillResult r;
    db::Transaction t(cnWork);
    r.runId = runIdIn(cnWork);
    const QList<Offer> offers =
        readOffers(cnYear, QStringLiteral("AgQDefId = ? AND UPPER(TRIM(DocType)) = ? AND TrnId = ?"),
                   {sel.agQDefId, key(sel.family), sel.trnId});
    r.offers = int(offers.size());
    for (const Offer& o : offers) {
        const bool pending = figure == LinkFigure::Pending;
        // The parties change places with the figure. Pending puts the offer's own account in ActId
        // and the selected party in CustId; executed puts the selected party in ActId and leaves
        // CustId null. The job work comes from the selection, not from the header.
        const qint64 workTrnId = writeDocRow(cnWork, r.runId, sel.jobWork, QString(),
                                             pending ? QVariant(o.actId) : QVariant(sel.party),
                                             pending ? QVariant(sel.party) : QVariant(),
                                             docNoText(o.docPref, o.docNo), o.docDate, o.lnkNew1Id);
        ++r.documents;
        r.lines += writeLines(cnWork, cnYear, r.runId, workTrnId, o, 0, figure, nullptr, nullptr);
    }
    t.commit();
    m_lastRun = r.runId;
    return r;
}

QString linkSelectionFormula(qint64 runId) {
    // The run id is tested in both tables besides the join on TrnId. Both places marked %1 receive
    // the same id, so run 12 is asked of TrnTmp and of TrnDetTmp.
    return QStringLiteral(
               "{TrnTmp.TmpId} = %1 and {TrnDetTmp.TmpId} = %1 And {TrnTmp.TrnId} = {TrnDetTmp.TrnId}")
        .arg(runId);
}

QString linkHeading(LinkFigure figure, const QString& kindName, const QDate& from, const QDate& to) {
    // All four values are passed to one arg call, which replaces them in a single pass; a percent
    // sign with a digit in the kind's name is then not taken for a placeholder.
    return QStringLiteral("RptHdng=' %1 %2 Report         From Date %3 To Date %4'")
        .arg(figure == LinkFigure::Pending ? QStringLiteral("Pending") : QStringLiteral("Executed"), kindName,
             from.toString(QStringLiteral("dd-MM-yyyy")), to.toString(QStringLiteral("dd-MM-yyyy")));
}

QString linkDocHeading(LinkFigure figure, const QString& kindName) {
    return QStringLiteral("RptHdng=' %1 %2 Report of Document'")
        .arg(figure == LinkFigure::Pending ? QStringLiteral("Pending") : QStringLiteral("Executed"),
             kindName);
}

bool marksMatch(db::Connection& cn, const QString& schema, const QString& family, qint64 trnId,
                const QString& jobWork, const QString& colour) {
    const QString jw = db::fold(jobWork.trimmed()), clr = db::fold(colour.trimmed());
    // With no mark asked for, everything matches and no query is run, whatever the family.
    if (jw.isEmpty() && clr.isEmpty()) return true;
    // Bills pass even when a mark is asked for; only orders and schedules are compared.
    if (family == kBill) return true;
    const QString s = schema + QLatin1Char('.');
    qint64 orderId = trnId;
    if (family == kSchedule) {
        orderId = db::readId(
            cn.scalar(QStringLiteral("SELECT SPOrdId FROM %1SPOrdSch WHERE SPOrdSchId = ?").arg(s), {trnId}),
            QStringLiteral("SPOrdSch.SPOrdId"));
        // A schedule that leads to no order has no marks to compare and so does not match.
        if (orderId == 0) return false;
    } else if (family != kOrder) {
        return false;
    }
    QString sql = QStringLiteral("SELECT SPOrdId FROM %1SPOrd WHERE SPOrdId = ?").arg(s);
    QVariantList params{orderId};
    if (!jw.isEmpty()) {
        // fold is not built into SQLite, so the connection must provide it. Its result is compared
        // with a value folded by db::fold, and a null mark counts as empty.
        sql += QStringLiteral(" AND fold(TRIM(IFNULL(IdMark1, ''))) = ?");
        params << jw;
    }
    if (!clr.isEmpty()) {
        sql += QStringLiteral(" AND fold(TRIM(IFNULL(IdMark2, ''))) = ?");
        params << clr;
    }
    return db::readId(cn.scalar(sql, params), QStringLiteral("SPOrd.SPOrdId")) > 0;
}

// Returns 0 when no step has the name, which validateLink relies on. Case and outer blanks do not
// matter, and of several steps with one name the lowest id is taken.
qint32 findLinkStep(db::Connection& cnMaster, int newId, const QString& name) {
    return qint32(db::readId(
        cnMaster.scalar(
            QStringLiteral(
                "SELECT AgQDefId FROM AgQDef WHERE NewId = ? AND fold(TRIM(LinkName)) = ? ORDER BY AgQDefId"),
            {newId, db::fold(name.trimmed())}),
        QStringLiteral("AgQDef.AgQDefId")));
}

BaseDoc findBaseDoc(db::Connection& cnYear, int newId, int oldId, const QString& family, int docId,
                    const QString& typed) {
    BaseDoc d;
    const QString f = family.trimmed();
    // The cast to integer drops the decimals of a stored number: prefix "A/" and 12.0 become
    // "A/12", the form a user types.
    const QString number =
        QStringLiteral("UPPER(TRIM(IFNULL(DocPref, '') || CAST(CAST(DocNo AS INTEGER) AS TEXT)))");
    // When several documents share the number, the lowest id is used. A family other than bill or
    // order, a schedule included, returns the untouched BaseDoc, as does a number not found.
    if (f == kBill) {
        db::Recordset rs = cnYear.query(
            QStringLiteral(
                "SELECT SPId, IdMark1, CustId, Act1Id FROM SP WHERE NewId = ? AND OldId = ? AND DocId = ? "
                "AND %1 = ? ORDER BY SPId")
                .arg(number),
            {newId, oldId, docId, key(typed)});
        if (rs.eof()) return d;
        d.id = db::readId(rs, 0);
        d.idMark1 = text(rs.value(1));
        d.customer = db::readId(rs, 2);
        d.party = d.customer != 0 ? d.customer : db::readId(rs, 3);
    } else if (f == kOrder) {
        db::Recordset rs = cnYear.query(
            QStringLiteral("SELECT SPOrdId, IdMark1, CNTId, ActId FROM SPOrd WHERE NewId = ? AND OldId = ? "
                           "AND DocId = ? AND %1 = ? ORDER BY SPOrdId")
                .arg(number),
            {newId, oldId, docId, key(typed)});
        if (rs.eof()) return d;
        d.id = db::readId(rs, 0);
        d.idMark1 = text(rs.value(1));
        d.customer = db::readId(rs, 2);
        // For kind 1 the customer is also the party; other kinds name their party in ActId, while
        // CNTId is still returned as the customer.
        d.party = docId == 1 ? d.customer : db::readId(rs, 3);
    }
    return d;
}

} // namespace reports
