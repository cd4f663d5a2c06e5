/*
 * Treats a plain list of strings as an environment: a lookup scans the entries in order and takes
 * the name up to the first "=". Changes by name go through set(), which finds the entry with
 * indexOf() and then appends, replaces or removes it. Only apply() writes to the environment of
 * the process; the other methods leave that as it is.
 */
#include "environment.h"

#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QSet>

extern char **environ;

Environment::Environment(const QStringList &entries)
    : QStringList(entries)
{
}

Environment Environment::current()
{
    Environment environment;
    if (!environ)
        return environment;
    for (char **entry = environ; *entry; ++entry)
        environment.append(QString::fromLocal8Bit(*entry));
    return environment;
}

QVariantMap Environment::toMap() const
{
    QVariantMap map;
    for (const QString &entry : *this) {
        const QPair<QString, QString> nameValue = parseNameValue(entry);
        map.insert(nameValue.first, nameValue.second);
    }
    return map;
}

QPair<QString, QString> Environment::parseNameValue(const QString &entry)
{
    const int equals = entry.indexOf(QLatin1Char('='));
    if (equals < 0)
        return qMakePair(entry, QString());
    // "A=b=c" gives "A" and "b=c".
    return qMakePair(entry.left(equals), entry.mid(equals + 1));
}

int Environment::indexOf(const QString &name) const
{
    for (int i = 0; i < size(); ++i) {
        const QString &entry = at(i);
        const int equals = entry.indexOf(QLatin1Char('='));
        // Refers into the entry instead of copying its name. The whole name has to match, so
        // "PATH" does not find "PATHEXT=x".
        const QStringRef entryName = equals < 0 ? QStringRef(&entry) : entry.leftRef(equals);
        if (entryName == name)
            return i;
    }
    return -1;
}

QString Environment::get(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 ? QString() : parseNameValue(at(index)).second;
}

bool Environment::set(const QString &name, const QString &value, SetMode mode)
{
    const int index = indexOf(name);
    const QString entry = name + QLatin1Char('=') + value;
    if (index < 0) {
        // Removing an absent name changes nothing.
        if (value.isNull())
            return false;
        append(entry);
        return true;
    }
    if (mode == KeepExisting)
        return false;
    if (value.isNull())
        removeAt(index);
    else
        QStringList::replace(index, entry);
    return true;
}

bool Environment::unset(const QString &name)
{
    return set(name, QString(), Overwrite);
}

// get() also returns null for an entry without "=", so such a source removes name as well.
void Environment::replace(const QString &name, const QString &sourceName)
{
    set(name, get(sourceName), Overwrite);
}

void Environment::apply(SetMode mode) const
{
    for (const QString &entry : *this) {
        const QPair<QString, QString> nameValue = parseNameValue(entry);
        const QByteArray name = nameValue.first.toLocal8Bit();
        // The null value of an entry without "=" becomes an empty string here.
        const QByteArray value = nameValue.second.toLocal8Bit();
        sc_setenv(name.constData(), value.constData(), mode == Overwrite);
    }
    discardEnvCache();
}

void Environment::join(const Environment &other)
{
    // Holds the names from before anything is appended, so a name that occurs twice in other is
    // appended twice.
    QSet<QString> names;
    for (const QString &entry : qAsConst(*this))
        names.insert(parseNameValue(entry).first);
    for (const QString &entry : other) {
        if (!names.contains(parseNameValue(entry).first))
            append(entry);
    }
}
