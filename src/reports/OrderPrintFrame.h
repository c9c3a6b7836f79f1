#pragma once
// What the print windows of an order-family document (an order, a
// requisition, a schedule) share: modal over their caller, a caption and a
// heading by kind, and the start of a run on one document and its lines.

#include "reports/RptFrame.h"

#include <initializer_list>

class OrderPrintFrame : public RptFrame {
    Q_OBJECT
public:
    struct KindText {
        int docId;
        const char* text;
    };
    // The text of `docId` in `texts`; `other` for a kind not there.
    static QString textOfKind(int docId, std::initializer_list<KindText> texts, const char* other = "");

protected:
    OrderPrintFrame(const QString& name, const QString& caption, const DocHandOver& doc, QWidget* parent);

    // Report file, window state, the selection of the handed-over document
    // in `table` (key `key`) joined to its lines in `lineTable`, destination
    // and password. False when the destination is refused.
    bool startDocumentRun(const QString& file, const QString& table, const QString& key,
                          const QString& lineTable);
    // Formulas 1 to 8: the company's, its state and phone, and the heading.
    void companyAndHeading(const QString& heading);
};
