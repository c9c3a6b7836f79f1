#pragma once
// "Select Link": the link step through which the current document is made
// from earlier documents. The caller fills it with PopLinks, shows it modally
// and reads the chosen AgQDefId from it (0 on Cancel).

#include "docservices/PickDialog.h"

class frmSearchLink : public docservices::PickDialog {
    Q_OBJECT
public:
    explicit frmSearchLink(QWidget* parent = nullptr);

    // The steps of the current company into the family and kind being made,
    // by LinkName; with none the box, and only Cancel is left.
    void PopLinks(int VLDocType, int VLDocId);

private:
    // Each shown column as wide as its longest text; the dialog widens to hold them.
    void fitColumns();
};

namespace docservices {
// The chooser's whole use: fill, show modally, return the chosen AgQDefId.
qint32 ChooseLink(int docType, int docId, QWidget* parent = nullptr);
} // namespace docservices
