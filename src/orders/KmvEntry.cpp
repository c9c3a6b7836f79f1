/*
 * Holds the state of an order being entered (product lines, terms, extra fields and footer) and
 * applies the rules for each edit. An edit is first checked, then stored, and where it affects
 * money the lines and footer are recalculated through calcTotals. Product, unit, term and tax data
 * come from the lookups object, and the tax rates found there are copied into the lines and footer
 * boxes. The chain member carries the edited-field code and the last box values from one edit to
 * the next, so edits to anything other than a charge box generally reset that code first. The line
 * and term grids are kept with a blank row at the end for the next entry.
 */
#include "orders/KmvEntry.h"

#include <stdexcept>

namespace orders {

namespace {

const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");
const QString kInformative = QStringLiteral("Informative message");
const QString kExtraTitle = QStringLiteral("Validaiton Message");

QString twoLines(const QString& a, const QString& b) { return a + QLatin1Char('\n') + b; }

CellResult tooLarge() {
    return CellResult::refuse(QStringLiteral("The number is too large."), kValidation);
}

} // namespace

// Starts with one blank line and one blank term, so the grids have a row to type into from the
// beginning.
KmvEntry::KmvEntry(KmvLookups& lookups, Rounder roundNet) : m_lookups(lookups), m_round(std::move(roundNet)) {
    clearLines();
    clearTerms();
}

// ------------------------------------------------------------- resets

void KmvEntry::clearLines() {
    rows.clear();
    rows.append(OrderLine{});
    renumber();
}

// Leaves a single blank term row, the same state that deleteTermRow restores when the last term
// goes.
void KmvEntry::clearTerms() {
    terms.clear();
    terms.append(TermRow{});
}

void KmvEntry::clearFooter() { footer = Footer{}; }

// Lines, terms, extras, date and party are not touched here; the caller resets those separately.
void KmvEntry::newDocument() {
    // Steps by two from PackRate, so the boxes in between keep what they hold.
    for (int b = PackRate; b < ChargeBoxCount; b += 2) footer.box[b] = Currency();
    chain.reset();
    sttsId = kEnteredDirectly;
    linked = false;
    linkRows = false;
    docTax = DocTax::VAT;
}

// Takes over the definitions but blanks their values, so each extra starts without an entry.
void KmvEntry::setExtraDefinitions(const QList<ExtraRow>& definitions) {
    extras = definitions;
    for (ExtraRow& e : extras) e.value.clear();
}

// Loads a saved order without calling calcTotals, so the stored charges are shown as saved instead
// of being worked out again. RebuildStoredFooter needs both the rows and the footer in place,
// hence its position after them.
void KmvEntry::showDocument(const OrderDoc& doc) {
    rows = doc.lines;
    rows.append(OrderLine{});
    // The blank row takes the next number: three saved lines give it 4. The saved lines keep their
    // own numbers.
    rows.last().srNo = int(rows.size());
    terms = doc.terms;
    terms.append(TermRow{});
    extras = doc.extras;
    footer = doc.footer;
    RebuildStoredFooter(rows, footer);
    chain.reset();
    openQty = doc.header.openQty;
    sttsId = doc.header.sttsId;
    // Whether the order came from links is not read separately but follows from the saved status.
    linked = sttsId == kFromLinks;
    linkRows = false;
    docTax = doc.header.staxType;
    docDate = doc.header.docDate;
    actId = doc.header.actId;
}

// Serial numbers follow the position in the list from 1, so this must run after rows are removed
// or the list is rebuilt.
void KmvEntry::renumber() {
    for (int i = 0; i < rows.size(); ++i) rows[i].srNo = i + 1;
}

// Adds a row only when the last one has a product, so repeated calls do not pile up blank rows.
void KmvEntry::ensureEntryRow() {
    if (rows.isEmpty() || rows.last().hasProduct()) {
        rows.append(OrderLine{});
        rows.last().srNo = int(rows.size());
    }
}

// This product decides the document-wide rates: the duty rate and the ETRate and STaxRate boxes.
// It is 0 when the first row has no product, and the lookups are then made with 0.
qint32 KmvEntry::firstProduct() const { return rows.isEmpty() ? 0 : rows.first().prdId; }

// ------------------------------------------------------------- line grid

int KmvEntry::columnKind(int col) {
    switch (col) {
    case ColCode: case ColRemark: return 0;
    case ColQty: case ColRate: case ColAmount: case ColDiscRate: case ColDiscVal: case ColSTaxRate: case ColSTaxVal:
        return 1;
    case ColName: case ColUnit: case ColTaxType: return 2;
    default: return 3;
    }
}

// Decides what a key in a cell may open. The tests run from silent refusals to prompts and then to
// the editor, and message and title are filled only for GridGate::Message; either pointer may be
// null.
GridGate KmvEntry::gridKey(int row, int col, QString* message, QString* title) {
    if (row < 0 || row >= rows.size()) return GridGate::Ignore;
    const OrderLine& l = rows[row];
    if (openQty && col == ColQty) return GridGate::Ignore;
    if (linked && (col == ColCode || col == ColName || col == ColAmount)) return GridGate::Ignore;
    if (columnKind(col) == 3) return GridGate::Ignore;
    auto refuse = [&](const QString& m, const QString& t) {
        if (message) *message = m;
        if (title) *title = t;
        return GridGate::Message;
    };
    // The prompts compare column numbers, so they depend on the columns being numbered in entry
    // order: product, then quantity, then tax type. Reordering the column constants would change
    // which cells ask for what.
    if (col > ColName && !l.hasProduct()) return refuse(QStringLiteral("Please select the product first."), kValidationLower);
    if (col > ColQty && !l.qtyGiven()) return refuse(QStringLiteral("Please enter quantity of product."), kValidation);
    if (col > ColTaxType && l.taxType.trimmed().isEmpty()) return refuse(QStringLiteral("Please select Tax Type"), kValidation);
    // From here on the key counts as work on a line, so the code left by a charge box is dropped.
    // The refusals above leave it in place.
    chain.editFld = -1;
    // A line with open quantity has no amounts to type, so its value columns stay shut while its
    // rate columns can still be edited.
    if (l.open && (col == ColAmount || col == ColDiscVal || col == ColEDVal || col == ColSTaxVal)) return GridGate::Ignore;
    if (linked && col == ColRate) return GridGate::AskPassword;
    switch (columnKind(col)) {
    case 2: return GridGate::OpenList;
    case 1: return GridGate::OpenNumber;
    default: return GridGate::OpenText;
    }
}

// Routes a finished text or number cell. Codes go to the product lookup, remarks are stored as
// typed, and columns of the other kinds are accepted without change.
CellResult KmvEntry::commitText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (col == ColCode) return productByCode(row, text);
    if (col == ColRemark) {
        rows[row].remark = text;
        return CellResult::accept();
    }
    if (columnKind(col) != 1) return CellResult::accept();
    // Works on a copy, so a refused number, or one that overflows while the line is calculated,
    // leaves the stored row as it was.
    OrderLine line = rows[row];
    CellResult r;
    try {
        r = ValidNumberCol(line, col, Num(text), sttsId == kFromLinks);
    } catch (const std::exception&) {
        return tooLarge();
    }
    if (!r.accepted) return r;
    rows[row] = line;
    try {
        calcTotals();
    } catch (const std::exception&) {
        return tooLarge();
    }
    return r;
}

