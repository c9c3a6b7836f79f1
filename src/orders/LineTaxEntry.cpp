/*
 * Holds a purchase order whose lines carry their own taxes and keeps its figures in step with what
 * is typed. A number goes through the linetax column routines, a product through typedProduct and
 * fillFromProduct, and calcTotals then sums the lines and works out the header's education tax.
 * That tax is a rate and a value, and the shared eduTax.mode says which drives the other, so it
 * must be right before calcTotals runs. Changes that touch several fields run inside
 * WholeOrNothing or KeepOnThrow.
 */
#include "orders/LineTaxEntry.h"

#include <QScopeGuard>

#include <stdexcept>

namespace orders {

namespace {

// Built once, on the first call, so the reference handed out stays valid. A column added to
// linetax::Col has to be mapped here too.
const LineColumns& lineTaxColumns() {
    static const LineColumns c = [] {
        LineColumns k;
        k.count = linetax::ColCount;
        k.srNo = linetax::ColSrNo;
        k.code = linetax::ColCode;
        k.name = linetax::ColName;
        k.unit = linetax::ColUnit;
        k.qty = linetax::ColQty;
        k.rate = linetax::ColRate;
        k.amount = linetax::ColAmount;
        k.discRate = linetax::ColDiscRate;
        k.discVal = linetax::ColDiscVal;
        k.edRate = linetax::ColEDRate;
        k.edVal = linetax::ColEDVal;
        k.subTotal = linetax::ColSubTotal;
        k.cessRate = linetax::ColCessRate;
        k.cessVal = linetax::ColCessVal;
        k.pack = linetax::ColPack;
        k.taxType = linetax::ColTaxType;
        k.staxRate = linetax::ColSTaxRate;
        k.staxVal = linetax::ColSTaxVal;
        k.total = linetax::ColTotal;
        k.unitId = linetax::ColUnitId;
        k.prdId = linetax::ColPrdId;
        k.lnkNew2Id = linetax::ColLnkNew2Id;
        k.lnkNew1Id = linetax::ColLnkNew1Id;
        k.pendQty = linetax::ColPendQty;
        k.remark = linetax::ColRemark;
        return k;
    }();
    return c;
}

} // namespace

LineTaxEntry::LineTaxEntry(EntryLookups& lookups) : OrderEntry(lookups) {
    clearLines();
}

// The totals are reset directly and not through calcTotals, which would also rework eduTax; the
// education tax is left for newDocument.
void LineTaxEntry::clearLines() {
    rows.clear();
    rows.append(OrderLine{});
    renumber();
    totals = linetax::Totals{};
}

// Rows, totals, openQty, docDate and actId are not touched here; clearing the lines is a separate
// call to clearLines.
void LineTaxEntry::newDocument() {
    sttsId = kEnteredDirectly;
    linked = false;
    linkRows = false;
    eduTax = linetax::EduTax{};
}

void LineTaxEntry::showDocument(const OrderDoc& doc) {
    rows = doc.lines;
    for (OrderLine& l : rows)
        linetax::DisplayLine(l);
    rows.append(OrderLine{});
    renumber();
    terms = doc.terms;
    terms.append(TermRow{});
    extras = doc.extras;
    openQty = doc.header.openQty;
    sttsId = doc.header.sttsId;
    linked = sttsId == kFromLinks;
    linkRows = false;
    docDate = doc.header.docDate;
    actId = doc.header.actId;
    eduTax = linetax::EduTax{};
    eduTax.rate = doc.footer.box[ETRate];
    eduTax.value = doc.footer.box[ETVal];
    eduTax.mode = 1; // show the stored pair as it is
    calcTotals();
    // Mode 1 held the stored value during the sum above. From here the rate drives again, so the
    // next change to the lines works the value out from the new duty total.
    eduTax.mode = -1;
}

void LineTaxEntry::ensureEntryRow() {
    if (rows.isEmpty() || rows.last().hasProduct()) rows.append(OrderLine{});
    renumber();
}

// The routines below read `col` in this entry's own layout, whatever columns() a
// subclass shows.
GridGate LineTaxEntry::gridKey(int row, int col, QString* message, QString* title) {
    return lineGate(row, col, lineTaxColumns(), linetax::ColumnKind(col), message, title);
}

void LineTaxEntry::lineEditStarts() {
    eduTax.mode = -1;
}

CellResult LineTaxEntry::whole(const std::function<CellResult()>& change) {
    return WholeOrNothing(*this, change);
}

CellResult LineTaxEntry::commitText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (col == linetax::ColCode) return typedProduct(row, text, true);
    if (col == linetax::ColRemark) {
        rows[row].remark = text;
        return CellResult::accept();
    }
    if (linetax::ColumnKind(col) != 1) return CellResult::accept();
    // The cell and the totals change as one unit. The cap by pending quantity is switched on by
    // sttsId, not by linked or linkRows.
    return WholeOrNothing(*this, [&] {
        const CellResult r =
            linetax::ValidNumberCol(rows[row], col, Num(text), sttsId == kFromLinks, dutyFollows);
        if (r.accepted) calcTotals();
        return r;
    });
}

