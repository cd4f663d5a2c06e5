#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;
class QDebug;

// One symbol or file of the project's tags index.
class IndexEntry
{
public:
    // Stored in the index cache: values only grow at the end.
    enum Type : int {
        TypeFile = 0,
        TypeFunction = 1,
        TypeSubroutine = 2,
        TypeClass = 3,
        TypeStruct = 4,
        TypeType = 5,
        TypeEnum = 6,
        TypeTypedef = 7,
        TypeProgram = 8,
        TypeLabel = 9,
        TypeModule = 10,
        TypeNamespace = 11,
        TypeMacro = 12,
        TypeVariable = 13,
        TypeMember = 14,
        TypeProperty = 15,
        TypeImport = 16,
        TypeDebuggerExpression = 17,
        TypeUnknown = 18,
    };

    // Registers the type and its stream operators, once per process, so
    // that entries travel in queued signals and variants.
    static void registerMetaType();

    // The type of a name such as "function" or "Debugger Expression" (any
    // case); TypeUnknown for a name not known.
    static Type typeFromString(const QString &text);
    // The name in title case, such as "Debugger Expression"; empty for a
    // value not known.
    static QString typeToString(Type type);

    QString file; // the source file of the symbol; for a file entry the file
    QString name;
    // The text shown for the entry, such as "Foo::bar(int x) : int".
    QString displayText;
    int line = 0; // line of the definition
    Type type = TypeUnknown;

private:
    static bool mHasRegistered;
};

// Equal when name, display text, line and type are.
bool operator==(const IndexEntry &a, const IndexEntry &b);
inline bool operator!=(const IndexEntry &a, const IndexEntry &b) { return !(a == b); }
uint qHash(const IndexEntry &entry, uint seed = 0);

// Stream form: file, name, line (32-bit), the title-case type name, then the
// display text.
QDataStream &operator<<(QDataStream &stream, const IndexEntry &entry);
QDataStream &operator>>(QDataStream &stream, IndexEntry &entry);
// "IndexEntry(name,file,line,Type)", or "IndexEntry()" for an empty entry.
QDebug operator<<(QDebug debug, const IndexEntry &entry);

Q_DECLARE_METATYPE(IndexEntry)
