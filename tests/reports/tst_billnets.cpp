// Bills with charges at document level, entered through the routines their
// windows run (typed amounts and assessable values, charge boxes left with
// three or four decimals, the duty rate, the document tax) and saved through
// the store: the net posted to the voucher, the bill shown again from the
// store and the bill print's fill are one figure, and every stored charge is
// the figure the window showed. Purchase invoices of both layouts also give
// that net to the purchase registers and bill passing, and their excise
// register rows add up to the bill's own duty and cess. Hand-picked entries
// and random ones (seeded, so a failing row can be run again).

#include "Figures.h"
#include "Session.h"

#include "core/Globals.h"
#include "docservices/mdlLinkQry.h"
#include "invoices/ChargesStore.h"
#include "invoices/ExciseInvoice.h"
#include "reports/PrintFigures.h"
#include "reports/RptWIPFill.h"
#include "reports/RptWIPRead.h"
#include "sales/ChallanStore.h"
#include "sales/SalesBill.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesInvoice.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <memory>

using namespace invoices;
using testsupport::C;

namespace {

// The session is fixed to this day, and the bills, challans and due dates below carry it too, so a
// result doesn't depend on the day the tests run.
const QDate kToday(2026, 5, 6);
// One context serves saving, loading and the report selections. Its newId and oldId are copied
// into each PurRegSelection, so if they differed between writer and reader a saved bill would
// simply not be found.
const InvoiceContext kCtx{1, 2, 1, 0, QStringLiteral("FY042003.MDB"), QStringLiteral("1")};

// Figures go in as text and become Currency without passing through a double, so "1.0003" is
// exact. Malformed text ends the whole program: a typing slip in a step is an error in the test,
// not an entry the model refused.
Currency num(const QString& text) {
    const std::optional<Currency> c = Currency::fromString(text);
    if (!c) qFatal("not a number: %s", qPrintable(text));
    return *c;
}

// The net of the voucher that a bill posted.
Currency postedNet(qint32 file1Id) {
    // The posted amount is brought to two places before it is compared, so noise from a
    // floating-point column doesn't count as a difference, while a whole cent still does.
    return testsupport::cur(
               testsupport::one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1Id}))
        .round(2);
}

// The bill as its print fills it.
reports::PurBill printed(int docId, qint32 spId) {
    // The selection names both the document type and the bill's id, so one stored bill must come
    // back. The same function serves purchase invoices and sales bills, told apart by docId.
    reports::PurRegSelection sel;
    sel.newId = kCtx.newId;
    sel.oldId = kCtx.oldId;
    sel.docId = docId;
    sel.spId = spId;
    const QList<reports::PurBill> bills = reports::readPurBills(Globals::cnYear, sel);
    // None or several bills is fatal here because the QtTest check macros leave with a plain
    // `return;`, which a function returning a value can't use. It also keeps first() from being
    // called on an empty list.
    if (bills.size() != 1) qFatal("bill %d not printed", spId);
    return bills.first();
}

// What a purchase invoice posted and printed, as every other reader of it
// finds it: the purchase registers' rows of the bill, bill passing, and the
// excise register's rows (duty; both cesses).
struct ReadElsewhere {
    // Each figure is kept apart so that a failed comparison shows which reader differs.
    // registerNet is the net the register holds, registerParts the same net added up from lines,
    // charges and rounding. All start at zero, and since the tests skip bills without a positive
    // net, a reader that finds nothing fails the comparison.
    Currency registerNet, registerParts, billPassing, billPassRegister;
    Currency exciseDuty, exciseCess;
    int exciseRows = 0;
};

// Gathers the bill's figures from four places in turn: the purchase register's filled run, the
// bill passing lookup, the bill passing list and the EX1 rows. Nothing is checked here; the caller
// compares the figures with the net its model showed.
ReadElsewhere readElsewhere(qint32 spId) {
    ReadElsewhere e;
    reports::PurRegRun run;
    reports::PurRegSelection sel;
    sel.newId = kCtx.newId;
    sel.oldId = kCtx.oldId;
    sel.spId = spId;
    // The fill leaves its rows in a file of the run's own, at run.path(). They are told apart by
    // runId, which the query below has to name.
    const reports::PurFillResult r = run.fill(Globals::dbKey(), Globals::cnYear, sel);
    {
        // The inner block ends the recordset and then the read-only connection before run.clear(),
        // so no reader still holds the run's file when it is cleared.
        db::Connection cn;
        cn.openReadOnly(run.path(), Globals::dbKey());
        // SQLite's total() gives 0.0 where sum() would give NULL, so a bill with no register rows
        // reads as zero and fails the comparison. It adds in floating point, which is why both
        // results are rounded to two places afterwards.
        db::Recordset sums =
            cn.query(QStringLiteral("SELECT total(NetOnce), total(TotalOnce) + total(ChrgOnce) + "
                                    "total(RoundOnce) FROM PurRegTmp WHERE TmpId = ? "
                                    "AND SPDetId IS NOT NULL"),
                     {r.runId});
        e.registerNet = testsupport::cur(sums.value(0)).round(2);
        e.registerParts = testsupport::cur(sums.value(1)).round(2);
    }
    run.clear();
    // GetBillNet returns a double, so its result is turned back into Currency and rounded before
    // it can be compared for equality with the model's net.
    e.billPassing = Currency::fromDouble(mdlLinkQry::GetBillNet(Globals::cnYear, spId)).round(2);
    // This list covers the whole context, not one bill, so the bill is picked out by its id. When
    // it isn't listed, billPassRegister stays zero.
    for (const reports::BillFigures& b : reports::readBills(Globals::cnYear, kCtx.newId, kCtx.oldId, 170))
        if (b.spId == spId) e.billPassRegister = b.amount;
    // The row count is taken along with the sums: duty spread over the wrong number of rows could
    // still add up correctly. The two cess columns are joined into one figure, as the bill print
    // also gives a single cess.
    db::Recordset ex = Globals::cnYear.query(
        QStringLiteral("SELECT total(ExAmt), total(ETAmt) + total(HEAmt), count(*) FROM EX1 "
                       "WHERE ExTrnId = ? AND ExDocId = 170"),
        {spId});
    e.exciseDuty = testsupport::cur(ex.value(0)).round(2);
    e.exciseCess = testsupport::cur(ex.value(1)).round(2);
    e.exciseRows = ex.value(2).toInt();
    return e;
}

// The products of the lines, each once.
int productsOf(const QList<qint32>& ids) {
    // The set drops repeats: lines for products 1, 2 and 1 count as two, which is the number of
    // excise register rows expected for such a bill.
    return int(QSet<qint32>(ids.cbegin(), ids.cend()).size());
}