// A blank code removes the product. An unknown code, or a product id below 1, is refused before
// anything in the row changes.
CellResult KmvEntry::productByCode(int row, const QString& code) {
    if (code.trimmed().isEmpty()) {
        clearProduct(row);
        return CellResult::accept();
    }
    const std::optional<ProductInfo> p = m_lookups.productByCode(code);
    if (!p || p->prdId < 1)
        return CellResult::refuse(QStringLiteral("There is no product with this code!"), kValidationLower);
    fillFromProduct(row, *p, false, {});
    // Must follow fillFromProduct, which leaves the code alone when the product was found by code;
    // without this the row would keep its earlier code.
    rows[row].prdCode = code;
    return CellResult::accept();
}

// Mirrors productByCode, but here the name stays as typed and the code comes from the product.
CellResult KmvEntry::commitProductName(int row, const QString& name) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (name.trimmed().isEmpty()) {
        clearProduct(row);
        return CellResult::accept();
    }
    const std::optional<ProductInfo> p = m_lookups.productByName(name);
    if (!p || p->prdId < 1)
        return CellResult::refuse(twoLines(QStringLiteral("The following product not found in master."), name), kInformative);
    fillFromProduct(row, *p, true, name);
    return CellResult::accept();
}

void KmvEntry::clearProduct(int row) {
    if (row < 0 || row >= rows.size()) return;
    OrderLine& l = rows[row];
    l.prdId = 0;
    l.prdCode.clear();
    l.prdName.clear();
    // A row other than the entry row disappears with its product. The entry row has to remain for
    // typing, so only its product is cleared. The reference l is invalid once deleteRow has run.
    if (row != entryRow()) {
        deleteRow(row);
        return;
    }
    calcTotals();
}

