#pragma once
// A report definition read from its JSON file (see FORMAT.md) and compiled:
// field references resolved to table indexes and select-list columns, total
// elements bound to their accumulators, text slots numbered. Nothing here
// touches a database or a paint device.

#include "platform/report/Format.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace report {

class FontFace;

enum class Align { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

enum class ElementKind { Text, Field, Formula, Total, PageNumber, PrintDate, Line, Box, Subreport };
enum class TotalFn { Sum, Count };

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double stretch = 1; // drawing only: the glyphs' width scale of a figure condensed to fit
};

struct Element {
    ElementKind kind = ElementKind::Text;
    // Points, relative to the band's top-left corner (the left margin for
    // the main report). Lines use (x, y) -> (x2, y2).
    double x = 0, y = 0, w = 0, h = 0, x2 = 0, y2 = 0;
    double lineWidth = 0.5;
    double fill = -1; // grey level 0 (black) .. 1 (white) of a box, -1 none
    QString text;     // text element, or the page-number pattern
    QString name;     // formula field or subreport name
    QString format;   // number or date format
    ValueFormat fmt;  // compiled from format
    bool blankWhenZero = false;
    bool canGrow = false;
    bool shrinkToFit = false;   // a text too wide prints whole in a smaller size instead of being cut
    bool hideWhenBlank = false; // text: nothing printed when every formula field it names is blank
    Align align = Align::Left;
    VAlign valign = VAlign::Middle;
    FontSpec font;
    FontFace* face = nullptr; // text elements: the face of `font`, resolved when the definition is read

    int column = -1; // field, total: index in the body's select list
    TotalFn fn = TotalFn::Sum;
    int accumulator = -1; // total: index among its scope's accumulators
    int slot = -1;        // field, total: text slot within the band
    int staticIndex = -1; // text, formula, print date: index of the run's fixed texts
    int subreport = -1;   // subreport element: index in Definition::subreports
};

struct Section {
    bool present = false;
    double height = 0;
    bool newPageBefore = false;
    std::vector<Element> elements;
    int slotCount = 0;
    bool hasSubreport = false;
};

struct TotalSpec {
    TotalFn fn = TotalFn::Sum;
    int column = -1; // -1: count rows
};

struct TableDef {
    QString name;   // table name in its data file
    QString alias;  // name used by references; the table name when not given
    int file = 0;   // index of the data file that holds it
    int rowOf = -1; // another name for the row of that table: references to it read that table's
    const QString& ref() const { return alias; }
};

struct ColumnRef {
    int table = -1;
    QString column;
    bool operator==(const ColumnRef& o) const {
        return table == o.table && column.compare(o.column, Qt::CaseInsensitive) == 0;
    }
};

struct SortDef {
    ColumnRef field;
    bool descending = false;
};

struct JoinDef {
    int table = -1; // the table this join attaches
    bool left = false;
    // Inner, but read after the tables listed before it (SQLite's CROSS JOIN):
    // the first table's order then gives the rows' order.
    bool cross = false;
    std::vector<std::pair<ColumnRef, ColumnRef>> on;
};

struct Group {
    int column = -1;
    bool descending = false;
    // Fields the groups are put in order by, before the group field itself:
    // a group of one master by its id ordered by the master's name, say.
    std::vector<SortDef> orderBy;
    bool repeatHeader = false; // repeat the header at the top of each page the group runs onto
    Section header, footer;
    std::vector<TotalSpec> totals;
};

// The part shared by the main report and its subreports.
struct Body {
    QString name;
    std::vector<TableDef> tables;
    std::vector<JoinDef> joins;
    std::vector<ColumnRef> columns; // select list, in row order
    std::vector<SortDef> sort;
    std::vector<Group> groups;
    Section reportHeader, pageHeader, detail, pageFooter, reportFooter;
    std::vector<TotalSpec> reportTotals, pageTotals;

    // subreports only
    QString selection;                     // default record selection
    bool printWhenEmpty = false;           // its report header and footer print without rows
    std::vector<std::pair<int, int>> link; // (own column, parent column)
    int parent = -1;                       // -1 main report, else index of the parent subreport

    // Index of the table a reference names (alias first, then table name;
    // case-insensitive), or -1.
    int tableIndex(const QString& ref) const;
};

struct PageSetup {
    double width = 595.28, height = 841.89; // points, after orientation
    double left = 36, top = 36, right = 36, bottom = 36;
    bool landscape = false;
    QString sizeName = QStringLiteral("A4");
    double printableWidth() const { return width - left - right; }
};

struct FormulaDef {
    QString name;
    QVariant value; // default value
};

struct Definition : Body {
    QString title;
    PageSetup page;
    FontSpec font;
    std::vector<FormulaDef> formulas;
    std::vector<std::unique_ptr<Body>> subreports;
    int staticCount = 0;                 // fixed texts per run
    std::vector<const Element*> statics; // by staticIndex

    int formulaIndex(const QString& name) const; // case-insensitive, -1 when absent
    QHash<QString, int> formulaByName;           // case-folded name -> index in formulas
    int subreportIndex(const QString& name) const;

    // Reads and compiles a definition; on failure returns null and sets
    // *error to a message that names the file and the faulty entry.
    static std::shared_ptr<Definition> load(const QString& path, QString* error);
    static std::shared_ptr<Definition> parse(const QByteArray& json, const QString& origin, QString* error);
};

// Line height of a font in points (ascent + descent).
double lineHeight(const FontSpec& font);

} // namespace report