CellResult LineTaxEntry::commitProductName(int row, const QString& name, bool byEnter) {
    m_path = byEnter ? ProductPath::NameEnter : ProductPath::NameLeft;
    // Puts the path back even when a lookup throws. commitText relies on finding Code here; a
    // leftover name path would make the next typed code look up cess, and perhaps its rate, as a
    // name does.
    const auto reset = qScopeGuard([this] { m_path = ProductPath::Code; });
    return typedProduct(row, name, false);
}

void LineTaxEntry::fillFromProduct(int row, const ProductInfo& p) {
    OrderLine& l = rows[row];
    l.prdId = p.prdId;
    l.prdCode = p.code;
    l.prdName = p.name;
    l.unitId = p.unitId;
    l.unitName = p.unitName;
    // Leaving the name cell takes the rate from purchaseRate; Enter on it, or a typed code, takes
    // it from prdRate.
    const bool nameLeft = m_path == ProductPath::NameLeft;
    // A product typed by code keeps the line's education cess percent.
    const bool cessLookedUp = m_path != ProductPath::Code;
    if (!openQty || !keepsOpenLineRate())
        l.rate = R2(nameLeft ? m_lookups->purchaseRate(docDate, p.prdId, actId)
                             : m_lookups->prdRate(docDate, p.prdId, actId));
    l.taxType = QStringLiteral("LST");
    if (openQty) {
        // Clears the figures but keeps the percents. The lookups below pass a zero base, as an
        // open line has no amount, and their percents wait for setOpenQuantity(false).
        linetax::SetLineOpen(l, true);
        l.edRate = R2(m_lookups->prdTax(p.prdId, docDate, Currency(), 1));
        l.staxRate = R2(m_lookups->prdTax(p.prdId, docDate, Currency(), 2));
        if (cessLookedUp)
            l.cessRate = lineCess ? R2(m_lookups->prdTax(p.prdId, docDate, Currency(), 7)) : Currency();
    } else {
        l.open = false;
        l.qty = Currency(1);
        l.amount = R2(l.rate);
        l.discVal = PercentOf(l.amount, l.discRate);
        if (looksUpDuty()) l.edRate = R2(m_lookups->prdTax(p.prdId, docDate, l.amount - l.discVal, 1));
        // SubTotal is worked twice. The cess lookup needs one as its base and must come before
        // DutyStep, which uses cessRate; the sales-tax lookup needs the one that holds the new
        // duty. On an empty row with rate 500 and 10% duty followed, the second is 550.00.
        linetax::SubTotalStep(l);
        if (cessLookedUp)
            l.cessRate = lineCess ? R2(m_lookups->prdTax(p.prdId, docDate, l.subTotal, 7)) : Currency();
        linetax::DutyStep(l, dutyFollows);
        linetax::SubTotalStep(l);
        l.staxRate = R2(m_lookups->prdTax(p.prdId, docDate, l.subTotal, 2));
        linetax::RuleA(l);
    }
    // May append to rows and so move them in memory: `l` must not be used after this.
    ensureEntryRow();
    eduTaxFromFirstLine();
}

void LineTaxEntry::eduTaxFromFirstLine() {
    // The rate lookup takes the net as its base, so the totals come first; the second calcTotals
    // works the value from the new rate. The net holds no education tax, so it does not shift
    // between the two.
    calcTotals();
    // The header's education tax follows the first line's product; none without a line.
    eduTax.rate = firstLineTax(totals.net, 7);
    eduTax.mode = -1;
    calcTotals();
}

CellResult LineTaxEntry::commitTaxType(int row, const QString& type) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    return WholeOrNothing(*this, [&] {
        OrderLine& l = rows[row];
        l.taxType = type.trimmed().toUpper();
        const int taxId = LineTaxId(type);
        // A type without a tax id keeps its name on the line and leaves the percent, tax and
        // totals as they were.
        if (!taxId) return CellResult::accept();
        linetax::ApplyTaxRate(l, m_lookups->prdTax(l.prdId, docDate, l.subTotal, taxId));
        calcTotals();
        return CellResult::accept();
    });
}

