/*
 * Keeps the lines, the footer and the charge chain's state in step while a document is entered. A
 * commit changes a row or a rate, then calcTotals runs the chain given to the constructor over the
 * rows and into the footer. Duty, cess and document sales-tax rates are looked up for the first
 * line, so a change there can alter figures on other lines. Order matters: duty goes onto the
 * lines before they are summed, and cess is settled before the sales-tax lookup that takes
 * SubTotal II. A saved document is the exception, shown from its stored charges without the chain.
 */
#include "orders/DocChargeEntry.h"

#include "orders/LineTaxEntry.h"

#include <stdexcept>

namespace orders {

DocChargeEntry::DocChargeEntry(EntryLookups& lookups, Rounder roundNet, Chain chainOf)
    : OrderEntry(lookups), m_round(std::move(roundNet)), m_chain(std::move(chainOf)) {
    clearLines();
    clearTerms();
}

// The grid keeps at least one row, so code that takes rows.first() or rows.last() afterwards has a
// line to work on.
void DocChargeEntry::clearLines() {
    rows.clear();
    rows.append(OrderLine{});
    renumber();
}

void DocChargeEntry::clearFooter() {
    footer = Footer{};
}

void DocChargeEntry::newDocument() {
    // Steps by two to clear the rates only; the value boxes between them are not touched here, and
    // no chain run follows.
    for (int b = PackRate; b < ChargeBoxCount; b += 2)
        footer.box[b] = Currency();
    chain.reset();
    sttsId = kEnteredDirectly;
    linked = false;
    linkRows = false;
    docTax = DocTax::VAT;
}

// The blank entry row is added before the footer is rebuilt and carries no figures into the sums.
// Calling calcTotals here instead would work the charges out afresh and could replace what was
// stored with the order.
void DocChargeEntry::showDocument(const OrderDoc& doc) {
    rows = doc.lines;
    rows.append(OrderLine{});
    rows.last().srNo = int(rows.size());
    terms = doc.terms;
    terms.append(TermRow{});
    extras = doc.extras;
    footer = doc.footer;
    RebuildStoredFooter(rows, footer);
    chain.reset();
    openQty = doc.header.openQty;
    sttsId = doc.header.sttsId;
    linked = sttsId == kFromLinks;
    linkRows = false;
    docTax = doc.header.staxType;
    docDate = doc.header.docDate;
    actId = doc.header.actId;
}

// A last row without a product already serves as the entry row, so repeated calls do not pile up
// blank rows.
void DocChargeEntry::ensureEntryRow() {
    if (rows.isEmpty() || rows.last().hasProduct()) {
        rows.append(OrderLine{});
        rows.last().srNo = int(rows.size());
    }
}

// Duty, subtotal and total columns fall to the locked default: they are derived from the other
// cells and the document's duty rate. commitText relies on kind 1 to decide which cells go through
// ValidNumberCol.
int DocChargeEntry::columnKind(int col) {
    switch (col) {
    case ColCode:
    case ColRemark:
        return 0;
    case ColQty:
    case ColRate:
    case ColAmount:
    case ColDiscRate:
    case ColDiscVal:
    case ColSTaxRate:
    case ColSTaxVal:
        return 1;
    case ColName:
    case ColUnit:
    case ColTaxType:
        return 2;
    default:
        return 3;
    }
}

GridGate DocChargeEntry::gridKey(int row, int col, QString* message, QString* title) {
    return lineGate(row, col, columns(), columnKind(col), message, title);
}

CellResult DocChargeEntry::commitText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (col == ColCode) return typedProduct(row, text, true);
    if (col == ColRemark) {
        rows[row].remark = text;
        return CellResult::accept();
    }
    // A commit on a list or locked column is accepted without changing anything; a tax type goes
    // through commitTaxType instead.
    if (columnKind(col) != 1) return CellResult::accept();
    return WholeOrNothing(*this, [&] {
        const CellResult r = ValidNumberCol(rows[row], col, Num(text), sttsId == kFromLinks);
        if (r.accepted) calcTotals();
        return r;
    });
}

