#pragma once

#include "sales/ChallanMatch.h"

class QWidget;

namespace sales {

// Lets the user choose one of the challans in a modal list and returns its
// SPId; 0 when the user cancels.
qint32 ChooseChallan(const QList<ChallanMatch>& matches, QWidget* parent = nullptr);

} // namespace sales
