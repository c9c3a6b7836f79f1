#include "invoices/BillPassEntry.h"

#include "core/Globals.h"

using namespace invoices::billpass;

docservices::DocOutcome BillPassEntry::save(bool, qint32) {
    docservices::DocOutcome r;
    last = SavePassFlags(Globals::cnYear, marks);
    for (auto it = last.stored.cbegin(); it != last.stored.cend(); ++it)
        listed.insert(it.key(), it.value());
    if (!last.error) {
        r.ok = true;
        return r;
    }
    r.busy = docservices::IsBusyError(*last.error);
    r.message = last.written == 0
                    ? QStringLiteral("The pass marks could not be saved; nothing was changed.\n")
                    : QStringLiteral("The pass marks of %1 bill(s) were saved; the others could not be "
                                     "saved and were not changed.\n")
                          .arg(last.written);
    r.message += last.error->description();
    r.tone = docservices::Tone::Error;
    return r;
}
