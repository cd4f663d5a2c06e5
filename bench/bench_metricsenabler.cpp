// Links: strix-profiler-mainwindow
// Cost of the run dialog's metric tree on a very large catalogue (goals:
// 10,000 metrics in 500 groups, each metric in two groups, built in 200 ms;
// one group unchecked, the change spread to every other entry of its
// metrics, in 100 ms; each list of enabled or disabled ids in 10 ms):
//  - the enabler, shown, building its tree from the definitions, one group
//    unchecked, then both lists taken;
//  - a plain peer: a shown QTreeWidget given the same entries and check
//    states, the same group unchecked without spreading, and both lists
//    taken by walking the tree.
// Each figure is the best of several rounds; wall and CPU time of this
// thread. Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where
// there is no display.
//
// Usage: metricsenabler [metrics] [groups] [rounds]

#include "cputime.h"
#include "profiler/mainwindow/metricsenabler.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Best
{
    double wall = 1e9;
    double cpu = 1e9;
    void take(const PhaseClock &clock)
    {
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
    }
};

QString metricId(int i)
{
    return QStringLiteral("metric.%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Metric i sits in group i mod groups and in the group half way round.
MetricDefinitions catalogue(int metrics, int groups)
{
    MetricDefinitions definitions;
    QVector<MetricGroup> all;
    for (int g = 0; g < groups; ++g)
        all.append(MetricGroup(QStringLiteral("group.%1").arg(g, 3, 10, QLatin1Char('0')),
                               QStringLiteral("Group %1").arg(g), QStringLiteral("A group")));
    for (int i = 0; i < metrics; ++i) {
        Metric metric(metricId(i));
        metric.setDisplayName(QStringLiteral("Metric %1").arg(i));
        metric.setDescription(QStringLiteral("What metric %1 counts").arg(i));
        metric.setEnabledSetting(i % 3 == 0 ? Metric::EnabledDefaultNo
                                            : Metric::EnabledDefaultYes);
        definitions.addDefinition(metric);
        all[i % groups].addMetricId(metric.getId());
        all[(i + groups / 2) % groups].addMetricId(metric.getId());
    }
    for (const MetricGroup &group : all)
        definitions.addGroup(group);
    return definitions;
}

struct Page
{
    Page()
    {
        auto *layout = new QVBoxLayout(&widget);
        errors = new QPlainTextEdit;
        tree = new QTreeWidget;
        label = new QLabel;
        layout->addWidget(errors);
        layout->addWidget(tree);
        layout->addWidget(label);
    }
    QWidget widget;
    QPlainTextEdit *errors;
    QTreeWidget *tree;
    QLabel *label;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int metrics = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int groups = argc > 2 ? std::max(2, std::atoi(argv[2])) : 500;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const MetricDefinitions definitions = catalogue(metrics, groups);

    Best build, uncheck, lists, peerBuild, peerUncheck, peerLists;
    long long checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            Page page;
            page.widget.show();
            MetricsEnabler enabler(page.tree, page.label, page.errors);
            app.processEvents();
            PhaseClock clock;
            enabler.populateMetricsList(definitions);
            app.processEvents();
            build.take(clock);

            clock.restart();
            page.tree->topLevelItem(groups / 3)->setCheckState(0, Qt::Unchecked);
            app.processEvents();
            uncheck.take(clock);

            clock.restart();
            const QStringList enabled = enabler.getEnabledMetrics();
            const QStringList disabled = enabler.getDisabledMetrics();
            lists.take(clock);
            checksum += enabled.size() + disabled.size();
        }
        {
            Page page;
            page.widget.show();
            app.processEvents();
            PhaseClock clock;
            QList<QTreeWidgetItem *> top;
            const QMap<QString, MetricGroup> all = definitions.getGroups();
            for (const MetricGroup &group : all) {
                auto *item = new QTreeWidgetItem(QStringList {group.getDisplayName()});
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                               | Qt::ItemIsAutoTristate);
                for (const QString &id : group.getMetricIds()) {
                    const Metric *metric = definitions.getMetricById(id);
                    auto *child = new QTreeWidgetItem(
                        item, QStringList {QStringLiteral("%1 (%2)")
                                               .arg(metric->getDisplayName(), id)});
                    child->setCheckState(0, metric->isEnabled() ? Qt::Checked : Qt::Unchecked);
                }
                top.append(item);
            }
            page.tree->addTopLevelItems(top);
            page.tree->sortItems(0, Qt::AscendingOrder);
            app.processEvents();
            peerBuild.take(clock);

            clock.restart();
            page.tree->topLevelItem(groups / 3)->setCheckState(0, Qt::Unchecked);
            app.processEvents();
            peerUncheck.take(clock);

            clock.restart();
            QStringList enabled, disabled;
            for (QTreeWidgetItemIterator it(page.tree); *it; ++it) {
                if (!(*it)->parent())
                    continue;
                ((*it)->checkState(0) == Qt::Checked ? enabled : disabled) << (*it)->text(0);
            }
            peerLists.take(clock);
            checksum += enabled.size() + disabled.size();
        }
    }
    std::printf("%d metrics in %d groups (each in two)\n", metrics, groups);
    std::printf("enabler: build %.1f ms wall (%.1f CPU, goal 200), group uncheck %.1f ms wall "
                "(%.1f CPU, goal 100), both lists %.2f ms wall (%.2f CPU, goal 10 each)\n",
                build.wall, build.cpu, uncheck.wall, uncheck.cpu, lists.wall, lists.cpu);
    std::printf("plain QTreeWidget peer: build %.1f ms wall (%.1f CPU), group uncheck %.1f ms "
                "wall (%.1f CPU), both lists %.2f ms wall (%.2f CPU)\n",
                peerBuild.wall, peerBuild.cpu, peerUncheck.wall, peerUncheck.cpu, peerLists.wall,
                peerLists.cpu);
    std::printf("ratio enabler / peer (wall): build %.2f, uncheck %.2f, lists %.2f\n",
                build.wall / std::max(peerBuild.wall, 1e-3),
                uncheck.wall / std::max(peerUncheck.wall, 1e-3),
                lists.wall / std::max(peerLists.wall, 1e-3));
    return checksum > 0 ? 0 : 1;
}
