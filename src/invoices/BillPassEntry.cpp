#include "invoices/BillPassEntry.h"

using namespace invoices::billpass;

void BillPassEntry::setMarks(const QList<PassMark>& userMarks) {
    marks = userMarks;
    for (PassMark& m : marks) {
        const auto it = listed.constFind(m.spId);
        if (it == listed.cend()) continue;
        m.listedTerms = it->terms;
        if (it->listed.kind != 0) m.listed = it->listed;
    }
}

QString BillPassEntry::leftAloneText(bool withSaved) const {
    QStringList lines;
    for (const PassMark& m : marks) {
        const bool gone = last.gone.contains(m.spId);
        if (!gone && !last.changed.contains(m.spId)) continue;
        const BillRow b = listed.value(m.spId);
        QString bill = docservices::DocNumberText(b.listed.prefix, b.listed.no);
        if (!b.billNo.trimmed().isEmpty() || b.billDate.isValid())
            bill += QStringLiteral(" (%1 of %2)")
                        .arg(b.billNo.trimmed(), b.billDate.toString(QStringLiteral("dd/MMM/yyyy")));
        lines << QStringLiteral("Bill %1 was %2 meanwhile")
                     .arg(bill, gone ? QStringLiteral("deleted") : QStringLiteral("changed"));
    }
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
    last = SavePassFlags(m_cnYear, marks);
    for (auto it = last.stored.cbegin(); it != last.stored.cend(); ++it) {
        const auto b = listed.find(it.key());
        if (b == listed.end()) continue;
        b->terms = it.value();
    }
    const QString leftAlone = leftAloneText(true);
    const QString validation = QStringLiteral("Validation Message");
    if (last.error) {
        // Nothing else to say: the file was busy before anything was written.
        r.busy = docservices::IsBusyError(*last.error) && last.written == 0 && leftAlone.isEmpty();
        r.message = last.written == 0
                        ? QStringLiteral("The pass marks could not be saved; nothing was changed.\n")
                        : QStringLiteral("The pass marks of %1 bill(s) were saved; the others could not be "
                                         "saved and were not changed.\n")
                              .arg(last.written);
        r.message += db::ClerkText(*last.error, db::Undone::Save);
        if (!leftAlone.isEmpty()) r.message += QStringLiteral("\n\n") + leftAloneText(false);
        if (r.busy) r.message = docservices::BusyText(last.waitedMs);
        r.tone = docservices::Tone::Error;
        return r;
    }
    if (!leftAlone.isEmpty() && last.written == 0) {
        r.message = leftAlone;
        r.title = validation;
        r.tone = docservices::Tone::Warning;
        return r;
    }
    r.ok = true;
    r.notice = leftAlone;
    r.noticeTitle = validation;
    r.noticeTone = docservices::Tone::Warning;
    return r;
}
