#pragma once
// What an entry window's print is called in the status panel ("Purchase
// Order No. 5"). The entry window offers it just before its print window
// opens; the print window takes it as it is made, and the entry window
// withdraws what no print window took.

#include <QString>

namespace PrintSubject {

inline QString g_offered;

inline void offer(const QString& subject) {
    g_offered = subject;
}

inline QString take() {
    QString s = g_offered;
    g_offered.clear();
    return s;
}

} // namespace PrintSubject
