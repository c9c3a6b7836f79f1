/*
 * Checks typed cells of the sales-order grid and builds the order that is saved from them. Input
 * meets the sales order's own rules first and then goes to the LineTaxEntry base under translated
 * column numbers, so both work on the same `rows`. The header's cess stays apart from the line
 * totals until netAmount adds it. checkBeforeSave repeats the quantity and duty tests over the
 * filled lines, and salesDocument puts the net with cess into the footer.
 */
#include "sales/SalesOrderEntry.h"

#include <stdexcept>

using namespace orders;

namespace sales {

namespace {

const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");
const QString kZeroBaseTitle = QStringLiteral("validation Message");

CellResult noDuty() {
    return CellResult::refuse(QStringLiteral("Excise Duty rate can not be zero."), QStringLiteral("Message"));
}

} // namespace

// Sub-total, total, ids, spares and balance fall to the default and are locked, as is an unknown
// column number. commitText parses text only for kind 1, so a figure column missing from that list
// would skip the number checks.
int SoColumnKind(int col) {
    switch (col) {
    case SoCode:
        return 0;
    case SoQty:
    case SoRate:
    case SoAmount:
    case SoDiscRate:
    case SoDiscVal:
    case SoEDRate:
    case SoEDVal:
    case SoTaxRate:
    case SoTaxVal:
        return 1;
    case SoName:
    case SoUnit:
    case SoTaxType:
        return 2;
    default:
        return 3;
    }
}

// The two layouts agree up to SoSubTotal (11) and part after it, so each later column needs its
// own case. An unlisted number becomes ColCount.
int LineTaxColumn(int col) {
    if (col <= SoSubTotal) return col; // Sr.No .. SubTotal line up
    switch (col) {
    case SoTaxType:
        return linetax::ColTaxType;
    case SoTaxRate:
        return linetax::ColSTaxRate;
    case SoTaxVal:
        return linetax::ColSTaxVal;
    case SoTotal:
        return linetax::ColTotal;
    case SoUnitId:
        return linetax::ColUnitId;
    case SoPrdId:
        return linetax::ColPrdId;
    case SoLnkNew2Id:
        return linetax::ColLnkNew2Id;
    case SoLnkNew1Id:
        return linetax::ColLnkNew1Id;
    case SoSpare20:
        return linetax::ColSpare23;
    case SoSpare21:
        return linetax::ColSpare24;
    case SoBalance:
        return linetax::ColPendQty;
    default:
        return linetax::ColCount;
    }
}

// Keeps the address of the look-ups without owning them, because pickedDuty calls them later; they
// have to outlive this entry.
SalesOrderEntry::SalesOrderEntry(EntryLookups& lookups) : LineTaxEntry(lookups), m_masters(&lookups) {
    dutyFollows = true;
    lineCess = false;
}

const LineColumns& SalesOrderEntry::columns() const {
    static const LineColumns c = [] {
        LineColumns k;
        k.count = SoColCount;
        k.srNo = SoSrNo;
        k.code = SoCode;
        k.name = SoName;
        k.unit = SoUnit;
        k.qty = SoQty;
        k.rate = SoRate;
        k.amount = SoAmount;
        k.discRate = SoDiscRate;
        k.discVal = SoDiscVal;
        k.edRate = SoEDRate;
        k.edVal = SoEDVal;
        k.subTotal = SoSubTotal;
        k.taxType = SoTaxType;
        k.staxRate = SoTaxRate;
        k.staxVal = SoTaxVal;
        k.total = SoTotal;
        k.unitId = SoUnitId;
        k.prdId = SoPrdId;
        k.lnkNew2Id = SoLnkNew2Id;
        k.lnkNew1Id = SoLnkNew1Id;
        k.pendQty = SoBalance;
        return k;
    }();
    return c;
}

// With a product, a quantity and a zero duty percent, a key on SoTaxRate answers Message, while
// SoQty or SoDiscVal goes on to the base. Locked columns skip the test. Either out pointer may be
// null.
GridGate SalesOrderEntry::gridKey(int row, int col, QString* message, QString* title) {
    if (row >= 0 && row < rows.size() && SoColumnKind(col) != 3 && col > SoEDRate) {
        const OrderLine& l = rows[row];
        // The figures after the duty wait for a duty percent, unless the company takes none.
        if (l.hasProduct() && l.qtyGiven() && l.edRate.isZero() && !zeroEDOk) {
            const CellResult r = noDuty();
            if (message) *message = r.message;
            if (title) *title = r.title;
            return GridGate::Message;
        }
    }
    return LineTaxEntry::gridKey(row, LineTaxColumn(col), message, title);
}

// With amount 100 and discount 100 the duty base is 0, so a typed duty value of 5 is refused. A
// typed zero passes these base tests, and so does a line whose amount is still zero.
CellResult SalesOrderEntry::commitText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows.size()) return CellResult::refuse();
    if (SoColumnKind(col) == 1) {
        Currency x;
        try {
            x = Num(text);
        } catch (const std::exception&) {
            return TooLarge();
        }
        const OrderLine& l = rows[row];
        if (col == SoEDRate && x.isZero() && !zeroEDOk) return CellResult::refuse();
        // A value over a zero base gives no percent to keep beside it.
        if (col == SoEDVal && x > Currency() && l.amount > Currency() && l.amount - l.discVal <= Currency())
            return CellResult::refuse(QStringLiteral("Amount less discount is negative or zero."),
                                      kZeroBaseTitle);
        if (col == SoTaxVal && x > Currency() && l.amount > Currency() && l.subTotal <= Currency())
            return CellResult::refuse(QStringLiteral("SubTotal is negative or zero."), kZeroBaseTitle);
    }
    return LineTaxEntry::commitText(row, LineTaxColumn(col), text);
}

