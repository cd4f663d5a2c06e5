#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// An ordered list of environment entries "NAME=VALUE", as given to processes
// the program starts. The list is the object itself: read and iterate it
// like any QStringList. An entry without "=" stands for a name with a null
// value; a name may occur more than once, and only its first entry is ever
// looked up, replaced or removed.
class Environment : public QStringList
{
public:
    enum SetMode { KeepExisting = 0, Overwrite = 1 };

    Environment() = default;
    Environment(const QStringList &entries);

    // The environment of the running process, in its order.
    static Environment current();

    bool isEmpty() const { return QStringList::isEmpty(); }
    // Name to value; for a repeated name the last entry wins.
    QVariantMap toMap() const;

    // Splits at the first "="; the value is null when there is none.
    static QPair<QString, QString> parseNameValue(const QString &entry);

    // Index of the first entry of that name, or -1.
    int indexOf(const QString &name) const;
    // Value of the first entry of that name; null when there is none.
    QString get(const QString &name) const;
    // True when the list changed. A null value removes (with Overwrite);
    // an empty one is set as "NAME=".
    bool set(const QString &name, const QString &value, SetMode mode);
    bool unset(const QString &name);
    // Gives name the value of sourceName, or removes it when sourceName is absent.
    void replace(const QString &name, const QString &sourceName);
    using QStringList::replace;

    // Sets every entry in the environment of this process, then discards
    // the cache of suite settings so they are read again.
    void apply(SetMode mode) const;
    // Appends the entries of `other` whose names this list lacks.
    void join(const Environment &other);
    using QStringList::join;
};
