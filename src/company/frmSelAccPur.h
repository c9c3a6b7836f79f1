#pragma once
// Company and year selection.

#include "platform/db/Db.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;

class frmSelAccPur : public QWidget {
    Q_OBJECT
public:
    explicit frmSelAccPur(QWidget* parent = nullptr);

    void PopCompTree();
    // OK: makes the chosen year current and opens the login window.
    void SelectCompany();
    const QString& selKey() const { return strSelKey; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Connection& companyDb();

    QString strSelKey;
    db::Connection m_cn;
    QTreeWidget* TvwNewOld;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    bool m_placed = false;
};
