/*
 * Holds the arithmetic and rules of the challan's item grid and the checks made before a save.
 * Typed text passes through commitText to a column routine that works on a copy of the line, and
 * the copy replaces the row once it is accepted. The column routines keep quantity, rate and
 * amount in step, while orgRate and givenRate record whether the clerk changed the rate, which
 * checkRow needs. The grid's docDate and actId have to be set before a product is committed,
 * because fill prices the product with them.
 */
#include "sales/ChallanEntry.h"

#include "docservices/LinkTarget.h"
#include "orders/ChargeChain.h"

namespace sales {

namespace {

const Currency kZero;

} // namespace

int ChallanColKind(int col) {
    switch (col) {
    case ChColCode:
    case ChColRemark:
        return 0;
    case ChColNo:
    case ChColQty:
    case ChColRate:
    case ChColAmount:
        return 1;
    case ChColName:
    case ChColPacking:
    case ChColUnit:
        return 2;
    // The serial number, the hidden columns and any number outside the enum count as locked, which
    // canEdit relies on to refuse them.
    default:
        return 3;
    }
}

QString ChFmt(const Currency& value) {
    return orders::Fmt(value);
}

QString ChPlain(const Currency& value) {
    return value.toString();
}

CellVerdict ValidColQty(ChallanLine& line, const Currency& value, bool linked) {
    if (value <= kZero) return CellVerdict::refuse();
    // The balance itself is still allowed: with balQty 5, a quantity of 5 passes and 5.01 is
    // refused. A refusal leaves the line untouched.
    if (linked && value > line.balQty)
        return CellVerdict::refuse(QStringLiteral("Quantity can not more than balance quantity."),
                                   kChallanRuleTitle);
    line.qty = value;
    line.qtyText = ChPlain(value);
    // The amount follows at once from the line's present rate, so quantity 3 at rate 2.50 makes
    // 7.50.
    line.amount = orders::MulDiv2(value, line.rate, Currency(1));
    return CellVerdict::accept();
}

// Tells a rate the clerk gave from one that was merely rounded for display. With orgRate 1.005, an
// untouched line is unchanged although its rate has two places, and typing 1.005 again is
// unchanged too.
bool RateChanged(const ChallanLine& line) {
    // A rate given is compared with every place of the line's first rate (1.01
    // typed over 1.005 is a change); an untouched line shows that rate to two places.
    return line.givenRate ? *line.givenRate != line.orgRate : line.rate != orders::R2(line.orgRate);
}

CellVerdict ValidColRate(ChallanLine& line, const Currency& value) {
    if (value <= kZero) return CellVerdict::refuse();
    line.rate = orders::R2(value);
    // Keeps the typed value before rounding, because RateChanged compares it with the unrounded
    // orgRate.
    line.givenRate = value;
    line.amount = orders::MulDiv2(line.rate, line.qty, Currency(1));
    return CellVerdict::accept();
}

CellVerdict ValidColAmount(ChallanLine& line, const Currency& value) {
    if (value <= kZero) return CellVerdict::refuse();
    // The rate is the amount spread over the quantity; without one there is none.
    if (line.qty <= kZero)
        return CellVerdict::refuse(QStringLiteral("Please enter the quantity first."), kChallanCheckTitle);
    // The line stores its rate and quantity only: the amount is what they make
    // again, so that the shown, stored and printed figures agree.
    const CellVerdict v = orders::AmountGivesRate(line.qty, value, line.rate, line.amount);
    // The worked-out rate counts as one the clerk gave, so RateChanged compares it with orgRate
    // instead of treating the line as untouched. A refused amount leaves givenRate as it was.
    if (v.accepted) line.givenRate = line.rate;
    return v;
}

void ChallanGrid::clear() {
    setRows({});
}

void ChallanGrid::load(const QList<ChallanLine>& lines) {
    setRows(lines);
    orders::Renumber(m_rows);
}

CellVerdict ChallanGrid::canEdit(int row, int col) const {
    // The range test has to come first, since the row is used as an index below.
    if (row < 0 || row >= m_rows.size() || ChallanColKind(col) == 3) return CellVerdict::refuse();
    if (linked && (col == ChColCode || col == ChColName || col == ChColAmount)) return CellVerdict::refuse();
    const ChallanLine& l = m_rows[row];
    // These comparisons depend on the order of ChCol. From ChColNo on a product is needed, and
    // from ChColUnit on (unit, rate, amount, remark) a quantity as well. ChColQty lies before that
    // point, so a zero quantity can still be corrected.
    if (col >= ChColNo && !l.hasProduct())
        return CellVerdict::refuse(QStringLiteral("Please select the product first."), kChallanCheckTitle);
    if (col >= ChColUnit && l.qty <= kZero)
        return CellVerdict::refuse(QStringLiteral("Quantity can not be zero."), kChallanCheckTitle);
    return CellVerdict::accept();
}

CellVerdict ChallanGrid::commitText(int row, int col, const QString& text) {
    if (row < 0 || row >= m_rows.size()) return CellVerdict::refuse();
    ChallanLine line = m_rows[row];
    CellVerdict v;
    switch (col) {
    case ChColCode:
        // Returns at once because the product is put into the row through fill. Going on to the
        // common store below would write the old copy of the line back over it.
        return commitProduct(m_masters, row, text, true, fillRow());
    case ChColNo:
        // A blank entry stays blank instead of turning into a figure.
        line.noText = text.trimmed().isEmpty() ? QString() : ChPlain(orders::Num(text));
        break;
    case ChColQty:
        v = ValidColQty(line, orders::Num(text), linked);
        break;
    case ChColRate:
        v = ValidColRate(line, orders::Num(text));
        break;
    case ChColAmount:
        v = ValidColAmount(line, orders::Num(text));
        break;
    case ChColRemark:
        line.remark = text;
        break;
    default:
        break;
    }
    if (v.accepted) m_rows[row] = line;
    return v;
}

CellVerdict ChallanGrid::commitProductName(int row, const QString& name) {
    return commitProduct(m_masters, row, name, false, fillRow(), QLatin1String("\r\n"));
}

// Puts a product into a row with quantity 1 and the default rate for the grid's date and party.
// Packing, remark and source links of the row are left as they are.
void ChallanGrid::fill(int row, const orders::ProductInfo& p) {
    ChallanLine& l = m_rows[row];
    l.prdId = p.prdId;
    l.prdCode = p.code;
    l.prdName = p.name;
    l.unitId = p.unitId;
    l.unitName = p.unitName;
    l.qty = Currency(1);
    l.qtyText = QStringLiteral("1");
    l.rate = orders::R2(m_masters.prdRate(docDate, p.prdId, actId));
    // A rate given earlier belonged to the line before this product was put in, so it must not
    // count for the new one.
    l.givenRate.reset();
    // With the quantity at 1 the amount equals the rate.
    l.amount = l.rate;
    // Filling the entry row makes it a product line, so a new empty row has to follow. This stays
    // the last step: the append can move the rows in memory, after which the reference l is no
    // longer valid.
    if (row == entryRow()) appendEntryRow();
}

CellVerdict ChallanGrid::commitPacking(int row, const QString& text) {
    if (row < 0 || row >= m_rows.size()) return CellVerdict::refuse();
    ChallanLine& l = m_rows[row];
    if (text.isEmpty()) {
        l.packId = 0;
        l.packType.clear();
        return CellVerdict::accept();
    }
    const std::optional<orders::NamedId> p = m_masters.packByName(text);
    // An id below 1 is treated as not found, because packId 0 stands for a line without packing.
    // The row keeps its former packing on refusal.
    if (!p || p->id < 1)
        return CellVerdict::refuse(QStringLiteral("Packing Method does not found in Packing Master"),
                                   kChallanRuleTitle);
    l.packId = p->id;
    l.packType = text;
    return CellVerdict::accept();
}

CellVerdict ChallanGrid::commitUnit(int row, const QString& name) {
    return commitUnitName(m_masters, row, name, QLatin1String("\r\n"));
}

CellVerdict ChallanGrid::checkRow(int row) const {
    if (row < 0 || row >= m_rows.size()) return CellVerdict::accept();
    const ChallanLine& l = m_rows[row];
    // A row without a product, such as the entry row, passes, so the clerk can leave it.
    if (!l.hasProduct()) return CellVerdict::accept();
    if (l.amount <= kZero)
        return CellVerdict::refuse(QStringLiteral("Amount should not be zero."), kChallanCheckTitle);
    if ((copied || linked) && RateChanged(l) && l.remark.isEmpty())
        return CellVerdict::refuse(QStringLiteral("Please enter the remark."), kChallanRuleTitle);
    return CellVerdict::accept();
}

Currency ChallanGrid::net() const {
    Currency net;
    for (const ChallanLine& l : m_rows)
        if (l.hasProduct()) net += l.amount;
    return orders::R2(net);
}

// Replaces all rows with the picked lines. The linked flag is not touched here, so the caller has
// to set it for the locks and the balance limit to apply.
bool ChallanGrid::takePicked(const QList<docservices::SelPrd>& picked) {
    m_rows.clear();
    for (const docservices::SelPrd& s : picked) {
        ChallanLine l;
        // The size is read before the line is appended, so the first line gets serial 1.
        l.srNo = int(m_rows.size()) + 1;
        l.prdId = s.prdId;
        // A product missing from the masters leaves code, name and unit blank, but the line keeps
        // its prdId and still counts as a product line.
        if (const std::optional<orders::ProductInfo> p = m_masters.productById(s.prdId)) {
            l.prdCode = p->code;
            l.prdName = p->name;
            l.unitId = p->unitId;
            l.unitName = p->unitName;
        }
        l.qty = s.qty;
        l.qtyText = ChPlain(s.qty);
        // The picked quantity becomes the balance, the upper limit ValidColQty sets for later
        // changes on a linked grid.
        l.balQty = s.qty;
        l.rate = s.rate.isZero() ? Currency(1) : orders::R2(s.rate);
        // A source rate of 12.344 gives rate 12.34 and orgRate 12.344. A zero source rate gives 1
        // for both, so the substitute does not count as a changed rate.
        l.orgRate = s.rate.isZero() ? l.rate : s.rate;
        l.amount = orders::MulDiv2(l.qty, l.rate, Currency(1));
        l.srcLnkNew2Id = s.lnkNew2Id;
        l.srcLnkNew1Id = s.lnkNew1Id;
        l.srcSrNo = QString::number(s.poSrNo);
        m_rows.append(l);
    }
    appendEntryRow();
    // The entry row alone makes the size 1, so more than one row means that a line was taken.
    return m_rows.size() > 1;
}

ChallanDoc ChallanGrid::toDoc(const ChallanHeader& header) const {
    ChallanDoc d;
    d.header = header;
    d.lines = filledRows();
    return d;
}

// Stops at the first failure, going from the header through the mandatory boxes to the lines, so
// the focus goes to the earliest problem in that order.
ChallanCheck ChkBeforeSave(const ChallanDoc& doc, bool strict) {
    ChallanCheck c;
    // Fills the shared result and returns a copy of it; line stays -1 unless the failure belongs
    // to a grid line.
    auto fail = [&c](const char* text, const QString& title, ChallanField field, int line = -1) {
        c.ok = false;
        c.message = QString::fromLatin1(text);
        c.title = title;
        c.field = field;
        c.line = line;
        return c;
    };
    const ChallanHeader& h = doc.header;
    if (h.actId <= 0) return fail("Please select the account.", kChallanCheckTitle, ChallanField::Party);
    if (h.custId <= 0) return fail("Please select the customer.", kChallanCheckTitle, ChallanField::Customer);
    if (h.docNo <= 0)
        return fail("Please enter the document number.", kChallanCheckTitle, ChallanField::DocNo);
    if (strict) {
        const QString t = kChallanRuleTitle;
        if (h.jobName.isEmpty()) return fail("Enter jobWork Name.", t, ChallanField::JobName);
        if (h.color.isEmpty()) return fail("Enter Color Name.", t, ChallanField::Color);
        const struct {
            const QString& value;
            const char* message;
            ChallanField field;
        } boxes[] = {{h.orderNo, "Enter Order No.", ChallanField::OrderNo},
                     {h.invNo, "Enter invoice No.", ChallanField::InvNo},
                     {h.transport, "Enter Transport name.", ChallanField::Transport},
                     {h.vehicleNo, "Enter Vehicle No.", ChallanField::VehicleNo},
                     {h.lrNo, "Enter LR No.", ChallanField::LrNo},
                     {h.narration, "Enter document remark.", ChallanField::Narration}};
        for (const auto& b : boxes)
            if (b.value.trimmed().isEmpty()) return fail(b.message, t, b.field);
    }
    if (doc.lines.isEmpty())
        return fail("Please select at least one product.", kChallanCheckTitle, ChallanField::Grid);
    Currency net;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const ChallanLine& l = doc.lines[i];
        if (l.amount <= kZero)
            return fail("Amount can not be zero.", kChallanRuleTitle, ChallanField::Grid, i);
        if (strict) {
            if (orders::Num(l.noText).isZero())
                return fail("Enter Packing Nos.", kChallanRuleTitle, ChallanField::Grid, i);
            if (l.packId <= 0) return fail("Enter Packing Method.", kChallanRuleTitle, ChallanField::Grid, i);
            if (l.unitId <= 0)
                return fail("Enter Unit of the product.", kChallanRuleTitle, ChallanField::Grid, i);
        }
        net += l.amount;
    }
    if (net.isZero()) return fail("Net Amount can not be zero.", kChallanRuleTitle, ChallanField::Grid);
    return c;
}

} // namespace sales
