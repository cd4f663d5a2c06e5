#pragma once

#include <QString>

// Why a GPU warp stalled, as the sampler reports it. Stored in profiles by
// number: values only grow at the end, before invalid_last.
class GpuProfilerStallReason
{
public:
    enum Enum {
        unknown = -1,
        invalid = 0,
        none = 1,
        inst_fetch = 2,
        exec_dep = 3,
        mem_dep = 4,
        texture = 5,
        sync = 6,
        const_mem = 7,
        pipe_busy = 8,
        mem_throttle = 9,
        not_selected = 10,
        other = 11,
        sleeping = 12,
        dropped = 13,
        invalid_last = 14,
    };

    // The XML name ("inst_fetch", ...); an error text for a value outside
    // the enumeration.
    static QString toXmlString(Enum reason);
    // Exact and case-sensitive; any other text is unknown.
    static Enum fromXmlString(const QString &text);

    GpuProfilerStallReason() = delete;
};
