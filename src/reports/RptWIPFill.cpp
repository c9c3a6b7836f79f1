#include "reports/RptWIPFill.h"

#include "platform/db/Values.h"

#include "reports/RptCalc.h"

#include <QList>

#include <array>

#include <cmath>

namespace reports {

namespace {

int windowIndex(PurRegister w) {
    return static_cast<int>(w);
}

bool oneOf(int docId, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == docId) return true;
    return false;
}

double dbl(const Currency& c) {
    return c.toDouble();
}
Currency cur(const QVariant& v) {
    return db::readMoney(v, QStringLiteral("purchase register"));
}

} // namespace

QString purRegisterFile(PurRegister window, int docId) {
    // General, party-wise, product-wise, summary; nullptr: none for the kind.
    using Row = std::array<const char*, 4>;
    Row row{};
    if (oneOf(docId, {125, 126, 127, 166, 167, 168, 169}))
        row = {"rptGRNReport.rpt", "rptPrtyWseGRN.rpt", "rptPrdWseGRN.rpt", "rptGRNSummary.rpt"};
    else if (docId == 172)
        row = {nullptr, "rptPrtyWseGRN.rpt", nullptr, "rptGRNSummary.rpt"};
    else if (oneOf(docId, {128, 130, 131, 152, 156, 157, 158, 159, 164}))
        row = {"rptDCReport164.rpt", "rptPrtyWseDC164.rpt", "rptPrdWseDC164.rpt", "rptSummary.rpt"};
    else if (docId == 173)
        row = {nullptr, "rptPrtyWseDC164.rpt", nullptr, "rptSummary.rpt"};
    else if (oneOf(docId, {161, 165}))
        row = {"rptSalReport165.rpt", "rptPrtyWseSal165.rpt", "rptPrdWseSal165.rpt", "rptSummarySal165.rpt"};
    else if (docId == 228)
        row = {nullptr, "rptPrtyWseSal165.rpt", nullptr, nullptr};
    else if (docId == 170)
        row = {"rptPurReportKMV.rpt", "RptPurPrtyKMV.rpt", "rptPrdWsePurKMV.rpt", "rptSummaryKMV.rpt"};
    else if (oneOf(docId, {179, 180}))
        row = {"RptIRPReport.rpt", nullptr, "RptIRPPrdWse.rpt", "RptIRPSummary.rpt"};
    const char* f = row[windowIndex(window)];
    return f ? QString::fromLatin1(f) : QString();
}

QString purKindName(PurRegister window, int docId) {
    switch (docId) {
    case 125:
        return QStringLiteral("GRN - Non-Returnable");
    case 126:
        return QStringLiteral("GRN - Returnable");
    case 127:
        return QStringLiteral("GRN - Resale");
    case 128:
        return QStringLiteral("GDN - Sales");
    case 130:
        return QStringLiteral("GDN - Processing");
    case 131:
        return QStringLiteral("GDN - ReSale");
    case 152:
        return QStringLiteral("GDN - Line-Rejection");
    case 156:
        return QStringLiteral("GDN - Rejection");
    case 157:
        return QStringLiteral("GDN - Chargable");
    case 158:
        return QStringLiteral("GDN - Returnable");
    case 159:
        return QStringLiteral("GDN - On Loan");
    case 164:
        return QStringLiteral("Delivery Challan");
    case 165:
        return QStringLiteral("Sales Invoice");
    case 166:
        return QStringLiteral("GRN - Vendor Return");
    case 167:
        return QStringLiteral("GRN - On Loan");
    case 168:
        return QStringLiteral("GRN - Sales Return");
    case 169:
        return QStringLiteral("GRN - Non-Master");
    case 170:
        return QStringLiteral("Purchase Voucher");
    case 172:
        return window == PurRegister::PartyWise || window == PurRegister::Summary
                   ? QStringLiteral("GRN - For process")
                   : QString();
    case 173:
        if (window == PurRegister::PartyWise) return QStringLiteral("DDN - Process Return");
        if (window == PurRegister::Summary) return QStringLiteral("GDN - Process Return");
        return {};
    case 179:
        return window == PurRegister::PartyWise ? QString() : QStringLiteral("Issue To Production");
    case 180:
        return window == PurRegister::PartyWise ? QString() : QStringLiteral("Receive From Production");
    default:
        return {};
    }
}

