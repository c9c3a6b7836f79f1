/*
 * Keeps the rows, totals and hidden education tax of a purchase order in step while it is edited,
 * filled from links, loaded or saved. An edit first passes gridKey, which decides whether the cell
 * may open, then one of the commit routines, which changes the row and runs calcTotals where money
 * is affected. The last row is the entry row; lines() leaves it out, so totals and the saved
 * document cover only the rows above it. Terms and extra fields live in `side`, which gets a copy
 * of the rows only when checkBeforeSave runs.
 */
#include "orders/PoEntry.h"

#include <stdexcept>

namespace orders {

namespace {

const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");
const QString kInformative = QStringLiteral("Informative message");

QString twoLines(const QString& a, const QString& b) { return a + QLatin1Char('\n') + b; }

CellResult tooLarge() { return CellResult::refuse(QStringLiteral("The number is too large."), kValidation); }

// Gives the tax id that prdTax expects for a typed tax type: " lst " gives 2, "CST" gives 3. 0
// means there is no rate to look up.
int taxIdOfType(const QString& type) {
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("LST")) return 2;
    if (t == QLatin1String("CST")) return 3;
    return 0;
}

} // namespace

// `side` gets a function that hands the net back unchanged. `lookups` is kept by reference, so it
// must outlive this entry.
PoEntry::PoEntry(KmvLookups& lookups)
    : side(lookups, [](const Currency& net) { return net; }), m_lookups(lookups) {
    clearLines();
}

void PoEntry::clearLines() {
    rows.clear();
    rows.append(OrderLine{});
    renumber();
    totals = po::Totals{};
}

void PoEntry::newDocument() {
    sttsId = kEnteredDirectly;
    linked = false;
    linkRows = false;
    eduTax = po::EduTax{};
}

// Replaces the rows, terms and extras with the stored ones and adds an empty row to the lines and
// terms for new input.
void PoEntry::showDocument(const OrderDoc& doc) {
    rows = doc.lines;
    for (OrderLine& l : rows) po::DisplayLine(l);
    rows.append(OrderLine{});
    renumber();
    side.terms = doc.terms;
    side.terms.append(TermRow{});
    side.extras = doc.extras;
    openQty = doc.header.openQty;
    sttsId = doc.header.sttsId;
    // An order stored as made from links gets the link restrictions of gridKey back, while
    // linkRows stays false because only showGrid sets it.
    linked = sttsId == kFromLinks;
    linkRows = false;
    docDate = doc.header.docDate;
    actId = doc.header.actId;
    eduTax = po::EduTax{};
    eduTax.rate = doc.footer.box[ETRate];
    eduTax.value = doc.footer.box[ETVal];
    eduTax.mode = 1; // show the stored pair as it is
    calcTotals();
    // Reset only after calcTotals, so the mode that keeps the stored pair covers this one
    // calculation and later ones run with -1.
    eduTax.mode = -1;
}

void PoEntry::renumber() {
    for (int i = 0; i < rows.size(); ++i) rows[i].srNo = i + 1;
}

void PoEntry::ensureEntryRow() {
    if (rows.isEmpty() || rows.last().hasProduct()) rows.append(OrderLine{});
    renumber();
}

// ------------------------------------------------------------- grid

GridGate PoEntry::gridKey(int row, int col, QString* message, QString* title) {
    if (row < 0 || row >= rows.size()) return GridGate::Ignore;
    const OrderLine& l = rows[row];
    if (openQty && col == po::ColQty) return GridGate::Ignore;
    if (linked && (col == po::ColCode || col == po::ColName || col == po::ColAmount)) return GridGate::Ignore;
    // Locked columns are ignored silently, before the checks below can show a message for a cell
    // that would not open anyway.
    if (po::ColumnKind(col) == 3) return GridGate::Ignore;
    auto refuse = [&](const QString& m, const QString& t) {
        if (message) *message = m;
        if (title) *title = t;
        return GridGate::Message;
    };
    // Cells are filled from left to right: product, quantity, tax type. The comparisons rely on
    // the numeric order of the column constants, so moving a column changes what must be given
    // first.
    if (col > po::ColName && !l.hasProduct())
        return refuse(QStringLiteral("Please select the product first."), kValidationLower);
    if (col > po::ColQty && !l.qtyGiven()) return refuse(QStringLiteral("Please enter quantity of product."), kValidation);
    if (col > po::ColTaxType && l.taxType.trimmed().isEmpty())
        return refuse(QStringLiteral("Please select Tax Type"), kValidation);
    // Set before the last gates, so even a key that ends in Ignore or AskPassword below leaves the
    // mode at -1.
    eduTax.mode = -1;
    if (l.open && (col == po::ColAmount || col == po::ColDiscVal || col == po::ColEDVal || col == po::ColCessVal ||
                   col == po::ColSTaxVal))
        return GridGate::Ignore;
    if (linked && col == po::ColRate) return GridGate::AskPassword;
    switch (po::ColumnKind(col)) {
    case 2: return GridGate::OpenList;
    case 1: return GridGate::OpenNumber;
    default: return GridGate::OpenText;
    }
}

