#pragma once

#include "profiler/mainwindow/lummaingui.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/panel/metricview.h"

#include <QColor>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>

#include <algorithm>
#include <functional>

// The room the shown metric rows leave empty in the timeline, and the room
// the timeline leaves empty in its dock, as last seen before a picture of the
// dock was written: what the picture shows below its last row. With them
// where the last shown row ends and how wide the dock is, to find the row in
// the picture, which is the dock scaled.
struct MetricRoom
{
    int belowRows = -1;
    int belowTimeline = -1;
    int lastRowBottom = -1;
    int rowHeight = -1;
    int dockWidth = -1;
};

// The bottom of the last shown row of the table in the coordinates of the
// dock (or of another widget the table is in), or -1 when it shows none.
inline int lastShownRowBottom(const MetricTableView *table, const QWidget *dock)
{
    if (table->isHidden() || !table->model())
        return -1;
    for (int row = table->model()->rowCount() - 1; row >= 0; --row) {
        if (table->isRowHidden(row))
            continue;
        const int bottom = table->rowViewportPosition(row) + table->rowHeight(row);
        return table->viewport()->mapTo(dock, QPoint(0, bottom)).y();
    }
    return -1;
}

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
        room->lastRowBottom = std::max(lastShownRowBottom(view->pinnedMetricsTableView(), dock),
                                       lastShownRowBottom(table, dock));
        room->rowHeight = view->getMetricGraphPanelHeight();
        room->dockWidth = dock->width();
    };
}

// What is wrong with the picture of the dock the room was noted for: the
// last shown row not inside it, or below that row a band of blank lines
// (one colour from side to side, the frame's edges aside) as high as half a
// row or more, the room of a hidden row left empty. Empty when nothing is.
inline QString metricPictureFault(const QImage &picture, const MetricRoom &room)
{
    if (picture.isNull())
        return QStringLiteral("no picture");
    if (room.lastRowBottom < 0 || room.dockWidth <= 0)
        return QStringLiteral("no row shown as the picture was taken");
    const double scale = double(picture.width()) / room.dockWidth;
    const int rowsEnd = qRound(room.lastRowBottom * scale);
    if (rowsEnd > picture.height())
        return QStringLiteral("the last row ends at %1, below the picture's %2 lines")
            .arg(rowsEnd)
            .arg(picture.height());
    const auto blank = [&picture](int y) {
        const QColor middle = picture.pixelColor(picture.width() / 2, y);
        for (int x = 3; x < picture.width() - 3; ++x) {
            const QColor here = picture.pixelColor(x, y);
            if (qAbs(here.red() - middle.red()) > 8 || qAbs(here.green() - middle.green()) > 8
                || qAbs(here.blue() - middle.blue()) > 8)
                return false;
        }
        return true;
    };
    int run = 0;
    int longest = 0;
    int longestEnd = rowsEnd;
    for (int y = rowsEnd; y < picture.height(); ++y) {
        run = blank(y) ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestEnd = y + 1;
        }
    }
    if (2 * longest >= room.rowHeight * scale)
        return QStringLiteral("%1 blank lines up to line %2 below the last row, which ends at %3")
            .arg(longest)
            .arg(longestEnd)
            .arg(rowsEnd);
    return QString();
}
