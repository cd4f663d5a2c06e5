/*
 * Turns sets of runtimes into comma-separated text and back, and prints single runtimes by their
 * enumerator names. Both name arrays are indexed by the enumerator's value, behind a shared range
 * check.
 */
#include "profiler/responses/ompruntime.h"

#include <QDebug>
#include <QStringList>

#include <ostream>

namespace {

// Indexed by the enumerator's value.
constexpr const char *textForms[] = {"unknown", "gcc", "icc", "pgi", "cray"};
constexpr const char *enumNames[] = {"OmpRuntime::UNKNOWN", "OmpRuntime::GCC", "OmpRuntime::ICC",
                                     "OmpRuntime::PGI", "OmpRuntime::CRAY"};
// Counted from textForms alone, yet it also bounds the reads of enumNames, so both arrays must
// grow together and in the same order.
constexpr int runtimeCount = int(sizeof(textForms) / sizeof(textForms[0]));

bool known(OmpRuntime runtime)
{
    const int value = static_cast<int>(runtime);
    return value >= 0 && value < runtimeCount;
}

} // namespace

QString ompRuntimeEnumSetToStringList(const QSet<OmpRuntime> &runtimes)
{
    QStringList parts;
    // The empty item does not survive reading back, because the parser skips empty parts: a set of
    // GCC and an out-of-range value returns as GCC alone.
    for (const OmpRuntime runtime : runtimes)
        parts.append(known(runtime) ? QLatin1String(textForms[static_cast<int>(runtime)])
                                    : QString());
    return parts.join(QLatin1Char(','));
}

QSet<OmpRuntime> ompRuntimeEnumSetFromStringList(const QString &text)
{
    QSet<OmpRuntime> runtimes;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        OmpRuntime runtime = OmpRuntime::UNKNOWN;
        for (int i = 0; i < runtimeCount; ++i) {
            if (part == QLatin1String(textForms[i])) {
                runtime = static_cast<OmpRuntime>(i);
                break;
            }
        }
        // Several unrecognised parts collapse into one member: "gcc,foo,bar" gives GCC and
        // UNKNOWN.
        runtimes.insert(runtime);
    }
    return runtimes;
}

std::ostream &operator<<(std::ostream &stream, const OmpRuntime &runtime)
{
    if (known(runtime))
        stream << enumNames[static_cast<int>(runtime)];
    return stream;
}

QDebug operator<<(QDebug debug, const OmpRuntime &runtime)
{
    if (known(runtime))
        debug << enumNames[static_cast<int>(runtime)];
    return debug;
}
