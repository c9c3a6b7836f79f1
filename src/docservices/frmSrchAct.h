#pragma once
// "Search Accounts": the account master's pick list. "&Select" writes the
// chosen ActId into the master's lblId; "&Close" empties the master's id,
// name and code; the close box writes nothing.

#include "platform/db/Db.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class frmActMst;

namespace docservices {
class ReportList;
}

class frmSrchAct : public QDialog {
    Q_OBJECT
public:
    explicit frmSrchAct(frmActMst* master, QWidget* parent = nullptr);

    void PopActList();
    void cmdSelect_Click();
    void cmdClose_Click();

    docservices::ReportList* lvS() const { return m_list; }
    QPushButton* cmdSelect() const { return m_select; }

private:
    QPointer<frmActMst> m_master;
    docservices::ReportList* m_list;
    QPushButton* m_select;
    QPushButton* m_close;
};
