#pragma once
// Document Print Format Definition: for each printable document kind, the
// graphics print format (report file and heading) and the text format.

#include "platform/db/Db.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class frmPrntFrmt : public QWidget {
    Q_OBJECT
public:
    frmPrntFrmt();

    void lstPrnt_Click(); // shows the selected document's formats
    void cboPrnt_Click(); // shows the chosen graphics format's description and file
    bool cmdsave_Click();

private:
    void load();
    void selectOrType(QComboBox* combo, const QString& name);

    QListWidget* lstPrnt;
    QComboBox* cboPrnt;
    QLabel* Label4;
    QComboBox* cboText;
    QPlainTextEdit* txtPrnt;
    QPushButton* cmdsave;
    QPushButton* cmdclose;
    db::Connection m_cnForm;
    db::Connection m_cnDat;
};