// Every charge column of a stored bill holds at most two decimals.
bool storedWithTwoDecimals(qint32 spId, QString* column) {
    // The rates are listed beside the values because a typed rate such as 1.005 has to be cut to
    // two places as well, not only the amount worked from it.
    static const char* const columns[] = {
        "DiscRate", "DiscVal", "STaxRate",   "STaxVal",   "SurRate", "SurVal", "PackChrgRate", "PackChrgVal",
        "TOTRate",  "TOTVal",  "ExcRate",    "ExcVal",    "ETRate",  "ETVal",  "LessOthRate",  "LessOthVal",
        "OctrRate", "OctrVal", "AddOthRate", "AddOthVal", "AORate2", "AOVal2", "RoundUp"};
    for (const char* c : columns) {
        // A column name can't be bound to a `?`, so it is put into the SQL text from the fixed
        // list above; only the bill's id is bound.
        const Currency v = testsupport::cur(testsupport::one(
            QStringLiteral("SELECT %1 FROM SP WHERE SPId = ?").arg(QLatin1String(c)), {spId}));
        // The stored figure is compared with its own rounding, so this tests its precision and not
        // its correctness. The first column that fails is handed back with its value for the
        // failure message, and the rest are not read.
        if (v != v.round(2)) {
            *column = QStringLiteral("%1 = %2").arg(QLatin1String(c), v.toString());
            return false;
        }
    }
    return true;
}

// A figure with up to `decimals` places between `lo` and `hi` (whole numbers).
QString randomFigure(QRandomGenerator& g, int lo, int hi, int decimals) {
    // The scale is the number of steps in one whole unit. Four, three and two decimals have their
    // own; 0 and 1 both use scale 1 and give whole numbers.
    const qint64 scale = decimals == 4 ? 10000 : decimals == 3 ? 1000 : decimals == 2 ? 100 : 1;
    // bounded() leaves its upper end out, so 1 is added to make `hi` itself possible. For 0 to 15
    // with two decimals the draw is from 0 to 1500 steps. The widening to qint64 comes before the
    // multiplication, so that is done in 64 bits.
    const qint64 units = g.bounded(qint64(lo) * scale, qint64(hi) * scale + 1);
    // The steps are brought to Currency's raw unit with whole-number arithmetic: 12345 steps at
    // scale 1000, times Scale / 1000, is exactly 12.345.
    return Currency::fromRaw(units * (Currency::Scale / scale)).toString();
}

// A quantity as typed: a few whole and short ones, or one with up to four decimals.
QString randomQuantity(QRandomGenerator& g) {
    const char* const quantities[] = {"1", "3", "7", "2.5", "12.125", "250", "0.333", "1.0003"};
    // Picks 0 to 7 index the eight listed quantities. The other two out of ten draw a raw amount
    // from 1 to 399,999, so very small quantities turn up too.
    const int pick = g.bounded(10);
    if (pick < 8) return QLatin1String(quantities[pick]);
    return Currency::fromRaw(g.bounded(qint64(1), qint64(400000))).toString();
}

//
// An entry is a list of steps, each as the window takes it:
//   "line PRD QTY rate|amount V [disc D] [LST|CST T]"  a product, its quantity, a
//       typed rate or amount, a typed discount percent and a tax type with a typed percent
//   "box NAME V"    a charge box typed and left
//   "duty V"        the duty rate typed and left
//   "tax VAT|CST|LST|RST"  the document tax chosen

const QHash<QString, FooterBox>& chargesBoxes() {
    // The names are part of the test's own step language. Their ending matters: randomChargesEntry
    // tells a percentage from an amount by "Rate", so a new box has to follow that pattern to be
    // drawn from the right range.
    static const QHash<QString, FooterBox> names{
        {QStringLiteral("discRate"), BDiscRate}, {QStringLiteral("discVal"), BDiscVal},
        {QStringLiteral("staxRate"), BSTaxRate}, {QStringLiteral("staxVal"), BSTaxVal},
        {QStringLiteral("surRate"), BSurRate},   {QStringLiteral("surVal"), BSurVal},
        {QStringLiteral("packRate"), BPackRate}, {QStringLiteral("packVal"), BPackVal},
        {QStringLiteral("totRate"), BTOTRate},   {QStringLiteral("totVal"), BTOTVal},
        {QStringLiteral("etRate"), BETRate},     {QStringLiteral("etVal"), BETVal},
        {QStringLiteral("loRate"), BLORate},     {QStringLiteral("loVal"), BLOVal},
        {QStringLiteral("octrRate"), BOctrRate}, {QStringLiteral("octrVal"), BOctrVal},
        {QStringLiteral("aoRate"), BAORate},     {QStringLiteral("aoVal"), BAOVal},
        {QStringLiteral("add2Rate"), BAdd2Rate}, {QStringLiteral("add2Val"), BAdd2Val},
    };
    return names;
}

// The masters' rates by tax id: excise, sales tax, CST, RST, surcharge, TOT, cess.
Currency masterRate(qint32, const Currency&, int taxId) {
    // The product and the amount are ignored, so every product has the same rates and a test's
    // outcome hangs only on its steps. An id outside 1 to 7 has a zero rate.
    switch (taxId) {
    case 1:
        return C("12.5");
    case 2:
        return C("5");
    case 3:
        return C("2");
    case 4:
        return C("4");
    case 5:
        return C("10");
    case 6:
        return C("1");
    case 7:
        return C("2");
    default:
        return {};
    }
}

