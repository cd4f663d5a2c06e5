// Links: strix-debugger-variables strix-debugger-responses
// Cost of a variable pane's model at the sizes of large programs:
//  - populate: a locals answer of many top-level rows, each a structure
//    with a structure member with one scalar (three levels), put into the
//    model and shown in a tree view (laid out and painted);
//  - populateFromTags: an evaluations answer of many tagged rows matched
//    to the pane's expressions by tag, and one of ten times as many rows,
//    whose time must grow no more than linearly (at most 12 times);
//  - sortChildren: the alphabetical order of the members of one large
//    aggregate, computed once.
// Beside each figure, a plain peer on the same data: a QStandardItemModel
// filled with the same texts in the same view; the same rows looked up by
// tag in a QHash and set on a QStandardItemModel; a std::sort of the names.
// The GUI thread must never be held for more than 100 ms: the longest turn
// of the event loop from the populate call until the view is painted is
// printed against that bound.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: variablemodel [rows] [tagged rows] [children] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variablemodel.h"
#include "testing/recordingvariableactor.h"
#include "testing/variablesfixture.h"

#include <QApplication>
#include <QHash>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Answer = QExplicitlySharedDataPointer<VariablesResponse>;

Answer read(const QString &text)
{
    return RecordingVariableActor::read<VariablesResponse>(text);
}

// n rows s<i>{inner{x=<i>}}, the tags given in order when tagged.
QString rowsText(int n, bool tagged)
{
    QString compact;
    compact.reserve(n * 32);
    for (int i = 0; i < n; ++i) {
        if (i)
            compact += QLatin1Char(',');
        compact += QStringLiteral("s%1").arg(i);
        if (tagged)
            compact += QStringLiteral("^%1").arg(i + 1);
        compact += QStringLiteral("{inner{x=%1}}").arg(i);
    }
    return variablesfixture::answer(compact, QStringLiteral("c"));
}

void paint(QTreeView &view)
{
    QCoreApplication::processEvents();
    view.viewport()->repaint();
}

struct ShowFigures
{
    double wall = 1e300;
    double cpu = 1e300;
    TurnTimes turns;
};

ShowFigures populateAndShow(const QString &text, int rounds)
{
    ShowFigures best;
    for (int round = 0; round < rounds; ++round) {
        Answer answer = read(text);
        VariableModel model;
        QTreeView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
        paint(view);
        TurnMeter meter;
        meter.start();
        PhaseClock clock;
        model.populate(answer.data());
        meter.turn();
        view.expand(model.index(0, 0));
        paint(view);
        meter.turn();
        meter.stop();
        best.wall = std::min(best.wall, clock.wallMs());
        best.cpu = std::min(best.cpu, clock.cpuMs());
        best.turns.add(meter);
    }
    return best;
}

double peerShow(int n, int rounds)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QStandardItemModel model;
        QTreeView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
        paint(view);
        PhaseClock clock;
        model.setColumnCount(2);
        QStandardItem *root = model.invisibleRootItem();
        for (int i = 0; i < n; ++i) {
            auto *s = new QStandardItem(QStringLiteral("s%1").arg(i));
            auto *inner = new QStandardItem(QStringLiteral("inner"));
            inner->appendRow(
                {new QStandardItem(QStringLiteral("x")), new QStandardItem(QString::number(i))});
            s->appendRow({inner, new QStandardItem(QStringLiteral("{...}"))});
            root->appendRow({s, new QStandardItem(QStringLiteral("{...}"))});
        }
        view.expand(model.index(0, 0));
        paint(view);
        best = std::min(best, clock.wallMs());
    }
    return best;
}

struct TagFigures
{
    double wall = 1e300;
    double cpu = 1e300;
};

TagFigures fromTags(int n, int rounds)
{
    const QString text = rowsText(n, true);
    TagFigures best;
    for (int round = 0; round < rounds; ++round) {
        VariableModel model;
        for (int i = 0; i < n; ++i)
            model.addExpression(QStringLiteral("s%1").arg(i));
        // A first answer, so that the rows have members to replace.
        Answer first = read(text);
        model.populateFromTags(first.data());
        Answer answer = read(text);
        PhaseClock clock;
        model.populateFromTags(answer.data());
        best.wall = std::min(best.wall, clock.wallMs());
        best.cpu = std::min(best.cpu, clock.cpuMs());
        if (model.rowCount(model.index(n - 1, 0)) != 1)
            std::printf("warning: the last row was not matched\n");
    }
    return best;
}

