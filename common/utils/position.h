#pragma once

#include "platform/kiv-util/pathstring.h"

#include <QList>
#include <QMetaType>
#include <QString>

class QDebug;

// A place in the debugged or profiled program: the unit of stack frames,
// stop positions, breakpoint locations and call trees. Positions are copied
// in large numbers, so names given as text are interned: equal function
// names and file paths share one string.
class Position
{
public:
    Position() = default;
    explicit Position(const QString &function);
    Position(const PathString &file, int line, int column);
    Position(const QString &file, int line, int column);
    Position(const QString &function, const PathString &file, int line, int column,
             unsigned long long address);
    Position(const QString &function, const QString &file, int line, int column,
             unsigned long long address);

    // "main (solver.c:42)", "main", "(solver.c)"; "<unknown stack frame>"
    // when there is neither a function nor a file.
    QString displayName() const;
    // The display name, then " at 0x" and the address in 16 hexadecimal
    // digits when there is an address.
    QString displayNameWithAddress() const;
    // In the memory-debugging allocator.
    bool isDmalloc() const;
    // A frame that the debugger made up for the interpreter of a Python
    // program.
    bool isFabricatedPython() const;

    QString function;
    PathString file;
    int line = -1; // real lines are above 0
    int column = -1;
    unsigned long long address = 0; // 0: none
};

QDebug operator<<(QDebug debug, const Position &position);

// Function, file text, and line + column + address, each hashed with seed 0
// and combined by exclusive or; the seed is mixed in last. Stack identities
// and position tables rely on these exact values.
uint qHash(const Position &position, uint seed = 0);

Q_DECLARE_METATYPE(Position)

// Equal when function, file text, line, column and address are equal. The
// file is compared as exact text, as qHash reads it, so that equal positions
// always hash alike and hash tables keyed by positions stay consistent
// ("a//b.c" and "a/b.c" are two keys).
inline bool operator==(const Position &a, const Position &b)
{
    // Names are interned, so equal ones share their data as a rule: that is
    // decided without reading the texts.
    const auto same = [](const QString &x, const QString &y) { return x.isSharedWith(y) || x == y; };
    return a.line == b.line && a.column == b.column && a.address == b.address
        && same(a.function, b.function) && same(a.file.toString(), b.file.toString());
}
inline bool operator!=(const Position &a, const Position &b) { return !(a == b); }