// Runs the steps; false (with the step) when the model refuses one.
bool enterCharges(ChargesInvoice& inv, const QStringList& steps, QString* failed) {
    const TaxLookup lookup = masterRate;
    // Each step is noted in `failed` before it runs, so each early `return false` leaves the
    // refused step there for the message. It is emptied only after the last step.
    for (const QString& step : steps) {
        const QStringList t = step.split(u' ', Qt::SkipEmptyParts);
        *failed = step;
        if (t[0] == QLatin1String("line")) {
            // The index just past the last line starts a new one, so lines take the order of the
            // steps and a later step can't reach back to an earlier line.
            const int row = int(inv.lines.size());
            const qint32 prd = t[1].toInt();
            if (!inv.fillProduct(row,
                                 {prd, QStringLiteral("P%1").arg(prd), QStringLiteral("Product %1").arg(prd),
                                  2, QStringLiteral("Kgs"), C("100")},
                                 lookup)
                     .accepted)
                return false;
            // The quantity goes in before the rate or amount because a typed amount is worked back
            // over it. With 3 in place, a typed 100 gives rate 33.33 and amount 99.99; over
            // another quantity the rate would differ.
            if (!inv.commitCell(row, KColQty, num(t[2])).accepted) return false;
            // Only the word "amount" selects the amount column; whatever else stands there is
            // taken as a rate.
            const int col = t[3] == QLatin1String("amount") ? KColAmount : KColRate;
            if (!inv.commitCell(row, col, num(t[4])).accepted) return false;
            for (int i = 5; i + 1 < t.size(); i += 2) {
                if (t[i] == QLatin1String("disc")) {
                    if (!inv.commitCell(row, KColDiscRate, num(t[i + 1])).accepted) return false;
                } else {
                    // The tax type is chosen first, since that choice consults the masters' rates;
                    // the percentage typed afterwards is then the later edit and the one meant to
                    // stand.
                    if (!inv.commitTaxType(row, t[i], lookup).accepted) return false;
                    if (!inv.commitCell(row, KColSTaxRate, num(t[i + 1])).accepted) return false;
                }
            }
        } else if (t[0] == QLatin1String("box")) {
            // FooterBoxCount lies outside the real boxes and so serves as "not found": a misspelt
            // box name is reported as a refused step and not passed over.
            const FooterBox box = chargesBoxes().value(t[1], FooterBoxCount);
            if (box == FooterBoxCount) return false;
            // A box whose base is zero takes no keys.
            if (!inv.boxTakesKey(box, false)) continue;
            // These three calls follow what a person does: press a key, change the text, leave the
            // box. The figure is passed with all its typed decimals, so bringing it to two places
            // is left to the model, which is what the check of the stored columns relies on.
            inv.boxKey(box);
            inv.boxChanged(box, num(t[2]));
            inv.boxLeft(box, num(t[2]));
        } else if (t[0] == QLatin1String("duty")) {
            // The duty rate is handed over unrounded, unlike in enterExcise and enterSales, where
            // the step itself rounds it to two places first.
            inv.dutyRateChanged(num(t[1]));
            inv.dutyRateLeft(num(t[1]));
        } else if (t[0] == QLatin1String("tax")) {
            // VAT is the fallback, so an unknown tax word chooses VAT and is not refused.
            const BillTax tax = t[1] == QLatin1String("CST")   ? BillTax::CST
                                : t[1] == QLatin1String("LST") ? BillTax::LST
                                : t[1] == QLatin1String("RST") ? BillTax::RST
                                                               : BillTax::VAT;
            inv.chooseTax(tax, lookup);
        } else {
            return false;
        }
    }
    failed->clear();
    return true;
}

QStringList randomChargesEntry(quint32 seed) {
    // Steps are made in the order a bill is typed: lines, then duty, then the document tax, then
    // footer boxes. That way the boxes mostly find a base to work on. Some draws still net to
    // nothing, and the test skips those.
    QRandomGenerator g(seed);
    QStringList steps;
    // The upper bound is left out: one to four lines, with products 1 to 8. A product can
    // therefore come up twice on a bill, which tests the excise register's one row per product.
    const int lines = g.bounded(1, 5);
    for (int i = 0; i < lines; ++i) {
        QString s = QStringLiteral("line %1 %2").arg(g.bounded(1, 9)).arg(randomQuantity(g));
        if (g.bounded(2))
            s += QStringLiteral(" amount ") + randomFigure(g, 10, 20000, g.bounded(5));
        else
            s += QStringLiteral(" rate ") + randomFigure(g, 1, 3000, g.bounded(3));
        // About one line in three has a discount and, drawn separately, one in three its own tax
        // type, so lines with both, either or neither share a bill.
        if (g.bounded(3) == 0) s += QStringLiteral(" disc ") + randomFigure(g, 0, 15, g.bounded(4));
        if (g.bounded(3) == 0)
            s += (g.bounded(2) ? QStringLiteral(" CST ") : QStringLiteral(" LST ")) +
                 randomFigure(g, 0, 13, 3);
        steps << s;
    }
    if (g.bounded(3) == 0) steps << QStringLiteral("duty ") + randomFigure(g, 0, 16, 3);
    if (g.bounded(4) == 0) steps << (g.bounded(2) ? QStringLiteral("tax CST") : QStringLiteral("tax RST"));
    const QStringList names = chargesBoxes().keys();
    // From none to six boxes, and a name may be drawn again, so a rate can be typed after its own
    // value or the other way round. The later edit then has to prevail.
    const int boxes = g.bounded(0, 7);
    for (int i = 0; i < boxes; ++i) {
        const QString name = names[g.bounded(int(names.size()))];
        // Percentages stay within 12 and amounts within 400, so charges taken off seldom swallow
        // the whole bill. Both may have up to four decimals, more than the store keeps.
        const bool rate = name.endsWith(QLatin1String("Rate"));
        steps << QStringLiteral("box %1 %2")
                     .arg(name, rate ? randomFigure(g, 0, 12, g.bounded(5))
                                     : randomFigure(g, 0, 400, g.bounded(5)));
    }
    return steps;
}

//
// The excise layout:
//   "line PRD QTY RATE [NAME V]..."  a product, its quantity and rate typed,
//       then its cells by name (disc, discVal, pack, packVal, ex, duty, cess,
//       hecess, tax, taxVal) in the order given
//   "duty V"     the header's duty rate
//   "add V" / "addVal V" / "less V" / "lessVal V"  an other-charge box typed

const QHash<QString, int>& exciseCells() {
    using namespace excise;
    // Inside a line step "duty" is the duty amount of that line, while a step that begins with
    // "duty" sets the header's rate. randomExciseEntry has to name this cell specially, because it
    // is an amount without the "Val" ending.
    static const QHash<QString, int> names{
        {QStringLiteral("disc"), ColDiscRate},  {QStringLiteral("discVal"), ColDiscVal},
        {QStringLiteral("pack"), ColPackRate},  {QStringLiteral("packVal"), ColPackVal},
        {QStringLiteral("ex"), ColExRate},      {QStringLiteral("duty"), ColDuty},
        {QStringLiteral("cess"), ColECessRate}, {QStringLiteral("hecess"), ColHECessRate},
        {QStringLiteral("tax"), ColTaxRate},    {QStringLiteral("taxVal"), ColTaxVal},
    };
    return names;
}

