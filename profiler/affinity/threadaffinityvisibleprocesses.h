#pragma once

#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplarview.h"

#include <QVector>

// The processes of a view with at least one visible thread, in exemplar
// order, each with its visible threads in the view's order (newest first).
inline const QVector<VisibleProcess> &visibleProcesses(const ThreadAffinityExemplarView &view)
{
    return view.visibleProcesses();
}
