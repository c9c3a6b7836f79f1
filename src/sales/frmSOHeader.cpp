// The account and customer boxes, the copy of an old order, the excisable
// goods and the lines taken from links.

#include "sales/frmSO.h"

#include "bills/ExciseGoods.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/QAUtil01Forms.h"
#include "docservices/Parties.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orders;
using namespace sales;

// The id is written twice, as the box's tag and as customerId in the entry state, so change the
// customer through here to keep the two in step. With actId 0 the tag is empty and customerId is
// 0.
void frmSO::setCustomer(qint32 actId) {
    ui::setTag(TxtCustomer, actId > 0 ? QString::number(actId) : QString());
    m_entry->customerId = actId;
}

// A typed code: a party of the company, or the box keeps the focus.
bool frmSO::codeLeft(bool customer) {
    // An account that came with linked lines is not checked against what is typed; the customer is
    // checked even then.
    if (!customer && head().sttsId == kFromLinks) return true;
    QLineEdit* box = customer ? TxtCustomer : TxtParty;
    QComboBox* names = customer ? CboCustomer : CboParty;
    // An empty code passes and changes nothing here; nameLeft clears the id when the name is
    // emptied.
    if (box->text().trimmed().isEmpty()) return true;
    const qint32 held = customer ? m_entry->customerId : head().actId;
    // The id already held is tried first, so leaving the box with its code as it was selects the
    // name again and skips the group test below.
    if (const std::optional<TypedAccount> h = heldAccount(held, true, box->text())) {
        QAUtil01::SelCombo(names, h->actId, h->name);
        return true;
    }
    const QString refusal = customer ? QStringLiteral("There is no customer with this code.")
                                     : QStringLiteral("There is no account with this code.");
    const std::optional<TypedAccount> a = findTypedAccount(true, box->text());
    if (!a) {
        ui::MsgBox(refusal, ui::mb::OKOnly);
        return false;
    }
    auto take = [&](qint32 id) { customer ? setCustomer(id) : setParty(id); };
    // The code exists but its account is of another group: the same refusal is shown, and the id
    // held before and the name are dropped as well.
    if (!Parties::isPartyGroupType(a->groupType)) {
        ui::MsgBox(refusal, ui::mb::OKOnly);
        take(0);
        names->setCurrentIndex(-1);
        names->setEditText(QString());
        return false;
    }
    take(a->actId);
    QAUtil01::SelCombo(names, a->actId, a->name);
    return true;
}

// A typed name: a party of the company, or the offer to create it.
bool frmSO::nameLeft(bool customer) {
    if (!customer && head().sttsId == kFromLinks) return true;
    QLineEdit* box = customer ? TxtCustomer : TxtParty;
    QComboBox* names = customer ? CboCustomer : CboParty;
    auto take = [&](qint32 id) { customer ? setCustomer(id) : setParty(id); };
    const QString name = names->currentText();
    // An emptied name lets code and id go together and also ends a pending new party.
    if (name.trimmed().isEmpty()) {
        box->clear();
        take(0);
        m_bNewParty = false;
        return true;
    }
    if (const std::optional<TypedAccount> h =
            heldAccount(customer ? m_entry->customerId : head().actId, false, name)) {
        box->setText(h->code);
        m_bNewParty = false;
        return true;
    }
    const std::optional<TypedAccount> a = findTypedAccount(false, name);
    // m_bNewParty is still set here when the previous leave created this party, so its name is put
    // in the list now that its id is known.
    if (a && Parties::isPartyGroupType(a->groupType)) {
        if (m_bNewParty) listAddedParty(names, name, a->actId);
        m_bNewParty = false;
        box->setText(a->code);
        take(a->actId);
        return true;
    }
    m_bNewParty =
        AddPartyFromDoc(name, customer ? QStringLiteral("customer") : QStringLiteral("account"), names);
    // The offer was declined and the name belongs to an account outside the party groups, so
    // neither its code nor an earlier id may stay behind the name.
    if (!m_bNewParty && a) {
        box->clear();
        take(0);
    }
    // The focus stays even after a party was created; leaving the box once more finds the new name
    // above and takes its id.
    return false;
}

