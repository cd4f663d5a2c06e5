// Links: strix-debugger-variables strix-debugger-responses
// Cost of a variable pane's model at the sizes of large programs:
//  - populate: a locals answer of many top-level rows, each a structure
//    with a structure member with one scalar (three levels), put into the
//    model and shown in a tree view (laid out and painted);
//  - populateFromTags: an evaluations answer of many tagged rows matched
//    to the shown pane's expressions by tag, until the view is painted
//    again, at n, 2n and 10n rows, the median of several rounds, without
//    and with a setting of a member's; the time must grow no more than
//    linearly (10n rows at most 12 times n's);
//  - sortChildren: the alphabetical order of the members of one large
//    aggregate, computed once.
// Beside each figure, a plain peer on the same data: a QStandardItemModel
// filled with the same texts in the same view; the same rows looked up by
// tag in a QHash and set on a QStandardItemModel in the same view; a
// std::sort of the names.
// The GUI thread must never be held for more than 100 ms: the longest turn
// of the event loop from the populate call until the view is painted is
// printed against that bound.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: variablemodel [rows] [tagged rows] [children] [rounds] [tagged rounds]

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
#include <QThreadPool>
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

// The median of the rounds' figures: one round disturbed by the machine
// moves it less than it moves the best or the mean.
double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    const size_t middle = figures.size() / 2;
    return figures.size() % 2 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

struct TagRound
{
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(const PhaseClock &clock)
    {
        wall.push_back(clock.wallMs());
        cpu.push_back(clock.cpuMs());
    }
    TagFigures medians() const { return {median(wall), median(cpu)}; }
};

// Before a timed part: the rows an earlier round handed to the pool are
// freed, so that no free of another round's rows competes with it for the
// allocator.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
}

// A pane of n expressions, shown and holding the values of a first answer,
// takes the next answer: the model's part, and the whole from the answer
// given to the model until the view is laid out and painted again. With a
// member's setting (the first row's member shown in hexadecimal), every
// row's members are looked at again.
void fromTagsRound(const QString &text, int n, bool memberSetting, TagRound &model, TagRound &whole)
{
    VariableModel pane;
    for (int i = 0; i < n; ++i)
        pane.addExpression(QStringLiteral("s%1").arg(i));
    if (memberSetting) {
        pane.populateFromTags(read(text).data());
        pane.setViewMode(pane.index(0, 0, pane.index(0, 0)), ViewModeHexadecimal);
    }
    QTreeView view;
    view.resize(800, 600);
    view.setModel(&pane);
    view.show();
    // A first answer, so that the rows have members to replace.
    Answer first = read(text);
    pane.populateFromTags(first.data());
    paint(view);
    Answer answer = read(text);
    settle();
    PhaseClock clock;
    pane.populateFromTags(answer.data());
    model.add(clock);
    paint(view);
    whole.add(clock);
    if (pane.rowCount(pane.index(n - 1, 0)) != 1)
        std::printf("warning: the last row was not matched\n");
}

// The same answer's texts set by tag through a QHash on a QStandardItemModel
// of n rows, then shown in the same view as a reset shows them.
void peerTagsRound(const QString &text, int n, TagRound &model, TagRound &whole)
{
    QStandardItemModel rows(n, 2);
    QHash<int, int> rowOfTag;
    for (int i = 0; i < n; ++i) {
        rows.setItem(i, 0, new QStandardItem(QStringLiteral("s%1").arg(i)));
        rows.setItem(i, 1, new QStandardItem);
        rowOfTag.insert(i + 1, i);
    }
    QTreeView view;
    view.resize(800, 600);
    view.setModel(&rows);
    view.show();
    paint(view);
    Answer answer = read(text);
    settle();
    PhaseClock clock;
    // Each change would reach the view one row at a time: it takes the
    // model again once all are made.
    view.setModel(nullptr);
    for (const auto &v : answer->getVariables()) {
        const int row = rowOfTag.value(v->tag(), -1);
        if (row >= 0 && v->firstValue())
            rows.item(row, 1)->setText(v->firstValue()->text());
    }
    model.add(clock);
    view.setModel(&rows);
    paint(view);
    whole.add(clock);
}

struct TagSize
{
    int rows = 0;
    TagFigures model;
    TagFigures whole;
    TagFigures peerModel;
    TagFigures peerWhole;
};

