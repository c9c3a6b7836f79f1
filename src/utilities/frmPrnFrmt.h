#pragma once
// Document Print Margin Setting: the top and bottom margins of the text
// prints of each document kind.

#include "platform/db/Db.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmPrnFrmt : public QWidget {
    Q_OBJECT
public:
    frmPrnFrmt();

    // Shows the chosen kind's stored row (or empty boxes) and enables Save;
    // with no kind chosen empties the boxes and disables Save.
    void cmbDocName_Validate();
    bool cmdSave_Click();

private:
    void FillDocList();
    int chosenDocId() const; // -1 when nothing is chosen

    QComboBox* cmbDocName;
    QLineEdit* txtFrmtName;
    QLineEdit* txtTop;
    QLineEdit* txtBottom;
    QPushButton* cmdSave;
    QPushButton* cmdClose;
    db::Connection m_cn;
};