// Copies the header, lines, terms and extra values of an old order into the
// new one; its own number, date and status stay.
bool frmSO::TxtOldSoNoValidate() {
    const QString typed = TxtOldSoNo->text();
    if (typed.trimmed().isEmpty() || !m_bAddNew) return true;
    qint32 id = 0;
    std::optional<OrderDoc> doc;
    SalesHead sales;
    // Everything is read before the window is touched, so a database error leaves the new order as
    // it was.
    try {
        id = FindOldOrder(Globals::cnYear, salesContext(), typed);
        if (id > 0) doc = LoadSalesOrder(Globals::cnYear, Globals::cnMaster, salesContext(), id);
        if (doc) sales = ReadSalesHead(Globals::cnYear, id);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (!doc || doc->header.docId != kSalesOrder) {
        ui::MsgBox(QStringLiteral("Order not found."), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return false;
    }
    closeEditors();
    // The status and date of the new order are taken before showDocument and put back after it,
    // because the document shown carries those of the old order.
    const QString status = m_entry->sttsId;
    const QDate date = DTPOrder->date();
    // The copied lines must not claim the source documents of the old order, so both link ids are
    // zeroed before the entry state takes them.
    for (OrderLine& l : doc->lines) {
        l.lnkNew1Id = 0;
        l.lnkNew2Id = 0;
    }
    m_entry->showDocument(*doc);
    m_entry->sttsId = status;
    // Follows the status kept above: a copy of a linked order is not itself linked unless the new
    // order already was.
    m_entry->linked = status == kFromLinks;
    m_entry->docDate = date;
    const OrderHeader& h = doc->header;
    showOrderFields(h);
    CboType->setCurrentIndex(CboType->findText(h.ordType));
    txtRemarks->setPlainText(h.remarks);
    ChOpen->setChecked(h.openQty);
    showSalesHead(sales);
    setCaption();
    renderAll();
    return true;
}

// Sets m_exGoodsId from the typed name, adding the name to the master after a Yes. A No or a
// database error refuses the box and leaves the earlier id in place.
bool frmSO::CboExGoodValidate() {
    QString name = CboExGood->currentText();
    if (name.trimmed().isEmpty()) {
        m_exGoodsId = 0;
        return true;
    }
    try {
        qint32 id = bills::FindExciseGoods(Globals::cnMaster, name);
        if (id <= 0) {
            if (ui::MsgBox(QStringLiteral("Excisable Goods Name not found.\nDo you want add new one? "),
                           ui::mb::Question | ui::mb::YesNo) != ui::mb::Yes)
                return false;
            id = bills::AddExciseGoods(Globals::cnMaster, name);
            CboExGood->addItem(name, id);
            CboExGood->setCurrentIndex(CboExGood->count() - 1);
        }
        m_exGoodsId = id;
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    return true;
}

void frmSO::linkPressed() {
    // The focused box's check first: a refusal keeps the focus there.
    if (ui::Validation* v = ui::Validation::find(this); v && !v->validateActive()) return;
    // Read before the click, so the focus moves on only if an account was already there when the
    // button was pressed.
    const bool ready = partyId() > 0;
    CmdLink_Click();
    // Without a step chosen, or after the lines came, the customer is next.
    if (ready) TxtCustomer->setFocus();
}

void frmSO::ShowGrid(const docservices::ArrSelPrd& lines) {
    // linkRows serves as the signal whether the base class took the lines: it is cleared, looked
    // at after the call, and restored to its earlier value if nothing was taken. The code below
    // may therefore read the first row.
    const bool before = m_entry->linkRows;
    m_entry->linkRows = false;
    OrderWindow::ShowGrid(lines);
    const bool took = m_entry->linkRows;
    if (!took) m_entry->linkRows = before;
    if (!took) return;
    // Lines of a challan or bill bring that document's customer.
    try {
        const std::optional<qint32> cust = SourceCustomer(Globals::cnYear, m_entry->rows.first().lnkNew1Id);
        if (!cust) return;
        const std::optional<Account> a = AccountById(Globals::cnMaster, Globals::intNewId, *cust);
        TxtCustomer->setText(a ? a->code : QString());
        setCustomer(a ? a->actId : 0);
        // An account missing from the list still has its name shown, as text outside the list; an
        // account not found leaves code, id and name empty.
        CboCustomer->setCurrentIndex(-1);
        if (a) QAUtil01::SelCombo(CboCustomer, a->actId, QString());
        if (CboCustomer->currentIndex() < 0) ui::showUnlistedText(CboCustomer, a ? a->name : QString());
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
}
