/*
 * Applies what the user types into the line, term and extra-field rows of an order, and decides
 * which cells open for editing and whether the order may be saved. A key on a line cell goes
 * through lineGate; the text typed then goes to a commit routine, which looks it up in the masters
 * before it touches the row. Product changes run inside whole(), so a refusal half-way puts the
 * entry back. Lines and terms both end in an empty entry row that is not part of the order. How
 * figures are worked out is left to the virtual recalc, deleteRow and fillFromProduct.
 */
#include "orders/OrderEntry.h"

#include <QStringList>

namespace orders {

namespace {

const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");
const QString kInformative = QStringLiteral("Informative message");
const QString kExtraTitle = QStringLiteral("Validaiton Message");

QString twoLines(const QString& a, const QString& b) {
    return a + QLatin1Char('\n') + b;
}

} // namespace

CellResult TooLarge() {
    return CellResult::refuse(QStringLiteral("The number is too large."), kValidation);
}

// Rates are compared as formatted text, so a difference that Fmt does not show adds nothing to the
// note. Several changes are joined by commas into one sentence.
QString RatesFollowNote(const QList<RateChange>& rates, bool lineLeft) {
    QStringList changed;
    for (const RateChange& r : rates)
        if (Fmt(r.from) != Fmt(r.to))
            changed << QStringLiteral("%1 %2 to %3").arg(r.name, Fmt(r.from), Fmt(r.to));
    if (changed.isEmpty()) return {};
    const QString why = lineLeft ? QStringLiteral("The product now on line 1 sets the rates: ")
                                 : QStringLiteral("No line is left: ");
    return why + changed.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// A row without a product passes, which lets the cursor leave the empty entry row. An index
// outside the list passes too, as there is nothing to hold the user on.
CellResult LineRowCheck(const QList<OrderLine>& rows, int row) {
    if (row < 0 || row >= rows.size()) return CellResult::accept();
    const OrderLine& l = rows[row];
    if (l.hasProduct() && !l.qtyGiven())
        return CellResult::refuse(QStringLiteral("Quantity should not be zero."), kValidationLower);
    return CellResult::accept();
}

// `found` is written only on success, so a caller's value survives a refusal. A product whose id
// is below 1 counts as not found.
CellResult FindProduct(EntryLookups& masters, const QString& text, bool byCode, ProductInfo* found,
                       QLatin1String lineBreak) {
    const std::optional<ProductInfo> p = byCode ? masters.productByCode(text) : masters.productByName(text);
    if (!p || p->prdId < 1) {
        if (byCode)
            return CellResult::refuse(QStringLiteral("There is no product with this code!"),
                                      kValidationLower);
        return CellResult::refuse(
            QStringLiteral("The following product not found in master.") + lineBreak + text, kInformative);
    }
    *found = *p;
    (byCode ? found->code : found->name) = text; // the cell keeps the text as typed
    return CellResult::accept();
}

CellResult FindUnit(EntryLookups& masters, const QString& name, NamedId* found, QLatin1String lineBreak) {
    const std::optional<NamedId> u = masters.unitByName(name);
    if (!u || u->id < 1)
        return CellResult::refuse(
            QStringLiteral("The following Unit not found in master.") + lineBreak + name, kInformative);
    *found = *u;
    return CellResult::accept();
}

// Starts with the entry row in place: commitTerm refuses an index outside the list, so with no
// rows a first term could not be typed.
TermsEntry::TermsEntry(EntryLookups& lookups) : m_termLookups(&lookups) {
    clearTerms();
}

void TermsEntry::clearTerms() {
    terms.clear();
    terms.append(TermRow{});
}

// The definitions are copied and the values emptied on the copy, so values that come with
// `definitions` do not reach the new order and the caller's list is unchanged.
void TermsEntry::setExtraDefinitions(const QList<ExtraRow>& definitions) {
    extras = definitions;
    for (ExtraRow& e : extras)
        e.value.clear();
}

CellResult TermsEntry::commitTerm(int row, const QString& name, bool byEnter) {
    if (row < 0 || row >= terms.size()) return CellResult::refuse();
    if (name.trimmed().isEmpty()) {
        terms[row].termId = 0;
        terms[row].termName.clear();
        // Leaving an emptied cell removes its row, but Enter keeps the row so that another term
        // can be typed there. The last row stays in both cases, as it is the entry row.
        if (!byEnter && row != terms.size() - 1) deleteTermRow(row);
        return CellResult::accept();
    }
    const std::optional<NamedId> t = m_termLookups->termByName(name);
    if (!t)
        return CellResult::refuse(twoLines(QStringLiteral("The following term not found in master. "), name),
                                  kInformative);
    terms[row].termId = t->id;
    terms[row].termName = name;
    // A new entry row is added only when the last one was used up. With a term in row 0 and the
    // entry row at 1, filling row 1 makes three rows; changing row 0 afterwards leaves three.
    if (terms.last().hasTerm()) terms.append(TermRow{});
    return CellResult::accept();
}

void TermsEntry::commitTermValue(int row, const QString& value) {
    // An empty text leaves the earlier value standing. A text of spaces is stored, and
    // termRowCheck then refuses the row if it has a term.
    if (row < 0 || row >= terms.size() || value.isEmpty()) return;
    terms[row].value = value;
}

CellResult TermsEntry::termRowCheck(int row) const {
    if (row < 0 || row >= terms.size()) return CellResult::accept();
    if (terms[row].hasTerm() && terms[row].value.trimmed().isEmpty())
        return CellResult::refuse(QStringLiteral("Value should not be blank."), kValidationLower);
    return CellResult::accept();
}

void TermsEntry::deleteTermRow(int row) {
    if (row < 0 || row >= terms.size()) return;
    terms.removeAt(row);
    // Removing the sole row puts a fresh one in its place, so a row to type in remains.
    if (terms.isEmpty()) terms.append(TermRow{});
}

// Codes 2 and 3 are the ones commitExtra holds to a lower limit; code 4 has no such limit and gets
// the signed editor. An unlisted code gives no editor.
TermsEntry::ExtraEditor TermsEntry::extraEditor(int row) const {
    if (row < 0 || row >= extras.size()) return ExtraEditor::None;
    const QString code = extras[row].valid.trimmed();
    if (code == QLatin1String("0") || code == QLatin1String("1")) return ExtraEditor::Text;
    if (code == QLatin1String("2") || code == QLatin1String("3")) return ExtraEditor::Number;
    if (code == QLatin1String("4")) return ExtraEditor::Signed;
    return ExtraEditor::None;
}

CellResult TermsEntry::commitExtra(int row, const QString& value) {
    if (row < 0 || row >= extras.size()) return CellResult::refuse();
    const QString code = extras[row].valid.trimmed();
    Currency n;
    try {
        // The value is parsed before the code is looked at, so a figure Num cannot hold is refused
        // under every code.
        n = Num(value);
    } catch (const std::exception&) {
        return CellResult::refuse(QStringLiteral("The number is too large."), kExtraTitle);
    }
    if (code == QLatin1String("1") && value.trimmed().isEmpty())
        return CellResult::refuse(QStringLiteral("Blank Value is not allowded."), kExtraTitle);
    if (code == QLatin1String("2") && n < Currency())
        return CellResult::refuse(QStringLiteral("Value less than zero is not allowded."), kExtraTitle);
    // Code 2 lets 0 through and refuses -1; code 3 refuses both.
    if (code == QLatin1String("3") && n <= Currency())
        return CellResult::refuse(
            QStringLiteral("Value less than or equal to zero or blank is not allowded."), kExtraTitle);
    // Stored as typed, untrimmed, and only once the checks have passed, so a refusal keeps the
    // earlier value.
    extras[row].value = value;
    return CellResult::accept();
}

void OrderEntry::renumber() {
    Renumber(rows);
}

CellResult OrderEntry::clearProduct(int row) {
    if (row < 0 || row >= rows.size()) return CellResult::accept();
    // The line goes whole; a delete that fails leaves it with its product.
    if (row != entryRow()) return deleteRow(row);
    // The entry row must stay in the list, so it is emptied in place. Only its product fields are
    // cleared; its other values stay.
    OrderLine& l = rows[row];
    l.prdId = 0;
    l.prdCode.clear();
    l.prdName.clear();
    recalc();
    return CellResult::accept();
}

Currency OrderEntry::firstLineTax(const Currency& base, int taxId) const {
    const qint32 first = rows.isEmpty() ? 0 : rows.first().prdId;
    return first > 0 ? R2(m_lookups->prdTax(first, docDate, base, taxId)) : Currency();
}

// The order of the tests matters: locked cells are ignored before a message can appear, and the
// messages ask for product, quantity and tax type in turn. The messages compare column positions,
// so they rely on the grid placing name, quantity and tax type in that order. A column set to -1
// counts as left of every cell: with c.taxType at -1, even column 0 needs a tax type on the line.
GridGate OrderEntry::lineGate(int row, int col, const LineColumns& c, int kind, QString* message,
                              QString* title) {
    if (row < 0 || row >= rows.size()) return GridGate::Ignore;
    const OrderLine& l = rows[row];
    if (openQty && col == c.qty) return GridGate::Ignore;
    if (linked && (col == c.code || col == c.name || col == c.amount)) return GridGate::Ignore;
    if (kind == 3) return GridGate::Ignore;
    auto refuse = [&](const QString& m, const QString& t) {
        if (message) *message = m;
        if (title) *title = t;
        return GridGate::Message;
    };
    if (col > c.name && !l.hasProduct())
        return refuse(QStringLiteral("Please select the product first."), kValidationLower);
    if (col > c.qty && !l.qtyGiven())
        return refuse(QStringLiteral("Please enter quantity of product."), kValidation);
    if (col > c.taxType && l.taxType.trimmed().isEmpty())
        return refuse(QStringLiteral("Please select Tax Type"), kValidation);
    // Runs once the messages are behind, yet before the two tests below, so it also happens when
    // an open line's cell is then ignored or a password is asked for.
    lineEditStarts();
    // An open line's values follow from nothing typed.
    if (l.open &&
        (col == c.amount || col == c.discVal || col == c.edVal || col == c.cessVal || col == c.staxVal))
        return GridGate::Ignore;
    // Tested before the column's kind, so the rate of a linked line does not open an editor
    // directly.
    if (linked && col == c.rate) return GridGate::AskPassword;
    switch (kind) {
    case 2:
        return GridGate::OpenList;
    case 1:
        return GridGate::OpenNumber;
    default:
        return GridGate::OpenText;
    }
}

CellResult OrderEntry::commitUnit(int row, const QString& name) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    // Its default id 0 and empty name are what an emptied cell writes to the line. A unit that was
    // found keeps the name as typed, not the master's spelling.
    NamedId u;
    if (!name.trimmed().isEmpty()) {
        const CellResult found = FindUnit(*m_lookups, name, &u);
        if (!found.accepted) return found;
        u.name = name;
    }
    rows[row].unitId = u.id;
    rows[row].unitName = u.name;
    return CellResult::accept();
}

// The lookup comes before whole(), so an unknown product is refused without copying or changing
// the entry. The same product given again by name is filled in afresh, unlike by code.
CellResult OrderEntry::typedProduct(int row, const QString& text, bool byCode) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (text.trimmed().isEmpty()) return whole([&] { return clearProduct(row); });
    ProductInfo p;
    const CellResult found = FindProduct(*m_lookups, text, byCode, &p);
    if (!found.accepted) return found;
    // The code of the product already on the line: the line keeps its figures.
    if (byCode && rows[row].prdId == p.prdId) return CellResult::accept();
    return whole([&] {
        fillFromProduct(row, p);
        return CellResult::accept();
    });
}