CellResult PoEntry::commitText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (col == po::ColCode) {
        if (text.trimmed().isEmpty()) {
            clearProduct(row);
            return CellResult::accept();
        }
        const std::optional<ProductInfo> p = m_lookups.productByCode(text);
        if (!p || p->prdId < 1)
            return CellResult::refuse(QStringLiteral("There is no product with this code!"), kValidationLower);
        fillFromProduct(row, *p);
        // Puts the code as typed over the master's code that fillFromProduct has just written.
        rows[row].prdCode = text;
        return CellResult::accept();
    }
    if (col == po::ColRemark) {
        rows[row].remark = text;
        return CellResult::accept();
    }
    if (po::ColumnKind(col) != 1) return CellResult::accept();
    // Works on a copy, so a refusal or an exception in ValidNumberCol leaves the grid row
    // untouched.
    OrderLine line = rows[row];
    CellResult r;
    try {
        r = po::ValidNumberCol(line, col, Num(text), sttsId == kFromLinks, dutyFollows);
        if (!r.accepted) return r;
        const OrderLine before = rows[row];
        rows[row] = line;
        // The new value may fit the line and still make the totals fail. The old row is then put
        // back and summed again before the exception goes on to the outer handler, which reports
        // the number as too large.
        try {
            calcTotals();
        } catch (const std::exception&) {
            rows[row] = before;
            calcTotals();
            throw;
        }
    } catch (const std::exception&) {
        return tooLarge();
    }
    return r;
}

CellResult PoEntry::commitProductName(int row, const QString& name) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (name.trimmed().isEmpty()) {
        clearProduct(row);
        return CellResult::accept();
    }
    const std::optional<ProductInfo> p = m_lookups.productByName(name);
    if (!p || p->prdId < 1)
        return CellResult::refuse(twoLines(QStringLiteral("The following product not found in master."), name),
                                  kInformative);
    fillFromProduct(row, *p);
    rows[row].prdName = name;
    rows[row].prdCode = p->code;
    return CellResult::accept();
}

// Above the entry row, a line without a product is removed whole. The entry row itself must stay,
// so only its product fields are emptied.
void PoEntry::clearProduct(int row) {
    if (row < 0 || row >= rows.size()) return;
    OrderLine& l = rows[row];
    l.prdId = 0;
    l.prdCode.clear();
    l.prdName.clear();
    if (row != entryRow()) {
        deleteRow(row);
        return;
    }
    calcTotals();
}

// Fills a row with the product's defaults. The order matters, because each tax rate is looked up
// on an amount the earlier steps have produced.
void PoEntry::fillFromProduct(int row, const ProductInfo& p) {
    OrderLine& l = rows[row];
    l.prdId = p.prdId;
    l.prdCode = p.code;
    l.prdName = p.name;
    l.unitId = p.unitId;
    l.unitName = p.unitName;
    l.rate = R2(m_lookups.prdRate(docDate, p.prdId, actId));
    l.taxType = QStringLiteral("LST");
    // An open line has no quantity to build an amount from, so its rates are looked up on a zero
    // amount.
    if (openQty) {
        po::SetLineOpen(l, true);
        l.edRate = R2(m_lookups.prdTax(p.prdId, docDate, Currency(), 1));
        l.staxRate = R2(m_lookups.prdTax(p.prdId, docDate, Currency(), 2));
        l.cessRate = R2(m_lookups.prdTax(p.prdId, docDate, Currency(), 7));
    } else {
        l.open = false;
        l.qty = Currency(1);
        l.amount = R2(l.rate);
        l.discVal = PercentOf(l.amount, l.discRate);
        // The duty rate is looked up on the amount after discount: a rate of 250 at quantity 1
        // with a discVal of 25 asks for 225.
        l.edRate = R2(m_lookups.prdTax(p.prdId, docDate, l.amount - l.discVal, 1));
        po::SubTotalStep(l);
        l.cessRate = R2(m_lookups.prdTax(p.prdId, docDate, l.subTotal, 7));
        po::DutyStep(l, dutyFollows);
        // Run again after DutyStep, because the sales tax lookup below reads l.subTotal.
        po::SubTotalStep(l);
        l.staxRate = R2(m_lookups.prdTax(p.prdId, docDate, l.subTotal, 2));
        po::RuleA(l);
    }
    // This may append to `rows` and move its storage, so `l` must not be used from here on.
    ensureEntryRow();
    // The totals are calculated twice: the education tax lookup needs the new net, and the second
    // run applies the rate it finds.
    calcTotals();
    // The header's education tax follows the first line's product.
    eduTax.rate = R2(m_lookups.prdTax(rows.first().prdId, docDate, totals.net, 7));
    eduTax.mode = -1;
    calcTotals();
}

