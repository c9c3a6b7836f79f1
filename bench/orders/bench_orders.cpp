// The purchase order with document-level charges on the sample company:
//  - saving a 50-line order made from a requisition's offered lines (header,
//    lines, extra fields, offer, link use with the pending re-check), against
//    the same rows inserted by one plain transaction;
//  - recomputing the charge chain after a keystroke in a charge box of a
//    50-line order (the entry state, then the window with its rendering),
//    against the bare sums and products in doubles.
// Prints "name: value unit" and "name ratio: value" lines.

#include "MkData.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/Paths.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"
#include "orders/DocChargeEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "orders/frmPOKMV.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace orders;

namespace {

constexpr int kLines = 50;
constexpr int kSaves = 40;
constexpr int kKeystrokes = 400;
constexpr qint32 kStep = 1; // requisition -> purchase order
constexpr qint32 kVendor = 31;

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

[[noreturn]] void fail(const QString& what) {
    QTextStream(stderr) << what << Qt::endl;
    std::exit(1);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* name, double value, const char* unit) {
    out() << name << ": " << QString::number(value, 'f', 4) << ' ' << unit << Qt::endl;
}

void ratio(const char* name, double a, double b) {
    out() << name << " ratio: " << QString::number(b > 0 ? a / b : 0, 'f', 1) << Qt::endl;
}

void openCompany(const QString& folder) {
    using namespace Globals;
    Paths::setProgramFolder(folder);
    strDbPass = strDbPass2 = strDbPass3 = Paths::configuredPassword(folder);
    const db::Key key = dbKey();
    strSysDbPath = Paths::programFile(QStringLiteral("VLSYSDB.MDB"));
    cnSysDb.open(strSysDbPath, key);
    cnSysDb2.open(strSysDbPath, key);
    cnMaster.open(Paths::programFile(QStringLiteral("M1.sdb")), key);
    cnFormDef.open(Paths::programFile(QStringLiteral("X1.sdb")), key);
    cnYear.open(Paths::programFile(QStringLiteral("Y1_2026.mdb")), key);
    intNewId = 1;
    intOldId = 2;
    intUserId = 1;
    dtYearFrDt = QDate(2026, 4, 1);
    dtYearToDt = QDate(2027, 3, 31);
    mdlDate::setTodayForTests(QDate(2026, 5, 4));
}

// A requisition offer of 50 lines with quantities that last every save.
qint32 addOffer() {
    db::Connection& cn = Globals::cnYear;
    db::Transaction tx(cn);
    const qint32 offer = cn.scalar(QStringLiteral("SELECT max(LnkNew1Id) + 1 FROM LnkNew1")).toInt();
    cn.execute(QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
                              "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkNew1Ext, Carried, UserId, LnkNew1FrDt, "
                              "LnkNew1ToDt) VALUES (?, 1, 2, ?, 0, '2', 900, 0, 5, 'BR/', 90, '2026-04-20', 4, ?, 0, '', "
                              "0, 1, '2026-04-20', '2026-04-20')"),
               {offer, kStep, kVendor});
    const qint32 first = cn.scalar(QStringLiteral("SELECT max(LnkNew2Id) + 1 FROM LnkNew2")).toInt();
    for (int i = 0; i < kLines; ++i)
        cn.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, LnkNew2Ext) "
                                  "VALUES (?, ?, ?, ?, 100000, ?, 0, '')"),
                   {first + i, offer, i + 1, 1 + i % 27, 10.0 + i});
    tx.commit();
    return offer;
}

QList<PickedLine> picked(qint32 offer) {
    QList<PickedLine> lines;
    const qint32 first = Globals::cnYear.scalar(QStringLiteral("SELECT min(LnkNew2Id) FROM LnkNew2 WHERE LnkNew1Id = ?"),
                                                {offer})
                             .toInt();
    for (int i = 0; i < kLines; ++i)
        lines.append({1 + i % 27, Currency(3), Currency(10 + i), first + i, offer, true, i + 1});
    return lines;
}

// The rows a linked save writes, inserted with plain statements in one transaction.
double bareSave(int round, qint32 offer) {
    db::Connection& cn = Globals::cnYear;
    QElapsedTimer t;
    t.start();
    db::Transaction tx(cn);
    // Negative keys: the real saves keep taking the highest key plus one.
    const qint64 id = -1000 * (round + 1);
    cn.execute(QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, NewId, OldId, DocId, DocDate, ActId, SttsId) "
                              "VALUES (?, 'BARE', ?, 1, 2, 2, '2026-05-04', ?, '2')"),
               {id, round, kVendor});
    const qint64 offerId = id, useId = id;
    cn.execute(QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId) "
                              "VALUES (?, 1, 2, 2, '2', ?, 2)"),
               {offerId, id});
    cn.execute(QStringLiteral("INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId) "
                              "VALUES (?, 1, 2, ?, '2', ?, 2)"),
               {useId, kStep, id});
    cn.execute(QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId) "
                              "VALUES (?, ?, 1, 2, ?, '2', 900, 5)"),
               {useId, useId, kStep});
    for (int i = 0; i < 4; ++i)
        cn.execute(QStringLiteral("INSERT INTO SpFldDet (SpFldDetId, SPId, SpFldDocType, SPFldId, SpFldVal) "
                                  "VALUES (?, ?, '2', ?, 'x')"),
                   {id - 1 - i, id, i + 1});
    for (int i = 0; i < kLines; ++i) {
        const qint64 k = id - 1 - i;
        cn.execute(QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate) "
                                  "VALUES (?, ?, ?, ?, 3, 1, 10)"),
                   {k, id, i + 1, 1 + i % 27});
        cn.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                                  "VALUES (?, ?, ?, ?, 3, 10, 30)"),
                   {k, offerId, i + 1, 1 + i % 27});
        cn.execute(QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt) "
                                  "VALUES (?, ?, ?, 1, ?, 3, 10, 30)"),
                   {k, useId, useId, 1 + i % 27});
    }
    Q_UNUSED(offer);
    tx.commit();
    return t.nsecsElapsed() / 1e6;
}

