#pragma once

#include "profiler/mainwindow/lummaingui.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/panel/metricview.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>

#include <functional>

// The room the shown metric rows leave empty in the timeline, and the room
// the timeline leaves empty in its dock, as last seen before a picture of the
// dock was written: what the picture shows below its last row.
struct MetricRoom
{
    int belowRows = -1;
    int belowTimeline = -1;
};

// A watch for scenerun::runScenes that notes the room until `picture`
// exists in the current directory.
inline std::function<void()> watchMetricRoom(LUMMainGUI *gui, const QString &picture,
                                             MetricRoom *room)
{
    return [gui, picture, room] {
        const MetricView *view = gui->metricView();
        const QDockWidget *dock = gui->metricsDock();
        if (QFileInfo::exists(picture) || !view || !dock || !dock->isVisible())
            return;
        const MetricTableView *table = view->metricsTableView();
        room->belowRows = table->isHidden()
            ? 0
            : table->viewport()->height() - table->verticalHeader()->length();
        room->belowTimeline = dock->height() - view->mapTo(dock, QPoint(0, view->height())).y();
    };
}