void DocChargeEntry::fillFromProduct(int row, const ProductInfo& p) {
    OrderLine& l = rows[row];
    const Currency baseBefore = l.amount - l.discVal;
    const Currency subBefore = l.subTotal;
    l.prdId = p.prdId;
    l.prdCode = p.code;
    l.prdName = p.name;
    l.unitId = p.unitId;
    l.unitName = p.unitName;

    // The order's duty rate follows the product of the first line.
    setDutyRate(firstLineTax(baseBefore, 1));
    // Fetched again because setDutyRate works through rows. It also returns early while the gross
    // is zero, leaving the lines alone, so this line must take the duty rate here.
    OrderLine& line = rows[row];
    line.edRate = footer.dutyRate;

    if (openQty) {
        line.open = true;
        line.qty = Currency();
        line.taxType = QStringLiteral("LST");
        line.staxRate = R2(m_lookups->prdTax(p.prdId, docDate, subBefore, 2));
    } else {
        line.open = false;
        line.qty = Currency(1);
        line.rate = R2(m_lookups->prdRate(docDate, p.prdId, actId));
        // Rate 200.00 with 10% discount, 8% duty and 4% tax gives discount 20.00, duty 14.40,
        // subtotal 180.00, tax 7.20 and total 187.20. Duty stays in its own column and is not part
        // of the line total.
        line.amount = MulDiv2(line.rate, line.qty, Currency(1));
        line.discVal = PercentOf(line.amount, line.discRate);
        line.edVal = PercentOf(line.amount - line.discVal, line.edRate);
        line.subTotal = R2(line.amount - line.discVal);
        line.taxType = QStringLiteral("LST");
        line.staxRate = R2(m_lookups->prdTax(p.prdId, docDate, line.subTotal, 2));
        line.staxVal = PercentOf(line.subTotal, line.staxRate);
        line.total = R2(line.amount - line.discVal + line.staxVal);
    }
    // The chain runs first because the cess lookup that follows takes footer.gross, which must
    // already include this line.
    calcTotals();
    cessAndTaxFromFirstLine();
    ensureEntryRow();
}

// The chain runs between the two lookups so that subTot2 is worked out under the new cess rate
// before the sales-tax lookup takes it. Each rate is also stored in lastVal, which keeps the
// remembered value equal to the box.
void DocChargeEntry::cessAndTaxFromFirstLine() {
    footer.box[ETRate] = firstLineTax(footer.gross, 7);
    chain.lastVal[ETRate] = footer.box[ETRate];
    calcTotals();
    if (docTaxFromFirstLine()) calcTotals();
}

// Sets the rate only; the caller must run the chain afterwards.
bool DocChargeEntry::docTaxFromFirstLine() {
    if (docTax == DocTax::None) return false;
    footer.box[STaxRate] = firstLineTax(footer.subTot2, TaxIdOf(docTax));
    chain.lastVal[STaxRate] = footer.box[STaxRate];
    return true;
}

CellResult DocChargeEntry::commitTaxType(int row, const QString& type) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    return WholeOrNothing(*this, [&] {
        OrderLine& l = rows[row];
        l.taxType = type;
        const int taxId = LineTaxId(type);
        // A type without a tax id changes only the text: rate, tax and total stay, so the chain
        // need not run.
        if (!taxId) return CellResult::accept();
        l.staxRate = R2(m_lookups->prdTax(l.prdId, docDate, l.subTotal, taxId));
        l.staxVal = PercentOf(l.subTotal, l.staxRate);
        l.total = R2(l.amount - l.discVal + l.staxVal);
        calcTotals();
        return CellResult::accept();
    });
}

CellResult DocChargeEntry::rowCheck(int row) const {
    return LineRowCheck(rows, row);
}

