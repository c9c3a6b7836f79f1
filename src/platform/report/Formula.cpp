/*
 * Translates a report's selection formula into an SQL condition with positional parameters, and
 * reads "name = value" settings for formula fields. The parser first splits the whole text into
 * tokens, then descends from "or" through "and", "not" and comparisons to single values, each
 * level filling a Node with SQL, parameters and a type. Constants from the formula become "?"
 * marks, so the parameters must stay in the order of their marks. Table names pass through the
 * caller's resolver. The first error is kept, and each level returns false up to selectionToSql(),
 * which writes its result only on success.
 */
#include "platform/report/Formula.h"

#include "platform/report/MessageText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace report {

namespace {

// Minus stands apart from Op because it only introduces a negative number; there is no arithmetic
// in the formula.
enum class Tok { End, Field, Number, String, Ident, LParen, RParen, LBracket, RBracket, Comma, Op, Minus };

struct Token {
    Tok kind = Tok::End;
    QString text;   // identifier, operator, string value, number text
    QString table;  // field
    QString column; // field
    int pos = 0;    // 1-based character position in the formula
};

// Any is the type of a database field: the parser does not know the column's type, so a field may
// be compared with a number, a text or a date.
enum class Type { Bool, Num, Str, Date, Any };

// A translated piece of the formula. The values in params belong to the "?" marks in sql from left
// to right, so whoever joins two pieces must join both parts in the same order.
struct Node {
    QString sql;
    QVariantList params;
    Type type = Type::Any;
    bool literal = false;     // a constant value
    bool boolLiteral = false; // true / false
    bool wrapped = false;     // the SQL already stands in its own parentheses
};

// The phrases are written to fit into error messages, such as "a condition expected, found a
// number".
QString typeName(Type t) {
    switch (t) {
    case Type::Bool:
        return QStringLiteral("a condition");
    case Type::Num:
        return QStringLiteral("a number");
    case Type::Str:
        return QStringLiteral("a text");
    case Type::Date:
        return QStringLiteral("a date");
    case Type::Any:
        return QStringLiteral("a field");
    }
    return {};
}

// Brackets, "not" and function calls nest at most this deep: the parser
// recurses once per level, and a formula must not be able to exhaust the stack.
constexpr int kMaxNesting = 200;
// How much of a formula an error message quotes.
constexpr int kFormulaChars = 200;

// Table and column names must pass this test, and the column is then placed between double quotes
// in the SQL, so a name can hold no quote of its own. Callers trim first, since "$" also matches
// before a final line break.
bool isIdent(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Serves one formula: tokens, position and error are not reset between calls. The tokens hold
// copies, but the text and the resolver are references and must outlive the parser.
class Parser {
public:
    Parser(const QString& text, const TableResolver& resolver) : m_text(text), m_resolver(resolver) {}

    bool parse(SqlCondition* out);
    QString error() const { return m_error; }

private:
    bool lex();
    const Token& peek(int ahead = 0) const {
        // Looking past the end yields the last token, which is End once lex() has succeeded. No
        // caller has to check the length, but nothing may peek before lex() has run.
        const size_t i = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[i];
    }
    // Returns a copy, and at the end keeps giving the End token however often it is called.
    Token take() { return m_tokens[std::min(m_pos++, m_tokens.size() - 1)]; }
    bool isKeyword(const Token& t, const char* kw) const {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool fail(int pos, const QString& what) {
        // Only the first error is kept, as it lies nearest the cause. The result is false in any
        // case, so callers can write "return fail(...)".
        if (m_error.isEmpty()) {
            // What is quoted of the formula stays short: a name in `what`
            // and the formula itself are cut.
            QString near = m_text.mid(std::max(0, pos - 1), 20).simplified();
            // The quoted excerpt and the reason go in with one arg() call, so that a "%3" inside
            // the formula is not taken for a place to fill. A position beyond the text comes from
            // the End token and is reported as the end.
            m_error = pos > m_text.size()
                          ? QStringLiteral("Selection formula error at its end: %1.").arg(CutWords(what))
                          : QStringLiteral("Selection formula error at character %1 (near \"%2\"): %3.")
                                .arg(pos)
                                .arg(near, CutWords(what));
            m_error += QStringLiteral("\nFormula: ") + CutText(m_text, kFormulaChars);
        }
        return false;
    }
    // Consumes the token on a match and leaves it in place otherwise, so the error points at what
    // stands there instead.
    bool expect(Tok kind, const char* what) {
        if (peek().kind != kind)
            return fail(peek().pos, QStringLiteral("%1 expected").arg(QLatin1String(what)));
        take();
        return true;
    }

    bool chain(Node* n, const char* keyword, const char* sqlOp, bool (Parser::*term)(Node*));
    bool orExpr(Node* n);
    bool andExpr(Node* n);
    bool notExpr(Node* n);
    bool comparison(Node* n);
    bool value(Node* n);
    bool function(const Token& name, Node* n);
    bool integerArg(int* out, const char* what);
    bool asCondition(Node* n, int pos);
    // Enters one nesting level; false (with the error set) past the bound.
    bool enter(int pos) {
        // Counts up even when it refuses, so the caller's Level must already exist to take the
        // count back.
        if (++m_depth <= kMaxNesting) return true;
        return fail(
            pos, QStringLiteral("brackets, \"not\" and functions nest more than %1 deep").arg(kMaxNesting));
    }
    // Leaves the nesting level on each return path. It is declared before enter() is called, which
    // keeps the count balanced when enter() fails.
    struct Level {
        int& depth;
        ~Level() { --depth; }
    };

    const QString& m_text;
    const TableResolver& m_resolver;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

bool Parser::lex() {
    const int n = int(m_text.size());
    int i = 0;
    while (i < n) {
        const QChar c = m_text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i + 1;
        if (c == QLatin1Char('{')) {
            // The reference ends at the first closing brace, whatever stands between.
            const int close = m_text.indexOf(QLatin1Char('}'), i);
            if (close < 0) return fail(t.pos, QStringLiteral("a field reference is not closed with \"}\""));
            const QString inner = m_text.mid(i + 1, close - i - 1).trimmed();
            if (inner.startsWith(QLatin1Char('@')) || inner.startsWith(QLatin1Char('?')))
                return fail(t.pos, QStringLiteral("only database fields may be used in a selection formula"));
            // Splits at the first dot. For "a.b.c" the column would be "b.c", and without a dot
            // both names stay empty; isIdent() refuses either case.
            const int dot = inner.indexOf(QLatin1Char('.'));
            t.kind = Tok::Field;
            t.table = dot > 0 ? inner.left(dot).trimmed() : QString();
            t.column = dot > 0 ? inner.mid(dot + 1).trimmed() : QString();
            if (!isIdent(t.table) || !isIdent(t.column))
                return fail(t.pos,
                            QStringLiteral("\"{%1}\" is not a field reference of the form {Table.Column}")
                                .arg(inner));
            i = close + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                // A doubled quote stands for one: 'it''s' gives it's. The other kind of quote
                // needs no doubling.
                if (m_text[j] == c) {
                    if (j + 1 < n && m_text[j + 1] == c) {
                        s += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                s += m_text[j++];
            }
            if (!closed) return fail(t.pos, QStringLiteral("a text is not closed with its quote"));
            t.kind = Tok::String;
            t.text = s;
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && m_text[i + 1].isDigit())) {
            int j = i;
            bool dot = false;
            // Takes one decimal point at most. "1.2.3" becomes the numbers "1.2" and ".3", and the
            // parser then refuses two values in a row.
            while (j < n && (m_text[j].isDigit() || (m_text[j] == QLatin1Char('.') && !dot))) {
                if (m_text[j] == QLatin1Char('.')) dot = true;
                ++j;
            }
            t.kind = Tok::Number;
            t.text = m_text.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            // Letters and digits of other scripts are gathered too, so the error message can name
            // the whole word.
            while (j < n && (m_text[j].isLetterOrNumber() || m_text[j] == QLatin1Char('_')))
                ++j;
            t.kind = Tok::Ident;
            t.text = m_text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = Tok::LParen, ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Tok::RParen, ++i;
        } else if (c == QLatin1Char('[')) {
            t.kind = Tok::LBracket, ++i;
        } else if (c == QLatin1Char(']')) {
            t.kind = Tok::RBracket, ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = Tok::Comma, ++i;
        } else if (c == QLatin1Char('-')) {
            t.kind = Tok::Minus, ++i;
        } else if (c == QLatin1Char('=')) {
            t.kind = Tok::Op, t.text = QStringLiteral("="), ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = Tok::Op;
            t.text = c;
            ++i;
            // Joins "<=", ">=" and "<>" only when the two characters touch; with a space between
            // them they are two operators, which the parser refuses.
            if (i < n &&
                (m_text[i] == QLatin1Char('=') || (c == QLatin1Char('<') && m_text[i] == QLatin1Char('>'))))
                t.text += m_text[i++];
        } else {
            return fail(t.pos, QStringLiteral("the character \"%1\" is not understood").arg(c));
        }
        m_tokens.push_back(t);
    }
    // The End token lies one past the last character, which is how fail() knows to speak of the
    // formula's end. peek() and take() rely on its being there.
    Token end;
    end.pos = n + 1;
    m_tokens.push_back(end);
    return true;
}

bool Parser::parse(SqlCondition* out) {
    if (!lex()) return false;
    // A blank formula succeeds with an empty condition, so a caller must expect empty SQL.
    if (peek().kind == Tok::End) {
        *out = {};
        return true;
    }
    Node n;
    const int pos = peek().pos;
    if (!orExpr(&n)) return false;
    // Each level stops at the first token it cannot use, so leftovers such as a second comparison
    // without "and" only come to light here.
    if (peek().kind != Tok::End)
        return fail(peek().pos, QStringLiteral("\"and\", \"or\" or the end of the formula expected"));
    if (!asCondition(&n, pos)) return false;
    out->sql = n.sql;
    out->params = n.params;
    return true;
}

// A field or true/false may stand as a condition on its own.
bool Parser::asCondition(Node* n, int pos) {
    if (n->type == Type::Bool) return true;
    // A field {T.Active} with the alias t becomes (t."Active") <> 0. The words true and false are
    // of type Num like other numbers, and only boolLiteral lets them pass; a bare 5 is refused.
    if (n->type == Type::Any || n->boolLiteral) {
        n->sql = QStringLiteral("(%1) <> 0").arg(n->sql);
        n->type = Type::Bool;
        return true;
    }
    return fail(pos, QStringLiteral("a condition expected, found %1").arg(typeName(n->type)));
}

// A chain of terms joined by one operator. Its SQL is a balanced tree of
// pairs: the text is made once, in time linear in its length, and nests only
// as deep as the logarithm of the number of terms (SQLite refuses an
// expression nested deeper than its limit, and its parser a bracket depth
// beyond its stack). "and" and "or" are associative in SQL's logic as well,
// so the grouping leaves the condition as written.
bool Parser::chain(Node* n, const char* keyword, const char* sqlOp, bool (Parser::*term)(Node*)) {
    int pos = peek().pos;
    if (!(this->*term)(n)) return false;
    // A single term passes through untouched and keeps its type. Brackets around a plain value
    // depend on this: ({T.Qty}) = 3 must still see a field, not a condition.
    if (!isKeyword(peek(), keyword)) return true;
    if (!asCondition(n, pos)) return false;
    std::vector<QString> terms;
    terms.push_back(std::move(n->sql));
    qsizetype length = terms.back().size();
    while (isKeyword(peek(), keyword)) {
        take();
        pos = peek().pos;
        Node rhs;
        if (!(this->*term)(&rhs) || !asCondition(&rhs, pos)) return false;
        length += rhs.sql.size();
        terms.push_back(std::move(rhs.sql));
        // Parameters are appended as the terms are read. The tree below groups the terms but never
        // reorders them, so marks and values still match.
        n->params += rhs.params;
    }
    const QString op = QStringLiteral(" %1 ").arg(QLatin1String(sqlOp));
    QString sql;
    // A chain has one join fewer than it has terms, and each join adds the operator and two
    // brackets, so this is enough for the whole text.
    sql.reserve(length + qsizetype(terms.size()) * (op.size() + 2));
    // Appends terms [from, to) as one bracketed group.
    auto group = [&](auto&& self, size_t from, size_t to) -> void {
        if (to - from == 1) {
            sql += terms[from];
            return;
        }
        const size_t mid = from + (to - from + 1) / 2; // the larger half first, as the terms were read
        sql += QLatin1Char('(');
        self(self, from, mid);
        sql += op;
        self(self, mid, to);
        sql += QLatin1Char(')');
    };
    // Five terms a to e split into three and two, giving (((a AND b) AND c) AND (d AND e)). At
    // least two terms are present here, so the result always has outer brackets and can be marked
    // as wrapped.
    group(group, 0, terms.size());
    n->sql = std::move(sql);
    n->type = Type::Bool;
    n->literal = false;
    n->boolLiteral = false;
    n->wrapped = true;
    return true;
}

// "or" binds loosest because its terms are whole "and" chains: a or b and c becomes (a OR (b AND
// c)).
bool Parser::orExpr(Node* n) {
    return chain(n, "or", "OR", &Parser::andExpr);
}

bool Parser::andExpr(Node* n) {
    return chain(n, "and", "AND", &Parser::notExpr);
}

bool Parser::notExpr(Node* n) {
    if (isKeyword(peek(), "not")) {
        // Each "not" recurses once more, so a long row of them counts as nesting just as brackets
        // do.
        Level level{m_depth};
        if (!enter(peek().pos)) return false;
        take();
        const int pos = peek().pos;
        Node inner;
        // Takes the whole comparison that follows but stops before "and": not a = 1 and b = 2
        // becomes ((NOT a = 1) AND b = 2).
        if (!notExpr(&inner) || !asCondition(&inner, pos)) return false;
        n->sql = QStringLiteral("(NOT %1)").arg(inner.sql);
        n->params = inner.params;
        n->type = Type::Bool;
        n->wrapped = true;
        return true;
    }
    return comparison(n);
}

bool Parser::comparison(Node* n) {
    const int pos = peek().pos;
    if (!value(n)) return false;
    // One operator at most: in a = b = c the second "=" is left over, and the caller reports it.
    if (peek().kind == Tok::Op) {
        const Token op = take();
        const int rpos = peek().pos;
        Node rhs;
        if (!value(&rhs)) return false;
        if (n->type == Type::Bool) return fail(pos, QStringLiteral("a condition cannot be compared"));
        if (rhs.type == Type::Bool) return fail(rpos, QStringLiteral("a condition cannot be compared"));
        // A field goes with either side, while two known types must agree. True and false count as
        // numbers here, so {T.Active} = true compares with 1.
        if (n->type != Type::Any && rhs.type != Type::Any && n->type != rhs.type)
            return fail(
                rpos,
                QStringLiteral("%1 cannot be compared with %2").arg(typeName(n->type), typeName(rhs.type)));
        n->sql = QStringLiteral("%1 %2 %3").arg(n->sql, op.text, rhs.sql);
        // The left side may have come in brackets, as in (({T.a}) = 1). If the flag stayed set,
        // the outer brackets would be dropped although they enclose more than the left side.
        n->wrapped = false;
        n->params += rhs.params;
        n->type = Type::Bool;
        n->literal = false;
        return true;
    }
    if (isKeyword(peek(), "in")) {
        take();
        if (n->type == Type::Bool) return fail(pos, QStringLiteral("a condition cannot be compared"));
        if (!expect(Tok::LBracket, "\"[\"")) return false;
        QStringList marks;
        for (;;) {
            const int ipos = peek().pos;
            Node item;
            if (!value(&item)) return false;
            // Fields and results of functions such as Left are refused; Date(...) counts as a
            // constant. An empty list already fails in value(), which finds "]" where an item
            // should be.
            if (!item.literal)
                return fail(ipos, QStringLiteral("a list may hold only numbers, texts and dates"));
            if (n->type != Type::Any && n->type != item.type)
                return fail(ipos, QStringLiteral("%1 cannot be compared with %2")
                                      .arg(typeName(n->type), typeName(item.type)));
            marks << item.sql;
            n->params += item.params;
            if (peek().kind == Tok::Comma) {
                take();
                continue;
            }
            break;
        }
        if (!expect(Tok::RBracket, "\"]\"")) return false;
        // {T.Qty} in [1, 2] with the alias t becomes t."Qty" IN (?, ?), with the values 1 and 2
        // following the parameters of the left side.
        n->sql = QStringLiteral("%1 IN (%2)").arg(n->sql, marks.join(QStringLiteral(", ")));
        n->wrapped = false;
        n->type = Type::Bool;
        n->literal = false;
    }
    return true;
}

// Reads an optional minus and a number without a point. The value goes to the caller as an int and
// not as a Node, because dates are checked while parsing.
bool Parser::integerArg(int* out, const char* what) {
    const bool negative = peek().kind == Tok::Minus;
    if (negative) take();
    const Token t = peek();
    if (t.kind != Tok::Number || t.text.contains(QLatin1Char('.')))
        return fail(t.pos, QStringLiteral("a whole number expected for the %1").arg(QLatin1String(what)));
    take();
    bool ok = false;
    const int v = t.text.toInt(&ok);
    if (!ok) return fail(t.pos, QStringLiteral("the %1 is out of range").arg(QLatin1String(what)));
    *out = negative ? -v : v;
    return true;
}

// Expects the name to be consumed already and the opening bracket to be next. The date functions
// build a constant and return early; the others read a first argument, wrap its SQL and share the
// closing bracket at the end.
bool Parser::function(const Token& name, Node* n) {
    const QString fn = name.text.toLower();
    if (!expect(Tok::LParen, "\"(\"")) return false;
    if (fn == QLatin1String("date") || fn == QLatin1String("datetime")) {
        int parts[6] = {0, 0, 0, 0, 0, 0};
        static const char* names[6] = {"year", "month", "day", "hour", "minute", "second"};
        int count = 0;
        for (;;) {
            // Checked before a further part is read, so date(2024, 1, 2, 3) fails at its fourth
            // argument and parts[] is never overrun.
            if (count == 6 || (fn == QLatin1String("date") && count == 3))
                return fail(peek().pos, QStringLiteral("\")\" expected"));
            if (!integerArg(&parts[count], names[count])) return false;
            ++count;
            if (peek().kind == Tok::Comma) {
                take();
                continue;
            }
            break;
        }
        if (!expect(Tok::RParen, "\")\"")) return false;
        // A datetime with only some of its time parts, four or five numbers in all, is refused.
        if (count != 3 && count != 6)
            return fail(name.pos, QStringLiteral("%1 takes year, month and day%2")
                                      .arg(name.text, fn == QLatin1String("datetime")
                                                          ? QStringLiteral(" (and hour, minute, second)")
                                                          : QString()));
        const QDate d(parts[0], parts[1], parts[2]);
        // QDate takes 24 as the year 24, so years below 100 are refused and a two-digit year does
        // not silently select nothing.
        if (!d.isValid() || parts[0] < 100)
            return fail(name.pos, QStringLiteral("%1(%2, %3, %4) is not a valid date")
                                      .arg(name.text)
                                      .arg(parts[0])
                                      .arg(parts[1])
                                      .arg(parts[2]));
        // The time parts start at zero, so a plain date gives midnight.
        const QTime tm(parts[3], parts[4], parts[5]);
        if (!tm.isValid())
            return fail(name.pos, QStringLiteral("the time of %1 is not valid").arg(name.text));
        n->sql = QStringLiteral("?");
        // Dates are stored as yyyy-MM-dd text; midnight compares as the plain date.
        n->params = {tm == QTime(0, 0) ? QVariant(d) : QVariant(QDateTime(d, tm))};
        n->type = Type::Date;
        n->literal = true;
        return true;
    }
    const int apos = peek().pos;
    Node arg;
    if (!value(&arg)) return false;
    if (arg.type == Type::Bool) return fail(apos, QStringLiteral("a value expected, found a condition"));
    if (fn == QLatin1String("left")) {
        if (arg.type != Type::Any && arg.type != Type::Str)
            return fail(apos, QStringLiteral("Left takes a text"));
        if (!expect(Tok::Comma, "\",\"")) return false;
        int count = 0;
        const int cpos = peek().pos;
        if (!integerArg(&count, "length")) return false;
        if (count < 0) return fail(cpos, QStringLiteral("Left takes a length of 0 or more"));
        // The coalesce makes a null field count as an empty text, so comparing the result with ''
        // finds it. The length is added after the argument's own parameters because its mark
        // stands last.
        n->sql = QStringLiteral("substr(coalesce(%1, ''), 1, ?)").arg(arg.sql);
        n->params = arg.params;
        n->params << count;
        n->type = Type::Str;
    } else if (fn == QLatin1String("uppercase") || fn == QLatin1String("ucase") ||
               fn == QLatin1String("lowercase") || fn == QLatin1String("lcase") ||
               fn == QLatin1String("trim")) {
        // The first letter is enough to tell them apart, since only the five names tested above
        // get here; another name added to that test needs its own choice.
        const QString sqlFn = fn.startsWith(QLatin1Char('u'))   ? QStringLiteral("upper")
                              : fn.startsWith(QLatin1Char('l')) ? QStringLiteral("lower")
                                                                : QStringLiteral("trim");
        n->sql = QStringLiteral("%1(coalesce(%2, ''))").arg(sqlFn, arg.sql);
        n->params = arg.params;
        n->type = Type::Str;
    } else if (fn == QLatin1String("year") || fn == QLatin1String("month") || fn == QLatin1String("day")) {
        if (arg.type != Type::Any && arg.type != Type::Date)
            return fail(apos, QStringLiteral("%1 takes a date").arg(name.text));
        // Positions in yyyy-MM-dd text, counted from 1: in "2024-03-15" the month is the two
        // characters from 6, "03", which the cast turns into 3. There is no coalesce, so a null
        // date stays null and satisfies no comparison.
        const int start = fn == QLatin1String("year") ? 1 : fn == QLatin1String("month") ? 6 : 9;
        const int len = fn == QLatin1String("year") ? 4 : 2;
        n->sql = QStringLiteral("CAST(substr(%1, %2, %3) AS INTEGER)").arg(arg.sql).arg(start).arg(len);
        n->params = arg.params;
        n->type = Type::Num;
    } else {
        return fail(name.pos, QStringLiteral("the function \"%1\" is not known").arg(name.text));
    }
    // The outcome depends on SQL run later, so it may not stand in an "in" list.
    n->literal = false;
    return expect(Tok::RParen, "\")\"");
}

bool Parser::value(Node* n) {
    const Token t = peek();
    switch (t.kind) {
    case Tok::Field: {
        take();
        // A missing resolver is treated like an unknown table: both leave the alias empty and end
        // in the error below.
        const QString alias = m_resolver ? m_resolver(t.table) : QString();
        if (alias.isEmpty())
            return fail(t.pos,
                        QStringLiteral("the table \"%1\" is not one of the report's tables").arg(t.table));
        // The column is not looked up here, so a name that does not exist only shows when the SQL
        // is used.
        n->sql = QStringLiteral("%1.\"%2\"").arg(alias, t.column);
        n->type = Type::Any;
        return true;
    }
    case Tok::Minus:
    case Tok::Number: {
        const bool negative = t.kind == Tok::Minus;
        // The minus must be followed directly by a number token, so it cannot negate a field or a
        // bracket.
        if (negative) take();
        const Token num = peek();
        if (num.kind != Tok::Number) return fail(num.pos, QStringLiteral("a number expected after \"-\""));
        take();
        bool ok = false;
        QVariant v;
        // A number with a point is bound as a double, any other as a 64-bit integer, which keeps
        // long whole numbers exact.
        if (num.text.contains(QLatin1Char('.'))) {
            const double d = num.text.toDouble(&ok);
            v = negative ? -d : d;
        } else {
            const qlonglong l = num.text.toLongLong(&ok);
            v = negative ? -l : l;
        }
        if (!ok) return fail(num.pos, QStringLiteral("the number is out of range"));
        n->sql = QStringLiteral("?");
        n->params = {v};
        n->type = Type::Num;
        n->literal = true;
        return true;
    }
    case Tok::String:
        take();
        n->sql = QStringLiteral("?");
        n->params = {t.text};
        n->type = Type::Str;
        n->literal = true;
        return true;
    case Tok::LParen: {
        Level level{m_depth};
        if (!enter(t.pos)) return false;
        take();
        if (!orExpr(n)) return false;
        if (!expect(Tok::RParen, "\")\"")) return false;
        // Brackets are added only where the inner SQL has none, so ((a or b)) yields a single pair
        // and repeated brackets do not deepen the SQL.
        if (!n->wrapped) n->sql = QStringLiteral("(%1)").arg(n->sql);
        n->wrapped = true;
        return true;
    }
    case Tok::Ident: {
        // Both words become the numbers 1 and 0, so they can be compared with a field; boolLiteral
        // also lets them stand as a condition.
        if (isKeyword(t, "true") || isKeyword(t, "false")) {
            take();
            n->sql = QStringLiteral("?");
            n->params = {isKeyword(t, "true") ? 1 : 0};
            n->type = Type::Num;
            n->literal = true;
            n->boolLiteral = true;
            return true;
        }
        // Must come before the function test: in a = 1 and or (b = 2) the word "or" is followed by
        // a bracket and would be taken for a function name.
        if (isKeyword(t, "and") || isKeyword(t, "or") || isKeyword(t, "not") || isKeyword(t, "in"))
            return fail(t.pos, QStringLiteral("a value expected before \"%1\"").arg(t.text));
        // The name has not been consumed yet, so the token after it is at offset 1.
        if (peek(1).kind != Tok::LParen)
            return fail(t.pos, QStringLiteral("\"%1\" is not understood").arg(t.text));
        Level level{m_depth};
        if (!enter(t.pos)) return false;
        take();
        return function(t, n);
    }
    case Tok::End:
        return fail(t.pos, QStringLiteral("a value expected"));
    default:
        return fail(t.pos, QStringLiteral("a value expected"));
    }
}

} // namespace

bool selectionToSql(const QString& formula, const TableResolver& resolver, SqlCondition* out,
                    QString* error) {
    // The parser keeps references to both arguments, which is sound because it lives only within
    // this call.
    Parser p(formula, resolver);
    SqlCondition result;
    // On failure *out keeps its former value; the error pointer may be null.
    if (!p.parse(&result)) {
        if (error) *error = p.error();
        return false;
    }
    *out = result;
    return true;
}

bool parseFormulaSetting(const QString& text, FormulaSetting* out, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Formula field setting \"%1\" cannot be used: %2.")
                         .arg(CutText(text, kFormulaChars), CutWords(why));
        return false;
    };
    // Only the first "=" divides name and value, so a quoted value may contain more of them.
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) return fail(QStringLiteral("it has no \"=\""));
    const QString name = text.left(eq).trimmed();
    if (!isIdent(name)) return fail(QStringLiteral("\"%1\" is not a formula field name").arg(name));
    const QString rest = text.mid(eq + 1).trimmed();
    FormulaSetting s;
    s.name = name;
    // Nothing after the "=" sets an empty text, not an error.
    if (rest.isEmpty()) {
        s.value = QString();
    } else if (rest.startsWith(QLatin1Char('\'')) || rest.startsWith(QLatin1Char('"'))) {
        const QChar q = rest[0];
        // The length test catches a lone quote, which would otherwise count as both its own
        // opening and closing.
        if (rest.size() < 2 || !rest.endsWith(q))
            return fail(QStringLiteral("the value is not closed with its quote"));
        s.value = rest.mid(1, rest.size() - 2);
    } else {
        QString digits = rest;
        // The first form takes groups of two or three digits after a comma, so "1,234,567" and
        // "12,34,567" both give 1234567. The second takes ungrouped figures, including ".5"; "5."
        // fits neither.
        static const QRegularExpression num(
            QStringLiteral("^-?\\d{1,3}(,\\d{2,3})*(\\.\\d+)?$|^-?\\d*\\.?\\d+$"));
        if (!num.match(digits).hasMatch())
            return fail(QStringLiteral("the value is neither quoted text nor a number"));
        // The commas go only after the pattern has checked their places, since the conversions
        // below do not read them.
        digits.remove(QLatin1Char(','));
        bool ok = false;
        // A point makes the value a double; otherwise it is a 64-bit integer, and one too long for
        // that is reported as out of range.
        if (digits.contains(QLatin1Char('.')))
            s.value = digits.toDouble(&ok);
        else
            s.value = digits.toLongLong(&ok);
        if (!ok) return fail(QStringLiteral("the number is out of range"));
    }
    *out = s;
    return true;
}

} // namespace report
