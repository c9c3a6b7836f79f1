/*
 * Copies out the ticked rows and finds a picked row by its two link ids together, both by a walk
 * in order.
 */
#include "docservices/LinkTarget.h"

namespace docservices {

QList<SelPrd> ArrSelPrd::picked() const {
    QList<SelPrd> out;
    for (const SelPrd& r : m_rows)
        if (r.selected) out.append(r);
    return out;
}

int ArrSelPrd::find(qint32 lnkNew2Id, qint32 lnkNew1Id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].lnkNew2Id == lnkNew2Id && m_rows[i].lnkNew1Id == lnkNew1Id) return i;
    return -1;
}

} // namespace docservices
