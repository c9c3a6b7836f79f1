/*
 * Starts a print run on the one document handed over by the caller and sets its company and
 * heading formulas. A derived window calls startDocumentRun first and goes on only when it returns
 * true.
 */
#include "reports/OrderPrintFrame.h"

#include "core/Globals.h"

using namespace reports;

// The first entry with the kind wins. Texts are read as Latin-1.
QString OrderPrintFrame::textOfKind(int docId, std::initializer_list<KindText> texts, const char* other) {
    for (const KindText& t : texts)
        if (t.docId == docId) return QString::fromLatin1(t.text);
    return QString::fromLatin1(other);
}

OrderPrintFrame::OrderPrintFrame(const QString& name, const QString& caption, const DocHandOver& doc,
                                 QWidget* parent)
    : RptFrame(printLayout(caption, 5340, 3330), doc, parent) {
    setObjectName(name);
    setWindowModality(Qt::ApplicationModal);
}

bool OrderPrintFrame::startDocumentRun(const QString& file, const QString& table, const QString& key,
                                       const QString& lineTable) {
    // The key column must have the same name in both tables. With table T, key K, line table L and
    // document 42 the formula is "{T.K} = 42 and {T.K} = {L.K}".
    const QString column = QStringLiteral("{%1.%2}").arg(table, key);
    setReportFile(file);
    Cr.setWindowState(2);
    Cr.setSelectionFormula(column + QStringLiteral(" = ") + QString::number(handOver().trnId) +
                           QStringLiteral(" and ") + column +
                           QStringLiteral(" = {%1.%2}").arg(lineTable, key));
    if (!SetCrDest()) return false;
    setCrPassword();
    return true;
}

void OrderPrintFrame::companyAndHeading(const QString& heading) {
    using namespace Globals;
    SetCompFormulas(PhoneForm::None);
    Cr.setFormulas(6, formulaText(QStringLiteral("CompState"), strCompState));
    Cr.setFormulas(7, formulaText(QStringLiteral("CompPhone"), strCompPhone, false));
    Cr.setFormulas(8, heading);
}
