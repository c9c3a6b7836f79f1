#pragma once
// "Product Selection": what a party's earlier documents still offer to one
// link step. The user ticks lines in one or several documents; "&Done" hands
// them to the calling window (ILinkTarget::ShowGrid) and closes.

#include "docservices/LinkTarget.h"
#include "docservices/PendingLines.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace docservices {
class ReportList;
}

class frmPrdOrdSel : public QDialog {
    Q_OBJECT
public:
    explicit frmPrdOrdSel(QWidget* parent = nullptr);

    // The party whose offers are listed (the caller's first duty).
    void setPartyId(qint32 actId);
    // Keeps the step and the caller and fills the document list: the party's
    // offers to the step dated on or before VLDate. VLOldId is the current year.
    void PopListView(qint32 VLAgQDefId, int VLNewId, int VLOldId, const QDate& VLDate,
                     docservices::ILinkTarget* VLFormName);

    // Lists the pending lines of the offer in the document list's current row.
    void ChooseDocument();
    // Brings ArrSelPrd in line with the ticks of the line list.
    void RecordTicks();

    void CmdDone_Click();
    void CmdReset_Click();
    void CmdClose_Click();
    void ChSelAll_Click();

    const docservices::ArrSelPrd& ArrSelPrd() const { return m_sel; }
    docservices::ReportList* LvwLnkNew1() const { return m_docs; }
    docservices::ReportList* LvwLnkNew2() const { return m_lines; }
    QLabel* lblCustName() const { return m_custName; }
    QCheckBox* ChSelAll() const { return m_selAll; }

    // Ticks or unticks a row of the line list (as a click on its box does).
    void setLineTicked(int row, bool on);
    bool lineTicked(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLines(qint32 lnkNew1Id);
    void lockAll();

    QLabel* m_custName;
    docservices::ReportList* m_docs;
    docservices::ReportList* m_lines;
    QCheckBox* m_selAll;
    QPushButton* m_reset;
    QPushButton* m_done;
    QPushButton* m_close;

    qint32 m_partyId = 0;
    qint32 m_step = 0;
    docservices::ILinkTarget* m_caller = nullptr;
    docservices::PendingLines m_pending;
    docservices::ArrSelPrd m_sel;
    qint32 m_shownOffer = 0;
    bool m_filling = false;
};

namespace docservices {
// "Load from Link" of an entry window: the link-step chooser for the kind
// being made, then the picker for the party and date. Returns the chosen step
// (0 when the user cancelled the chooser); the caller's ShowGrid has run when
// the user pressed "&Done", and `entry` then holds the offers picked from.
// When the caller's grid holds lines, the user is asked first whether the
// pick may replace them (No is the default): -1 when he keeps them, and
// then nothing else happened.
QString ReplaceLinesQuestion();
qint32 LoadFromLink(ILinkTarget* caller, DocEntry& entry, int docType, int docId, qint32 actId,
                    const QDate& date, QWidget* parent = nullptr);
} // namespace docservices
