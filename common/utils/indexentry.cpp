/*
 * Converts tags index entries to and from text, binary streams and debug output, and gives them
 * the equality and hash that containers need. Two lookup tables, filled together on first use, tie
 * type values to names: parsing looks up the lower-case name, writing takes the title-case one.
 * The stream operators carry the type as that text, so reading an entry back goes through
 * typeFromString.
 */
#include "indexentry.h"

#include "common/utils/stringutils.h"

#include <QDataStream>
#include <QDebug>
#include <QDebugStateSaver>
#include <QHash>
#include <QMutex>

namespace {

struct TypeTables
{
    QHash<QString, IndexEntry::Type> byName;
    QHash<int, QString> titles;
};

// Built on first use; entries are converted on the threads that build and
// load the tags index, so the one-time filling is a thread-safe static.
const TypeTables &typeTables()
{
    static const TypeTables tables = [] {
        // The position in this list is the enum value: "class" at position 3 becomes TypeClass. A
        // name inserted or moved out of step with the enum would shift the types after it.
        static const char *const names[] = {
            "file",    "function", "subroutine", "class",    "struct", "type",
            "enum",    "typedef",  "program",    "label",    "module", "namespace",
            "macro",   "variable", "member",     "property", "import", "debugger expression",
            "unknown",
        };
        TypeTables built;
        for (int i = 0; i < int(sizeof names / sizeof names[0]); ++i)
            built.byName.insert(QLatin1String(names[i]), IndexEntry::Type(i));
        for (auto it = built.byName.cbegin(); it != built.byName.cend(); ++it)
            built.titles.insert(it.value(), StringUtils::titleCase(it.key()));
        return built;
    }();
    return tables;
}

} // namespace

bool IndexEntry::mHasRegistered = false;

void IndexEntry::registerMetaType()
{
    // The flag is tested and set under this lock, so two threads arriving together cannot both
    // register.
    static QBasicMutex lock;
    QMutexLocker locker(&lock);
    if (mHasRegistered)
        return;
    mHasRegistered = true;
    qRegisterMetaType<IndexEntry>("IndexEntry");
    qRegisterMetaTypeStreamOperators<IndexEntry>("IndexEntry");
}

IndexEntry::Type IndexEntry::typeFromString(const QString &text)
{
    // Lower-casing lets the text written by typeToString match the keys: "Debugger Expression"
    // finds "debugger expression", value 17. The text "unknown" gives TypeUnknown as well and is
    // logged like a missing name.
    const Type type = typeTables().byName.value(text.toLower(), TypeUnknown);
    if (type == TypeUnknown)
        qDebug() << "static IndexEntry::Type IndexEntry::typeFromString(const QString &)"
                 << ": Unknown type string:" << text;
    return type;
}

QString IndexEntry::typeToString(Type type)
{
    return typeTables().titles.value(int(type));
}

bool operator==(const IndexEntry &a, const IndexEntry &b)
{
    return a.line == b.line && a.type == b.type && a.name == b.name
            && a.displayText == b.displayText;
}

uint qHash(const IndexEntry &entry, uint seed)
{
    // Uses only fields that operator== compares, so equal entries hash alike; file is left out of
    // both. The factor 31 keeps an equal name and display text from cancelling each other under
    // xor.
    return qHash(entry.name, seed) ^ (qHash(entry.displayText, seed) * 31u)
            ^ qHash(entry.line, seed) ^ (uint(entry.type) << 24);
}

QDataStream &operator<<(QDataStream &stream, const IndexEntry &entry)
{
    return stream << entry.file << entry.name << qint32(entry.line)
                  << IndexEntry::typeToString(entry.type) << entry.displayText;
}

QDataStream &operator>>(QDataStream &stream, IndexEntry &entry)
{
    qint32 line = 0;
    QString type;
    stream >> entry.file >> entry.name >> line >> type >> entry.displayText;
    entry.line = line;
    entry.type = IndexEntry::typeFromString(type);
    if (entry.type == IndexEntry::TypeUnknown)
        qDebug() << "QDataStream &operator>>(QDataStream &, IndexEntry &)"
                 << "   occuring in " << entry;
    return stream;
}

QDebug operator<<(QDebug debug, const IndexEntry &entry)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    // Type and display text do not count here: an entry with only those set still prints as empty.
    if (entry.name.isEmpty() && entry.file.isEmpty() && entry.line == 0)
        return debug << "IndexEntry()";
    debug << "IndexEntry(" << entry.name << "," << entry.file << "," << entry.line << ","
          << IndexEntry::typeToString(entry.type) << ")";
    return debug;
}
