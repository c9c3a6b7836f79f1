/*
 * Lets the user pick pending lines from a customer's documents and hands them to an entry window.
 * LoadFromLink asks for the link, gives the dialog its party, fills it through PopListView and
 * runs it modally. Choosing a document lists its lines through fillLines, and RecordTicks keeps
 * their ticks in m_sel, which outlasts the change from one document to the next. Done passes m_sel
 * to the caller's ShowGrid. While code fills or changes the line list, m_filling holds back the
 * reaction to changed ticks. setPartyId has to run before PopListView, which reads the party.
 */
#include "docservices/frmPrdOrdSel.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "docservices/ReportList.h"
#include "docservices/frmSearchLink.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using docservices::ReportList;

namespace {
// Line list columns
enum { LSrNo, LCode, LName, LBalance, LRate, LPrdId, LNew2, LNew1, LPoSrNo };
// Document list columns
enum { DSrNo, DDate, DDocNo, DNew1, DDcNo };
} // namespace

frmPrdOrdSel::frmPrdOrdSel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrdOrdSel"));
    setWindowTitle(QStringLiteral("Product Selection"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Twips::place(this, 1000, 1200, 10140, 6660);

    auto* lblCust = new QLabel(QStringLiteral("Customer Name"), this);
    lblCust->setObjectName(QStringLiteral("lblCust"));
    m_custName = new QLabel(this);
    m_custName->setObjectName(QStringLiteral("lblCustName"));
    m_custName->setFrameShape(QFrame::Panel);
    m_custName->setFrameShadow(QFrame::Sunken);

    m_docs = new ReportList(this);
    m_docs->setObjectName(QStringLiteral("LvwLnkNew1"));
    // Columns follow the order of the D enum, as cells are written and read by position. The
    // column of width 0 keeps the id that ChooseDocument reads back.
    m_docs->setColumns({{QStringLiteral("SrNo"), 700},
                        {QStringLiteral("Date"), 2000},
                        {QStringLiteral("Doc No"), 2000},
                        {QStringLiteral("LnkNew1Id"), 0},
                        {QStringLiteral("DCNo"), 2000}});
    m_lines = new ReportList(this);
    m_lines->setObjectName(QStringLiteral("LvwLnkNew2"));
    // The same holds for the L enum. The four columns of width 0 carry values that RecordTicks
    // copies into a pick.
    m_lines->setColumns({{QStringLiteral("SrNo"), 700},
                         {QStringLiteral("Product Code"), 1500},
                         {QStringLiteral("Product Name"), 3500},
                         {QStringLiteral("Balance Qty"), 1500},
                         {QStringLiteral("Rate"), 2000},
                         {QStringLiteral("PrdId"), 0},
                         {QStringLiteral("LnkNew2Id"), 0},
                         {QStringLiteral("LnkNew1Id"), 0},
                         {QStringLiteral("POSrNo"), 0}});

    m_selAll = new QCheckBox(QStringLiteral("Select All"), this);
    m_selAll->setObjectName(QStringLiteral("ChSelAll"));
    m_reset = new QPushButton(QStringLiteral("&Reset"), this);
    m_reset->setObjectName(QStringLiteral("CmdReset"));
    m_done = new QPushButton(QStringLiteral("&Done"), this);
    m_done->setObjectName(QStringLiteral("CmdDone"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("CmdClose"));
    for (QPushButton* b : {m_reset, m_done, m_close})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(lblCust);
    top->addWidget(m_custName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selAll);
    buttons->addStretch();
    buttons->addWidget(m_reset);
    buttons->addWidget(m_done);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_docs, 2);
    layout->addWidget(m_lines, 3);
    layout->addLayout(buttons);

    connect(m_docs, &QTreeWidget::itemClicked, this, [this] { ChooseDocument(); });
    connect(m_lines, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (!m_filling && column == LSrNo) RecordTicks();
    });
    connect(m_selAll, &QCheckBox::clicked, this, [this] { ChSelAll_Click(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { CmdReset_Click(); });
    connect(m_done, &QPushButton::clicked, this, [this] { CmdDone_Click(); });
    connect(m_close, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    m_docs->installEventFilter(this);
    // Leaving the document list lists its current document's lines, unless for "&Close".
    ui::Validation::of(this)->add(m_docs, [this] {
        ChooseDocument();
        return true;
    });
    ui::setCausesValidation(m_close, false);

    ui::EnterTab* keys = ui::EnterTab::install(this);
    keys->setCancelButton(m_close);
}

void frmPrdOrdSel::setPartyId(qint32 actId) {
    m_partyId = actId;
    m_custName->setProperty("Tag", actId);
}

bool frmPrdOrdSel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_docs) {
        // Enter in the document list lists the chosen document's lines.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) ChooseDocument();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrdOrdSel::lockAll() {
    LibFun01::ClearLockCtrls(this);
    // Opened again after the lock, so that the dialog can still be left.
    m_close->setEnabled(true);
}

// Drops earlier picks and both lists before loading. A failed read or an empty result locks the
// dialog but does not close it, so exec still shows it. VLFormName is only pointed to and has to
// outlive the dialog's use; with null, CmdDone_Click skips the hand-over.
void frmPrdOrdSel::PopListView(qint32 VLAgQDefId, int VLNewId, int VLOldId, const QDate& VLDate,
                               docservices::ILinkTarget* VLFormName) {
    m_step = VLAgQDefId;
    m_caller = VLFormName;
    m_sel.clear();
    m_shownOffer = 0;
    m_docs->clear();
    m_lines->clear();
    m_custName->setText(
        Globals::cnMaster.scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {m_partyId})
            .toString());
    try {
        m_pending.load(Globals::cnMaster, VLNewId, VLOldId, VLAgQDefId, m_partyId, VLDate);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Validation Message"));
        lockAll();
        return;
    }
    if (m_pending.docs().isEmpty()) {
        ui::MsgBox(QStringLiteral("No record found."), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        lockAll();
        return;
    }
    QList<QStringList> rows;
    rows.reserve(m_pending.docs().size());
    int n = 0;
    for (const docservices::PendingDoc& d : m_pending.docs())
        rows.append({QString::number(++n), d.docDate.toString(QStringLiteral("dd/MM/yyyy")), d.docNo,
                     QString::number(d.lnkNew1Id), d.dcNo});
    m_docs->addRows(rows);
    // Making the row current does not fill the line list, since itemClicked comes only from the
    // mouse. Lines appear on a click, on Enter or when the focus leaves the document list.
    m_docs->setCurrentRow(0);
}

void frmPrdOrdSel::ChooseDocument() {
    if (m_docs->rowCount() == 0) return;
    const int row = m_docs->currentRow();
    const qint32 id = row >= 0 ? m_docs->text(row, DNew1).toInt() : 0;
    if (id > 0) fillLines(id);
}

void frmPrdOrdSel::fillLines(qint32 lnkNew1Id) {
    // Without the flag a row just added, still unticked, could set off RecordTicks, which would
    // store it as unticked before its earlier tick is read from m_sel.
    m_filling = true;
    m_lines->clear();
    m_shownOffer = lnkNew1Id;
    QList<docservices::PendingLine> lines;
    bool offered = false;
    try {
        offered = m_pending.hasOfferedLines(lnkNew1Id);
        lines = m_pending.lines(lnkNew1Id);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Validation Message"));
        // hasOfferedLines may have answered true before lines() failed, so the flag is taken back
        // and the list is disabled below.
        offered = false;
    }
    if (!offered) {
        m_lines->setEnabled(false);
        m_filling = false;
        return;
    }
    m_lines->setEnabled(true);
    int n = 0;
    for (const docservices::PendingLine& l : lines) {
        QTreeWidgetItem* item =
            m_lines->addRow({QString::number(++n), l.prdCode, l.prdName, l.balance.toString(),
                             l.rate.toString(2), QString::number(l.prdId), QString::number(l.lnkNew2Id),
                             QString::number(l.lnkNew1Id), QString::number(l.poSrNo)});
        // Select All decides only for lines not yet in m_sel. With it checked, a line the user
        // ticked and then unticked stays unticked when its document is listed again, because the
        // recorded state wins.
        bool ticked = m_selAll->isChecked();
        const int picked = m_sel.find(l.lnkNew2Id, l.lnkNew1Id);
        if (picked >= 0) ticked = m_sel.rows().at(picked).selected;
        item->setCheckState(LSrNo, ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // Lines shown ticked are picked lines.
    RecordTicks();
}

// Carries the ticks of the listed document into m_sel; picks from other documents stay as they
// are. A line is known by its LnkNew2Id and LnkNew1Id together. Ticking it adds a row, unticking
// keeps that row with selected false, and ticking again turns the same row true, so no second one
// appears. Lines never ticked are not stored.
void frmPrdOrdSel::RecordTicks() {
    for (int i = 0; i < m_lines->rowCount(); ++i) {
        QTreeWidgetItem* item = m_lines->row(i);
        const bool on = item->checkState(LSrNo) == Qt::Checked;
        const qint32 new2 = item->text(LNew2).toInt();
        const qint32 new1 = item->text(LNew1).toInt();
        const int picked = m_sel.find(new2, new1);
        if (picked >= 0) {
            m_sel.setSelected(picked, on);
        } else if (on) {
            docservices::SelPrd r;
            r.prdId = item->text(LPrdId).toInt();
            // Quantity, rate and ids are read back from the cell texts, so a pick takes the rate
            // as shown with two decimals. An amount that does not parse becomes a default
            // Currency.
            r.qty = Currency::fromString(item->text(LBalance)).value_or(Currency());
            r.rate = Currency::fromString(item->text(LRate)).value_or(Currency());
            r.lnkNew2Id = new2;
            r.lnkNew1Id = new1;
            r.selected = true;
            r.poSrNo = item->text(LPoSrNo).toInt();
            m_sel.add(r);
            if (const std::optional<docservices::DocNumber> offer = m_pending.listed(new1))
                m_sel.noteOffer(new1, *offer);
        }
    }
}

void frmPrdOrdSel::setLineTicked(int row, bool on) {
    if (QTreeWidgetItem* item = m_lines->row(row))
        item->setCheckState(LSrNo, on ? Qt::Checked : Qt::Unchecked);
}

bool frmPrdOrdSel::lineTicked(int row) const {
    const QTreeWidgetItem* item = m_lines->row(row);
    return item && item->checkState(LSrNo) == Qt::Checked;
}

// Works on the listed document only; others take the box's state when fillLines lists them.
// Recording once at the end spares a full scan per changed row: with 50 rows, 50 scans of 50 rows.
void frmPrdOrdSel::ChSelAll_Click() {
    m_filling = true;
    for (int i = 0; i < m_lines->rowCount(); ++i)
        setLineTicked(i, m_selAll->isChecked());
    m_filling = false;
    RecordTicks();
}

// Drops the picks of all documents, not just of the one listed.
void frmPrdOrdSel::CmdReset_Click() {
    m_sel.clear();
    // With m_sel already empty, unticking the first of two ticked rows would otherwise run
    // RecordTicks while the second is still ticked and put that one back as a pick.
    m_filling = true;
    for (int i = 0; i < m_lines->rowCount(); ++i)
        setLineTicked(i, false);
    m_filling = false;
}

// The caller gets its lines before the dialog closes. m_sel can hold rows with selected false, so
// a receiver has to look at that flag.
void frmPrdOrdSel::CmdDone_Click() {
    RecordTicks();
    if (m_caller) m_caller->ShowGrid(m_sel);
    accept();
}

void frmPrdOrdSel::CmdClose_Click() {
    reject();
}

namespace docservices {

QString ReplaceLinesQuestion() {
    return QStringLiteral("The grid already holds lines. The lines picked now will replace all of them.\n"
                          "Do you want to pick lines again?");
}

// Returns -1 when the user keeps the lines already in the grid, 0 when no link is chosen, and
// otherwise the step, even if the picker was closed without Done. The step alone therefore does
// not tell that lines were taken.
qint32 LoadFromLink(ILinkTarget* caller, DocEntry& entry, int docType, int docId, qint32 actId,
                    const QDate& date, QWidget* parent) {
    if (caller && caller->holdsLines() &&
        ui::MsgBox(ReplaceLinesQuestion(), ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                   QStringLiteral("Load from Link")) != ui::mb::Yes)
        return -1;
    const qint32 step = ChooseLink(docType, docId, parent);
    if (step <= 0) return 0;
    frmPrdOrdSel picker(parent);
    picker.setPartyId(actId);
    picker.PopListView(step, Globals::intNewId, Globals::intOldId, date, caller);
    // The save checks that each offer the lines came from is still the one listed.
    if (picker.exec() == QDialog::Accepted) entry.setPicked(picker.ArrSelPrd().offers());
    return step;
}

} // namespace docservices
