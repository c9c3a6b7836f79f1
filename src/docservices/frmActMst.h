#pragma once
// "Account Master": creates, shows, edits and deletes the accounts of the
// current company with their details. Entry windows open it for a party name
// that is not in the master (QuickCreateParty); no menu opens it. It works on
// the company's masters connection: a second connection of the same process
// would wait for the first one's open reads when it commits.

#include "docservices/ActMaster.h"
#include "platform/db/Db.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmActMst : public QWidget {
    Q_OBJECT
public:
    explicit frmActMst(QWidget* parent = nullptr);

    // New-account mode (public: quick creation calls it). Keeps a name and
    // group already put in the boxes.
    void CmdNew_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdSearch_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdClose_Click();

    bool ChkBeforeSave();
    // Shows the account whose id is in lblId.
    void ShowAccount();
    // Selects a group by its name (as setting the list's text does) and runs the group choice.
    void selectGroupByName(const QString& name);
    // Any detail box holds text.
    bool HasDetails() const;
    // The window in front (its frame the active child window) with the focus
    // in the first box to type in.
    void bringToFront();

    QLabel* lblId() const { return m_lblId; }
    QLineEdit* txtActName() const { return m_name; }
    QLineEdit* txtActCode() const { return m_code; }
    QComboBox* cmbGrp() const { return m_grp; }
    QComboBox* CboMType() const { return m_type; }
    QFrame* FrameActMst() const { return m_frame; }
    QLineEdit* detailBox(int index) const { return m_details.value(index); }
    bool isNewAccount() const { return m_new; }

    // Runs the account search; tests replace it.
    std::function<void(frmActMst*)> runSearch;

Q_SIGNALS:
    // An account was written (a new one or a change).
    void accountSaved(qint32 actId, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearForm();
    void FillLists();
    void groupChosen();
    void setButtons(bool neutral, bool editing);
    void enableHeader(bool on);
    void saveAccount();

    db::Connection& m_cn;
    QLabel* m_lblId;
    QLineEdit* m_name;
    QLineEdit* m_code;
    QComboBox* m_grp;
    QComboBox* m_type;
    QFrame* m_frame;
    QList<QLineEdit*> m_details;
    QPushButton* m_cmdNew;
    QPushButton* m_cmdEdit;
    QPushButton* m_cmdDel;
    QPushButton* m_cmdSearch;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdCancel;
    QPushButton* m_cmdClose;
    bool m_new = false;
    QString m_grpType;
};

// "Account Master Report": output choice only; nothing opens it.
class frmActMstRp : public QWidget {
    Q_OBJECT
public:
    explicit frmActMstRp(QWidget* parent = nullptr);
};

namespace docservices {
// Quick creation of a party typed on an entry window: opens (or brings up)
// the account master with the name in capitals, locked, the parties' group
// (group 4) chosen and the window in new-account mode, without waiting. The
// master comes to the front once the event that asked for it is done.
frmActMst* QuickCreateParty(const QString& typedName);
} // namespace docservices
