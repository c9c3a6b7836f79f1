/*
 * Hands the user's pass marks to SavePassFlags and turns its result into the messages the document
 * window shows. setMarks copies onto each mark what the bill looked like when listed, so listed
 * must be filled before it runs, and it must run before save. save keeps the result in last and
 * moves the written bills in listed on to their stored text. leftAloneText then reads marks,
 * listed and last together to name the bills that were skipped.
 */
#include "invoices/BillPassEntry.h"

#include "platform/db/BusyError.h"

using namespace invoices::billpass;

namespace {

// "The pass mark of 1 bill was saved", "The pass marks of 2 bills were saved".
QString savedMarksText(int written) {
    return written == 1 ? QStringLiteral("The pass mark of 1 bill was saved")
                        : QStringLiteral("The pass marks of %1 bills were saved").arg(written);
}

// A save a busy file stopped after `written` bills, in one sentence: what
// was stored, how long the file stayed busy, and that the rest is as it was.
QString savedPartWayText(int written, qint64 waitedMs) {
    QString busy = db::BusyWaitText(waitedMs);
    // The text lands in mid-sentence after "then", so its first letter is lowered.
    busy[0] = busy[0].toLower();
    return QStringLiteral("%1; then %2, so the pass marks of the others were not saved and were not "
                          "changed.\nSave again and they will go through.")
        .arg(savedMarksText(written), busy);
}

} // namespace

void BillPassEntry::setMarks(const QList<PassMark>& userMarks) {
    marks = userMarks;
    for (PassMark& m : marks) {
        const auto it = listed.constFind(m.spId);
        // A mark whose bill is not in listed keeps the listedTerms and listed it came with.
        if (it == listed.cend()) continue;
        m.listedTerms = it->terms;
        // A listed number of kind 0 is not handed on; the mark then keeps its own, if it has one.
        if (it->listed.kind != 0) m.listed = it->listed;
    }
}

QString BillPassEntry::leftAloneText(bool withSaved) const {
    QStringList lines;
    for (const PassMark& m : marks) {
        // Gone is asked first, so a bill in both lists reads as deleted; a bill in neither gets no
        // line.
        const bool gone = last.gone.contains(m.spId);
        if (!gone && !last.changed.contains(m.spId)) continue;
        // A bill missing from listed yields a blank row here, and so a line without bill number
        // and date.
        const BillRow b = listed.value(m.spId);
        QString bill = docservices::DocNumberText(b.listed.prefix, b.listed.no);
        if (!b.billNo.trimmed().isEmpty() || b.billDate.isValid())
            bill += QStringLiteral(" (%1 of %2)")
                        .arg(b.billNo.trimmed(), b.billDate.toString(QStringLiteral("dd/MMM/yyyy")));
        lines << QStringLiteral("Bill %1 was %2 meanwhile")
                     .arg(bill, gone ? QStringLiteral("deleted") : QStringLiteral("changed"));
    }
    // The count of saved bills is added only to a text about skipped ones: after a save that
    // skipped none, the result is empty even with withSaved.
    if (lines.isEmpty()) return {};
    QString text;
    if (lines.size() == 1) {
        text = lines.first() + QStringLiteral("; list the bills again.\nIts pass mark was not saved.");
    } else {
        text = lines.join(QStringLiteral(".\n")) +
               QStringLiteral(".\nTheir pass marks were not saved; list the bills again.");
    }
    if (withSaved && last.written == 1)
        text += QStringLiteral(" The pass mark of 1 other bill was saved.");
    else if (withSaved && last.written > 1)
        text += QStringLiteral(" The pass marks of %1 other bills were saved.").arg(last.written);
    return text;
}

docservices::DocOutcome BillPassEntry::save(bool, qint32) {
    docservices::DocOutcome r;
    // Neither argument is used: each mark carries the id of its own bill.
    last = SavePassFlags(m_cnYear, marks);
    for (auto it = last.stored.cbegin(); it != last.stored.cend(); ++it) {
        const auto b = listed.find(it.key());
        if (b == listed.end()) continue;
        // The next setMarks passes this text on as the listed one; with the old text left here,
        // the user's own save would look like a later change.
        b->terms = it.value();
    }
    const QString leftAlone = leftAloneText(true);
    const QString validation = QStringLiteral("Validation Message");
    if (last.error) {
        const db::DbError& e = *last.error;
        const bool busy = docservices::IsBusyError(e);
        // Nothing else to say: the file was busy before anything was written.
        r.busy = busy && last.written == 0 && leftAlone.isEmpty();
        // With 2 bills written before the file became busy, r.busy is false and the text comes
        // from savedPartWayText; with none written and none skipped, BusyText alone is used.
        if (r.busy)
            r.message = docservices::BusyText(e);
        else if (last.written == 0)
            r.message = QStringLiteral("The pass marks could not be saved; nothing was changed.\n") +
                        db::ClerkText(e, db::Undone::Save);
        else if (busy)
            r.message = savedPartWayText(last.written, db::BusyWaitMs(e));
        else
            // What the error stopped is the rest of the save, not all of it.
            r.message = QStringLiteral("%1; the others could not be saved and were not changed.\n")
                            .arg(savedMarksText(last.written)) +
                        db::ClerkText(e, db::Undone::Step);
        // The message above already says what was saved, so the skipped bills are added without
        // the count.
        if (!leftAlone.isEmpty()) r.message += QStringLiteral("\n\n") + leftAloneText(false);
        if (busy && !r.busy) {
            // Another user's work, not a fault: the box every busy file gets.
            r.title = QStringLiteral("Information message");
            r.tone = docservices::Tone::Information;
        } else {
            r.tone = docservices::Tone::Error;
        }
        return r;
    }
    // With nothing written and some bills skipped, the save is reported as a warning. With 2
    // written and 1 skipped it goes on to succeed, and the same text becomes the notice.
    if (!leftAlone.isEmpty() && last.written == 0) {
        r.message = leftAlone;
        r.title = validation;
        r.tone = docservices::Tone::Warning;
        return r;
    }
    // Marks that needed no write also end here, with an empty notice.
    r.ok = true;
    r.notice = leftAlone;
    r.noticeTitle = validation;
    r.noticeTone = docservices::Tone::Warning;
    return r;
}
