// Lines of the sales bill taken from earlier documents through links, and a
// delivery challan loaded as one summary line.
#include "sales/frmSales165.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "docservices/frmPrdOrdSel.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/Tag.h"
#include "sales/ChallanPick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace bills;
using namespace sales;

namespace {

const QString kValidation = QStringLiteral("Validation Message");

} // namespace

// LoadFromLink does the choosing and its result steers the form: below zero changes nothing here,
// zero asks the user to pick a link, and a positive number is kept in m_agQDefId and turns the
// bill into a linked one.
void frmSales165::CmdLink_Click() {
    const qint32 party = accountId(TxtParty);
    if (party <= 0) {
        ui::MsgBox(QStringLiteral("Select name of Party."), ui::mb::Information, kValidation);
        TxtParty->setFocus();
        return;
    }
    const qint32 step = docservices::LoadFromLink(this, docEntry(), kBillFamily.toInt(), kSalesBill, party,
                                                  DTPDate->date(), this);
    if (step < 0) return; // the lines on the grid were kept
    if (step == 0) {
        ui::MsgBox(QStringLiteral("Please select the link to load data."), ui::mb::Information, kValidation);
        TxtCnge->setFocus();
        return;
    }
    m_agQDefId = step;
    setWindowTitle(QStringLiteral("Sales Invoice  (Linked)"));
    m_docStts = kFromLinks;
    m_linked = true;
    for (QWidget* w : std::initializer_list<QWidget*>{DTPDate, TxtParty, CboParty})
        w->setEnabled(false);
    TxtCnge->setFocus();
}

// The bill's lines are replaced first and the grid is then redrawn from them, while products holds
// the looked-up product of each picked row at the same index.
void frmSales165::ShowGrid(const docservices::ArrSelPrd& lines) {
    Fg->closeEditor();
    QList<SalesLine> taken;
    QList<std::optional<orders::ProductInfo>> products;
    for (const docservices::SelPrd& s : lines.picked()) {
        const std::optional<orders::ProductInfo> p = productOf(s.prdId, 5);
        SalesLine l;
        l.prdId = s.prdId;
        // A product that is not found still gives a line, with unit 0 and without the code, name
        // and unit texts set below.
        l.unitId = p ? p->unitId : 0;
        l.qty = s.qty;
        l.rate = s.rate;
        l.lnkNew2Id = s.lnkNew2Id;
        l.lnkNew1Id = s.lnkNew1Id;
        l.srcSrNo = QString::number(s.poSrNo);
        taken.append(l);
        products.append(p);
    }
    m_edtFld = AllFields;
    try {
        // An overflow returns before the grid is cleared, so the rows on it stay as they were.
        m_bill.takeLinked(taken);
    } catch (const std::overflow_error&) {
        tooLarge();
        return;
    }
    Fg->setRows(1);
    for (int a = 1; a <= m_bill.lines.size(); ++a) {
        Fg->AddItem(QString::number(a));
        putLine(a);
        // Relies on takeLinked keeping the picked rows in their order and number; otherwise these
        // texts would land on the wrong line.
        if (const std::optional<orders::ProductInfo>& p = products.at(a - 1)) {
            Fg->setTextMatrix(a, ColCode, p->code);
            Fg->setTextMatrix(a, ColName, p->name);
            Fg->setTextMatrix(a, ColUnit, p->unitName);
        }
    }
    writeFooter();
    // One spare row follows the lines: three lines fill rows 1 to 3, and row 4 is added with the
    // number 4. removeChallanLines counts on it.
    Fg->AddItem(QString::number(m_bill.lines.size() + 1));
    m_linked = true;
    if (m_bill.lines.isEmpty()) return;
    try {
        // Goods a challan already sent move no stock again.
        for (const SalesLine& l : std::as_const(m_bill.lines))
            if (OfferIsChallan(Globals::cnYear, Globals::cnDatSet, l.lnkNew1Id)) {
                // One challan among the sources is enough to lock the box for the whole bill, so
                // the search stops here.
                ChkUpStk->setChecked(true);
                ChkUpStk->setEnabled(false);
                break;
            }
        // The first line's source alone fills the heading, even when the lines come from several
        // documents.
        fillFromSource(m_bill.lines.first().lnkNew1Id);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(5, e);
    }
}

// Copies just the details the source has. A missing one leaves its box as it was, not blank.
void frmSales165::fillFromSource(qint32 lnkNew1Id) {
    const SourceHeader s = ReadSourceHeader(Globals::cnYear, Globals::cnDatSet, lnkNew1Id);
    if (s.orderNo) TxtOrderNo->setText(*s.orderNo);
    if (s.orderDate) DTPOrderDate->showDate(*s.orderDate);
    if (s.dcNo) {
        TxtDcNo->setText(*s.dcNo);
        // TxtDcNoValidate compares the box with this to tell an unchanged number from one the user
        // typed.
        m_linkDcNo = *s.dcNo;
    }
    if (s.dcDate) DTPDCDate->showDate(*s.dcDate);
    if (s.lrNo) txtLRNo->setText(*s.lrNo);
    if (s.lrDate) DTPLRDate->showDate(*s.lrDate);
    if (s.vehicleNo) txtVehNo->setText(*s.vehicleNo);
    if (s.jobName) TxtJW->setText(*s.jobName);
    if (s.color) TxtColor->setText(*s.color);
    if (s.customerId) setAccount({TxtCustCode, CboCustName, "customer"}, *s.customerId);
}

