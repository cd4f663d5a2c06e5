// Links: strix-debugger-variables strix-testing
// The comparison of an expression across a large job: 100,000 ranks holding
// 10,000 distinct values (rank r holds r mod 10,000, so every value is held
// by ten ranks ten thousand apart). Timed, each beside a plain peer doing
// the same with bare Qt, and the ratio:
//   - the page of all values shown after its answer arrives (rows built
//     from the merged answer, the table laid out and painted); the peer
//     fills a QStandardItemModel under a QTableView with the same texts;
//   - one cell read (data()) of a result in 100 pages, averaged over every
//     cell; the peer reads a QStandardItemModel;
//   - the rank column of the 10,000 rows sorted; the peer sorts the same
//     texts in a QSortFilterProxyModel over a QStandardItemModel;
//   - the CSV export of 100,000 rows (one per rank), until its end is
//     reported, with the longest turn of the GUI thread meanwhile; the peer
//     writes the same lines through a QTextStream;
//   - the rank mapping made from 100,000 values over a session of 100,000
//     processes, one call; the peer checks the same values in a plain
//     vector;
//   - the GUI turn of the window's rank assignment over those values: the
//     check runs aside; the turns until the relabelling is sent are shown.
// Goals: page under 1 s, data() under 2 us, sort under 100 ms, CSV under
// 1 s, mapping under 200 ms; no GUI turn of either over 100 ms.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: comparison [ranks] [values]

#include "benchutil.h"
#include "cputime.h"

#include "debugger/session/tests/sessionfixture.h"