bool enterExcise(excise::ExciseInvoice& inv, const QStringList& steps, QString* failed) {
    using namespace excise;
    // As in enterCharges, the step is noted before it is tried, and `failed` is emptied only when
    // all have gone through.
    for (const QString& step : steps) {
        const QStringList t = step.split(u' ', Qt::SkipEmptyParts);
        *failed = step;
        if (t[0] == QLatin1String("line")) {
            const int row = int(inv.lines.size());
            // Product entry: quantity 1 at the product's rate, the header's duty rate.
            ExciseLine l;
            l.prdId = t[1].toInt();
            l.unitId = 2;
            l.qty = Currency(1);
            l.rate = C("100");
            // The line takes the duty rate in force when it is entered. A "duty" step before it
            // therefore reaches it here, and one after it through applyDutyRate.
            l.exRate = inv.dutyRate;
            // The chain is run on the fresh line before setLine hands it to the invoice. The typed
            // quantity and rate follow as ordinary cell edits, the same way as the named cells
            // after them.
            RunChain(l, 1, {});
            inv.setLine(row, l);
            if (!inv.commitNumber(row, ColQty, num(t[2]), {}).accepted) return false;
            if (!inv.commitNumber(row, ColRate, num(t[3]), {}).accepted) return false;
            for (int i = 4; i + 1 < t.size(); i += 2) {
                // Cells are typed in the order given, so a later one works on the result of those
                // before it. An unknown name gives -1 and counts as a refusal.
                const int col = exciseCells().value(t[i], -1);
                if (col < 0 || !inv.commitNumber(row, col, num(t[i + 1]), {}).accepted) return false;
            }
        } else if (t[0] == QLatin1String("duty")) {
            // The rate is rounded in the header first and the lines are given the rounded figure,
            // so header and lines can't hold different rates.
            inv.dutyRate = num(t[1]).round(2);
            inv.applyDutyRate(inv.dutyRate);
        } else if (t[0] == QLatin1String("add")) {
            // The box is written first, then recalc is told which one was typed. Rate and value
            // describe the same charge, so only one of them can lead; the three branches below
            // work alike.
            inv.charges.addOthRate = num(t[1]).round(2);
            inv.recalc(EditedField::AddRate);
        } else if (t[0] == QLatin1String("addVal")) {
            inv.charges.addOthVal = num(t[1]).round(2);
            inv.recalc(EditedField::AddVal);
        } else if (t[0] == QLatin1String("less")) {
            inv.charges.lessOthRate = num(t[1]).round(2);
            inv.recalc(EditedField::LessRate);
        } else if (t[0] == QLatin1String("lessVal")) {
            inv.charges.lessOthVal = num(t[1]).round(2);
            inv.recalc(EditedField::LessVal);
        } else {
            return false;
        }
    }
    failed->clear();
    return true;
}

QStringList randomExciseEntry(quint32 seed) {
    // The duty step comes ahead of the lines here, so these lines pick the rate up on entry. The
    // hand-picked row with "duty 12.5" between its lines covers the other path, where lines
    // already entered are changed.
    QRandomGenerator g(seed);
    QStringList steps;
    if (g.bounded(3) == 0) steps << QStringLiteral("duty ") + randomFigure(g, 0, 16, g.bounded(3));
    const int lines = g.bounded(1, 5);
    const QStringList cells = exciseCells().keys();
    for (int i = 0; i < lines; ++i) {
        QString s = QStringLiteral("line %1 %2 %3")
                        .arg(g.bounded(1, 9))
                        .arg(randomQuantity(g), randomFigure(g, 1, 3000, g.bounded(3)));
        // Up to four cells are typed on each line, repeats included, so a rate and its value can
        // override each other in either order.
        const int typed = g.bounded(0, 5);
        for (int c = 0; c < typed; ++c) {
            const QString name = cells[g.bounded(int(cells.size()))];
            // Amounts are drawn up to 300 and percentages up to 15. Without the extra test for
            // "duty" that cell would be drawn as a percentage.
            const bool value = name.endsWith(QLatin1String("Val")) || name == QLatin1String("duty");
            s += QStringLiteral(" %1 %2").arg(name, value ? randomFigure(g, 0, 300, g.bounded(3))
                                                          : randomFigure(g, 0, 15, g.bounded(3)));
        }
        steps << s;
    }
    const char* const boxes[] = {"add", "addVal", "less", "lessVal"};
    // At most two other-charge boxes are typed. Both may belong to the same charge, in which case
    // the second replaces what the first worked out.
    const int typed = g.bounded(0, 3);
    for (int i = 0; i < typed; ++i) {
        const QString name = QLatin1String(boxes[g.bounded(4)]);
        steps << name + u' ' +
                     (name.endsWith(QLatin1String("Val")) ? randomFigure(g, 0, 200, 2)
                                                          : randomFigure(g, 0, 8, 2));
    }
    return steps;
}

//
//   "line PRD QTY rate|value V"   a product, its quantity, a typed rate or assessable value
//   "duty V"                      the duty rate typed and left
//   "field NAME V"                a footer box typed and left
//   "cst" / "stax"                the tax option chosen

const QHash<QString, int>& salesFields() {
    // As with the charges boxes, the "Rate" ending decides which range randomSalesEntry draws
    // from. The fields of both taxes are listed; enterSales passes over those of the tax not in
    // force.
    static const QHash<QString, int> names{
        {QStringLiteral("staxRate"), sales::STaxRateField}, {QStringLiteral("staxVal"), sales::STaxValField},
        {QStringLiteral("surRate"), sales::SurRateField},   {QStringLiteral("surVal"), sales::SurValField},
        {QStringLiteral("packVal"), sales::PackValField},   {QStringLiteral("totRate"), sales::TotRateField},
        {QStringLiteral("totVal"), sales::TotValField},     {QStringLiteral("cstRate"), sales::CstRateField},
        {QStringLiteral("cstVal"), sales::CstValField},     {QStringLiteral("etRate"), sales::EtRateField},
        {QStringLiteral("etVal"), sales::EtValField},
    };
    return names;
}

// The sales window's bill, worked as the window works it.
using SalesEntry = sales::SalesInvoice;

bool enterSales(SalesEntry& e, const QStringList& steps, QString* failed) {
    // A reference, not a copy: the line steps change the footer through `e`, and the duty rate,
    // gross and tax option read from `f` further down must be the current ones.
    sales::SalesFooter& f = e.footer;
    int edited = sales::AllFields;
    for (const QString& step : steps) {
        const QStringList t = step.split(u' ', Qt::SkipEmptyParts);
        *failed = step;
        if (t[0] == QLatin1String("line")) {
            const int index = int(e.lines.size());
            edited = sales::AllFields;
            // The product is entered with quantity 1 and the footer's duty rate; the quantity
            // comes next, before the rate or value. With 7 in place, a typed value of 100 gives
            // rate 14.29 and value 100.03.
            e.nameProduct(index, t[1].toInt(), 2, Currency(1), f.dutyRate);
            if (!e.commitFigure(index, sales::LineFigure::Qty, num(t[2]), false).accepted) return false;
            // Any word but "value" means a typed rate.
            const sales::LineFigure typed =
                t[3] == QLatin1String("value") ? sales::LineFigure::AssVal : sales::LineFigure::Rate;
            if (!e.commitFigure(index, typed, num(t[4]), false).accepted) return false;
        } else if (t[0] == QLatin1String("duty")) {
            // Typed, then shown again with two decimals: every line takes the rate shown.
            edited = sales::AllFields;
            e.applyDutyRate(num(t[1]).round(2));
        } else if (t[0] == QLatin1String("field")) {
            // -2 is the "no such field" mark, so a misspelt name is refused instead of being
            // worked as some other field.
            const int code = salesFields().value(t[1], -2);
            if (code == -2) return false;
            const bool cstBox = code == sales::CstRateField || code == sales::CstValField;
            const bool staxBox = code == sales::STaxRateField || code == sales::STaxValField;
            // The other tax's boxes take no keys.
            if ((cstBox && !f.cst) || (staxBox && f.cst)) continue;
            edited = code;
            // The two cess fields are charged on the excise, the others on the gross. With a zero
            // base the entering step is left out, as no key would be taken, but leaving the box
            // still runs.
            const bool base = code == sales::EtRateField || code == sales::EtValField ? !f.excise.isZero()
                                                                                      : !f.gross.isZero();
            if (base) sales::EnterField(f, f.gross, code, num(t[2]));
            sales::LeaveField(f, f.gross, code, edited == code, num(t[2]));
        } else if (t[0] == QLatin1String("cst")) {
            // The choice has to come before any typing in the C.S.T. boxes, because those steps
            // are passed over while f.cst is false.
            e.chooseTax(true);
        } else if (t[0] == QLatin1String("stax")) {
            e.chooseTax(false);
        } else {
            return false;
        }
    }
    failed->clear();
    return true;
}

