#pragma once
// Picks a company and year of any installation's folder without making it
// current; the choice comes back to the caller (and in the hand-over values
// Globals::intSelNewId / intSelOldId, which the next pick overwrites).

#include "company/CompanyTreeView.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>

namespace company {
// Opens a database file with the key, throwing db::DbError when it does not open.
using OpenFile = std::function<void(db::Connection& cn, const QString& path, const db::Key& key)>;
} // namespace company

class QPushButton;
class QTreeWidget;

class frmSelCompWIP : public QDialog {
    Q_OBJECT
public:
    explicit frmSelCompWIP(QWidget* parent = nullptr);

    // Opens the system database inside `folder` (nothing else), for reading
    // only (a save into it that a killed program left unfinished is undone
    // first: db::openOwnFile), or with `open` when given (a caller that reads another program's
    // files its own way, and says its own words of a file it cannot read);
    // false, after a box, when the folder has none that opens. Call before
    // showing the window.
    bool OpenConnection(const QString& folder, const company::OpenFile& open = {});
    void PopCompTree();
    void cmdOk_Click();
    const QString& selKey() const { return strSelKey; }
    // The company and year chosen with OK; zeros until then.
    company::PickedYear picked() const { return m_picked; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ensureTds();

    QString strSelKey;
    db::Connection m_cn;
    QTreeWidget* TvwNewOld;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    bool m_filled = false;
    company::PickedYear m_picked;
};

namespace company {
// The caller's whole contract: zeroes the two ids, sets the caption, opens the
// folder's system database and shows the picker modally. Returns the company
// and year chosen (zeros on Cancel), for the caller to keep: another window's
// pick changes the hand-over values, never what this caller was given.
// `open`: how the folder's system database is opened (OpenConnection).
PickedYear PickSecondCompany(const QString& folder, const QString& caption, QWidget* parent = nullptr,
                             const OpenFile& open = {});
} // namespace company
