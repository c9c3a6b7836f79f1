#pragma once
// Picks a company and year of any installation's folder without making it
// current; the choice comes back in Globals::intSelNewId / intSelOldId.

#include "platform/db/Db.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

class frmSelCompWIP : public QDialog {
    Q_OBJECT
public:
    explicit frmSelCompWIP(QWidget* parent = nullptr);

    // Opens the system database inside `folder` (nothing else); false, after a
    // box, when the folder has none that opens. Call before showing the window.
    bool OpenConnection(const QString& folder);
    void PopCompTree();
    void cmdOk_Click();
    const QString& selKey() const { return strSelKey; }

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
};

namespace company {
// The caller's whole contract: zeroes the two ids, sets the caption, opens the
// folder's system database and shows the picker modally. True when a company
// and year were chosen.
bool PickSecondCompany(const QString& folder, const QString& caption, QWidget* parent = nullptr);
} // namespace company