CellResult DocChargeEntry::deleteRow(int row) {
    if (row < 0 || row >= rows.size()) return CellResult::accept();
    // The rates' lookups may fail: the line then stays.
    return KeepOnThrow(*this, [&] {
        // The old rates are noted before the row goes, since the note compares them with the new
        // ones.
        const qint32 firstBefore = rows.first().prdId;
        const Currency dutyBefore = footer.dutyRate;
        const Currency cessBefore = footer.box[ETRate];
        const Currency taxBefore = footer.box[STaxRate];
        rows.removeAt(row);
        if (rows.isEmpty()) rows.append(OrderLine{});
        renumber();
        chain.editFld = -1;
        calcTotals();
        const OrderLine& first = rows.first();
        if (first.prdId == firstBefore) return CellResult::accept();
        // Another product first: its rates, as when it is entered.
        setDutyRate(firstLineTax(first.amount - first.discVal, 1));
        cessAndTaxFromFirstLine();
        return CellResult::acceptWithNote(
            RatesFollowNote({{QStringLiteral("duty"), dutyBefore, footer.dutyRate},
                             {QStringLiteral("education cess"), cessBefore, footer.box[ETRate]},
                             {QStringLiteral("sales tax"), taxBefore, footer.box[STaxRate]}},
                            rows.first().hasProduct()));
    });
}

bool DocChargeEntry::ChkDupProduct(qint32 prdId, int row, QString* message) const {
    for (int i = 0; i < rows.size(); ++i) {
        // The row being edited is skipped, so entering its own product again is not a duplicate.
        if (i != row && rows[i].prdId == prdId) {
            if (message) *message = QStringLiteral("This product is already selected!");
            return true;
        }
    }
    return false;
}

bool DocChargeEntry::showGrid(const QList<PickedLine>& picked) {
    return KeepOnThrow(*this, [&] { return takePicked(picked); });
}

bool DocChargeEntry::takePicked(const QList<PickedLine>& picked) {
    // The old lines go even when nothing is ticked; the result is then one blank row, zero line
    // sums and false, with the link flags unchanged.
    rows.clear();
    bool took = false;
    for (const PickedLine& p : picked) {
        if (!p.picked) continue;
        took = true;
        linkRows = true;
        linked = true;
        const OrderLine l = LineFromPicked(p, *m_lookups);
        rows.append(l);
        renumber();

        // The lookup is made for the first line but with this line's amount, so the document's
        // duty rate is set anew for each picked line. Any chain run in here sees a line still
        // being filled; the calcTotals after the loop gives the final figures.
        setDutyRate(firstLineTax(l.amount, 1));
        OrderLine& line = rows.last();
        line.edRate = footer.dutyRate;
        line.edVal = PercentOf(line.amount, line.edRate);
        line.taxType = QStringLiteral("LST");
        line.discRate = Currency();
        line.discVal = Currency();
        // With the discount cleared the subtotal equals the amount: 500.00 at 4% tax gives 20.00
        // and a total of 520.00.
        line.subTotal = line.amount;
        line.staxRate = R2(m_lookups->prdTax(line.prdId, docDate, line.subTotal, 2));
        line.staxVal = PercentOf(line.subTotal, line.staxRate);
        line.total = R2(line.amount + line.staxVal);
    }
    rows.append(OrderLine{});
    renumber();
    // Without this the chain would run the block of a charge box typed into earlier.
    chain.editFld = -1;
    calcTotals();
    return took;
}

CellResult DocChargeEntry::setOpenQuantity(bool open) {
    return WholeOrNothing(*this, [&] {
        openQty = open;
        chain.editFld = -1;
        for (int i = 0; i < filledRows(); ++i)
            SetLineOpen(rows[i], open);
        calcTotals();
        return CellResult::accept();
    });
}

void DocChargeEntry::applyDutyToLines() {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].hasProduct()) ApplyDutyRate(rows[i], footer.dutyRate);
}

// With a zero gross the rate is only held in the footer, and lines entered later pick it up from
// there. Otherwise the lines must change before calcTotals sums them.
void DocChargeEntry::setDutyRate(const Currency& rate) {
    footer.dutyRate = rate;
    if (footer.gross.isZero()) return;
    applyDutyToLines();
    chain.editFld = -1;
    calcTotals();
}