QStringList randomSalesEntry(quint32 seed) {
    // One to three lines of products 1 to 5. Compared with the purchase entries the quantities
    // come only from a fixed list, with three decimals at the most.
    QRandomGenerator g(seed);
    QStringList steps;
    if (g.bounded(3) == 0) steps << QStringLiteral("duty ") + randomFigure(g, 0, 16, g.bounded(4));
    const int lines = g.bounded(1, 4);
    const char* const quantities[] = {"1", "3", "7", "2.5", "12.125", "250", "0.333"};
    for (int i = 0; i < lines; ++i) {
        QString s =
            QStringLiteral("line %1 %2").arg(g.bounded(1, 6)).arg(QLatin1String(quantities[g.bounded(7)]));
        if (g.bounded(2))
            s += QStringLiteral(" value ") + randomFigure(g, 10, 20000, g.bounded(5));
        else
            s += QStringLiteral(" rate ") + randomFigure(g, 1, 3000, g.bounded(3));
        steps << s;
    }
    // The tax option is placed before the footer fields so that drawn cstRate and cstVal steps can
    // take effect. Without it they are skipped, and with it the sales tax ones are.
    if (g.bounded(4) == 0) steps << QStringLiteral("cst");
    const QStringList names = salesFields().keys();
    const int boxes = g.bounded(0, 6);
    for (int i = 0; i < boxes; ++i) {
        const QString name = names[g.bounded(int(names.size()))];
        const bool rate = name.endsWith(QLatin1String("Rate"));
        steps << QStringLiteral("field %1 %2")
                     .arg(name, rate ? randomFigure(g, 0, 15, g.bounded(5))
                                     : randomFigure(g, 0, 400, g.bounded(5)));
    }
    return steps;
}

// The bill as the sales window hands it to the store.
InvoiceDoc salesDoc(const SalesEntry& e, qint64 docNo) {
    // Only the header data that a person would fill in is set here, with issue and removal dates
    // following the bill date. The worked bill is then added by writeTo, so no figure is
    // calculated in the test itself.
    InvoiceDoc d;
    InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("TT/");
    h.docNo = docNo;
    h.docDate = kToday;
    h.actId = 31;
    h.consigneeId = 32;
    h.customerId = 33;
    h.issDate = h.remvDate = h.docDate;
    e.writeTo(d);
    return d;
}

// A delivery challan of party 31 with the given "quantity@rate" lines, saved
// through the store; its id.
qint32 saveChallan(const QStringList& lines, qint64 docNo) {
    InvoiceDoc dc;
    dc.header.docPref = QStringLiteral("DC/");
    dc.header.docNo = docNo;
    dc.header.docDate = kToday;
    dc.header.actId = 31;
    for (const QString& text : lines) {
        const QStringList qr = text.split(u'@');
        InvoiceLine l;
        l.srNo = int(dc.lines.size()) + 1;
        l.prdId = l.srNo;
        l.qty = num(qr[0]);
        l.rate = num(qr[1]);
        l.unitId = 2;
        dc.lines.append(l);
    }
    SaveRequest req;
    req.doc = dc;
    req.layout = InvoiceLayout::Challan;
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
    // Without a stored challan there is nothing to bill, and this helper returns an id, so it
    // can't use the QtTest macros to fail the row.
    if (!r.ok) qFatal("challan not saved: %s", qPrintable(r.message));
    return r.spId;
}

QStringList randomChallan(quint32 seed) {
    // One to four lines, with quantities of up to four decimals and rates of two. Such products
    // often run past two decimals, which is where a challan's value and its bill could drift
    // apart.
    QRandomGenerator g(seed);
    QStringList lines;
    const int n = g.bounded(1, 5);
    for (int i = 0; i < n; ++i)
        lines << randomFigure(g, 1, 400, g.bounded(5)) + QLatin1Char('@') + randomFigure(g, 1, 900, 2);
    return lines;
}

} // namespace

// Each test has a _data partner that QtTest runs first to build its rows. All rows share one
// session, so documents pile up in the same year data, and every reading has to pick its bill by
// id.
class TestBillNets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void chargesLayoutOneNet_data();
    void chargesLayoutOneNet();
    void exciseLayoutOneNet_data();
    void exciseLayoutOneNet();
    void salesBillOneNet_data();
    void salesBillOneNet();
    void salesBillFromChallanOneNet_data();
    void salesBillFromChallanOneNet();

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
    // Raised before each use, so the first document gets 101. The counter is shared by all tests
    // whatever their prefix, and a challan test takes two numbers, one for the challan and one for
    // its bill.
    qint64 m_docNo = 100;
};

void TestBillNets::initTestCase() {
    // The session is opened once for the whole run and not per row, which is why rows need numbers
    // of their own.
    m_session = std::make_unique<testsupport::SampleSession>(kToday);
}

void TestBillNets::cleanupTestCase() {
    m_session.reset();
}

