#pragma once
// The import window: picks another company's folder, company and year, and
// merges its masters and, when asked, its delivery challans into the current
// company (utilities/Import.h does the work).

#include "utilities/Import.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

class frmImport : public QWidget {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);
    ~frmImport() override;

    void CmdSelComp_Click();
    void CmdOk_Click();
    void CmdCancel_Click();

    // The folder the source is taken from: the program folder when
    // "Select from Current Location" is ticked, else the one chosen in Dir1.
    QString sourceFolder() const;
    // Shows and chooses a folder in Dir1, and keeps it so while the list
    // reads its folders.
    void selectFolder(const QString& folder);
    // Takes a picked company and year of `folder` as the source and opens its
    // files; after a box, false when they do not open (an earlier pick stays).
    bool useSource(const QString& folder, int newId, int oldId);
    const utilities::ImportSource& source() const { return m_src; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drive1_Change();
    // Shows and chooses the folder of that absolute path.
    void showFolder(const QString& folder);
    void showProgress(utilities::ImportBar bar, utilities::ImportBarOp op, int n);

    utilities::ImportSource m_src;
    QString m_drive;
    QString m_follow; // the folder kept in view, empty once the user took the list over
    QFileSystemModel* m_dirs;

    QComboBox* Drive1;
    QTreeView* Dir1;
    QCheckBox* ChCurrent;
    QPushButton* CmdSelComp;
    QLabel* lblComp;
    QLabel* lblCompName;
    QCheckBox* ChMaster;
    QCheckBox* chTrans;
    QPushButton* CmdOk;
    QPushButton* CmdCancel;
    QProgressBar* PrgBar1;
    QProgressBar* PrgBar2;
};