CellResult DocChargeEntry::dutyRateChanged(const Currency& rate) {
    return WholeOrNothing(*this, [&] {
        setDutyRate(rate);
        return CellResult::accept();
    });
}

// The totals are worked out even if the rate is already at two places. A rate of 8.125 becomes
// 8.13, which differs and so goes onto the lines again; 8.50 does not.
CellResult DocChargeEntry::dutyRateLeft() {
    return WholeOrNothing(*this, [&] {
        calcTotals();
        // Shown again with two decimals: a changed text is a change of the rate.
        if (R2(footer.dutyRate) != footer.dutyRate) setDutyRate(R2(footer.dutyRate));
        return CellResult::accept();
    });
}

CellResult DocChargeEntry::docTaxChanged(DocTax tax) {
    return WholeOrNothing(*this, [&] {
        // Must be set before the lookup, which reads docTax to choose the tax id. With no document
        // tax the rate box keeps its figure, and the chain still runs.
        docTax = tax;
        chain.editFld = -1;
        docTaxFromFirstLine();
        calcTotals();
        return CellResult::accept();
    });
}

quint32 DocChargeEntry::boxChanged(int box, const Currency& value, bool leaving) {
    if (box < 0 || box >= ChargeBoxCount) return 0;
    return KeepOnThrow(*this, [&] {
        // Leaving shows the box again with two decimals: the chain works on
        // that figure, and rewriting a longer one is a change like any other.
        const Currency figure = leaving ? R2(value) : value;
        // Stored before BoxChanged so that the chain, if it runs, reads the new figure from the
        // footer. While typing the figure is kept as entered; on leaving, 2.345 becomes 2.35.
        footer.box[box] = figure;
        quint32 written = 0;
        if (BoxChanged(chain, footer, box, figure, leaving)) written = calcTotals();
        // Reported even when the chain did not run, so the caller knows to show the box again with
        // its rounded figure.
        if (leaving) written |= BoxBit(box);
        return written;
    });
}

// Even boxes are rates and can be typed at any time. Odd boxes are values, which need a base to
// work a rate back from: with a gross of 0 the packing value takes no keys.
bool DocChargeEntry::boxTakesKeys(int box) const {
    if (box % 2 == 0) return true;
    return !BoxBase(footer, box).isZero();
}

quint32 DocChargeEntry::calcTotals() {
    return m_chain(rows, footer, chain, m_round);
}

const LineColumns& DocChargeEntry::columns() const {
    // Built once on first use and shared by all entries, so it must hold nothing that depends on
    // one document. A column added to LineCol needs its place here too.
    static const LineColumns c = [] {
        LineColumns k;
        k.count = LineColCount;
        k.srNo = ColSrNo;
        k.code = ColCode;
        k.name = ColName;
        k.unit = ColUnit;
        k.qty = ColQty;
        k.rate = ColRate;
        k.amount = ColAmount;
        k.discRate = ColDiscRate;
        k.discVal = ColDiscVal;
        k.edRate = ColEDRate;
        k.edVal = ColEDVal;
        k.subTotal = ColSubTotal;
        k.taxType = ColTaxType;
        k.staxRate = ColSTaxRate;
        k.staxVal = ColSTaxVal;
        k.total = ColTotal;
        k.unitId = ColUnitId;
        k.prdId = ColPrdId;
        k.lnkNew2Id = ColLnkNew2Id;
        k.lnkNew1Id = ColLnkNew1Id;
        k.pendQty = ColPendQty;
        k.remark = ColRemark;
        return k;
    }();
    return c;
}

void DocChargeEntry::lineEditStarts() {
    chain.editFld = -1;
}

CellResult DocChargeEntry::whole(const std::function<CellResult()>& change) {
    return WholeOrNothing(*this, change);
}

void DocChargeEntry::deleteTermRow(int row) {
    // Checked before anything else, so a row out of range neither drops the edited field nor runs
    // the chain.
    if (row < 0 || row >= terms.size()) return;
    TermsEntry::deleteTermRow(row);
    chain.editFld = -1;
    calcTotals();
}

} // namespace orders