void TestBillNets::chargesLayoutOneNet_data() {
    QTest::addColumn<QStringList>("steps");
    // Qty 3, Amount 100 typed: rate 33.33, amount 99.99.
    QTest::newRow("typed amount") << QStringList{QStringLiteral("line 1 3 amount 100")};
    // A typed 100 over 7 gives rate 14.29 and amount 100.03. The packing rate, octroi value and
    // second addition have three or four decimals, so the check of the stored columns has
    // something to catch.
    QTest::newRow("typed amount, discount, CST, charges")
        << QStringList{QStringLiteral("line 1 7 amount 100 disc 10 CST 2"),
                       QStringLiteral("line 2 3 rate 33.335"), QStringLiteral("box packRate 1.005"),
                       QStringLiteral("box octrVal 11.1149"), QStringLiteral("box add2Rate 0.2549")};
    // Here the values are typed and the rates have to be worked back from them. The line itself is
    // 12.125 x 80.5 = 976.0625, so its amount needs rounding as well.
    QTest::newRow("four-decimal values worked back")
        << QStringList{QStringLiteral("line 4 12.125 rate 80.5"), QStringLiteral("box discVal 24.6150"),
                       QStringLiteral("box etVal 3.3333"),        QStringLiteral("box staxVal 77.7777"),
                       QStringLiteral("box surVal 1.2345"),       QStringLiteral("box loVal 5.555")};
    QTest::newRow("duty and VAT of the bar")
        << QStringList{QStringLiteral("line 1 10 rate 100"), QStringLiteral("duty 12.345"),
                       QStringLiteral("box totRate 1.125"), QStringLiteral("box aoRate 0.5")};
    // The tax is chosen before there are lines. 1000 over 0.333 gives rate 3003.00, and 999.999
    // comes back to 1000.00; 12345.6789 over 250 gives rate 49.38 and amount 12345.00, well away
    // from what was typed.
    QTest::newRow("CST chosen, amounts typed")
        << QStringList{QStringLiteral("tax CST"), QStringLiteral("line 3 0.333 amount 1000"),
                       QStringLiteral("line 5 250 amount 12345.6789")};
    // 1.0003 x 16.50 = 16.50495: Amount 16.50, shown again and printed alike.
    QTest::newRow("four-decimal quantity") << QStringList{QStringLiteral("line 1 1.0003 rate 16.50")};
    // Duty and cess charged on the bill, spread over the register's two rows.
    QTest::newRow("two products, duty and cess")
        << QStringList{QStringLiteral("line 1 7.5 rate 1234.56"), QStringLiteral("line 2 300 rate 11.25"),
                       QStringLiteral("line 1 2.0003 rate 99.99"), QStringLiteral("duty 12.5"),
                       QStringLiteral("box etRate 2")};
    // The seed is part of the row's name, so a failure report shows which draw it came from.
    for (quint32 seed = 1; seed <= 32; ++seed)
        QTest::addRow("random %u", seed) << randomChargesEntry(seed);
}

void TestBillNets::chargesLayoutOneNet() {
    QFETCH(QStringList, steps);
    ChargesInvoice inv;
    InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("TT/");
    h.docNo = ++m_docNo;
    h.docDate = kToday;
    h.actId = 31;
    inv.dueDate = kToday;
    QString failed;
    // A refusal fails the row: the steps are meant to be acceptable entries, and a half-entered
    // bill would test something else.
    if (!enterCharges(inv, steps, &failed)) QFAIL(qPrintable(QStringLiteral("refused: ") + failed));
    // Charges taken off can use up the bill. Such a row is skipped because a zero net would also
    // match the zeros that readElsewhere gives when it finds nothing.
    if (inv.footer.net <= Currency()) QSKIP("the entry nets to nothing");
    // Taken over only after the steps have run, since a "tax" step may have changed the choice.
    h.staxType = int(inv.footer.tax);

    const SaveResult r =
        SaveChargesInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, inv, true);
    QVERIFY2(r.ok, qPrintable(r.message));
    const Currency net = inv.footer.net;
    QString column;
    QVERIFY2(storedWithTwoDecimals(r.spId, &column), qPrintable(column));

    // The bill is loaded into a fresh model, so the comparisons below set the store's figures
    // against those still held in `inv`.
    const std::optional<ChargesStored> shown =
        LoadChargesInvoice(Globals::cnYear, Globals::cnMaster, kCtx, r.spId);
    QVERIFY(shown);
    QCOMPARE(postedNet(shown->ids.file1Id), net);
    QCOMPARE(shown->inv.footer.net, net);
    // The count is compared first: QCOMPARE leaves the function on a difference, so the loop can't
    // index past the end of the shorter list.
    QCOMPARE(shown->inv.lines.size(), inv.lines.size());
    for (int i = 0; i < inv.lines.size(); ++i) {
        QCOMPARE(shown->inv.lines[i].amount, inv.lines[i].amount);
        QCOMPARE(shown->inv.lines[i].total, inv.lines[i].total);
    }
    for (int b = 0; b < FooterBoxCount; ++b)
        QCOMPARE(shown->inv.footer.box[size_t(b)], inv.footer.box[size_t(b)]);
    QCOMPARE(shown->inv.footer.subTot2, inv.footer.subTot2);

    const reports::PurBill p = printed(kPurchaseInvoice, r.spId);
    QCOMPARE(p.net, net);
    // The printed net is also added up from its parts, which catches a print that shows the right
    // net over lines, charges and rounding that don't make it.
    QCOMPARE(p.total + p.chargeTotal + p.roundUp, net);
    QCOMPARE(p.lines.size(), inv.lines.size());
    for (int i = 0; i < inv.lines.size(); ++i) {
        QCOMPARE(p.lines[i].figures.amount, inv.lines[i].amount);
        QCOMPARE(p.lines[i].figures.lineAmount, inv.lines[i].total);
    }
    QCOMPARE(p.duty, inv.footer.excVal);
    QCOMPARE(p.cess, inv.footer.box[BETVal]);

    const ReadElsewhere e = readElsewhere(r.spId);
    QCOMPARE(e.registerNet, net);
    QCOMPARE(e.registerParts, net);
    QCOMPARE(e.billPassing, net);
    QCOMPARE(e.billPassRegister, net);
    QList<qint32> products;
    for (const ChargesLine& l : inv.lines)
        products << l.prdId;
    // Lines of the same product share a register row, so the rows are counted against distinct
    // products and not against lines.
    QCOMPARE(e.exciseRows, productsOf(products));
    // Sharing a duty out can lose a cent: 10.00 in three equal shares of 3.33 makes 9.99. The rows
    // must still add up to exactly the duty of the bill.
    QCOMPARE(e.exciseDuty, inv.footer.excVal);
    QCOMPARE(e.exciseCess, inv.footer.box[BETVal]);
}