// A refusal by the shared check wins, and a row outside the list gets that check's answer
// unchanged, so the duty test reads a valid index.
CellResult SalesOrderEntry::rowCheck(int row) const {
    const CellResult r = LineRowCheck(rows, row);
    if (!r.accepted || row < 0 || row >= rows.size()) return r;
    const OrderLine& l = rows[row];
    if (l.hasProduct() && l.edRate.isZero() && !zeroEDOk) return noDuty();
    return r;
}

// The duty base is amount less discount, 1000 - 100 = 900 for example, and serves both the look-up
// and the percent. The value is worked from the rounded rate, so the two figures agree.
void SalesOrderEntry::pickedDuty(OrderLine& l) {
    l.edRate = R2(m_masters->prdTax(l.prdId, docDate, l.amount - l.discVal, 1));
    l.edVal = PercentOf(l.amount - l.discVal, l.edRate);
}

void SalesOrderEntry::showDocument(const OrderDoc& doc) {
    LineTaxEntry::showDocument(doc);
    eduTax.rate = doc.footer.box[ETRate];
    eduTax.value = doc.footer.box[ETVal];
    // Mode -1 matches neither cessRateTyped (0) nor cessValueTyped (1), so neither replaces the
    // stored pair until the mode changes.
    eduTax.mode = -1;
}

// Works in mode 0 and for a changed rate. With `leaving` false a document without duty ignores the
// rate; with it true the rate is stored even then.
bool SalesOrderEntry::cessRateTyped(const Currency& rate, bool leaving) {
    if (eduTax.mode != 0 || rate == eduTax.rate) return false;
    if (!leaving && totals.duty.isZero()) return false;
    eduTax.rate = rate;
    calcTotals();
    return true;
}

bool SalesOrderEntry::cessValueTyped(const Currency& value, bool leaving) {
    if (eduTax.mode != 1 || value == eduTax.value) return false;
    if (!leaving && totals.duty.isZero()) return false;
    eduTax.value = value;
    calcTotals();
    return true;
}

Currency SalesOrderEntry::netAmount() const {
    return R2(totals.net + eduTax.value);
}

// The first failed test is answered, header before lines, so the order of the tests decides which
// message the user sees. The reported row counts from 0.
SalesCheck SalesOrderEntry::checkBeforeSave(const SalesHeaderInputs& h) const {
    auto fail = [](const QString& m, FocusTarget f, const QString& title = kValidation, int row = -1) {
        SalesCheck c;
        c.ok = false;
        c.message = m;
        c.title = title;
        c.focus = f;
        c.row = row;
        return c;
    };
    if (h.docNo.trimmed().isEmpty()) return fail(QStringLiteral("Enter Order No."), FocusTarget::DocNo);
    if (actId <= 0) return fail(QStringLiteral("Select Account name."), FocusTarget::Party);
    if (customerId <= 0) {
        SalesCheck c = fail(QStringLiteral("Select Customet name."), FocusTarget::None);
        c.toCustomer = true;
        return c;
    }
    if (strict) {
        if (h.jobWork.trimmed().isEmpty()) return fail(QStringLiteral("Enter JobWork"), FocusTarget::JobWork);
        if (h.color.trimmed().isEmpty()) return fail(QStringLiteral("Enter Color"), FocusTarget::Color);
        if (h.remarks.trimmed().isEmpty())
            return fail(QStringLiteral("Enter Remark of the document."), FocusTarget::Remarks);
    }
    if (filledRows() <= 0) return fail(QStringLiteral("Enter atleast one product."), FocusTarget::Grid);
    for (int i = 0; i < filledRows(); ++i) {
        const OrderLine& l = rows[i];
        if (!l.qtyGiven())
            return fail(QStringLiteral("Quantity should not be zero."), FocusTarget::Grid, kValidationLower,
                        i);
        if (!zeroEDOk && l.edRate.isZero()) {
            const CellResult r = noDuty();
            return fail(r.message, FocusTarget::Grid, r.title, i);
        }
        if (strict && l.unitId == 0)
            return fail(QStringLiteral("Select Unit of the product."), FocusTarget::Grid, kValidation, i);
    }
    const CheckResult extraCheck = checkExtras();
    SalesCheck c;
    static_cast<CheckResult&>(c) = extraCheck;
    return c;
}

// The net is replaced after document() has run, so that the cess is in the saved figure.
OrderDoc SalesOrderEntry::salesDocument(const OrderHeader& header) const {
    OrderDoc doc = document(header);
    doc.footer.net = netAmount();
    return doc;
}

} // namespace sales
