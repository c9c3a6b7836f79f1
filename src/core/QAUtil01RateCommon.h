#pragma once
// What the two kinds of rate-history writers share: exact rate comparison,
// the next row id and their error boxes.

#include "core/Currency.h"
#include "core/LibFun01.h"
#include "platform/db/Db.h"
#include "platform/ui/MsgBox.h"

namespace QAUtil01::rates {

constexpr int kClosedRecordset = 3704;

// Rates compare as exact decimals, so that 12.1 read back equals 12.1 given.
inline bool sameAmount(const QVariant& stored, double given) {
    try {
        return Currency::fromDouble(LibFun01::Val(stored)) == Currency::fromDouble(given);
    } catch (const std::exception&) {
        return LibFun01::Val(stored) == given;
    }
}

inline qint64 nextRateId(db::Connection& cn) {
    return db::nextKey(cn, QStringLiteral("PrtyWRate"), QStringLiteral("PrtyWRateId"));
}

inline void updaterBox(const QString& tag, const std::exception& e) {
    const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
    if (i.number == kClosedRecordset || LibFun01::ShowIfDataError(e)) return;
    ui::MsgBox(tag + QString::number(i.number) + QLatin1Char(' ') + i.source + QLatin1Char('\n') +
                   i.description,
               ui::mb::Information, QStringLiteral("Informative message"));
}

inline void writerBox(const QString& tag, const std::exception& e) {
    LibFun01::ShowTaggedError(tag, e, QStringLiteral("Informative message"), ui::mb::Information);
}

} // namespace QAUtil01::rates