QString purTitleFormula(PurRegister window, int docId, const QDate& from, const QDate& to) {
    const QString format = QStringLiteral("dd/MM/yyyy");
    const QString name = purKindName(window, docId);
    const QString range =
        QStringLiteral(" - from ") + from.toString(format) + QStringLiteral(" to ") + to.toString(format);
    switch (window) {
    case PurRegister::Datewise:
        return QStringLiteral("RptTitle = 'Date Wise ") + name + QStringLiteral(" Report") + range +
               QLatin1Char('\'');
    case PurRegister::PartyWise:
        return QStringLiteral("RptTitle = 'Party Wise ") + name + QStringLiteral(" Report") + range +
               QLatin1Char('\'');
    case PurRegister::ProductWise:
        return QStringLiteral("RptTitle = 'Product Wise ") + name + QStringLiteral(" Report") + range +
               QLatin1Char('\'');
    case PurRegister::Summary:
        return QStringLiteral("RptTitle = ' ") + name + QStringLiteral(" Summary Report") + range +
               QLatin1Char('\'');
    }
    return {};
}

QString purBaseFormula(PurRegister window, const QDate& from, const QDate& to, int newId, int oldId,
                       int docId) {
    if (window == PurRegister::Datewise || window == PurRegister::Summary)
        return QStringLiteral("{Sp.docdate} >= ") + GetCrDate(from) +
               QStringLiteral(" and {Sp.docdate} <= ") + GetCrDate(to) + QStringLiteral(" ") +
               QStringLiteral(" and {SP.NewId} = ") + QString::number(newId) +
               QStringLiteral(" and {SP.OldId} = ") + QString::number(oldId) +
               QStringLiteral(" and {SP.DocId} = ") + QString::number(docId) +
               QStringLiteral(" and {SP.SPId} = {SPDet.SPId}");
    return QStringLiteral("{Sp.DocDate} >= ") + GetCrDate(from) + QStringLiteral("and {Sp.DocDate} <= ") +
           GetCrDate(to) + QStringLiteral(" and {SP.SPId} = {SPDet.SPId} and {SP.DocId} = ") +
           QString::number(docId) + QStringLiteral(" and {SP.NewId} = ") + QString::number(newId) +
           QStringLiteral(" and {SP.OldId} = ") + QString::number(oldId);
}

QString purRunFormula(qint64 runId) {
    return QStringLiteral(" and {PurRegTmp.TmpId} = ") + QString::number(runId);
}

PurLineFigures purLineFigures(const PurLineInput& in) {
    PurLineFigures f;
    f.amount = Currency::mulDiv(Currency::fromDouble(in.qty), in.rate, Currency(1), 2);
    f.assessable = f.amount - in.discVal + in.packVal;
    f.cess = in.ecessVal + in.hecessVal;
    f.lineAmount = f.assessable + in.duty + f.cess + in.taxVal;
    return f;
}