// Fills a line from a product and then renews the document's rates. Earlier quantity and amounts
// are replaced, while the line's discount rate is kept.
void KmvEntry::fillFromProduct(int row, const ProductInfo& p, bool byName, const QString& typedName) {
    OrderLine& l = rows[row];
    // Taken before the line is overwritten, because the tax lookups below are asked with the
    // line's former amounts.
    const Currency baseBefore = l.amount - l.discVal;
    const Currency subBefore = l.subTotal;
    l.prdId = p.prdId;
    l.prdName = byName ? typedName : p.name;
    if (byName) l.prdCode = p.code;
    l.unitId = p.unitId;
    l.unitName = p.unitName;

    // The order's duty rate follows the product of the first line.
    dutyRateChanged(R2(m_lookups.prdTax(firstProduct(), docDate, baseBefore, 1)));
    OrderLine& line = rows[row];
    // Set here as well because dutyRateChanged returns early while the gross is zero, which would
    // leave this line without the new rate.
    line.edRate = footer.dutyRate;

    // An open line gets its tax type and rate but no calculated amounts, as there is no quantity
    // to work from.
    if (openQty) {
        line.open = true;
        line.qty = Currency();
        line.taxType = QStringLiteral("LST");
        line.staxRate = R2(m_lookups.prdTax(p.prdId, docDate, subBefore, 2));
    } else {
        line.open = false;
        // A closed line starts with quantity 1. At a rate of 200, discount 5 and sales tax 4, the
        // discount is 10, the subtotal 190, the tax 7.60 and the total 197.60. The duty value is
        // kept on the line but not added to its total.
        line.qty = Currency(1);
        line.rate = R2(m_lookups.prdRate(docDate, p.prdId, actId));
        line.amount = MulDiv2(line.rate, line.qty, Currency(1));
        line.discVal = PercentOf(line.amount, line.discRate);
        line.edVal = PercentOf(line.amount - line.discVal, line.edRate);
        line.subTotal = R2(line.amount - line.discVal);
        line.taxType = QStringLiteral("LST");
        line.staxRate = R2(m_lookups.prdTax(p.prdId, docDate, line.subTotal, 2));
        line.staxVal = PercentOf(line.subTotal, line.staxRate);
        line.total = R2(line.amount - line.discVal + line.staxVal);
    }
    // The totals run up to three times because each lookup needs a figure from the run before:
    // ETRate is looked up on the new gross, and STaxRate on the SubTotal II that results once
    // ETRate is in place.
    calcTotals();

    footer.box[ETRate] = R2(m_lookups.prdTax(firstProduct(), docDate, footer.gross, 7));
    chain.lastVal[ETRate] = footer.box[ETRate];
    calcTotals();

    if (docTax != DocTax::None) {
        footer.box[STaxRate] = R2(m_lookups.prdTax(firstProduct(), docDate, footer.subTot2, TaxIdOf(docTax)));
        chain.lastVal[STaxRate] = footer.box[STaxRate];
        calcTotals();
    }
    // Comes last because appending can move the rows in memory, which would invalidate the
    // references l and line used above.
    ensureEntryRow();
}

// A blank name clears the unit, and an unknown one is refused with the former unit kept. No totals
// are run, since a unit does not enter into any amount here.
CellResult KmvEntry::commitUnit(int row, const QString& name) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    OrderLine& l = rows[row];
    if (name.trimmed().isEmpty()) {
        l.unitName.clear();
        l.unitId = 0;
        return CellResult::accept();
    }
    const std::optional<NamedId> u = m_lookups.unitByName(name);
    if (!u) return CellResult::refuse(twoLines(QStringLiteral("The following Unit not found in master."), name), kInformative);
    l.unitName = name;
    l.unitId = u->id;
    return CellResult::accept();
}