CellResult PoEntry::commitUnit(int row, const QString& name) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    OrderLine& l = rows[row];
    if (name.trimmed().isEmpty()) {
        l.unitName.clear();
        l.unitId = 0;
        return CellResult::accept();
    }
    const std::optional<NamedId> u = m_lookups.unitByName(name);
    if (!u) return CellResult::refuse(twoLines(QStringLiteral("The following Unit not found in master."), name), kInformative);
    // Prefers the master's spelling and falls back on the typed name when the lookup returns none.
    l.unitName = u->name.isEmpty() ? name : u->name;
    l.unitId = u->id;
    return CellResult::accept();
}

void PoEntry::commitTaxType(int row, const QString& type) {
    if (row < 0 || row >= rows.size()) return;
    OrderLine& l = rows[row];
    l.taxType = type.trimmed().toUpper();
    const int taxId = taxIdOfType(type);
    // An unknown type stays on the line in upper case, but the rate and totals are left as they
    // were.
    if (!taxId) return;
    po::ApplyTaxRate(l, m_lookups.prdTax(l.prdId, docDate, l.subTotal, taxId));
    calcTotals();
}

CellResult PoEntry::rowCheck(int row) const { return LineRowCheck(rows, row); }

void PoEntry::deleteRow(int row) {
    if (row < 0 || row >= rows.size()) return;
    rows.removeAt(row);
    // The list is never left empty, since entryRow() would then be -1.
    if (rows.isEmpty()) rows.append(OrderLine{});
    renumber();
    calcTotals();
}

// ------------------------------------------------------------- links

bool PoEntry::showGrid(const QList<PickedLine>& picked) {
    // Collected apart from `rows`, so the grid keeps its lines when nothing was picked or a lookup
    // throws.
    QList<OrderLine> taken;
    for (const PickedLine& p : picked) {
        if (!p.picked) continue;
        OrderLine l;
        l.prdId = p.prdId;
        if (const std::optional<ProductInfo> info = m_lookups.productById(p.prdId)) {
            l.prdCode = info->code;
            l.prdName = info->name;
            l.unitId = info->unitId;
            l.unitName = info->unitName;
        }
        l.qty = p.pendQty;
        l.pendQty = p.pendQty;
        // A picked rate that R2 brings to zero becomes 1, so a pending quantity of 5 then gives an
        // amount of 5.
        l.rate = R2(p.rate).isZero() ? Currency(1) : R2(p.rate);
        l.amount = MulDiv2(l.qty, l.rate, Currency(1));
        l.taxType = QStringLiteral("LST");
        po::SubTotalStep(l);
        l.staxRate = R2(m_lookups.prdTax(l.prdId, docDate, l.subTotal, 2));
        po::RuleA(l);
        l.lnkNew2Id = p.lnkNew2Id;
        l.lnkNew1Id = p.lnkNew1Id;
        taken.append(l);
    }
    if (taken.isEmpty()) return false;
    // The picked lines replace the whole grid; they are not added to what was there.
    rows = taken;
    rows.append(OrderLine{});
    renumber();
    linkRows = true;
    linked = true;
    calcTotals();
    return true;
}

void PoEntry::setOpenQuantity(bool open) {
    openQty = open;
    eduTax.mode = -1;
    // The entry row is skipped; it takes the open state from fillFromProduct once it gets a
    // product.
    for (int i = 0; i < entryRow(); ++i)
        if (rows[i].hasProduct()) po::SetLineOpen(rows[i], open);
    calcTotals();
}

// The sums must come first, because the education tax is applied to totals.duty.
void PoEntry::calcTotals() {
    totals = po::SumLines(lines());
    po::ApplyEduTax(eduTax, totals.duty);
}

CheckResult PoEntry::checkBeforeSave(const KmvEntry::HeaderInputs& header) {
    side.rows = rows;
    side.actId = actId;
    return side.checkBeforeSave(header);
}

// Open quantity and status come from this entry and override those in the given header. The line
// numbers are set afresh on the copy, and the two footer boxes are the ones showDocument reads
// back.
OrderDoc PoEntry::document(const OrderHeader& header) const {
    OrderDoc doc;
    doc.header = header;
    doc.header.openQty = openQty;
    doc.header.sttsId = sttsId;
    doc.header.staxType = DocTax::None;
    doc.lines = lines();
    for (int i = 0; i < doc.lines.size(); ++i) doc.lines[i].srNo = i + 1;
    doc.terms = side.filledTerms();
    doc.extras = side.extras;
    doc.footer.net = totals.net;
    doc.footer.box[ETRate] = eduTax.rate;
    doc.footer.box[ETVal] = eduTax.value;
    return doc;
}

} // namespace orders