void TestBillNets::exciseLayoutOneNet_data() {
    QTest::addColumn<QStringList>("steps");
    // Q x R 249.975 taken whole: DV 62.49, AV 187.49, tax 8.47, amount 220.10.
    QTest::newRow("worked line") << QStringList{
        QStringLiteral("line 1 2.5 99.99 disc 25 ex 12.5 cess 2 hecess 1 tax 4")};
    // The duty step stands between the lines: the first two are changed by it, the third takes the
    // rate on entry and then gets a typed packing value. Product 1 comes twice, so three lines
    // make two register rows.
    QTest::newRow("packing on a four-decimal quantity, two products")
        << QStringList{QStringLiteral("line 1 2.5 45.55 pack 12.5 tax 4"),
                       QStringLiteral("line 2 1.0003 16.50 disc 2 pack 1"),
                       QStringLiteral("duty 12.5"),
                       QStringLiteral("line 1 3.3333 99.99 packVal 16.67 cess 2 hecess 1"),
                       QStringLiteral("add 1.5"),
                       QStringLiteral("lessVal 10")};
    for (quint32 seed = 1; seed <= 32; ++seed)
        QTest::addRow("random %u", seed) << randomExciseEntry(seed);
}

void TestBillNets::exciseLayoutOneNet() {
    QFETCH(QStringList, steps);
    excise::ExciseInvoice inv;
    QString failed;
    if (!enterExcise(inv, steps, &failed)) QFAIL(qPrintable(QStringLiteral("refused: ") + failed));
    // A reference into the model; nothing edits `inv` after this point, so the totals stay those
    // of the finished entry.
    const excise::Totals& t = inv.totals;
    if (t.net <= Currency()) QSKIP("the entry nets to nothing");

    SaveRequest req;
    InvoiceHeader& h = req.doc.header;
    h.docPref = QStringLiteral("TE/");
    h.docNo = ++m_docNo;
    h.docDate = kToday;
    h.actId = 31;
    h.purActId = 3;
    // The supplier's bill number is built from the document number, so it differs from row to row
    // as well.
    h.billNo = QStringLiteral("E/%1").arg(m_docNo);
    h.billDate = kToday;
    // This layout is saved through the general SaveInvoice, so the lines are copied into the
    // request by hand before writeTo adds the rest of the invoice.
    for (const excise::ExciseLine& l : inv.lines)
        req.doc.lines.append(l);
    inv.writeTo(req.doc);
    req.postTds = false;
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
    QVERIFY2(r.ok, qPrintable(r.message));
    const Currency net = t.net;

    const std::optional<excise::StoredExciseInvoice> stored =
        excise::LoadInvoice(Globals::cnYear, kCtx, r.spId);
    QVERIFY(stored);
    QCOMPARE(postedNet(stored->ids.file1Id), net);
    const excise::ExciseInvoice shown = excise::ExciseInvoice::fromStored(*stored);
    QCOMPARE(shown.totals.net, net);
    QCOMPARE(shown.lines.size(), inv.lines.size());
    for (int i = 0; i < inv.lines.size(); ++i) {
        // In the worked line the assessable value is 187.49. Duty at 12.5% is 23.44 and the cesses
        // 0.47 and 0.23, together 211.63; tax at 4% adds 8.47, which makes the amount 220.10.
        QCOMPARE(shown.lines[i].assValue, inv.lines[i].assValue);
        QCOMPARE(shown.lines[i].amount, inv.lines[i].amount);
    }

    const reports::PurBill p = printed(kPurchaseInvoice, r.spId);
    // The request never set a layout of its own, so this shows that the print recognises the
    // excise layout from what was stored.
    QCOMPARE(p.layout, reports::BillLayout::Excise);
    QCOMPARE(p.net, net);
    QCOMPARE(p.total + p.chargeTotal + p.roundUp, net);
    QCOMPARE(p.lines.size(), inv.lines.size());
    for (int i = 0; i < inv.lines.size(); ++i) {
        QCOMPARE(p.lines[i].figures.assessable, inv.lines[i].assValue);
        QCOMPARE(p.lines[i].figures.lineAmount, inv.lines[i].amount);
    }
    QCOMPARE(p.duty, t.duty);
    // This layout keeps two cesses where the charges layout has one box, so they are added before
    // being set against the print's single figure and, below, the register's.
    QCOMPARE(p.cess, t.ecess + t.hecess);

    const ReadElsewhere e = readElsewhere(r.spId);
    QCOMPARE(e.registerNet, net);
    QCOMPARE(e.registerParts, net);
    QCOMPARE(e.billPassing, net);
    QCOMPARE(e.billPassRegister, net);
    QList<qint32> products;
    for (const excise::ExciseLine& l : inv.lines)
        products << l.prdId;
    QCOMPARE(e.exciseRows, productsOf(products));
    QCOMPARE(e.exciseDuty, t.duty);
    QCOMPARE(e.exciseCess, t.ecess + t.hecess);
}

void TestBillNets::salesBillOneNet_data() {
    QTest::addColumn<QStringList>("steps");
    // Qty 7 at 60, an assessable value of 100 typed: rate 14.29, value 100.03.
    QTest::newRow("typed value") << QStringList{QStringLiteral("line 1 7 value 100")};
    QTest::newRow("typed values, four-decimal footer")
        << QStringList{QStringLiteral("line 1 3 value 100"),   QStringLiteral("line 2 12.125 rate 61.355"),
                       QStringLiteral("field totVal 24.6172"), QStringLiteral("field packVal 150.005"),
                       QStringLiteral("field surRate 9.9999"), QStringLiteral("field etRate 2.345")};
    // "cst" stands before the typed C.S.T. value, which would otherwise be skipped. The line's
    // 1000 over 0.333 gives rate 3003.00.
    QTest::newRow("C.S.T. with a typed value")
        << QStringList{QStringLiteral("line 2 0.333 value 1000"), QStringLiteral("cst"),
                       QStringLiteral("field cstVal 13.3333"), QStringLiteral("field etVal 1.115")};
    QTest::newRow("duty of three decimals")
        << QStringList{QStringLiteral("line 1 100 rate 60"), QStringLiteral("duty 16.125"),
                       QStringLiteral("field staxVal 1000.0049")};
    for (quint32 seed = 1; seed <= 24; ++seed)
        QTest::addRow("random %u", seed) << randomSalesEntry(seed);
}

void TestBillNets::salesBillOneNet() {
    QFETCH(QStringList, steps);
    SalesEntry e;
    QString failed;
    if (!enterSales(e, steps, &failed)) QFAIL(qPrintable(QStringLiteral("refused: ") + failed));
    if (e.footer.net <= Currency()) QSKIP("the entry nets to nothing");

    SaveRequest req;
    req.doc = salesDoc(e, ++m_docNo);
    // Sales bills go through the same SaveInvoice as purchases and challans; the layout tells it
    // which kind this is.
    req.layout = InvoiceLayout::SalesBill;
    req.postTds = false;
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
    QVERIFY2(r.ok, qPrintable(r.message));
    const Currency net = e.footer.net;
    QString column;
    QVERIFY2(storedWithTwoDecimals(r.spId, &column), qPrintable(column));

    const std::optional<sales::StoredSalesBill> shown = sales::LoadSalesBill(Globals::cnYear, kCtx, r.spId);
    QVERIFY(shown);
    QCOMPARE(postedNet(shown->ids.file1Id), net);
    QCOMPARE(shown->footer.net, net);
    // The excise is compared besides the net, because two wrong parts could cancel out in the net
    // alone.
    QCOMPARE(shown->footer.excise, e.footer.excise);
    QCOMPARE(shown->lines.size(), e.lines.size());
    for (int i = 0; i < e.lines.size(); ++i) {
        QCOMPARE(shown->lines[i].assVal, e.lines[i].assVal);
        QCOMPARE(shown->lines[i].amount, e.lines[i].amount);
    }

    const reports::PurBill p = printed(kSalesBill, r.spId);
    QCOMPARE(p.net, net);
    QCOMPARE(p.total + p.chargeTotal + p.roundUp, net);
    for (int i = 0; i < e.lines.size(); ++i)
        QCOMPARE(p.lines[i].figures.amount, e.lines[i].amount);
}