// Takes the lines with product id -1, the mark of a challan's summary line, out of the bill and
// then out of the grid, so that both keep the same rows.
void frmSales165::removeChallanLines() {
    m_edtFld = AllFields;
    try {
        if (!m_bill.removeChallanLines()) return;
    } catch (const std::overflow_error&) {
        // The line goes whatever the footer does.
        m_bill.lines.removeIf([](const SalesLine& l) { return l.prdId == -1; });
        tooLarge();
    }
    // Runs from the bottom because removing a row moves the later ones up. Rows() - 2 skips the
    // spare last row: with heading, challan line and spare row, Rows() is 3 and the loop starts at
    // 1.
    for (int r = Fg->Rows() - 2; r >= 1; --r)
        if (Fg->TextMatrix(r, ColPrdId).toInt() == -1) Fg->RemoveItem(r);
    Fg->renumber();
    writeFooter();
}

// The challan named in the box becomes the bill's one line; its goods have
// moved already, so the bill moves no stock.
bool frmSales165::TxtDcNoValidate() {
    if (!editable() || m_filling) return true;
    // In a linked bill the box only shows the challan the lines came from.
    if (m_docStts == kFromLinks && TxtDcNo->text() == m_linkDcNo) return true;
    std::optional<ChallanToBill> c;
    try {
        // One text may name more than one challan: the user chooses which.
        const QList<ChallanMatch> matches = MatchChallans(
            Globals::cnYear, &Globals::cnMaster, Globals::intNewId, Globals::intOldId, TxtDcNo->text());
        // The tag of the box holds the id of the challan found last, or is empty when there was
        // none.
        const qint32 held = qint32(LibFun01::Val(ui::tag(TxtDcNo)));
        // A single match is taken at once. With matches 12 and 15 and a tag of 15, the loop picks
        // 15 without asking; with a tag that fits neither, spId stays 0 and the user chooses.
        qint32 spId = matches.size() == 1 ? matches.first().spId : 0;
        for (const ChallanMatch& m : matches)
            if (m.spId == held) spId = held; // the challan chosen before still answers the text
        if (spId <= 0 && matches.size() > 1) {
            spId = ChooseChallan(matches, this);
            if (spId <= 0) return false;
        }
        // No match leaves c empty: the text then stands as a plain number, the tag is cleared and
        // a challan line loaded earlier is removed.
        if (spId > 0) c = ReadChallanToBill(Globals::cnYear, context(), spId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(6, e);
        return false;
    }
    if (c && m_docStts == kFromLinks) {
        ui::MsgBox(QStringLiteral("Sales Invoice data is loaded from Link, DC details can not be loaded."),
                   ui::mb::Information, kValidation);
        return false;
    }
    const qint32 before = qint32(LibFun01::Val(ui::tag(TxtDcNo)));
    ui::setTag(TxtDcNo, c ? QString::number(c->spId) : QString());
    m_entry.challanShown = c ? std::optional(c->stamp) : std::nullopt;
    if (!c) {
        removeChallanLines();
        return true;
    }
    // The challan already on the bill is not loaded over its own line.
    if (before == c->spId && !m_bill.lines.isEmpty() && m_bill.lines.first().prdId == -1) return true;
    bool billable = false;
    try {
        billable = ChallanBillable(Globals::cnYear, context(), c->spId, m_bAddNew ? 0 : lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(6, e);
        return false;
    }
    if (!billable) {
        ui::MsgBox(QStringLiteral("For this DC, Sales invoice is already prepared."), ui::mb::Information,
                   kValidation);
        return false;
    }
    m_edtFld = AllFields;
    try {
        const ChallanSummary line = SummariseChallan(c->lines);
        if (!line.ok) {
            ui::setTag(TxtDcNo, QString());
            ui::MsgBox(QStringLiteral("The quantities of this DC add up to zero, so it gives no rate."),
                       ui::mb::Information, kValidation);
            return false;
        }
        // The bill's one line holds the challan's quantities added up: it
        // keeps to the limit of a quantity typed into the cell.
        if (!ui::acceptNumber(line.qty.toString(), ui::NumberRule::quantity(), false)) {
            ui::setTag(TxtDcNo, QString());
            return false;
        }
        m_bill.loadChallan(line);
    } catch (const std::overflow_error&) {
        ui::setTag(TxtDcNo, QString());
        tooLarge();
        return false;
    }
    // The other boxes change from here on, once the challan has passed the checks, so a refused
    // one leaves them alone.
    DTPDCDate->showDate(c->docDate);
    setAccount({TxtParty, CboParty, "party"}, c->actId);
    txtLRNo->setText(c->lrNo);
    DTPLRDate->showDate(c->lrDate);
    TxtOrderNo->setText(c->orderNo);
    DTPOrderDate->showDate(c->orderDate);
    txtVehNo->setText(c->vehicleNo);
    Fg->closeEditor();
    Fg->setRows(1);
    Fg->AddItem(QStringLiteral("1"));
    putLine(1);
    Fg->setTextMatrix(1, ColName, kChallanLineName);
    Fg->AddItem(QStringLiteral("2"));
    writeFooter();
    // A challan line and linked lines are not mixed: a linked bill refuses a challan above, and
    // here a loaded challan shuts off the links.
    CmdLink->setEnabled(false);
    ChkUpStk->setChecked(true);
    ChkUpStk->setEnabled(false);
    return true;
}
