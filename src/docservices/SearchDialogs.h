#pragma once
// The four document searches: a saved document of the current company and
// year of the kind the dialog is made for. The caller shows one modally and
// reads the chosen row id from it (0 on Cancel or close).

#include "docservices/DocSearch.h"
#include "docservices/PickDialog.h"

namespace docservices {

class DocSearchDialog : public PickDialog {
    Q_OBJECT
public:
    // Fills the list (done once, when the window is first shown).
    void Fill();

protected:
    DocSearchDialog(QWidget* parent, DocSearch::Kind kind, int docId, const QList<int>& widths,
                    const QStringList& middleColumns);
    void showEvent(QShowEvent* e) override;

private:
    DocSearch::Kind m_kind;
    int m_docId;
    bool m_filled = false;
};

// The dialog of a kind, shown modally; returns the chosen row id (0 for none).
qint32 SearchDocument(DocSearch::Kind kind, int docId, QWidget* parent = nullptr);

} // namespace docservices

// Orders and requisitions (SPOrd).
class frmSearchSO : public docservices::DocSearchDialog {
    Q_OBJECT
public:
    // `docId`: the kind of document listed.
    explicit frmSearchSO(int docId, QWidget* parent = nullptr);
};

// Bills, challans, invoices and quotations (SP), with the party.
class frmSearchDoc : public docservices::DocSearchDialog {
    Q_OBJECT
public:
    // `docId`: the kind of document listed.
    explicit frmSearchDoc(int docId, QWidget* parent = nullptr);
};

// Open-quantity purchase orders, for a new schedule.
class frmSrchOrder : public docservices::DocSearchDialog {
    Q_OBJECT
public:
    // `docId`: the kind of document listed.
    explicit frmSrchOrder(int docId, QWidget* parent = nullptr);
};

// Purchase-order schedules.
class frmSearchSch : public docservices::DocSearchDialog {
    Q_OBJECT
public:
    // `docId`: the kind of document listed.
    explicit frmSearchSch(int docId, QWidget* parent = nullptr);
};
