#pragma once
// The shape every pick-list dialog shares: the list lvwDoc with a hidden id
// column, "&Ok" (cmdDoc index 0, the default button) and "&Cancel" (cmdDoc
// index 1, the cancel button). Ok makes the current choice the dialog's
// answer (chosenId); Cancel, Escape and the close box answer 0.

#include <QDialog>

class QPushButton;

namespace docservices {

class ReportList;

class PickDialog : public QDialog {
    Q_OBJECT
public:
    ReportList* lvwDoc() const { return m_list; }
    QPushButton* cmdDoc(int index) const { return index == 0 ? m_ok : m_cancel; }
    qint32 lngSelId() const { return m_selId; }
    // The row id Ok took; 0 until then and after Cancel, Escape or the close box.
    qint32 chosenId() const { return m_chosen; }

    void cmdDoc_Click(int index);

protected:
    // `idColumn`: the hidden column holding each row's id.
    PickDialog(QWidget* parent, int idColumn);
    // Starts the list afresh: no rows, nothing chosen, Ok and the list enabled.
    void resetList();
    // After the rows are added: the first row becomes the current choice, or
    // with no rows the box, a disabled list and a disabled Ok.
    void finishList(const QString& emptyText, const QString& emptyTitle);

    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void choose();

    ReportList* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_idColumn;
    qint32 m_selId = 0;
    qint32 m_chosen = 0;
};

} // namespace docservices
