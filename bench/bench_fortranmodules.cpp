// Links: strix-debugger-variables strix-debugger-values strix-protocol
// Cost of the Fortran modules pane at the sizes of large programs:
//  - build: a module list of many names (given in reverse order, so that the
//    sort has work) made into the tree by setModules, then the shown pane
//    laid out and painted;
//  - distribute: one evaluation answer with a value for every variable of
//    the expanded modules (modules times variables entries, in tree order)
//    handed to the variable rows by setValue.
// Beside each figure, a plain peer on the same data: a QTreeWidget filled
// with the same rows (a root, one row per module with its two child rows)
// and sorted; the same values set on the variable rows found through a
// QHash of their evaluation names. The peer's view has uniform row heights
// like the pane's (without them every changed row costs a walk over the rows
// above it). The ratio is the pane's time over the peer's.
//
// Goals: 10,000 modules build the tree within 200 ms; 100,000 module values
// are distributed within 50 ms.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: fortranmodules [modules] [value modules] [variables per module] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/protocol/vnoderecords.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/fortranmoduleitems.h"
#include "debugger/variables/fortranmodulespane.h"

#include <QApplication>
#include <QHash>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QString moduleName(int i)
{
    return QStringLiteral("mod_%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString variableName(int i)
{
    return QStringLiteral("var_%1").arg(i, 4, 10, QLatin1Char('0'));
}

QStringList reversedModules(int n)
{
    QStringList names;
    names.reserve(n);
    for (int i = n - 1; i >= 0; --i)
        names << moduleName(i);
    return names;
}

void paint(QWidget &widget, QTreeWidget &tree)
{
    QCoreApplication::processEvents();
    tree.viewport()->repaint();
    widget.repaint();
}

struct Figures
{
    double wall = 1e300;
    double cpu = 1e300;
    void take(const PhaseClock &clock)
    {
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
    }
};

Figures build(int modules, int rounds)
{
    const QStringList names = reversedModules(modules);
    Figures best;
    for (int round = 0; round < rounds; ++round) {
        FortranModulesPane pane(nullptr, nullptr);
        pane.resize(400, 600);
        pane.show();
        paint(pane, *pane.tree());
        PhaseClock clock;
        pane.setModules(names, 0);
        paint(pane, *pane.tree());
        best.take(clock);
        if (pane.tree()->topLevelItem(0)->childCount() != modules)
            std::printf("warning: the tree lost modules\n");
    }
    return best;
}

Figures peerBuild(int modules, int rounds)
{
    const QStringList names = reversedModules(modules);
    Figures best;
    for (int round = 0; round < rounds; ++round) {
        QWidget window;
        auto *tree = new QTreeWidget(&window);
        tree->setColumnCount(2);
        tree->setUniformRowHeights(true);
        window.resize(400, 600);
        tree->resize(400, 600);
        window.show();
        paint(window, *tree);
        PhaseClock clock;
        auto *root = new QTreeWidgetItem(tree, {QStringLiteral("Fortran Modules")});
        root->setExpanded(true);
        for (const QString &name : names) {
            auto *module = new QTreeWidgetItem(root, {name});
            new QTreeWidgetItem(module, {QStringLiteral("Procedures")});
            new QTreeWidgetItem(module, {QStringLiteral("Variables")});
            module->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        root->sortChildren(0, Qt::AscendingOrder);
        paint(window, *tree);
        best.take(clock);
    }
    return best;
}

// The variables entries of one module, and the answer that values them all.
QStringList variableEntries(int variables)
{
    QStringList entries;
    entries.reserve(variables);
    for (int v = 0; v < variables; ++v)
        entries << QStringLiteral("integer %1;;").arg(variableName(v));
    return entries;
}

// Rounds alternate between two sets of values, so that every row changes.
VNodeVariables *valuesRecord(int modules, int variables, int offset)
{
    VariablesResponse answer;
    for (int m = 0; m < modules; ++m) {
        for (int v = 0; v < variables; ++v)
            answer.addVariable(moduleName(m) + QLatin1String("::") + variableName(v), nullptr,
                               QString::number(m * variables + v + offset),
                               QStringLiteral("integer"), QString(), LanguageFortran);
    }
    return answer.toStruct();
}

Figures distribute(int modules, int variables, int rounds)
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.resize(400, 600);
    pane.show();
    QStringList names;
    for (int m = 0; m < modules; ++m)
        names << moduleName(m);
    pane.setModules(names, 0);
    const QStringList entries = variableEntries(variables);
    for (int m = 0; m < modules; ++m) {
        pane.addModuleEntries(moduleName(m), {}, entries, 0);
        findTreeChild(pane.tree(), moduleName(m))->setExpanded(true);
    }
    paint(pane, *pane.tree());
    VNodeVariables *records[] = {valuesRecord(modules, variables, 1),
                                 valuesRecord(modules, variables, 0)};
    Figures best;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        pane.setValue(records[round % 2]);
        best.take(clock);
    }
    // The last round placed the second set.
    pane.setValue(records[1]);
    for (VNodeVariables *record : records)
        v_free_variables(record);
    auto *last = dynamic_cast<FortranModule *>(findTreeChild(pane.tree(), moduleName(modules - 1)));
    const QTreeWidgetItem *rows = last ? last->getVariables() : nullptr;
    if (!rows || rows->child(variables - 1)->text(1)
                         != QString::number(modules * variables - 1))
        std::printf("warning: the last value was not placed\n");
    return best;
}

Figures peerDistribute(int modules, int variables, int rounds)
{
    QWidget window;
    auto *tree = new QTreeWidget(&window);
    tree->setColumnCount(2);
    tree->setUniformRowHeights(true);
    window.resize(400, 600);
    tree->resize(400, 600);
    window.show();
    QHash<QString, QTreeWidgetItem *> rowOfName;
    rowOfName.reserve(modules * variables);
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("Fortran Modules")});
    root->setExpanded(true);
    for (int m = 0; m < modules; ++m) {
        auto *module = new QTreeWidgetItem(root, {moduleName(m)});
        new QTreeWidgetItem(module, {QStringLiteral("Procedures")});
        auto *rows = new QTreeWidgetItem(module, {QStringLiteral("Variables")});
        for (int v = 0; v < variables; ++v) {
            auto *row = new QTreeWidgetItem(rows, {variableName(v), QStringLiteral("unknown")});
            rowOfName.insert(moduleName(m) + QLatin1String("::") + variableName(v), row);
        }
        rows->setExpanded(true);
        module->setExpanded(true);
    }
    paint(window, *tree);
    VNodeVariables *records[] = {valuesRecord(modules, variables, 1),
                                 valuesRecord(modules, variables, 0)};
    Figures best;
    for (int round = 0; round < rounds; ++round) {
        const VNodeVariables *record = records[round % 2];
        PhaseClock clock;
        for (int i = 0; i < record->variableCount; ++i) {
            if (QTreeWidgetItem *row = rowOfName.value(QString::fromLocal8Bit(record->names[i])))
                row->setText(1, QString::fromLocal8Bit(record->values[i]));
        }
        best.take(clock);
    }
    for (VNodeVariables *record : records)
        v_free_variables(record);
    return best;
}

void report(const char *what, const Figures &pane, const Figures &peer, double goalMs)
{
    std::printf("%-34s wall %8.1f ms  cpu %8.1f ms  (goal %.0f ms: %s)\n", what, pane.wall,
                pane.cpu, goalMs, pane.wall <= goalMs ? "met" : "MISSED");
    std::printf("%-34s wall %8.1f ms  cpu %8.1f ms  ratio %.2f\n", "  plain QTreeWidget peer",
                peer.wall, peer.cpu, peer.wall > 0 ? pane.wall / peer.wall : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int modules = argument(argc, argv, 1, 10000);
    const int valueModules = argument(argc, argv, 2, 1000);
    const int variables = argument(argc, argv, 3, 100);
    const int rounds = argument(argc, argv, 4, 5);

    std::printf("fortranmodules: %d modules; %d modules of %d variables (%d values); best of "
                "%d rounds\n",
                modules, valueModules, variables, valueModules * variables, rounds);
    report("build the tree and paint", build(modules, rounds), peerBuild(modules, rounds), 200);
    report("distribute the values", distribute(valueModules, variables, rounds),
           peerDistribute(valueModules, variables, rounds), 50);
    return 0;
}
