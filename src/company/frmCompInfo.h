#pragma once
// Company information: the current company's NewMst row; on a system
// database without companies it creates the first company.

#include "company/CompInfo.h"
#include "platform/db/Db.h"

#include <QWidget>

#include <functional>
#include <optional>

class QDateEdit;
class QPushButton;

class frmCompInfo : public QWidget {
    Q_OBJECT
public:
    explicit frmCompInfo(QWidget* parent = nullptr);

    void search();
    void clear();
    bool cmdsave_Click();

    QString boxText(const QString& box) const;
    void setBoxText(const QString& box, const QString& text);
    // True while the window creates the first company instead of editing one.
    bool createsCompany() const { return m_create; }

    // Asks for the super user's password when none is set (tests replace it):
    // the password, or nullopt when the user gave none.
    std::function<std::optional<QString>()> askSuperUserPassword;

protected:
    void showEvent(QShowEvent* e) override;

private:
    company::CompValues values() const;
    bool createFirstCompany();

    db::Connection m_cn;
    QDateEdit* m_period;
    QPushButton* cmdsave;
    QPushButton* cmdclose;
    bool m_create = false;
    bool m_placed = false;
};