// Stores the type as given but compares it trimmed and in upper case, so " lst " matches LST. Any
// type other than LST and CST leaves the line's rate, tax and total unchanged.
void KmvEntry::commitTaxType(int row, const QString& type) {
    if (row < 0 || row >= rows.size()) return;
    OrderLine& l = rows[row];
    l.taxType = type;
    const QString t = type.trimmed().toUpper();
    int taxId = 0;
    if (t == QLatin1String("LST")) taxId = 2;
    else if (t == QLatin1String("CST")) taxId = 3;
    if (!taxId) return;
    l.staxRate = R2(m_lookups.prdTax(l.prdId, docDate, l.subTotal, taxId));
    l.staxVal = PercentOf(l.subTotal, l.staxRate);
    l.total = R2(l.amount - l.discVal + l.staxVal);
    calcTotals();
}

// Only a line with a product needs a quantity, so the blank entry row passes, as does a row number
// out of range.
CellResult LineRowCheck(const QList<OrderLine>& rows, int row) {
    if (row < 0 || row >= rows.size()) return CellResult::accept();
    const OrderLine& l = rows[row];
    if (l.hasProduct() && !l.qtyGiven())
        return CellResult::refuse(QStringLiteral("Quantity should not be zero."), kValidationLower);
    return CellResult::accept();
}

CellResult KmvEntry::rowCheck(int row) const { return LineRowCheck(rows, row); }

// The grid never becomes empty: removing the only row puts a blank one in its place. Numbers and
// totals are then brought up to date.
void KmvEntry::deleteRow(int row) {
    if (row < 0 || row >= rows.size()) return;
    rows.removeAt(row);
    if (rows.isEmpty()) rows.append(OrderLine{});
    renumber();
    chain.editFld = -1;
    calcTotals();
}

