/*
 * Converts a set of matrix choices to and from its text form and supplies the translated wording
 * for single choices. One table of names drives both writing and parsing, so the two directions
 * agree on the spelling, while the display texts come from separate switches. A new flag therefore
 * needs a table row as well as a case in both switches.
 */
#include "profiler/responses/mpicommmatrixtype.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

namespace {

struct Name
{
    MpiCommMatrixType::value_type type;
    const char *text;
};

// In the order of the text form.
constexpr Name names[] = {
    {MpiCommMatrixType::Auto, "auto"},
    {MpiCommMatrixType::Calls, "calls"},
    {MpiCommMatrixType::Bytes, "bytes"},
    {MpiCommMatrixType::Time, "time"},
};

} // namespace

bool MpiCommMatrixType::isEnabled(value_type type) const
{
    // Masking with None gives 0, which would equal None for every set, so without this case None
    // would count as enabled alongside other flags.
    if (type == None)
        return isEmpty();
    // A combined value needs all its bits: with Calls alone set (2), asking for Calls and Bytes
    // (6) leaves 2, so the answer is false.
    return (mFlags & type) == type;
}

void MpiCommMatrixType::setEnabled(value_type type, bool on)
{
    mFlags.setFlag(type, on);
}

QString MpiCommMatrixType::toString() const
{
    QStringList parts;
    for (const Name &name : names) {
        // Bits without a row in the table leave no trace in the text.
        if (mFlags.testFlag(name.type))
            parts.append(QLatin1String(name.text));
    }
    return parts.join(QLatin1Char(','));
}

MpiCommMatrixType MpiCommMatrixType::fromString(const QString &text)
{
    MpiCommMatrixType result;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool known = false;
        for (const Name &name : names) {
            if (part == QLatin1String(name.text)) {
                result.mFlags |= name.type;
                known = true;
                break;
            }
        }
        // One unknown part discards the flags gathered so far. Parts are not trimmed, so "calls,
        // time" fails on " time" and gives the empty set.
        if (!known)
            return MpiCommMatrixType();
    }
    return result;
}

QString MpiCommMatrixType::displayName(value_type type)
{
    switch (type) {
    case None:
        return QCoreApplication::translate("QObject", "No MPI comm matrix");
    case Auto:
        return QCoreApplication::translate(
                "QObject", "Auto (automatically decide based on estimation of resource usage)");
    case Calls:
        return QCoreApplication::translate("QObject", "# MPI calls made");
    case Bytes:
        return QCoreApplication::translate("QObject", "# bytes transferred");
    case Time:
        return QCoreApplication::translate("QObject", "Time in MPI calls");
    }
    // Reached by combinations such as Calls with Time (10), which match no case.
    return QStringLiteral("unknown-mpi-comm-matrix-type");
}

QString MpiCommMatrixType::tooltip(value_type type)
{
    switch (type) {
    case None:
        return QCoreApplication::translate("QObject", "No MPI comm matrix");
    case Auto:
        return QCoreApplication::translate(
                "QObject",
                "Choose which (if any) matrix type to collect based on an estimation of its impact "
                "on the size of the ouput .lum file. Recommended to prevent accidental creation of "
                "a large file and/or spending a long time in data collection.");
    case Calls:
        return QCoreApplication::translate("QObject", "The total number of MPI calls made");
    case Bytes:
        return QCoreApplication::translate(
                "QObject",
                "The number of bytes transferred based on the arguments to the MPI call (actual "
                "number of bytes send across the network may differ, as MPI implementation "
                "internals are not visible)");
    case Time:
        return QCoreApplication::translate("QObject", "Time spent waiting for MPI calls to return");
    }
    return QString();
}

QDebug operator<<(QDebug debug, const MpiCommMatrixType &type)
{
    // Restores the caller's spacing when the function returns, since nospace() changes the stream
    // itself.
    QDebugStateSaver saver(debug);
    debug.nospace() << type.toString() << '(' << int(MpiCommMatrixType::Flags(type)) << ')';
    return debug;
}