// The first failed check ends the run, and its focus and row tell the window where to go. Header
// boxes come first, then the lines, then the extra fields.
CheckResult OrderEntry::checkBeforeSave(const HeaderInputs& h) const {
    auto fail = [](const QString& m, FocusTarget f, const QString& title = kValidation, int row = -1) {
        return CheckResult{false, m, title, f, row};
    };
    if (h.docNo.trimmed().isEmpty()) return fail(QStringLiteral("Enter Order No."), FocusTarget::DocNo);
    if (actId <= 0) return fail(QStringLiteral("Select Vendor name."), FocusTarget::Party);
    if (h.typeNeeded && h.ordType.trimmed().isEmpty())
        return fail(QStringLiteral("Select Order Type."), FocusTarget::Type);
    if (strict) {
        if (h.jobWork.trimmed().isEmpty()) return fail(QStringLiteral("Enter JobWork"), FocusTarget::JobWork);
        if (h.color.trimmed().isEmpty()) return fail(QStringLiteral("Enter Color"), FocusTarget::Color);
        if (h.remarks.trimmed().isEmpty())
            return fail(QStringLiteral("Enter Remark of the document."), FocusTarget::Remarks);
    }
    // One row means just the entry row, hence no product line.
    if (rows.size() <= 1) return fail(QStringLiteral("Enter atleast one product."), FocusTarget::Grid);
    // Stops short of the entry row, which has no quantity: with three rows, indexes 0 and 1 are
    // checked.
    for (int i = 0; i < filledRows(); ++i) {
        const OrderLine& l = rows[i];
        if (!l.qtyGiven())
            return fail(QStringLiteral("Quantity should not be zero."), FocusTarget::Grid, kValidationLower,
                        i);
        if (strict && l.unitId == 0)
            return fail(QStringLiteral("Select Unit of the product."), FocusTarget::Grid, kValidation, i);
    }
    return checkExtras();
}

// Repeats the limits of commitExtra because a field the user never visited has not been through
// it. Such a field is still blank from setExtraDefinitions, and under code 1 it is caught here.
CheckResult TermsEntry::checkExtras() const {
    auto fail = [](const QString& m, FocusTarget f, const QString& title = kValidation, int row = -1) {
        return CheckResult{false, m, title, f, row};
    };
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
            return fail(QStringLiteral("Value less than zero is not allowded."), FocusTarget::Extra,
                        kValidation, i);
        if (code == QLatin1String("3") && n <= Currency())
            return fail(QStringLiteral("Value can not be Less than or equal to zero or blank."),
                        FocusTarget::Extra, kValidation, i);
    }
    return {};
}

} // namespace orders