// The given row is left out of the search, so a line does not clash with itself. A row of -1
// compares against all lines. The message pointer may be null.
bool KmvEntry::ChkDupProduct(qint32 prdId, int row, QString* message) const {
    for (int i = 0; i < rows.size(); ++i) {
        if (i != row && rows[i].prdId == prdId) {
            if (message) *message = QStringLiteral("This product is already selected!");
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------- links

bool KmvEntry::showGrid(const QList<PickedLine>& picked) {
    rows.clear();
    bool took = false;
    for (const PickedLine& p : picked) {
        if (!p.picked) continue;
        took = true;
        linkRows = true;
        linked = true;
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
        l.rate = R2(p.rate);
        // A pending line without a rate is entered at 1, so its amount is not zero.
        if (l.rate.isZero()) l.rate = Currency(1);
        l.amount = MulDiv2(l.qty, l.rate, Currency(1));
        l.lnkNew2Id = p.lnkNew2Id;
        l.lnkNew1Id = p.lnkNew1Id;
        rows.append(l);
        renumber();

        // The line is appended first so that firstProduct finds the first picked line even on the
        // first pass. Later passes ask for that same product again, each with its own line's
        // amount.
        dutyRateChanged(R2(m_lookups.prdTax(firstProduct(), docDate, l.amount, 1)));
        // Fetched from the list again because l is a separate copy; changes to l after the append
        // would not reach the row.
        OrderLine& line = rows.last();
        line.edRate = footer.dutyRate;
        line.edVal = PercentOf(line.amount, line.edRate);
        line.taxType = QStringLiteral("LST");
        line.discRate = Currency();
        line.discVal = Currency();
        line.subTotal = line.amount;
        line.staxRate = R2(m_lookups.prdTax(line.prdId, docDate, line.subTotal, 2));
        line.staxVal = PercentOf(line.subTotal, line.staxRate);
        line.total = R2(line.amount + line.staxVal);
    }
    rows.append(OrderLine{});
    renumber();
    // The footer is calculated once, after all lines and the blank row are in place.
    chain.editFld = -1;
    calcTotals();
    return took;
}

// ------------------------------------------------------------- header inputs

void KmvEntry::setOpenQuantity(bool open) {
    openQty = open;
    chain.editFld = -1;
    for (int i = 0; i < filledRows(); ++i) SetLineOpen(rows[i], open);
    calcTotals();
}

void KmvEntry::applyDutyToLines() {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].hasProduct()) ApplyDutyRate(rows[i], footer.dutyRate);
}

// While the gross is zero only the rate is stored. Otherwise it is spread over every line with a
// product before the totals are run.
void KmvEntry::dutyRateChanged(const Currency& rate) {
    footer.dutyRate = rate;
    if (footer.gross.isZero()) return;
    applyDutyToLines();
    chain.editFld = -1;
    calcTotals();
}

// Runs the totals before the rate is cut to two places.
void KmvEntry::dutyRateLeft() {
    calcTotals();
    footer.dutyRate = R2(footer.dutyRate);
}

// For None no rate is looked up, and the box keeps the rate it has.
void KmvEntry::docTaxChanged(DocTax tax) {
    docTax = tax;
    chain.editFld = -1;
    if (tax != DocTax::None) {
        footer.box[STaxRate] = R2(m_lookups.prdTax(firstProduct(), docDate, footer.subTot2, TaxIdOf(tax)));
        // The looked-up rate is recorded as the box's last value too, so the record agrees with
        // what the box shows.
        chain.lastVal[STaxRate] = footer.box[STaxRate];
    }
    calcTotals();
}

// ------------------------------------------------------------- charge boxes

quint32 KmvEntry::boxChanged(int box, const Currency& value, bool leaving) {
    if (box < 0 || box >= ChargeBoxCount) return 0;
    footer.box[box] = value;
    quint32 written = 0;
    if (BoxChanged(chain, footer, box, value, leaving)) written = calcTotals();
    // The value stays as typed until the box is left. It is then rounded and its own bit is
    // reported even if no calculation ran.
    if (leaving) {
        footer.box[box] = R2(footer.box[box]);
        written |= BoxBit(box);
    }
    return written;
}

// Even-numbered boxes take keys at any time. An odd-numbered one needs a base other than zero.
bool KmvEntry::boxTakesKeys(int box) const {
    if (box % 2 == 0) return true;
    return !BoxBase(footer, box).isZero();
}

// The single way from this class into the footer calculation. It can throw when a figure is too
// large, which commitText turns into a refusal.
quint32 KmvEntry::calcTotals() { return CalcTotals(rows, footer, chain, m_round); }

// ------------------------------------------------------------- terms

int KmvEntry::termColumnKind(int col) {
    switch (col) {
    case 1: return 2;
    case 2: return 0;
    default: return 3;
    }
}

// An unknown name is refused before the row changes. A known one sets the term and, if that used
// up the last row, adds a new blank one.
CellResult KmvEntry::commitTerm(int row, const QString& name, bool byEnter) {
    if (row < 0 || row >= terms.size()) return CellResult::refuse();
    if (name.trimmed().isEmpty()) {
        terms[row].termId = 0;
        terms[row].termName.clear();
        // A blanked row is removed unless Enter was used or it is the last row, which stays for
        // the next entry.
        if (!byEnter && row != terms.size() - 1) deleteTermRow(row);
        return CellResult::accept();
    }
    const std::optional<NamedId> t = m_lookups.termByName(name);
    if (!t) return CellResult::refuse(twoLines(QStringLiteral("The following term not found in master. "), name), kInformative);
    terms[row].termId = t->id;
    terms[row].termName = name;
    if (terms.last().hasTerm()) terms.append(TermRow{});
    return CellResult::accept();
}

// An empty text is ignored, so the former value stays.
void KmvEntry::commitTermValue(int row, const QString& value) {
    if (row < 0 || row >= terms.size() || value.isEmpty()) return;
    terms[row].value = value;
}

// Rows without a term pass, which lets the user leave the blank last row.
CellResult KmvEntry::termRowCheck(int row) const {
    if (row < 0 || row >= terms.size()) return CellResult::accept();
    if (terms[row].hasTerm() && terms[row].value.trimmed().isEmpty())
        return CellResult::refuse(QStringLiteral("Value should not be blank."), kValidationLower);
    return CellResult::accept();
}

void KmvEntry::deleteTermRow(int row) {
    if (row < 0 || row >= terms.size()) return;
    terms.removeAt(row);
    if (terms.isEmpty()) terms.append(TermRow{});
    chain.editFld = -1;
    calcTotals();
}

// ------------------------------------------------------------- extras

KmvEntry::ExtraEditor KmvEntry::extraEditor(int row) const {
    if (row < 0 || row >= extras.size()) return ExtraEditor::None;
    const QString code = extras[row].valid.trimmed();
    if (code == QLatin1String("0") || code == QLatin1String("1")) return ExtraEditor::Text;
    if (code == QLatin1String("2") || code == QLatin1String("3")) return ExtraEditor::Number;
    if (code == QLatin1String("4")) return ExtraEditor::Signed;
    return ExtraEditor::None;
}

// Checks the value against the definition's code and stores it only when it passes. Code 1 refuses
// blanks, 2 refuses values below zero, and 3 refuses zero as well: 0 passes under 2 but not under
// 3.
CellResult KmvEntry::commitExtra(int row, const QString& value) {
    if (row < 0 || row >= extras.size()) return CellResult::refuse();
    const QString code = extras[row].valid.trimmed();
    Currency n;
    try {
        n = Num(value);
    } catch (const std::exception&) {
        return CellResult::refuse(QStringLiteral("The number is too large."), kExtraTitle);
    }
    if (code == QLatin1String("1") && value.trimmed().isEmpty())
        return CellResult::refuse(QStringLiteral("Blank Value is not allowded."), kExtraTitle);
    if (code == QLatin1String("2") && n < Currency())
        return CellResult::refuse(QStringLiteral("Value less than zero is not allowded."), kExtraTitle);
    if (code == QLatin1String("3") && n <= Currency())
        return CellResult::refuse(QStringLiteral("Value less than or equal to zero or blank is not allowded."), kExtraTitle);
    extras[row].value = value;
    return CellResult::accept();
}

// ------------------------------------------------------------- before save

CheckResult KmvEntry::checkBeforeSave(const HeaderInputs& h) const {
    auto fail = [](const QString& m, FocusTarget f, const QString& title = kValidation, int row = -1) {
        return CheckResult{false, m, title, f, row};
    };
    if (h.docNo.trimmed().isEmpty()) return fail(QStringLiteral("Enter Order No."), FocusTarget::DocNo);
    if (actId <= 0) return fail(QStringLiteral("Select Vendor name."), FocusTarget::Party);
    if (strict) {
        if (h.jobWork.trimmed().isEmpty()) return fail(QStringLiteral("Enter JobWork"), FocusTarget::JobWork);
        if (h.color.trimmed().isEmpty()) return fail(QStringLiteral("Enter Color"), FocusTarget::Color);
        if (h.remarks.trimmed().isEmpty()) return fail(QStringLiteral("Enter Remark of the document."), FocusTarget::Remarks);
    }
    // A single row can only be the blank entry row, so at least two are needed.
    if (rows.size() <= 1) return fail(QStringLiteral("Enter atleast one product."), FocusTarget::Grid);
    for (int i = 0; i < filledRows(); ++i) {
        const OrderLine& l = rows[i];
        if (!l.qtyGiven())
            return fail(QStringLiteral("Quantity should not be zero."), FocusTarget::Grid, kValidationLower, i);
        if (strict && l.unitId == 0)
            return fail(QStringLiteral("Select Unit of the product."), FocusTarget::Grid, kValidation, i);
    }
    // Repeats the tests of commitExtra because a field that was never edited has not been through
    // them: an extra with code 1 starts blank and is caught here.
    for (int i = 0; i < extras.size(); ++i) {
        const QString code = extras[i].valid.trimmed();
        const QString v = extras[i].value.trimmed();
        Currency n;
        try {
            n = Num(v);
        } catch (const std::exception&) {
            return fail(QStringLiteral("The number is too large."), FocusTarget::Extra, kValidation, i);
        }
        if (code == QLatin1String("1") && v.isEmpty())
            return fail(QStringLiteral("Blank Value is not allowded."), FocusTarget::Extra, kValidation, i);
        if (code == QLatin1String("2") && n < Currency())
            return fail(QStringLiteral("Value less than zero is not allowded."), FocusTarget::Extra, kValidation, i);
        if (code == QLatin1String("3") && n <= Currency())
            return fail(QStringLiteral("Value can not be Less than or equal to zero or blank."), FocusTarget::Extra,
                        kValidation, i);
    }
    return {};
}

} // namespace orders