#include "debugger/session/vprocessgroup.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/cpcitemmodel.h"
#include "debugger/variables/kivcpcwidget.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The merged answer of every rank: value v held by the ranks r with
// r mod values == v.
QExplicitlySharedDataPointer<VariablesResponse> answer(int ranks, int values)
{
    QExplicitlySharedDataPointer<VariablesResponse> merged(new VariablesResponse);
    for (int v = 0; v < values; ++v) {
        VariablesResponse part;
        part.addVariable(QStringLiteral("x"), nullptr, QString::number(v), QStringLiteral("int"),
                         QString(), LanguageC);
        CompactSet<int> holders;
        for (int r = v; r < ranks; r += values)
            holders.insertRange(Range<int>(r, r + 1));
        part.getVariables().front()->firstValue()->setRanks(holders);
        merged->merge(nullptr, &part);
    }
    return merged;
}

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%s: %.3f ms (goal %s); plain peer %.3f ms; ratio %.2f\n", what, ms, goal, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int ranks = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int values = args.size() > 2 ? args.at(2).toInt() : 10000;

    QWidget parent;
    CPCActor actor(&parent, "cpc");
    actor.show();
    const auto merged = answer(ranks, values);

    // The page shown after its answer; a comparison starts from one empty
    // page.
    actor.itemModel()->clear();
    app.processEvents();
    PhaseClock clock;
    actor.evaluateResult(merged.data(), 0);
    app.processEvents();
    const double pageMs = clock.wallMs();
    QStandardItemModel peerModel;
    QTableView peerTable;
    peerTable.setModel(&peerModel);
    peerTable.show();
    clock.restart();
    {
        const Variable &variable = *merged->getVariables().front();
        QList<QList<QStandardItem *>> rows;
        for (const auto &entry : variable.scalarValues()) {
            rows.append(QList<QStandardItem *> {new QStandardItem(entry.first),
                         new QStandardItem(CPCItemModel::setText(entry.second->ranks()))});
        }
        for (const auto &row : rows)
            peerModel.appendRow(row);
    }
    peerTable.resizeColumnsToContents();
    app.processEvents();
    report("first page shown", pageMs, clock.wallMs(), "< 1000 ms");

    // One cell of a paged result: 100 pages of values / 100 rows.
    {
        CPCItemModel model;
        const int perPage = std::max(1, values / 100);
        model.setPageCount(100, perPage);
        const QList<CPCVariableData> rows = actor.getVariableDataList();
        for (int page = 0; page < 100; ++page)
            model.setPageData(page, rows.mid(page * perPage, perPage));
        const int count = model.rowCount();
        clock.restart();
        qint64 length = 0;
        for (int row = 0; row < count; ++row) {
            for (int column = 1; column < 3; ++column)
                length += model.data(model.index(row, column)).toString().size();
        }
        const double firstUs = clock.wallMs() * 1000.0 / std::max(1, 2 * count);
        // Views read the same cells again at every repaint.
        clock.restart();
        for (int row = 0; row < count; ++row) {
            for (int column = 1; column < 3; ++column)
                length += model.data(model.index(row, column)).toString().size();
        }
        const double us = clock.wallMs() * 1000.0 / std::max(1, 2 * count);
        std::printf("(first read of every cell %.3f us a cell, the rank list written once)\n",
                    firstUs);
        clock.restart();
        for (int row = 0; row < peerModel.rowCount(); ++row) {
            for (int column = 0; column < 2; ++column)
                length += peerModel.data(peerModel.index(row, column)).toString().size();
        }
        const double peerUs = clock.wallMs() * 1000.0 / std::max(1, 2 * peerModel.rowCount());
        std::printf("data(): %.3f us a cell (goal < 2 us); plain peer %.3f us; ratio %.2f (%lld)\n",
                    us, peerUs, peerUs > 0 ? us / peerUs : 0.0, length);
    }

    // The rank column sorted.
    // Read once first, so that the proxies sort at once rather than on
    // their next read.
    actor.proxyModel()->rowCount();
    clock.restart();
    actor.proxyModel()->sort(2);
    actor.proxyModel()->index(0, 1).data();
    const double sortMs = clock.wallMs();
    QSortFilterProxyModel peerProxy;
    peerProxy.setSourceModel(&peerModel);
    peerProxy.rowCount();
    clock.restart();
    peerProxy.sort(1);
    peerProxy.index(0, 0).data();
    const double peerSortMs = clock.wallMs();
    std::printf("(%d rows sorted; first %s, last %s)\n", actor.proxyModel()->rowCount(),
                qPrintable(actor.proxyModel()->index(0, 2).data().toString()),
                qPrintable(actor.proxyModel()->index(actor.proxyModel()->rowCount() - 1, 2)
                                   .data()
                                   .toString()));
    report("rank column sorted", sortMs, peerSortMs, "< 100 ms");

    QTemporaryDir dir;
    {
        // One value per rank.
        const auto perRank = answer(ranks, ranks);
        actor.itemModel()->clear();
        actor.itemModel()->setFull(true);
        actor.evaluateResult(perRank.data(), 0);
        const QString path = dir.filePath(QStringLiteral("values.csv"));
        // From the request to the end reported on the GUI thread, with the
        // turns of the event loop it runs in; the call itself is a turn.
        QEventLoop loop;
        bool written = false;
        QObject::connect(&actor, &CPCActor::exportFinished, &loop,
                         [&loop, &written](const QString &, bool ok) {
                             written = ok;
                             loop.quit();
                         });
        TurnMeter turns;
        turns.start();
        clock.restart();
        actor.exportData(path);
        turns.turn();
        loop.exec();
        turns.stop();
        const double csvMs = clock.wallMs();
        std::printf("(CSV %s; %s)\n", written ? "written" : "NOT WRITTEN",
                    turns.text("GUI turn").c_str());
        clock.restart();
        QStringList lines;
        for (const CPCVariableData &row : actor.getVariableDataList())
            lines << QStringLiteral("\"%1\",\"%2\"").arg(row.value, CPCItemModel::setText(row.processSet));
        QFile file(dir.filePath(QStringLiteral("peer.csv")));
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        out << "\"Values\",\"Processes\"\n";
        for (const QString &line : lines)
            out << line << '\n';
        out.flush();
        file.close();
        report("CSV export", csvMs, clock.wallMs(), "< 1000 ms");
    }

    // The rank mapping over a session of every rank: each rank's value is
    // its rank reversed.
    {
        SessionFixture fixture(ranks);
        VProcessGroup all(QStringLiteral("All"), Qt::gray);
        CompactSet<int> every;
        every.insertRange(Range<int>(0, ranks));
        all.addProcesses(every);
        QList<CPCVariableData> rows;
        rows.reserve(ranks);
        for (int r = 0; r < ranks; ++r)
            rows.append(CPCVariableData(QString::number(ranks - 1 - r), CompactSet<int>(r)));
        actor.itemModel()->clear();
        actor.itemModel()->setPageData(0, rows);
        // The mapping is made within one turn of the GUI thread; the
        // longest of three rounds is the figure.
        QString message;
        QMap<int, int> mapping;
        TurnTimes mapTurn;
        double mapMs = 0;
        for (int round = 0; round < 3; ++round) {
            mapping.clear();
            clock.restart();
            mapping = actor.generatePossibleRankMapping(&message);
            mapTurn.add(clock.wallMs(), clock.cpuMs());
            mapMs = std::max(mapMs, clock.wallMs());
        }
        clock.restart();
        std::vector<int> labels(ranks, -1);
        std::vector<char> used(ranks, 0);
        bool ok = true;
        for (const CPCVariableData &row : rows) {
            const int label = row.value.toInt(&ok);
            const int rank = (*row.processSet.begin()).first;
            if (!ok || label < 0 || label >= ranks || used[label] || labels[rank] >= 0) {
                ok = false;
                break;
            }
            labels[rank] = label;
            used[label] = 1;
        }
        const double peerMs = clock.wallMs();
        std::printf("(%d ranks mapped%s; %s)\n", int(mapping.size()), ok ? "" : ", peer refused",
                    mapTurn.text("GUI turn").c_str());
        report("rank mapping", mapMs, peerMs, "< 200 ms");

        // The window's Use as Rank over the same rows, from the click to
        // the relabelling sent: the GUI thread gathers the rows and hands
        // the check to a worker, and applies its result in a later turn.
        actor.itemModel()->setFull(true);
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!fixture.backend.remappedNodeIds().isEmpty())
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        TurnMeter turns;
        clock.restart();
        actor.assignNewRanks();
        const double clickMs = clock.wallMs();
        turns.start();
        poll.start();
        loop.exec();
        turns.stop();
        const double assignMs = clickMs + clock.wallMs();
        const bool sent = !fixture.backend.remappedNodeIds().isEmpty();
        // The later turns apply the result: the session relabels every
        // process and sends the table, which the scripted back end reads
        // in this same thread.
        std::printf("(relabelling %s after %.1f ms; later turns, with the back end's reading: "
                    "%s)\n",
                    sent ? "sent" : "NOT SENT", assignMs, turns.text("turn").c_str());
        report("rank assignment's click turn", clickMs, peerMs, "< 100 ms");
    }
    return 0;
}
