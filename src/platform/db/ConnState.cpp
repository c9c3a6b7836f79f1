#include "platform/db/ConnState.h"

namespace db {

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString refusedByLibrary(const QString& message) {
    static const struct {
        QLatin1String lead, tail, what;
    } forms[] = {
        {QLatin1String("no such function: "), QLatin1String(""), QLatin1String("the SQL function ")},
        {QLatin1String("unknown function: "), QLatin1String("()"), QLatin1String("the SQL function ")},
        {QLatin1String("unsafe use of "), QLatin1String("()"), QLatin1String("the SQL function ")},
        {QLatin1String("no such module: "), QLatin1String(""), QLatin1String("the table module ")}};
    for (const auto& f : forms)
        if (message.startsWith(f.lead) && message.endsWith(f.tail) &&
            message.size() > f.lead.size() + f.tail.size())
            return f.what + message.mid(f.lead.size(), message.size() - f.lead.size() - f.tail.size());
    return {};
}

QString malformedObject(const QString& message) {
    static const QLatin1String lead("malformed database schema (");
    if (!message.startsWith(lead)) return {};
    const qsizetype end = message.indexOf(QLatin1Char(')'), lead.size());
    return end < 0 ? QString() : message.mid(lead.size(), end - lead.size());
}

QString damagedText(const QString& files) {
    return QStringLiteral("The database file %1 is damaged: a part of it could not be read; restore it "
                          "from a backup.")
        .arg(files);
}

QString damagedChangeText(const QString& files) {
    return QStringLiteral("The database file %1 is damaged: a part of it could not be read during this "
                          "change, so nothing of the change is saved; restore it from a backup.")
        .arg(files);
}

QString foreignObjectText(const QString& path, const QString& object) {
    return QStringLiteral("The file %1 holds %2: the file was made or changed by another program, "
                          "and nothing of it is read.")
        .arg(path, object);
}

QString unreadableObjectText(const QString& path, const QString& name) {
    return foreignObjectText(
        path, QStringLiteral("an object %1 made otherwise than this program makes it").arg(name));
}

qint64 waitedSince(WaitClock::time_point started) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(WaitClock::now() - started).count();
}

} // namespace db
