#pragma once
// The plain-text printers of bill-family documents: PrintBillText (the
// standard 80-column print), PrintBill8X6 and PrintBill6X6. Each reads the
// document named by Globals::intDocId and Globals::lngPrnTrnId, writes its
// print file and hands it to the printer queue as a raw job.

#include "utilities/TextLayouts.h"

#include "platform/db/Db.h"

#include <optional>

namespace TextPrint {

enum class Outcome {
    Sent,       // the print file went to the queue
    NotSent,    // the file was written but the queue refused it (told)
    NoLayout,   // no text layout for the kind: nothing written or sent (told)
    NoMargins,  // no margin row for the kind (told)
    NoDocument, // the document is gone (told)
    Failed,     // a read or the print file failed (told)
};

Outcome PrintBillText();
Outcome PrintBill8X6();
Outcome PrintBill6X6();

// The document as the layouts need it, from the current year and masters
// files; nullopt when the current company and year hold no such row.
std::optional<TextLayouts::TextDoc> LoadDoc(db::Connection& cnYear, db::Connection& cnMaster, int kind,
                                            qint32 spId);

// The print file's path of each printer (after GetLocalFolder for 8 X 6 and 6 X 6).
QString PrintFilePath(TextLayouts::Printer printer);

} // namespace TextPrint
