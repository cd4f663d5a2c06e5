/*
 * Translates stall reasons to and from their XML names. The switch in toXmlString is the only list
 * of names, and fromXmlString searches it, so the two directions cannot disagree.
 */
#include "profiler/samples/gpuprofilerstallreason.h"

#include <QCoreApplication>

QString GpuProfilerStallReason::toXmlString(Enum reason)
{
    // Without a default label, compilers can warn when a new reason has no name here.
    switch (reason) {
    case unknown:
        return QStringLiteral("unknown");
    case invalid:
        return QStringLiteral("invalid");
    case none:
        return QStringLiteral("none");
    case inst_fetch:
        return QStringLiteral("inst_fetch");
    case exec_dep:
        return QStringLiteral("exec_dep");
    case mem_dep:
        return QStringLiteral("mem_dep");
    case texture:
        return QStringLiteral("texture");
    case sync:
        return QStringLiteral("sync");
    case const_mem:
        return QStringLiteral("const_mem");
    case pipe_busy:
        return QStringLiteral("pipe_busy");
    case mem_throttle:
        return QStringLiteral("mem_throttle");
    case not_selected:
        return QStringLiteral("not_selected");
    case other:
        return QStringLiteral("other");
    case sleeping:
        return QStringLiteral("sleeping");
    case dropped:
        return QStringLiteral("dropped");
    case invalid_last:
        return QStringLiteral("invalid_last");
    }
    // Reached only by a number cast to the enumeration, such as 15.
    return QCoreApplication::translate("GpuProfilerStallReason",
                                       "Internal error: unhandled GpuProfilerStallReason - %1")
        .arg(int(reason));
}

GpuProfilerStallReason::Enum GpuProfilerStallReason::fromXmlString(const QString &text)
{
    // Relies on the values running from -1 to 14 without a gap; a gap would compare the text with
    // the error message.
    for (int reason = unknown; reason <= invalid_last; ++reason) {
        if (text == toXmlString(Enum(reason)))
            return Enum(reason);
    }
    return unknown;
}
