#pragma once
// Runs a report window into a PDF and reads its text.

#include "ReportTestKit.h"
#include "platform/report/Engine.h"
#include "platform/report/Renderer.h"
#include "reports/RptFrame.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace reportstest {

// To a file where the window offers one, else to the printer through a
// print handler that writes the pages. Returns the text of the PDF (`png`:
// keep page images beside it, see pdfText), or "" when nothing was printed.
inline QString runToPdf(RptFrame& w, const QString& out, bool png = false) {
    QFile::remove(out);
    if (w.optFile) {
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
    } else {
        report::Engine::setPrintHandler([out](const report::Renderer& doc, const QString&, QString* error) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            doc.setUpPrinter(printer);
            return doc.print(printer, error);
        });
        w.optPrinter->setChecked(true);
    }
    w.cmdOk->click();
    report::Engine::clearPrintHandler();
    return QFile::exists(out) ? pdfText(out, png) : QString();
}

} // namespace reportstest
