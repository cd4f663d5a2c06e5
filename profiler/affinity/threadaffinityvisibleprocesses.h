#pragma once

#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplarview.h"

#include <QPair>
#include <QVector>

// The processes of a view with at least one visible thread, in exemplar
// order, each with its visible threads in the view's order (newest first).
struct VisibleProcess
{
    const ThreadAffinityProcessData *process = nullptr;
    QVector<const ThreadAffinityThreadData *> threads;
};

inline QVector<VisibleProcess> visibleProcesses(const ThreadAffinityExemplarView &view)
{
    QVector<VisibleProcess> list;
    const auto &threads = view.visibleThreadByPidView();
    for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
        if (list.isEmpty() || list.last().process != it.key())
            list.append(VisibleProcess {it.key(), {}});
        list.last().threads.append(it.value());
    }
    return list;
}
