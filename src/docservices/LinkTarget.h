#pragma once
// How the pending-line picker hands the ticked lines to the window that
// opened it: the entry window implements ILinkTarget, and "&Done" calls its
// ShowGrid while the picker is still open.

#include "core/Currency.h"
#include "docservices/DocEntry.h"

#include <QHash>

#include <QList>

namespace docservices {

// One row of the picker's ArrSelPrd: a line picked once, ticked or not.
struct SelPrd {
    qint32 prdId = 0;      // column 0
    Currency qty;          // 1: the pending quantity when first ticked
    Currency rate;         // 2: as the list shows it (two decimals)
    qint32 lnkNew2Id = 0;  // 3: the offered line
    qint32 lnkNew1Id = 0;  // 4: the offer
    bool selected = false; // 5: "1" while ticked
    int poSrNo = 0;        // 6: the line's position in its source
};

class ArrSelPrd {
public:
    const QList<SelPrd>& rows() const { return m_rows; }
    // The rows still ticked, in the order they were first picked.
    QList<SelPrd> picked() const;
    int find(qint32 lnkNew2Id, qint32 lnkNew1Id) const; // -1 when not picked
    void add(const SelPrd& row) { m_rows.append(row); }
    void setSelected(int index, bool on) { m_rows[index].selected = on; }
    void clear() {
        m_rows.clear();
        m_offers.clear();
    }
    // The offer of picked lines as the picker listed it, by LnkNew1Id.
    void noteOffer(qint32 lnkNew1Id, const DocNumber& listed) { m_offers.insert(lnkNew1Id, listed); }
    const QHash<qint32, DocNumber>& offers() const { return m_offers; }

private:
    QList<SelPrd> m_rows;
    QHash<qint32, DocNumber> m_offers;
};

class ILinkTarget {
public:
    virtual ~ILinkTarget() = default;
    // Replaces the window's item lines by the ticked rows of `lines`
    // (rows whose `selected` is false are skipped) and marks the window linked.
    virtual void ShowGrid(const ArrSelPrd& lines) = 0;
    // Whether the item grid holds a line with a product, typed or loaded,
    // which a new pick would replace.
    virtual bool holdsLines() const = 0;
};

} // namespace docservices
