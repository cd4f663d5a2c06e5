// Links: strix-profiler-mainwindow
// The SPE tables dock's choice of 1,000 tables, each of 100 positions: the
// dock rebuilt from the profile (sorted by table name, a tip per table, the
// first table handed to the selection), beside a plain peer that fills a
// QComboBox with the same names and tips. Goal: 50 ms.
//
// Usage: spetablesdock [tables] [positions per table]

#include "benchutil.h"

#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>

namespace {

// The table name is padded to four digits so that sorting it as text gives number order up to
// 9999; unpadded, event10 would come before event2. The shown title stays unpadded: index 7 gives
// event0007 and "Event 7".
PositionMetricTable table(int index, int positions)
{
    const QString name = QStringLiteral("com.tavrel.strix.spe.event%1").arg(index, 4, 10,
                                                                            QLatin1Char('0'));
    PositionMetricTable result(0, name, QStringLiteral("Event %1").arg(index),
                               QStringLiteral("Sampled event %1").arg(index),
                               QStringLiteral("Counts of sampled event %1 by line.").arg(index));
    for (int p = 0; p < positions; ++p)
        result.addPosition(Position(QStringLiteral("function_%1").arg(p % 50),
                                    QStringLiteral("/src/file%1.c").arg(p % 10), 1 + p, -1, 0),
                           QStringLiteral("libwork.so"), 0, SampleValue(qint64(p + index)), false);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tables = argument(argc, argv, 1, 1000);
    const int positions = argument(argc, argv, 2, 100);

    auto profile = ProfileGenerator::profile(ProfileGenerator::Options());
    // Appended from the highest index down, so the order of insertion is the reverse of the sorted
    // one and the dock has real sorting to do.
    for (int i = tables - 1; i >= 0; --i)
        profile->appendSpePositionMetricTables(table(i, positions));
    // Declared after the profile and before the dock, so it is destroyed after the dock that was
    // given its address, and before the profile it refers to.
    ProfilerDataSelection selection;
    SPETablesWidget dock(nullptr, nullptr);
    // The dock is tied to the selection while that is still empty; the profile handed over next
    // has to reach the dock through it.
    dock.setProfile(&selection, true);
    selection.setProfilerData(profile.get());
    auto *combo = dock.findChild<QComboBox *>();
    // Without this check a dock that stayed empty would pass as a very fast one. A missing combo
    // box is reported as -1.
    if (!combo || combo->count() != tables) {
        std::fprintf(stderr, "the dock lists %d tables, not %d\n", combo ? combo->count() : -1,
                     tables);
        return 1;
    }

    // Names and tips are made ahead, so the peer's time covers filling the box but no sorting or
    // text building.
    QStringList names;
    QStringList tips;
    for (int i = 0; i < tables; ++i) {
        names << QStringLiteral("Event %1").arg(i);
        tips << QStringLiteral("<p><strong>Sampled event %1</strong>:<br/>Counts of sampled "
                               "event %1 by line.</p>")
                    .arg(i);
    }
    // The dock is already filled, so each turn times a rebuild. The peer's box is new each turn
    // and created outside its timing.
    const auto ms = fastestByTurnsMs(
        5, [&] { return fastestMs(1, [&] { dock.getNewSpeTableNames(); }); },
        [&] {
            QComboBox peer;
            return fastestMs(1, [&] {
                peer.clear();
                for (int i = 0; i < tables; ++i) {
                    peer.addItem(names.at(i), i);
                    peer.setItemData(i, tips.at(i), Qt::ToolTipRole);
                }
            });
        });
    std::printf("%d SPE tables listed by the dock %9.3f ms (goal 50 ms); plain combo box %9.3f "
                "ms; ratio %.2f\n",
                tables, ms.first, ms.second, ms.second > 0 ? ms.first / ms.second : 0.0);
    return 0;
}
