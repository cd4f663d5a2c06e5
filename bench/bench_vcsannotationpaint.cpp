// Painting the version-control column: rows of a file with many commits,
// painted one cell at a time into an image as the editor's margin does.
//
// Usage: vcsannotationpaint [rows] [revisions] [repeats]
// Links: strix-vcs-ui

#include "bench/cputime.h"
#include "common/vcs/itemmodel.h"
#include "common/vcs/ui/annotationdelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace version_control;

// Builds a made-up annotation, hands it to the delegate through an ItemModel, and times the
// painting of all rows once per repeat. The median and the worst of the repeats are printed; the
// exit code is 0 even when the goal is missed.
int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed. A
    // platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 1 each: revisions is a divisor below, and the median needs one repeat.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int revisions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    Info info;
    for (int r = 0; r < revisions; ++r) {
        const QString id = QString::number(r, 16).rightJustified(40, QLatin1Char('0'));
        info.revisions.append(id);
        // Each revision is a week older than the one before, so index 0 is the latest and the last
        // index the earliest.
        info.revisionDates.insert(id, now.addSecs(-qint64(r) * 86400 * 7));
    }
    for (int line = 0; line < rows; ++line)
        info.lineRevisions.append(line % 17 == 0 ? -1 : (line * 7) % revisions);
    info.latestRevision = 0;
    info.earliestRevision = revisions - 1;
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(info);
    AnnotationDelegate delegate;
    delegate.setItemModel(&model);

    const int rowHeight = 16;
    QImage image(120, rowHeight * rows, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> wall, cpu;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Started after the fill and the painter's setup, so that only the delegate's work is
        // timed.
        PhaseClock clock;
        // The model's rows count from 1 and the image from 0: row 3 is painted at y = 32.
        for (int row = 1; row <= rows; ++row) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, (row - 1) * rowHeight, image.width(), rowHeight);
            delegate.paint(&painter, option, QList<QModelIndex>{model.index(row)});
        }
        wall.push_back(clock.wallMs());
        cpu.push_back(clock.cpuMs());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("annotation rows %d, revisions %d, repeats %d\n", rows, revisions, repeats);
    std::printf("paint all rows: median wall %.3f ms, median cpu %.3f ms, worst wall %.3f ms "
                "(goal: under 2 ms for 200 rows)\n",
                wall[wall.size() / 2], cpu[cpu.size() / 2], wall.back());
    return 0;
}