namespace {

struct Bill {
    qint64 spId = 0;
    QString docNoText;
    Currency charges, roundUp;
};

struct Line {
    qint64 spDetId = 0;
    QVariant qty; // as stored
    PurLineInput in;
};

QList<Bill> readBills(db::Connection& cnYear, const PurRegSelection& sel) {
    db::Recordset rs =
        sel.spId != 0
            ? cnYear.query(
                  QStringLiteral("SELECT SPId, DocPref, DocNo, SurVal, LessOthVal, TransIns, RoundUp FROM SP "
                                 "WHERE SPId = ? AND NewId = ? AND OldId = ?"),
                  {sel.spId, sel.newId, sel.oldId})
            : cnYear.query(
                  QStringLiteral(
                      "SELECT SPId, DocPref, DocNo, SurVal, LessOthVal, TransIns, RoundUp FROM SP "
                      "WHERE NewId = ? AND OldId = ? AND DocId = ? AND DocDate >= ? AND DocDate <= ? "
                      "ORDER BY DocDate, DocPref, DocNo, SPId"),
                  {sel.newId, sel.oldId, sel.docId, sel.from.toString(Qt::ISODate),
                   sel.to.toString(Qt::ISODate)});
    QList<Bill> bills;
    for (; !rs.eof(); rs.next()) {
        Bill b;
        b.spId = rs.value(0).toLongLong();
        b.docNoText = rs.value(1).toString() + QString::number(qint64(std::llround(rs.value(2).toDouble())));
        // As the invoice's net takes them: the other charge added, the less-other taken off, the insurance
        // added.
        b.charges = cur(rs.value(3)) - cur(rs.value(4)) + cur(rs.value(5));
        b.roundUp = cur(rs.value(6));
        bills.append(b);
    }
    return bills;
}

QList<Line> readLines(db::Connection& cnYear, qint64 spId) {
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT SPDetId, Qty, Rate, Disc1Val, PackChrgVal, EDVal, EcessVal, "
                                    "HECessVal, STax1Val FROM SPDet WHERE SPId = ? ORDER BY SrNo, SPDetId"),
                     {spId});
    QList<Line> lines;
    for (; !rs.eof(); rs.next()) {
        Line l;
        l.spDetId = rs.value(0).toLongLong();
        l.qty = rs.value(1);
        l.in.qty = rs.value(1).toDouble();
        l.in.rate = cur(rs.value(2));
        l.in.discVal = cur(rs.value(3));
        l.in.packVal = cur(rs.value(4));
        l.in.duty = cur(rs.value(5));
        l.in.ecessVal = cur(rs.value(6));
        l.in.hecessVal = cur(rs.value(7));
        l.in.taxVal = cur(rs.value(8));
        lines.append(l);
    }
    return lines;
}

} // namespace

PurFillResult PurRegRun::fill(db::Connection& cnWork, db::Connection& cnYear, const PurRegSelection& sel) {
    PurFillResult r;
    db::Transaction t(cnWork);
    // The new id is taken before the previous run's rows go, so it never repeats the previous one.
    r.runId = cnWork.scalar(QStringLiteral("SELECT ifnull(MAX(TmpId), 0) + 1 FROM PurRegTmp")).toLongLong();
    cnWork.execute(QStringLiteral("INSERT INTO PurRegTmp (TmpId) VALUES (?)"), {r.runId});
    if (m_lastRun != 0) cnWork.execute(QStringLiteral("DELETE FROM PurRegTmp WHERE TmpId = ?"), {m_lastRun});

    const QList<Bill> bills = readBills(cnYear, sel);
    for (const Bill& b : bills) {
        const QList<Line> lines = readLines(cnYear, b.spId);
        QList<PurLineFigures> figures;
        Currency total;
        for (const Line& l : lines) {
            figures.append(purLineFigures(l.in));
            total += figures.last().lineAmount;
        }
        const Currency net = total + b.charges + b.roundUp;
        for (int i = 0; i < lines.size(); ++i) {
            const PurLineFigures& f = figures[i];
            const bool first = i == 0;
            cnWork.execute(
                QStringLiteral(
                    "INSERT INTO PurRegTmp (TmpId, SPId, SPDetId, DocNoText, Qty, Amt, AssVal, Duty, "
                    "Cess, TaxVal, LineAmt, DocTotal, DocChrg, DocRound, DocNet, DocCount, NetOnce, "
                    "ChrgOnce, RoundOnce) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?)"),
                {r.runId, b.spId, lines[i].spDetId, b.docNoText, lines[i].qty, dbl(f.amount),
                 dbl(f.assessable), dbl(lines[i].in.duty), dbl(f.cess), dbl(lines[i].in.taxVal),
                 dbl(f.lineAmount), dbl(total), dbl(b.charges), dbl(b.roundUp), dbl(net), first ? 1 : 0,
                 first ? dbl(net) : 0.0, first ? dbl(b.charges) : 0.0, first ? dbl(b.roundUp) : 0.0});
            ++r.lines;
        }
        ++r.bills;
    }
    t.commit();
    m_lastRun = r.runId;
    return r;
}

void PurRegRun::clear(db::Connection& cnWork) {
    if (m_lastRun == 0) return;
    db::Transaction t(cnWork);
    cnWork.execute(QStringLiteral("DELETE FROM PurRegTmp WHERE TmpId = ?"), {m_lastRun});
    t.commit();
    m_lastRun = 0;
}

} // namespace reports