double peerTags(int n, int rounds)
{
    const QString text = rowsText(n, true);
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QStandardItemModel model(n, 2);
        QHash<int, int> rowOfTag;
        for (int i = 0; i < n; ++i) {
            model.setItem(i, 0, new QStandardItem(QStringLiteral("s%1").arg(i)));
            model.setItem(i, 1, new QStandardItem);
            rowOfTag.insert(i + 1, i);
        }
        Answer answer = read(text);
        PhaseClock clock;
        for (const auto &v : answer->getVariables()) {
            const int row = rowOfTag.value(v->tag(), -1);
            if (row >= 0 && v->firstValue())
                model.item(row, 1)->setText(v->firstValue()->text());
        }
        best = std::min(best, clock.wallMs());
    }
    return best;
}

QStringList shuffledNames(int n)
{
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("member_%1").arg(i * 7919 % n);
    std::mt19937 random(42);
    std::shuffle(names.begin(), names.end(), random);
    return names;
}

TagFigures sortFigures(const QStringList &names, int rounds)
{
    Answer members(new VariablesResponse);
    for (const QString &name : names)
        members->addVariable(name, nullptr, QStringLiteral("1"), QStringLiteral("int"), QString(),
                             LanguageC);
    Answer answer(new VariablesResponse);
    answer->addVariable(QStringLiteral("big"), members.data(), QStringLiteral("{...}"),
                        QStringLiteral("struct big"), QString(), LanguageC);
    VariableModel model;
    model.populate(answer.data());
    model.setSortMembersAlphabetically(true);
    const auto *big = static_cast<const Variable *>(model.index(0, 0).internalPointer());
    TagFigures best;
    for (int round = 0; round < rounds; ++round) {
        model.clearNonPersistentDataExceptRoot();
        model.index(0, 0);
        PhaseClock clock;
        const QList<int> order = model.sortChildren(big);
        best.wall = std::min(best.wall, clock.wallMs());
        best.cpu = std::min(best.cpu, clock.cpuMs());
        if (order.size() != names.size())
            std::printf("warning: %d of %d children sorted\n", int(order.size()),
                        int(names.size()));
    }
    return best;
}

double peerSort(const QStringList &names, int rounds)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QStringList copy = names;
        PhaseClock clock;
        std::sort(copy.begin(), copy.end());
        best = std::min(best, clock.wallMs());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argument(argc, argv, 1, 10000);
    const int tagged = argument(argc, argv, 2, 1000);
    const int children = argument(argc, argv, 3, 100000);
    const int rounds = argument(argc, argv, 4, 5);

    const ShowFigures show = populateAndShow(rowsText(rows, false), rounds);
    const double showPeer = peerShow(rows, rounds);
    std::printf("populate and show: %d rows x 3 levels wall %.1f ms (cpu %.1f ms; goal: under "
                "100 ms); QStandardItemModel peer %.1f ms (ratio %.2f); %s (goal: under 100 ms)\n",
                rows, show.wall, show.cpu, showPeer, show.wall / showPeer,
                show.turns.text().c_str());

    const TagFigures tags = fromTags(tagged, rounds);
    const double tagsPeer = peerTags(tagged, rounds);
    std::printf("populateFromTags: %d tagged rows wall %.2f ms (cpu %.2f ms; goal: under 20 ms); "
                "QHash and QStandardItemModel peer %.2f ms (ratio %.2f)\n",
                tagged, tags.wall, tags.cpu, tagsPeer, tags.wall / tagsPeer);
    // Ten times the rows must cost about ten times the time.
    const TagFigures tenfold = fromTags(10 * tagged, rounds);
    const double tenfoldPeer = peerTags(10 * tagged, rounds);
    const double growth = tenfold.cpu / std::max(tags.cpu, 1e-3);
    std::printf("populateFromTags: %d tagged rows wall %.2f ms (cpu %.2f ms); QHash and "
                "QStandardItemModel peer %.2f ms (ratio %.2f); cpu %.1f times that of %d rows "
                "(goal: at most 12) %s\n",
                10 * tagged, tenfold.wall, tenfold.cpu, tenfoldPeer, tenfold.wall / tenfoldPeer,
                growth, tagged, growth <= 12 ? "met" : "MISSED");

    const QStringList names = shuffledNames(children);
    const TagFigures sorted = sortFigures(names, rounds);
    const double sortPeer = peerSort(names, rounds);
    std::printf("sortChildren: %d children wall %.1f ms (cpu %.1f ms; goal: under 50 ms); "
                "std::sort of the names peer %.1f ms (ratio %.2f)\n",
                children, sorted.wall, sorted.cpu, sortPeer, sorted.wall / sortPeer);
    return 0;
}