void benchSave() {
    const qint32 offer = addOffer();
    DbOrderLookups lookups(Globals::cnMaster, 1);
    DocChargeEntry entry(lookups, [](const Currency& n) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, n, -1); });
    entry.docDate = QDate(2026, 5, 4);
    entry.actId = kVendor;
    entry.newDocument();
    entry.setExtraDefinitions(ExtraDefinitions(Globals::cnMaster, 1));
    for (int i = 0; i < entry.extras.size(); ++i) entry.extras[i].value = QStringLiteral("7");
    entry.showGrid(picked(offer));
    entry.sttsId = kFromLinks;
    if (entry.lines().size() != kLines) fail(QStringLiteral("the picked lines did not all arrive"));

    SaveRequest req;
    req.doc.header.docPref = QStringLiteral("BENCH");
    req.doc.header.docDate = entry.docDate;
    req.doc.header.effDate = entry.docDate;
    req.doc.header.actId = kVendor;
    req.doc.header.sttsId = kFromLinks;
    req.doc.header.staxType = DocTax::VAT;
    req.doc.lines = entry.lines();
    req.doc.extras = entry.extras;
    req.doc.footer = entry.footer;
    req.isNew = true;
    req.agQDefId = kStep;
    const OrderContext ctx{1, 2, 1, 0};

    std::vector<double> save, bare;
    for (int i = 0; i < kSaves; ++i) {
        req.doc.header.docNo = i + 1;
        QElapsedTimer t;
        t.start();
        const SaveResult r = SaveOrder(Globals::cnYear, Globals::cnMaster, ctx, req);
        save.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok) fail(QStringLiteral("save failed: ") + r.message);
        bare.push_back(bareSave(i, offer));
    }
    report("save_linked_order_50_lines", median(save), "ms");
    report("save_bare_rows_50_lines", median(bare), "ms");
    ratio("save_linked_order_50_lines", median(save), median(bare));
}

// The chain's arithmetic in doubles: sums of five columns and the sixteen charges.
double bareChain(const QList<OrderLine>& rows, double packRate) {
    double qty = 0, amt = 0, disc = 0, stax = 0, gross = 0;
    for (const OrderLine& l : rows) {
        qty += l.qty.toDouble();
        amt += l.amount.toDouble();
        disc += l.discVal.toDouble();
        stax += l.staxVal.toDouble();
        gross += l.total.toDouble();
    }
    const double pack = amt * packRate / 100, sub1 = gross + pack - disc, duty = sub1 * 0.16, cess = duty * 0.02;
    const double sub2 = sub1 + duty + cess;
    return qty + sub2 * 1.04 + stax;
}

void benchChain() {
    DbOrderLookups lookups(Globals::cnMaster, 1);
    DocChargeEntry entry(lookups, [](const Currency& n) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, n, -1); });
    entry.docDate = QDate(2026, 5, 4);
    entry.actId = kVendor;
    entry.newDocument();
    entry.showGrid(picked(addOffer()));

    std::vector<double> chain, bare;
    volatile double sink = 0;
    for (int i = 0; i < kKeystrokes; ++i) {
        entry.boxKey(PackRate);
        const Currency rate = Currency(1 + i % 9);
        QElapsedTimer t;
        t.start();
        entry.boxChanged(PackRate, rate, false);
        chain.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        sink = sink + bareChain(entry.rows, 1 + i % 9);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    report("charge_chain_keystroke_50_lines", median(chain), "ms");
    report("charge_chain_bare_50_lines", median(bare), "ms");
    ratio("charge_chain_keystroke_50_lines", median(chain), median(bare));

    // The same keystroke typed into the window's packing rate box.
    frmPOKMV w;
    w.show();
    QCoreApplication::processEvents();
    w.ShowGrid([&] {
        docservices::ArrSelPrd arr;
        for (const PickedLine& p : picked(addOffer()))
            arr.add({p.prdId, p.pendQty, p.rate, p.lnkNew2Id, p.lnkNew1Id, true, p.srNo});
        return arr;
    }());
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtPackRate"));
    box->setEnabled(true);
    std::vector<double> window;
    for (int i = 0; i < kKeystrokes / 4; ++i) {
        box->setText(QString());
        const QString digit = QString::number(1 + i % 9);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + 1 + i % 9, Qt::NoModifier, digit);
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(box, &press);
        window.push_back(t.nsecsElapsed() / 1e6);
        if (box->text() != digit) fail(QStringLiteral("the packing box did not take the key"));
    }
    report("window_charge_keystroke_50_lines", median(window), "ms");
    ratio("window_charge_keystroke_50_lines", median(window), median(bare));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    try {
        mkdata::buildSample(dir.path());
        openCompany(dir.path());
        benchSave();
        benchChain();
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    }
    docservices::YearFiles::reset();
    return 0;
}