CellResult LineTaxEntry::rowCheck(int row) const {
    return LineRowCheck(rows, row);
}

CellResult LineTaxEntry::deleteRow(int row) {
    if (row < 0 || row >= rows.size()) return CellResult::accept();
    // The rate's lookup may fail: the line then stays.
    return KeepOnThrow(*this, [&] {
        const qint32 firstBefore = rows.first().prdId;
        const Currency rateBefore = eduTax.rate;
        rows.removeAt(row);
        if (rows.isEmpty()) rows.append(OrderLine{});
        renumber();
        eduTax.mode = -1; // the rate drives the value
        // Compares products, not rows. With lines A and B, deleting B keeps the rate, and deleting
        // A looks it up for B; if both hold the same product, deleting the first also keeps it.
        if (rows.first().prdId == firstBefore) {
            calcTotals();
            return CellResult::accept();
        }
        eduTaxFromFirstLine();
        return CellResult::acceptWithNote(RatesFollowNote(
            {{QStringLiteral("education cess"), rateBefore, eduTax.rate}}, rows.first().hasProduct()));
    });
}

OrderLine LineFromPicked(const PickedLine& p, EntryLookups& lookups) {
    OrderLine l;
    l.prdId = p.prdId;
    if (const std::optional<ProductInfo> info = lookups.productById(p.prdId)) {
        l.prdCode = info->code;
        l.prdName = info->name;
        l.unitId = info->unitId;
        l.unitName = info->unitName;
    }
    l.qty = p.pendQty;
    // The full pending quantity is both the starting quantity and the cap ValidColQty checks
    // later. A rate that rounds to zero becomes 1, so 0.004 on quantity 12 gives amount 12.00.
    l.pendQty = p.pendQty;
    l.rate = R2(p.rate).isZero() ? Currency(1) : R2(p.rate);
    l.amount = MulDiv2(l.qty, l.rate, Currency(1));
    l.lnkNew2Id = p.lnkNew2Id;
    l.lnkNew1Id = p.lnkNew1Id;
    return l;
}

bool LineTaxEntry::showGrid(const QList<PickedLine>& picked) {
    // Lines are built apart from rows because the lookups may throw; until they are complete the
    // entry keeps its old lines. With nothing ticked it stays unchanged too.
    QList<OrderLine> taken;
    for (const PickedLine& p : picked) {
        if (!p.picked) continue;
        OrderLine l = LineFromPicked(p, *m_lookups);
        pickedDuty(l);
        linetax::SubTotalStep(l);
        l.taxType = QStringLiteral("LST");
        l.staxRate = R2(m_lookups->prdTax(l.prdId, docDate, l.subTotal, 2));
        linetax::RuleA(l);
        taken.append(l);
    }
    if (taken.isEmpty()) return false;
    KeepOnThrow(*this, [&] {
        rows = taken;
        rows.append(OrderLine{});
        renumber();
        linkRows = true;
        linked = true;
        calcTotals();
    });
    return true;
}

CellResult LineTaxEntry::setOpenQuantity(bool open) {
    return WholeOrNothing(*this, [&] {
        openQty = open;
        eduTax.mode = -1;
        // Stops before the entry row. Turning open off sets each product line to quantity 1,
        // whatever it held before.
        for (int i = 0; i < entryRow(); ++i)
            if (rows[i].hasProduct()) linetax::SetLineOpen(rows[i], open);
        calcTotals();
        return CellResult::accept();
    });
}

void LineTaxEntry::calcTotals() {
    totals = linetax::SumLines(lines());
    linetax::ApplyEduTax(eduTax, totals.duty);
}

OrderDoc LineTaxEntry::document(const OrderHeader& header) const {
    OrderDoc doc;
    // The caller's header supplies the remaining fields, such as date and vendor; the three set
    // below come from this entry. The document tax is None because sales tax sits on the lines.
    doc.header = header;
    doc.header.openQty = openQty;
    doc.header.sttsId = sttsId;
    doc.header.staxType = DocTax::None;
    doc.lines = lines();
    for (int i = 0; i < doc.lines.size(); ++i)
        doc.lines[i].srNo = i + 1;
    doc.terms = filledTerms();
    doc.extras = extras;
    doc.footer.net = totals.net;
    doc.footer.box[ETRate] = eduTax.rate;
    doc.footer.box[ETVal] = eduTax.value;
    return doc;
}

const LineColumns& LineTaxEntry::columns() const {
    return lineTaxColumns();
}

} // namespace orders
