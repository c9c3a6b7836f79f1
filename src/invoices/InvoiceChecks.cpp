#include "invoices/InvoiceChecks.h"

#include "platform/ui/MsgBox.h"

namespace invoices::excise {

namespace mb = ui::mb;

namespace {

CheckFailure fail(int number, const char* message, const char* title, const char* focus,
                  int icon = mb::Information, int line = -1) {
    return {false,
            number,
            QString::fromLatin1(message),
            QString::fromLatin1(title),
            icon,
            QString::fromLatin1(focus),
            line};
}

bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

} // namespace

CheckFailure ChkBeforeSave(const CheckInput& in, const BillNoLookup& billNoUsedIn) {
    const char* lower = "Validation message";
    const char* upper = "Validation Message";
    if (in.actId == 0) return fail(1, "Please select the Account.", lower, "TxtParty");
    if (in.docNo.isEmpty()) return fail(2, "Please enter the document number.", lower, "TxtDocNo");
    if (in.strict) {
        if (blank(in.grnNo)) return fail(3, "Enter DC No.", upper, "TxtGRNNo");
        if (blank(in.orderNo)) return fail(4, "Enter Order No.", upper, "TxtOrderNo");
        if (in.jobName.isEmpty()) return fail(5, "Enter jobWork Name.", upper, "TxtJW");
        if (in.color.isEmpty()) return fail(6, "Enter Color Name.", upper, "TxtColor");
        if (blank(in.lrNo)) return fail(7, "Enter LR No.", upper, "txtLRNo");
        if (blank(in.chapterHead)) return fail(8, "Enter Chapter Head No.", upper, "cmbChptNo");
        if (blank(in.vehicleNo)) return fail(9, "Enter Vehicle No.", upper, "txtVehNo");
        if (in.dutyRate.isZero()) return fail(10, "Enter Excise Duty Rate.", upper, "txtDutyRate");
        if (in.exGoodId == 0) return fail(11, "Select Excisable Goods.", upper, "CboExGood");
        if (blank(in.remark)) return fail(12, "Enter document remark.", upper, "txtRmk");
    }
    if (in.lines.isEmpty()) return fail(13, "Please select at least one product.", lower, "Fg");
    for (int i = 0; i < in.lines.size(); ++i) {
        const ExciseLine& l = in.lines.at(i);
        if (in.strict) {
            if (l.nos.isZero()) return fail(14, "Enter Packing Nos.", upper, "Fg", mb::Information, i);
            if (l.packId == 0) return fail(15, "Enter Packing Method.", upper, "Fg", mb::Information, i);
            if (l.duty.isZero()) return fail(16, "Enter Excise Rate.", upper, "Fg", mb::Information, i);
        }
        if (l.amount <= Currency())
            return fail(17, "Total Amount can not be zero.", upper, "Fg", mb::Information, i);
    }
    if (in.gross <= Currency()) return fail(18, "The gross value of voucher is zero.", lower, "Fg");
    if (in.net <= Currency()) return fail(19, "The net value is zero.", lower, "Fg");
    if (in.dueDate.isValid() && in.docDate.isValid() && in.dueDate < in.docDate)
        return fail(20, "The due date should be greather than or equal to document date", lower,
                    "DTPDueDate");
    if (in.billDate.isValid() && in.docDate.isValid() && in.docDate < in.billDate)
        return fail(21, "The bill recieved date should not be earlier than bill date.", "", "DTPDate", 0);
    if (!in.billNo.isEmpty() && billNoUsedIn) {
        const QString usedIn = billNoUsedIn(in.actId, in.billNo);
        if (!usedIn.isEmpty()) {
            CheckFailure f = fail(22, "", lower, "", mb::Exclamation);
            f.message = QStringLiteral("Bill No. ") + in.billNo +
                        QStringLiteral(" has already entered in purchase Doc No. ") + usedIn;
            return f;
        }
    }
    if (in.purActId == 0) return fail(23, "Please select purchase accout.", lower, "");
    return {};
}

QString FindBillNoUse(db::Connection& cnYear, int newId, int oldId, qint32 actId, const QString& billNo,
                      qint32 excludeSpId) {
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT SP.DocPref, SP.DocNo FROM SP INNER JOIN SPDet ON SPDet.SPId = SP.SPId "
                       "WHERE SP.NewId = ? AND SP.OldId = ? AND SP.Act1Id = ? AND SP.DocId = ? "
                       "AND fold(trim(SP.BillNo)) = ? AND SP.SPId <> ? LIMIT 1"),
        {newId, oldId, actId, kPurchaseInvoice, db::fold(billNo.trimmed()), excludeSpId});
    if (rs.eof()) return {};
    return rs.value(0).toString() + rs.value(1).toString().trimmed();
}

} // namespace invoices::excise
