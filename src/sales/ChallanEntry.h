#pragma once
// The delivery challan (bill family, kind 164) as its window edits it: the
// header, one ChallanLine per row of the item grid (the last row always the
// empty entry row), the column routines, the row check, the net and the
// checks made before a save. No widgets here.

#include "core/Currency.h"
#include "orders/OrderEntry.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace docservices {
struct SelPrd;
}

namespace sales {

constexpr int kChallan = 164;
constexpr int kSalesBill = 165;

// Columns of the item grid; 10 to 17 are hidden.
enum ChCol {
    ChColSrNo = 0,
    ChColCode,
    ChColName,
    ChColNo,
    ChColPacking,
    ChColQty,
    ChColUnit,
    ChColRate,
    ChColAmount,
    ChColRemark,
    ChColPrdId,
    ChColPackId,
    ChColSrcLnkNew2Id,
    ChColSrcLnkNew1Id,
    ChColBalQty,
    ChColOrgRate,
    ChColUnitId,
    ChColSrcSrNo,
    ChColCount
};

// 0 text, 1 number, 2 list, 3 locked.
int ChallanColKind(int col);

struct ChallanLine {
    int srNo = 0;
    qint32 prdId = 0;
    QString prdCode, prdName;
    QString noText; // "No" as the cell shows it (packages, plain number or empty)
    qint32 packId = 0;
    QString packType;
    Currency qty;
    QString qtyText;
    qint32 unitId = 0;
    QString unitName;
    Currency rate, amount;
    QString remark;
    qint32 srcLnkNew2Id = 0; // the offered line the line was taken from
    qint32 srcLnkNew1Id = 0; // its offer
    Currency balQty;         // pending on the source line when taken
    Currency orgRate;        // the rate as taken, copied or stored, with all its places
    // The rate the clerk gave the line (typed, or worked from a typed
    // amount) since it was taken, copied or filled; none while untouched.
    std::optional<Currency> givenRate;
    QString srcSrNo; // the line's serial in its source document
    // A line of a stored challan: its serial as stored, which later
    // documents' takes name it by; 0 for a line typed or taken since.
    int storedSrNo = 0;

    bool hasProduct() const { return prdId > 0; }
};

struct ChallanHeader {
    qint32 spId = 0;
    QString docPref;  // as typed
    qint64 docNo = 0; // 0: the number box is empty
    QDate docDate;
    qint32 actId = 0; // the party
    QString partyCode, partyName;
    qint32 custId = 0; // the customer
    QString custCode, custName;
    QString jobName, color;
    QString orderNo;
    QDate orderDate;
    QString invNo;
    QDate invDate;
    QString transport, vehicleNo;
    QString lrNo;
    QDate lrDate;
    QString narration;
    QString sttsId = QStringLiteral("1"); // "2": built from links
};

struct ChallanDoc {
    ChallanHeader header;
    QList<ChallanLine> lines; // product lines only, in grid order
};

using CellVerdict = orders::CellResult;

inline const QString kChallanCheckTitle = QStringLiteral("Validation message");
inline const QString kChallanRuleTitle = QStringLiteral("Validation Message");

// The masters the grid reads besides products and units.
class ChallanLookups : public orders::EntryLookups {
public:
    // The packing kind whose trimmed PackType equals `text` as typed, case folded.
    virtual std::optional<orders::NamedId> packByName(const QString& text) = 0;
};

// Two-decimal text, as every computed cell shows it.
QString ChFmt(const Currency& value);
// The plain value of a typed number ("007" -> "7", "2.50" -> "2.5").
QString ChPlain(const Currency& value);

// Column routines on one line; `value` is the number typed.
CellVerdict ValidColQty(ChallanLine& line, const Currency& value, bool linked);
CellVerdict ValidColRate(ChallanLine& line, const Currency& value);
CellVerdict ValidColAmount(ChallanLine& line, const Currency& value);
// Whether a taken, copied or loaded line's rate differs from the one it came with.
bool RateChanged(const ChallanLine& line);

// The item grid without widgets.
class ChallanGrid : public orders::LineRows<ChallanLine> {
public:
    explicit ChallanGrid(ChallanLookups& masters) : m_masters(masters) { clear(); }

    // For the default rate of a product put into a line.
    QDate docDate;
    qint32 actId = 0;
    // Lines taken from links: code, name and amount locked, quantity up to the balance.
    bool linked = false;
    // A challan copied from another company: a changed rate needs a remark.
    bool copied = false;

    void clear();
    // Stored or copied lines; the entry row follows them.
    void load(const QList<ChallanLine>& lines);

    // Whether a key may open an editor in the cell (row 0 is the first line).
    CellVerdict canEdit(int row, int col) const;
    // Enter in the text editor over columns 1, 3, 5, 7, 8 and 9.
    CellVerdict commitText(int row, int col, const QString& text);
    CellVerdict commitProductName(int row, const QString& name);
    CellVerdict commitPacking(int row, const QString& text);
    CellVerdict commitUnit(int row, const QString& name);
    CellVerdict checkRow(int row) const;
    Currency net() const;

    // The lines ticked in the line picker; false when none was taken.
    bool takePicked(const QList<docservices::SelPrd>& picked);

    ChallanDoc toDoc(const ChallanHeader& header) const;

private:
    void fill(int row, const orders::ProductInfo& p);
    auto fillRow() {
        return [this](int row, const orders::ProductInfo& p) { fill(row, p); };
    }

    ChallanLookups& m_masters;
};

// A check that failed, and the field that gets the focus.
enum class ChallanField {
    None,
    Party,
    Customer,
    DocNo,
    JobName,
    Color,
    OrderNo,
    InvNo,
    Transport,
    VehicleNo,
    LrNo,
    Narration,
    Grid
};
struct ChallanCheck {
    bool ok = true;
    QString message;
    QString title;
    ChallanField field = ChallanField::None;
    int line = -1; // index into lines
};

// The entry checks before a save, in their order; `strict` is the company's
// mandatory-field switch for challans.
ChallanCheck ChkBeforeSave(const ChallanDoc& doc, bool strict);

} // namespace sales
