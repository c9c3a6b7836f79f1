#include "platform/report/Definition.h"

#include "platform/report/Fonts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace report {

int Body::tableIndex(const QString& ref) const {
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].alias.compare(ref, Qt::CaseInsensitive) == 0)
            return tables[i].rowOf >= 0 ? tables[i].rowOf : int(i);
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].name.compare(ref, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int Definition::formulaIndex(const QString& formula) const {
    return formulaByName.value(formula.toCaseFolded(), -1);
}

int Definition::subreportIndex(const QString& subreport) const {
    for (size_t i = 0; i < subreports.size(); ++i)
        if (subreports[i]->name.compare(subreport.trimmed(), Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

namespace {

bool isIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

struct PageSize {
    const char* name;
    double w, h;
};
constexpr PageSize kPageSizes[] = {
    {"A4", 595.28, 841.89}, {"A3", 841.89, 1190.55}, {"A5", 419.53, 595.28},
    {"Letter", 612, 792},   {"Legal", 612, 1008},
};

// The largest page side, in points (200 inches).
constexpr double kMaxPage = 14400;

struct Placement {
    int body = -1; // -1 main, else subreport index
    int subreport = -1;
};

class Compiler {
public:
    Compiler(Definition& def, QString origin) : m_def(def), m_origin(std::move(origin)) {}

    bool run(const QJsonObject& root);
    QString error() const { return m_error; }

private:
    bool fail(const QString& where, const QString& what) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Report definition %1: %2: %3").arg(m_origin, where, what);
        return false;
    }

    bool readNumber(const QJsonObject& o, const char* key, const QString& where, double* out);
    // A figure must lie from lo to hi (the page's own range): one beyond it
    // would put the element off the page or overflow the drawing.
    bool within(double v, double lo, double hi, const QString& where, const char* key);
    bool readFont(const QJsonObject& o, const QString& where, FontSpec* font);
    bool readPage(const QJsonObject& o);
    bool readBody(const QJsonObject& o, const QString& where, Body& body, int bodyIndex);
    bool readColumnRef(const QJsonValue& v, const Body& body, const QString& where, ColumnRef* out);
    int addColumn(Body& body, const ColumnRef& ref);
    bool readSection(const QJsonValue& v, const QString& where, Body& body, int bodyIndex, Section& section,
                     int totalScope);
    bool readElement(const QJsonObject& o, const QString& where, Body& body, int bodyIndex, Section& section,
                     int totalScope, Element& e);
    void assignStatics(Section& s);

    Definition& m_def;
    QString m_origin;
    QString m_error;
    std::vector<Placement> m_placements;
    std::map<const Body*, QHash<QString, int>> m_columnIndex; // "table.column" -> select-list index
};

namespace {

constexpr double kMinFontSize = 1, kMaxFontSize = 200;

// A figure of a definition as a message shows it: every digit that tells it
// from the limit it passed (14400.001, not 14400), in a few characters.
QString figure(double v) {
    const QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    return text.size() <= 24 ? text : QString::number(v, 'g', 6);
}

// A definition's own text, echoed in a message at a length a box can show.
QString shown(const QString& text) {
    constexpr qsizetype kLongest = 40;
    return text.size() <= kLongest ? text : text.left(kLongest) + QStringLiteral("...");
}

} // namespace

// Total scopes: a group index (>= 0), or one of these.
constexpr int kScopeNone = -1, kScopeReport = -2, kScopePage = -3;

bool Compiler::readNumber(const QJsonObject& o, const char* key, const QString& where, double* out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isDouble())
        return fail(where + QLatin1Char('.') + QLatin1String(key), QStringLiteral("a number is expected"));
    *out = v.toDouble();
    return true;
}

bool Compiler::within(double v, double lo, double hi, const QString& where, const char* key) {
    if (v >= lo && v <= hi) return true; // false for NaN too
    return fail(where + QLatin1Char('.') + QLatin1String(key),
                QStringLiteral("%1 lies outside the page (from %2 to %3 points)")
                    .arg(figure(v), figure(lo), figure(hi)));
}

bool Compiler::readFont(const QJsonObject& o, const QString& where, FontSpec* font) {
    auto apply = [&](const QJsonObject& f, const QString& at) {
        if (f.contains(QLatin1String("family"))) {
            if (!f.value(QLatin1String("family")).isString())
                return fail(at + QStringLiteral(".family"), QStringLiteral("a text is expected"));
            font->family = f.value(QLatin1String("family")).toString();
        }
        if (!readNumber(f, "size", at, &font->size)) return false;
        if (!(font->size >= kMinFontSize && font->size <= kMaxFontSize)) // NaN too
            return fail(at + QStringLiteral(".size"),
                        QStringLiteral("%1 lies outside the font sizes (from %2 to %3 points)")
                            .arg(figure(font->size), figure(kMinFontSize), figure(kMaxFontSize)));
        font->bold = f.value(QLatin1String("bold")).toBool(font->bold);
        font->italic = f.value(QLatin1String("italic")).toBool(font->italic);
        font->underline = f.value(QLatin1String("underline")).toBool(font->underline);
        return true;
    };
    if (o.contains(QLatin1String("font"))) {
        if (!o.value(QLatin1String("font")).isObject())
            return fail(where + QStringLiteral(".font"), QStringLiteral("an object is expected"));
        if (!apply(o.value(QLatin1String("font")).toObject(), where + QStringLiteral(".font"))) return false;
    }
    return apply(o, where); // shorthand keys on the element itself
}

bool Compiler::readPage(const QJsonObject& root) {
    PageSetup& p = m_def.page;
    const QJsonObject o = root.value(QLatin1String("page")).toObject();
    const QString size = o.value(QLatin1String("size")).toString(QStringLiteral("A4"));
    bool found = false;
    for (const PageSize& ps : kPageSizes)
        if (size.compare(QLatin1String(ps.name), Qt::CaseInsensitive) == 0) {
            p.width = ps.w;
            p.height = ps.h;
            p.sizeName = QLatin1String(ps.name);
            found = true;
        }
    if (!found)
        return fail(QStringLiteral("page.size"),
                    QStringLiteral("unknown page size \"%1\" (A4, A3, A5, Letter, Legal)").arg(shown(size)));
    if (o.contains(QLatin1String("width")) || o.contains(QLatin1String("height"))) {
        if (!readNumber(o, "width", QStringLiteral("page"), &p.width) ||
            !readNumber(o, "height", QStringLiteral("page"), &p.height))
            return false;
        p.sizeName = QStringLiteral("Custom");
    }
    const QString orientation = o.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
    if (orientation.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0) {
        p.landscape = true;
        if (p.width < p.height) std::swap(p.width, p.height);
    } else if (orientation.compare(QLatin1String("portrait"), Qt::CaseInsensitive) != 0) {
        return fail(QStringLiteral("page.orientation"), QStringLiteral("portrait or landscape is expected"));
    }
    const QJsonValue m = o.value(QLatin1String("margins"));
    if (m.isDouble()) {
        p.left = p.top = p.right = p.bottom = m.toDouble();
    } else if (m.isObject()) {
        const QJsonObject mo = m.toObject();
        const QString at = QStringLiteral("page.margins");
        if (!readNumber(mo, "left", at, &p.left) || !readNumber(mo, "top", at, &p.top) ||
            !readNumber(mo, "right", at, &p.right) || !readNumber(mo, "bottom", at, &p.bottom))
            return false;
    } else if (!m.isUndefined()) {
        return fail(QStringLiteral("page.margins"), QStringLiteral("a number or an object is expected"));
    }
    if (!within(p.width, 1, kMaxPage, QStringLiteral("page"), "width") ||
        !within(p.height, 1, kMaxPage, QStringLiteral("page"), "height"))
        return false;
    if (p.width <= 0 || p.height <= 0 || p.left < 0 || p.top < 0 || p.right < 0 || p.bottom < 0 ||
        p.left + p.right >= p.width || p.top + p.bottom >= p.height)
        return fail(QStringLiteral("page"), QStringLiteral("the margins leave no room on the page"));
    return true;
}

bool Compiler::readColumnRef(const QJsonValue& v, const Body& body, const QString& where, ColumnRef* out) {
    QString text = v.toString().trimmed();
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        text = text.mid(1, text.size() - 2).trimmed();
    const int dot = text.indexOf(QLatin1Char('.'));
    if (!v.isString() || dot <= 0)
        return fail(where, QStringLiteral("a field reference \"Table.Column\" is expected"));
    const QString table = text.left(dot), column = text.mid(dot + 1);
    if (!isIdentifier(table) || !isIdentifier(column))
        return fail(where, QStringLiteral("\"%1\" is not a valid field reference").arg(shown(text)));
    const int t = body.tableIndex(table);
    if (t < 0)
        return fail(where, QStringLiteral("the table \"%1\" is not listed in tables").arg(shown(table)));
    out->table = t;
    out->column = column;
    return true;
}

int Compiler::addColumn(Body& body, const ColumnRef& ref) {
    // One select-list column per field, however many elements print it.
    QHash<QString, int>& index = m_columnIndex[&body];
    const QString key = QString::number(ref.table) + QLatin1Char('.') + ref.column.toCaseFolded();
    if (auto it = index.constFind(key); it != index.constEnd()) return *it;
    body.columns.push_back(ref);
    index.insert(key, int(body.columns.size()) - 1);
    return int(body.columns.size()) - 1;
}

bool Compiler::readElement(const QJsonObject& o, const QString& where, Body& body, int bodyIndex,
                           Section& section, int totalScope, Element& e) {
    const QString type = o.value(QLatin1String("type")).toString();
    static const QHash<QString, ElementKind> kinds = {
        {QStringLiteral("text"), ElementKind::Text},
        {QStringLiteral("field"), ElementKind::Field},
        {QStringLiteral("formula"), ElementKind::Formula},
        {QStringLiteral("total"), ElementKind::Total},
        {QStringLiteral("pagenumber"), ElementKind::PageNumber},
        {QStringLiteral("printdate"), ElementKind::PrintDate},
        {QStringLiteral("line"), ElementKind::Line},
        {QStringLiteral("box"), ElementKind::Box},
        {QStringLiteral("subreport"), ElementKind::Subreport},
    };
    const auto kind = kinds.constFind(type.toLower());
    if (kind == kinds.constEnd())
        return fail(where + QStringLiteral(".type"),
                    QStringLiteral("unknown element type \"%1\"").arg(shown(type)));
    e.kind = *kind;
    e.font = m_def.font;
    if (!readFont(o, where, &e.font)) return false;
    if (!readNumber(o, "x", where, &e.x) || !readNumber(o, "y", where, &e.y) ||
        !readNumber(o, "w", where, &e.w) || !readNumber(o, "h", where, &e.h) ||
        !readNumber(o, "x2", where, &e.x2) || !readNumber(o, "y2", where, &e.y2) ||
        !readNumber(o, "lineWidth", where, &e.lineWidth) || !readNumber(o, "fill", where, &e.fill))
        return false;
    // Across the page, measured from the section's corner either way.
    const double pw = m_def.page.width, ph = m_def.page.height;
    if (!within(e.x, -pw, pw, where, "x") || !within(e.x2, -pw, pw, where, "x2") ||
        !within(e.w, -pw, pw, where, "w") || !within(e.y, -ph, ph, where, "y") ||
        !within(e.y2, -ph, ph, where, "y2") || !within(e.h, -ph, ph, where, "h") ||
        !within(e.lineWidth, 0, std::min(pw, ph), where, "lineWidth"))
        return false;
    e.format = o.value(QLatin1String("format")).toString();
    e.blankWhenZero = o.value(QLatin1String("blankWhenZero")).toBool(false);
    e.canGrow = o.value(QLatin1String("canGrow")).toBool(false);
    e.shrinkToFit = o.value(QLatin1String("shrinkToFit")).toBool(false);
    e.hideWhenBlank = o.value(QLatin1String("hideWhenBlank")).toBool(false);
    const QString align = o.value(QLatin1String("align")).toString(QStringLiteral("left")).toLower();
    if (align == QLatin1String("right"))
        e.align = Align::Right;
    else if (align == QLatin1String("center") || align == QLatin1String("centre"))
        e.align = Align::Center;
    else if (align != QLatin1String("left"))
        return fail(where + QStringLiteral(".align"), QStringLiteral("left, center or right is expected"));
    const QString valign = o.value(QLatin1String("valign")).toString(QStringLiteral("middle")).toLower();
    if (valign == QLatin1String("top"))
        e.valign = VAlign::Top;
    else if (valign == QLatin1String("bottom"))
        e.valign = VAlign::Bottom;
    else if (valign != QLatin1String("middle"))
        return fail(where + QStringLiteral(".valign"), QStringLiteral("top, middle or bottom is expected"));

    switch (e.kind) {
    case ElementKind::Text:
        e.text = o.value(QLatin1String("text")).toString();
        break;
    case ElementKind::Field: {
        ColumnRef ref;
        if (!readColumnRef(o.value(QLatin1String("field")), body, where + QStringLiteral(".field"), &ref))
            return false;
        e.column = addColumn(body, ref);
        e.slot = section.slotCount++;
        break;
    }
    case ElementKind::Formula:
        e.name = o.value(QLatin1String("name")).toString();
        if (m_def.formulaIndex(e.name) < 0)
            return fail(
                where + QStringLiteral(".name"),
                QStringLiteral("the formula field \"%1\" is not listed in formulas").arg(shown(e.name)));
        break;
    case ElementKind::Total: {
        const QString fn = o.value(QLatin1String("fn")).toString(QStringLiteral("sum")).toLower();
        if (fn == QLatin1String("count"))
            e.fn = TotalFn::Count;
        else if (fn != QLatin1String("sum"))
            return fail(where + QStringLiteral(".fn"), QStringLiteral("sum or count is expected"));
        if (o.contains(QLatin1String("field")) || e.fn == TotalFn::Sum) {
            ColumnRef ref;
            if (!readColumnRef(o.value(QLatin1String("field")), body, where + QStringLiteral(".field"), &ref))
                return false;
            e.column = addColumn(body, ref);
        }
        std::vector<TotalSpec>* scope = nullptr;
        if (totalScope >= 0)
            scope = &body.groups[size_t(totalScope)].totals;
        else if (totalScope == kScopeReport)
            scope = &body.reportTotals;
        else if (totalScope == kScopePage)
            scope = &body.pageTotals;
        if (!scope)
            return fail(
                where, QStringLiteral(
                           "a total may only stand in a group footer, the page footer or the report footer"));
        scope->push_back({e.fn, e.column});
        e.accumulator = int(scope->size()) - 1;
        e.slot = section.slotCount++;
        break;
    }
    case ElementKind::PageNumber:
        e.text = o.value(QLatin1String("text")).toString(QStringLiteral("Page {page} of {pages}"));
        break;
    case ElementKind::PrintDate:
        if (e.format.isEmpty()) e.format = QStringLiteral("dd-MM-yyyy");
        break;
    case ElementKind::Line:
    case ElementKind::Box:
        break;
    case ElementKind::Subreport: {
        e.name = o.value(QLatin1String("name")).toString();
        e.subreport = m_def.subreportIndex(e.name);
        if (e.subreport < 0)
            return fail(
                where + QStringLiteral(".name"),
                QStringLiteral("the subreport \"%1\" is not listed in subreports").arg(shown(e.name)));
        if (totalScope == kScopePage)
            return fail(where, QStringLiteral("a subreport may not stand in the page header or footer"));
        if (e.subreport == bodyIndex)
            return fail(where, QStringLiteral("a subreport may not contain itself"));
        m_placements.push_back({bodyIndex, e.subreport});
        section.hasSubreport = true;
        break;
    }
    }
    e.fmt = ValueFormat(e.format, e.blankWhenZero);
    const bool textual =
        e.kind != ElementKind::Line && e.kind != ElementKind::Box && e.kind != ElementKind::Subreport;
    if (textual) {
        if (e.w <= 0) e.w = std::max(1.0, m_def.page.printableWidth() - e.x);
        e.face = FontFace::get(e.font);
        if (e.h <= 0) e.h = e.face->lineHeight(e.font.size);
    }
    if (e.kind == ElementKind::Box && (e.w <= 0 || e.h <= 0))
        return fail(where, QStringLiteral("a box needs a width w and a height h"));
    return true;
}

bool Compiler::readSection(const QJsonValue& v, const QString& where, Body& body, int bodyIndex,
                           Section& section, int totalScope) {
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isObject()) return fail(where, QStringLiteral("an object is expected"));
    const QJsonObject o = v.toObject();
    section.present = true;
    section.newPageBefore = o.value(QLatin1String("newPageBefore")).toBool(false);
    const QJsonArray elements = o.value(QLatin1String("elements")).toArray();
    double bottom = 0;
    for (int i = 0; i < elements.size(); ++i) {
        const QString at = QStringLiteral("%1.elements[%2]").arg(where).arg(i);
        if (!elements[i].isObject()) return fail(at, QStringLiteral("an object is expected"));
        Element e;
        if (!readElement(elements[i].toObject(), at, body, bodyIndex, section, totalScope, e)) return false;
        bottom = std::max(bottom, e.kind == ElementKind::Line ? std::max(e.y, e.y2) : e.y + e.h);
        section.elements.push_back(std::move(e));
    }
    section.height = bottom;
    if (!readNumber(o, "height", where, &section.height)) return false;
    if (section.height < 0)
        return fail(where + QStringLiteral(".height"), QStringLiteral("a height of 0 or more is expected"));
    if (!within(section.height, 0, m_def.page.height, where, "height")) return false;
    return true;
}

bool Compiler::readBody(const QJsonObject& o, const QString& where, Body& body, int bodyIndex) {
    const QString pre = where.isEmpty() ? QString() : where + QLatin1Char('.');
    const QJsonArray tables = o.value(QLatin1String("tables")).toArray();
    for (int i = 0; i < tables.size(); ++i) {
        const QString at = QStringLiteral("%1tables[%2]").arg(pre).arg(i);
        const QJsonObject t = tables[i].toObject();
        TableDef td;
        if (t.contains(QLatin1String("rowOf"))) {
            // Another name for the row of a table listed before: no table and no join of its own.
            const QString of = t.value(QLatin1String("rowOf")).toString();
            int target = -1;
            for (size_t k = 0; k < body.tables.size(); ++k)
                if (body.tables[k].alias.compare(of, Qt::CaseInsensitive) == 0) target = int(k);
            if (target < 0 || body.tables[size_t(target)].rowOf >= 0)
                return fail(at + QStringLiteral(".rowOf"),
                            QStringLiteral("a table listed before, by its own name, is expected"));
            const TableDef& row = body.tables[size_t(target)];
            td.name = row.name;
            td.file = row.file;
            td.rowOf = target;
            td.alias = t.value(QLatin1String("alias")).toString();
        } else {
            td.name = t.value(QLatin1String("name")).toString();
            td.alias = t.value(QLatin1String("alias")).toString(td.name);
            td.file = t.value(QLatin1String("file")).toInt(i);
        }
        if (!isIdentifier(td.name))
            return fail(at + QStringLiteral(".name"), QStringLiteral("a table name is expected"));
        if (!isIdentifier(td.alias))
            return fail(at + QStringLiteral(".alias"),
                        QStringLiteral("\"%1\" is not a valid alias").arg(shown(td.alias)));
        if (td.file < 0 || td.file > 63)
            return fail(at + QStringLiteral(".file"),
                        QStringLiteral("a data file index from 0 to 63 is expected"));
        for (const TableDef& other : body.tables)
            if (other.alias.compare(td.alias, Qt::CaseInsensitive) == 0)
                return fail(at, QStringLiteral("the name \"%1\" is used twice; give one of them an alias")
                                    .arg(shown(td.alias)));
        body.tables.push_back(td);
    }
    if (body.tables.empty())
        return fail(pre + QStringLiteral("tables"), QStringLiteral("at least one table is expected"));

    const QJsonArray joins = o.value(QLatin1String("joins")).toArray();
    std::vector<bool> joined(body.tables.size(), false);
    for (int i = 0; i < joins.size(); ++i) {
        const QString at = QStringLiteral("%1joins[%2]").arg(pre).arg(i);
        const QJsonObject j = joins[i].toObject();
        JoinDef jd;
        jd.table = body.tableIndex(j.value(QLatin1String("table")).toString());
        if (jd.table < 0)
            return fail(at + QStringLiteral(".table"),
                        QStringLiteral("a table listed in tables is expected"));
        if (jd.table == 0)
            return fail(at + QStringLiteral(".table"),
                        QStringLiteral("the first table starts the query and cannot be joined"));
        if (joined[size_t(jd.table)])
            return fail(at + QStringLiteral(".table"), QStringLiteral("the table is joined twice"));
        joined[size_t(jd.table)] = true;
        const QString type = j.value(QLatin1String("type")).toString(QStringLiteral("inner")).toLower();
        if (type == QLatin1String("left"))
            jd.left = true;
        else if (type == QLatin1String("cross"))
            jd.cross = true;
        else if (type != QLatin1String("inner"))
            return fail(at + QStringLiteral(".type"), QStringLiteral("inner, left or cross is expected"));
        const QJsonArray on = j.value(QLatin1String("on")).toArray();
        if (on.isEmpty())
            return fail(at + QStringLiteral(".on"),
                        QStringLiteral("at least one pair of fields is expected"));
        for (int k = 0; k < on.size(); ++k) {
            const QString pat = QStringLiteral("%1.on[%2]").arg(at).arg(k);
            const QJsonArray pair = on[k].toArray();
            ColumnRef a, b;
            if (pair.size() != 2)
                return fail(pat, QStringLiteral("a pair [\"Table.Column\", \"Table.Column\"] is expected"));
            if (!readColumnRef(pair[0], body, pat, &a) || !readColumnRef(pair[1], body, pat, &b))
                return false;
            if (a.table != jd.table && b.table != jd.table)
                return fail(pat, QStringLiteral("one side must be a field of the joined table"));
            const int other = a.table == jd.table ? b.table : a.table;
            if (other > jd.table)
                return fail(pat,
                            QStringLiteral("a join may only refer to tables listed before the joined table"));
            jd.on.emplace_back(a, b);
        }
        body.joins.push_back(std::move(jd));
    }

    const QJsonArray sort = o.value(QLatin1String("sort")).toArray();
    for (int i = 0; i < sort.size(); ++i) {
        const QString at = QStringLiteral("%1sort[%2]").arg(pre).arg(i);
        const QJsonObject s = sort[i].toObject();
        SortDef sd;
        if (!readColumnRef(s.value(QLatin1String("field")), body, at + QStringLiteral(".field"), &sd.field))
            return false;
        sd.descending = s.value(QLatin1String("descending")).toBool(false);
        body.sort.push_back(sd);
    }

    const QJsonArray groups = o.value(QLatin1String("groups")).toArray();
    body.groups.resize(size_t(groups.size()));
    for (int i = 0; i < groups.size(); ++i) {
        const QString at = QStringLiteral("%1groups[%2]").arg(pre).arg(i);
        const QJsonObject g = groups[i].toObject();
        ColumnRef ref;
        if (!readColumnRef(g.value(QLatin1String("field")), body, at + QStringLiteral(".field"), &ref))
            return false;
        Group& grp = body.groups[size_t(i)];
        grp.column = addColumn(body, ref);
        grp.descending = g.value(QLatin1String("descending")).toBool(false);
        grp.repeatHeader = g.value(QLatin1String("repeatHeader")).toBool(false);
        const QJsonArray orderBy = g.value(QLatin1String("orderBy")).toArray();
        for (int k = 0; k < orderBy.size(); ++k) {
            SortDef sd;
            if (!readColumnRef(orderBy[k], body, at + QStringLiteral(".orderBy[%1]").arg(k), &sd.field))
                return false;
            sd.descending = grp.descending;
            grp.orderBy.push_back(sd);
        }
    }
    for (int i = 0; i < groups.size(); ++i) {
        const QString at = QStringLiteral("%1groups[%2]").arg(pre).arg(i);
        const QJsonObject g = groups[i].toObject();
        Group& grp = body.groups[size_t(i)];
        if (!readSection(g.value(QLatin1String("header")), at + QStringLiteral(".header"), body, bodyIndex,
                         grp.header, kScopeNone) ||
            !readSection(g.value(QLatin1String("footer")), at + QStringLiteral(".footer"), body, bodyIndex,
                         grp.footer, i))
            return false;
    }

    if (!readSection(o.value(QLatin1String("reportHeader")), pre + QStringLiteral("reportHeader"), body,
                     bodyIndex, body.reportHeader, kScopeNone) ||
        !readSection(o.value(QLatin1String("detail")), pre + QStringLiteral("detail"), body, bodyIndex,
                     body.detail, kScopeNone) ||
        !readSection(o.value(QLatin1String("reportFooter")), pre + QStringLiteral("reportFooter"), body,
                     bodyIndex, body.reportFooter, kScopeReport))
        return false;
    if (bodyIndex < 0) {
        if (!readSection(o.value(QLatin1String("pageHeader")), QStringLiteral("pageHeader"), body, bodyIndex,
                         body.pageHeader, kScopePage) ||
            !readSection(o.value(QLatin1String("pageFooter")), QStringLiteral("pageFooter"), body, bodyIndex,
                         body.pageFooter, kScopePage))
            return false;
        // Totals stand in the page footer only; the header's scope forbids subreports too.
        for (const Element& e : body.pageHeader.elements)
            if (e.kind == ElementKind::Total)
                return fail(QStringLiteral("pageHeader"),
                            QStringLiteral("a total may not stand in the page header"));
    } else if (o.contains(QLatin1String("pageHeader")) || o.contains(QLatin1String("pageFooter"))) {
        return fail(
            where,
            QStringLiteral("a subreport has no page header or footer; it prints within its parent's pages"));
    }
    return true;
}

void Compiler::assignStatics(Section& s) {
    for (Element& e : s.elements)
        if (e.kind == ElementKind::Text || e.kind == ElementKind::Formula ||
            e.kind == ElementKind::PrintDate) {
            e.staticIndex = m_def.staticCount++;
            m_def.statics.push_back(&e);
        }
}

bool Compiler::run(const QJsonObject& root) {
    m_def.title = root.value(QLatin1String("title")).toString();
    if (!readFont(root, QStringLiteral("font"), &m_def.font) || !readPage(root)) return false;

    const QJsonValue formulas = root.value(QLatin1String("formulas"));
    const QJsonArray fa = formulas.toArray();
    for (int i = 0; i < fa.size(); ++i) {
        FormulaDef f;
        if (fa[i].isString()) {
            f.name = fa[i].toString();
        } else {
            const QJsonObject fo = fa[i].toObject();
            f.name = fo.value(QLatin1String("name")).toString();
            f.value = fo.value(QLatin1String("value")).toVariant();
        }
        if (!isIdentifier(f.name))
            return fail(QStringLiteral("formulas[%1]").arg(i),
                        QStringLiteral("a formula field name is expected"));
        if (m_def.formulaIndex(f.name) >= 0)
            return fail(QStringLiteral("formulas[%1]").arg(i),
                        QStringLiteral("the formula field \"%1\" is listed twice").arg(shown(f.name)));
        m_def.formulaByName.insert(f.name.toCaseFolded(), int(m_def.formulas.size()));
        m_def.formulas.push_back(f);
    }

    // Subreport names first, so that elements can name them.
    const QJsonArray subs = root.value(QLatin1String("subreports")).toArray();
    for (int i = 0; i < subs.size(); ++i) {
        auto body = std::make_unique<Body>();
        body->name = subs[i].toObject().value(QLatin1String("name")).toString().trimmed();
        if (body->name.isEmpty())
            return fail(QStringLiteral("subreports[%1].name").arg(i), QStringLiteral("a name is expected"));
        if (m_def.subreportIndex(body->name) >= 0)
            return fail(QStringLiteral("subreports[%1].name").arg(i),
                        QStringLiteral("the subreport \"%1\" is listed twice").arg(shown(body->name)));
        m_def.subreports.push_back(std::move(body));
    }

    if (!readBody(root, QString(), m_def, -1)) return false;
    for (int i = 0; i < subs.size(); ++i) {
        const QJsonObject so = subs[i].toObject();
        const QString at = QStringLiteral("subreports[%1]").arg(i);
        Body& body = *m_def.subreports[size_t(i)];
        if (!readBody(so, at, body, i)) return false;
        body.selection = so.value(QLatin1String("selection")).toString();
        body.printWhenEmpty = so.value(QLatin1String("printWhenEmpty")).toBool();
    }

    // Placements and links: a subreport prints inside one parent.
    for (size_t i = 0; i < m_def.subreports.size(); ++i) {
        Body& sub = *m_def.subreports[i];
        const QString at = QStringLiteral("subreports[%1]").arg(i);
        int placed = 0;
        for (const Placement& p : m_placements)
            if (p.subreport == int(i)) {
                sub.parent = p.body;
                ++placed;
            }
        if (placed > 1) return fail(at, QStringLiteral("a subreport may be placed only once"));
        // A subreport placed in another subreport must not lead back to itself.
        for (int p = sub.parent, steps = 0; p >= 0; p = m_def.subreports[size_t(p)]->parent)
            if (p == int(i) || ++steps > 16)
                return fail(at, QStringLiteral("subreports are placed in a circle"));
        Body& parent = sub.parent < 0 ? static_cast<Body&>(m_def) : *m_def.subreports[size_t(sub.parent)];
        const QJsonArray link = subs[int(i)].toObject().value(QLatin1String("link")).toArray();
        for (int k = 0; k < link.size(); ++k) {
            const QString lat = QStringLiteral("%1.link[%2]").arg(at).arg(k);
            const QJsonObject lo = link[k].toObject();
            ColumnRef own, par;
            if (!readColumnRef(lo.value(QLatin1String("field")), sub, lat + QStringLiteral(".field"), &own) ||
                !readColumnRef(lo.value(QLatin1String("parentField")), parent,
                               lat + QStringLiteral(".parentField"), &par))
                return false;
            sub.link.emplace_back(addColumn(sub, own), addColumn(parent, par));
        }
    }

    auto statics = [&](Body& b) {
        assignStatics(b.reportHeader);
        assignStatics(b.pageHeader);
        for (Group& g : b.groups) {
            assignStatics(g.header);
            assignStatics(g.footer);
        }
        assignStatics(b.detail);
        assignStatics(b.pageFooter);
        assignStatics(b.reportFooter);
    };
    statics(m_def);
    for (auto& s : m_def.subreports)
        statics(*s);
    return true;
}

} // namespace

std::shared_ptr<Definition> Definition::parse(const QByteArray& json, const QString& origin, QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("Report definition %1 cannot be read: %2 (at character %3).")
                         .arg(origin, pe.error != QJsonParseError::NoError
                                          ? pe.errorString()
                                          : QStringLiteral("an object is expected"))
                         .arg(pe.offset);
        return nullptr;
    }
    auto def = std::make_shared<Definition>();
    Compiler c(*def, origin);
    if (!c.run(doc.object())) {
        if (error) *error = c.error();
        return nullptr;
    }
    return def;
}

std::shared_ptr<Definition> Definition::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The report file %1 cannot be opened: %2").arg(path, f.errorString());
        return nullptr;
    }
    return parse(f.readAll(), QFileInfo(path).fileName(), error);
}

} // namespace report
