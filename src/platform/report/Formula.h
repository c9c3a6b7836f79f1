#pragma once
// The record-selection language of the report settings, turned into a SQL
// condition whose values are all bound parameters, and the formula-field
// settings ("Name= 'value'", "Name=123").
//
// Selection language: {Table.Column} fields, numbers, texts in '...' or
// "..." (a doubled quote stands for one), = <> < > <= >=, and/or/not,
// parentheses, `in [a, b, ...]`, true/false, date(y,m,d) and
// DateTime(y,m,d[,h,mi,s]) (blanks anywhere between the parts), and the
// functions Left(text, n), UpperCase/UCase, LowerCase/LCase, Trim, Year,
// Month, Day. Keywords and function names ignore letter case.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace report {

struct SqlCondition {
    QString sql; // empty for an empty formula (every record)
    QVariantList params;
};

// Maps the table of a {Table.Column} reference to the SQL name it has in the
// query ("t3"), or returns an empty string for a table the report lacks.
using TableResolver = std::function<QString(const QString& table)>;

// Returns false and sets *error (which quotes the formula) when the formula
// cannot be read.
bool selectionToSql(const QString& formula, const TableResolver& resolver, SqlCondition* out, QString* error);

struct FormulaSetting {
    QString name;
    QVariant value; // QString for quoted text, qlonglong or double for a number
};

// Reads a formula-field setting. A quoted value runs from its opening quote
// to the last quote of the text, so quotes inside it (a company named
// O'Brien's) stay as they are.
bool parseFormulaSetting(const QString& text, FormulaSetting* out, QString* error);

} // namespace report