void TestBillNets::salesBillFromChallanOneNet_data() {
    QTest::addColumn<QStringList>("challan");
    QTest::addColumn<bool>("byLink");
    const QList<std::pair<const char*, QStringList>> challans{
        {"3 at 10.00, 4 at 12.50", {QStringLiteral("3@10"), QStringLiteral("4@12.50")}},
        {"four-decimal quantities", {QStringLiteral("1.0003@16.50"), QStringLiteral("12.125@61.35")}},
        {"one line", {QStringLiteral("7@14.29")}},
        // 10,049.00 over 9,999: a rate to two places would bill 10,098.99.
        {"large quantity", {QStringLiteral("4999@1.00"), QStringLiteral("5000@1.01")}},
        // The challan shows 16.50 (16.50495 to two places).
        {"four-decimal quantity alone", {QStringLiteral("1.0003@16.50")}},
    };
    // Each challan is billed both ways, because the two routes work differently: by number it
    // becomes one summary line, by link its lines are taken over one by one.
    for (const auto& [name, lines] : challans) {
        QTest::addRow("%s, by DC No", name) << lines << false;
        QTest::addRow("%s, by link", name) << lines << true;
    }
    for (quint32 seed = 1; seed <= 12; ++seed) {
        // The same seed is used for both rows, so both routes are tried on the same challan.
        QTest::addRow("random %u, by DC No", seed) << randomChallan(seed) << false;
        QTest::addRow("random %u, by link", seed) << randomChallan(seed) << true;
    }
}

// A sales bill made from a challan, by its number (one summary line) or by
// the link (the challan's offered lines): posted, shown again and printed
// with one net.
void TestBillNets::salesBillFromChallanOneNet() {
    QFETCH(QStringList, challan);
    QFETCH(bool, byLink);
    const qint32 dcId = saveChallan(challan, ++m_docNo);
    SalesEntry e;
    if (byLink) {
        // The lines as the picker hands them over: the offered quantity and rate.
        const qint32 offer = testsupport::one(QStringLiteral("SELECT min(LnkNew1Id) FROM LnkNew1 WHERE "
                                                             "TrnId = ? AND trim(DocType) = '1'"),
                                              {dcId})
                                 .toInt();
        // min() over no rows yields NULL, which toInt() turns into 0. The check therefore fails
        // when saving the challan offered nothing to link.
        QVERIFY(offer > 0);
        QList<sales::SalesLine> taken;
        for (db::Recordset rs = Globals::cnYear.query(
                 QStringLiteral("SELECT PrdId, Qty, Rate FROM LnkNew2 WHERE LnkNew1Id = ? ORDER BY SrNo"),
                 {offer});
             !rs.eof(); rs.next()) {
            // Only product, unit, quantity and rate are filled in; the amounts are left for
            // takeLinked, as they are what this test is about.
            sales::SalesLine l;
            l.prdId = rs.value(0).toInt();
            l.unitId = 2;
            l.qty = testsupport::cur(rs.value(1));
            l.rate = testsupport::cur(rs.value(2));
            taken << l;
        }
        e.takeLinked(taken);
    } else {
        const std::optional<sales::ChallanToBill> c = sales::ReadChallanToBill(Globals::cnYear, kCtx, dcId);
        QVERIFY(c);
        const sales::ChallanSummary s = sales::SummariseChallan(c->lines);
        // A challan that can't be put into one summary line stops the row here, before a summary
        // without meaning is loaded into the bill.
        QVERIFY(s.ok);
        e.loadChallan(s);
    }
    if (e.footer.net <= Currency()) QSKIP("the entry nets to nothing");
    if (!byLink) {
        // The summary line bills the challan's value as the challan shows it.
        const sales::ChallanContext cc{kCtx.newId, kCtx.oldId, 1, 0, QString(), QStringLiteral("1")};
        const std::optional<sales::StoredChallan> dc =
            sales::LoadChallan(Globals::cnYear, Globals::cnMaster, cc, dcId);
        QVERIFY(dc);
        Currency value;
        for (const sales::ChallanLine& l : dc->doc.lines)
            value += l.amount;
        // For 3 at 10.00 and 4 at 12.50 the challan's value is 80.00, but a rate of 11.43 over 7
        // would bill 80.01. value(0) gives a default line when the list is empty, so that case
        // fails the comparison instead of reading out of range.
        QCOMPARE(e.lines.value(0).amount, value);
        QCOMPARE(e.footer.gross, value);
    }

    SaveRequest req;
    req.doc = salesDoc(e, ++m_docNo);
    // Only a bill made by number names its challan in the header; by link the tag stays 0.
    req.doc.header.grnTag = byLink ? 0 : dcId;
    req.layout = InvoiceLayout::SalesBill;
    req.postTds = false;
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
    QVERIFY2(r.ok, qPrintable(r.message));
    const Currency net = e.footer.net;

    const std::optional<sales::StoredSalesBill> shown = sales::LoadSalesBill(Globals::cnYear, kCtx, r.spId);
    QVERIFY(shown);
    QCOMPARE(postedNet(shown->ids.file1Id), net);
    QCOMPARE(shown->footer.net, net);
    QCOMPARE(shown->lines.size(), e.lines.size());
    for (int i = 0; i < e.lines.size(); ++i)
        QCOMPARE(shown->lines[i].amount, e.lines[i].amount);

    const reports::PurBill p = printed(kSalesBill, r.spId);
    QCOMPARE(p.net, net);
    QCOMPARE(p.total + p.chargeTotal + p.roundUp, net);
    for (int i = 0; i < e.lines.size(); ++i)
        QCOMPARE(p.lines[i].figures.amount, e.lines[i].amount);
    // Of the readings elsewhere only the register's net is compared for these bills.
    QCOMPARE(readElsewhere(r.spId).registerNet, net);
}

// This main makes a QCoreApplication without a GUI, so the tests need no display. The .moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBillNets)
#include "tst_billnets.moc"