// Every size's rounds taken by turns, pane and peer alternating first, so
// that a slow spell of the machine falls on all sizes alike.
std::vector<TagSize> fromTagsBySize(const std::vector<int> &sizes, bool memberSetting, int rounds)
{
    std::vector<QString> texts;
    for (int n : sizes)
        texts.push_back(rowsText(n, true));
    const size_t count = sizes.size();
    std::vector<TagRound> model(count), whole(count), peerModel(count), peerWhole(count);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < count; ++i) {
            if (round % 2 == 0) {
                fromTagsRound(texts[i], sizes[i], memberSetting, model[i], whole[i]);
                peerTagsRound(texts[i], sizes[i], peerModel[i], peerWhole[i]);
            } else {
                peerTagsRound(texts[i], sizes[i], peerModel[i], peerWhole[i]);
                fromTagsRound(texts[i], sizes[i], memberSetting, model[i], whole[i]);
            }
        }
    }
    std::vector<TagSize> figures;
    for (size_t i = 0; i < count; ++i) {
        figures.push_back({sizes[i], model[i].medians(), whole[i].medians(), peerModel[i].medians(),
                           peerWhole[i].medians()});
    }
    return figures;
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
    const int taggedRounds = argument(argc, argv, 5, 11);

    const ShowFigures show = populateAndShow(rowsText(rows, false), rounds);
    const double showPeer = peerShow(rows, rounds);
    std::printf("populate and show: %d rows x 3 levels wall %.1f ms (cpu %.1f ms; goal: under "
                "100 ms); QStandardItemModel peer %.1f ms (ratio %.2f); %s (goal: under 100 ms)\n",
                rows, show.wall, show.cpu, showPeer, show.wall / showPeer,
                show.turns.text().c_str());

    // Ten times the rows must cost about ten times the time.
    const auto cpuTimes = [](const TagFigures &figures, const TagFigures &of) {
        return figures.cpu / std::max(of.cpu, 1e-3);
    };
    for (const bool memberSetting : {false, true}) {
        const std::vector<TagSize> sizes
            = fromTagsBySize({tagged, 2 * tagged, 10 * tagged}, memberSetting, taggedRounds);
        const TagSize &base = sizes.front();
        for (const TagSize &size : sizes) {
            std::printf("populateFromTags%s: %d tagged rows (median of %d rounds): the model wall "
                        "%.2f ms (cpu %.2f ms%s), until painted wall %.2f ms (cpu %.2f ms); QHash "
                        "and QStandardItemModel peer wall %.2f ms (cpu %.2f ms), until painted "
                        "wall %.2f ms (cpu %.2f ms); ratio %.2f, until painted %.2f\n",
                        memberSetting ? " with a member's setting" : "", size.rows, taggedRounds,
                        size.model.wall, size.model.cpu,
                        &size == &base ? "; goal: under 20 ms" : "", size.whole.wall,
                        size.whole.cpu, size.peerModel.wall, size.peerModel.cpu,
                        size.peerWhole.wall, size.peerWhole.cpu,
                        cpuTimes(size.model, size.peerModel), cpuTimes(size.whole, size.peerWhole));
            if (&size == &base)
                continue;
            const double growth = cpuTimes(size.model, base.model);
            std::printf("  %d rows against %d: the model's cpu %.1f times, until painted %.1f "
                        "times; the peer's %.1f and %.1f times",
                        size.rows, base.rows, growth, cpuTimes(size.whole, base.whole),
                        cpuTimes(size.peerModel, base.peerModel),
                        cpuTimes(size.peerWhole, base.peerWhole));
            if (size.rows == 10 * base.rows)
                std::printf(" (goal: the model's at most 12 times) %s",
                            growth <= 12 ? "met" : "MISSED");
            std::printf("\n");
        }
    }

    const QStringList names = shuffledNames(children);
    const TagFigures sorted = sortFigures(names, rounds);
    const double sortPeer = peerSort(names, rounds);
    std::printf("sortChildren: %d children wall %.1f ms (cpu %.1f ms; goal: under 50 ms); "
                "std::sort of the names peer %.1f ms (ratio %.2f)\n",
                children, sorted.wall, sorted.cpu, sortPeer, sorted.wall / sortPeer);
    return 0;
}
