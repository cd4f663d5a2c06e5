// Links: strix-debugger-arrays
// Cost of the array viewer's table and exports, each beside a plain peer
// doing the same work without our classes:
//  - populateTable of 1,000,000 cells (goal: under 300 ms), beside a loop
//    that puts the same values into a plain hash of cells;
//  - the dirty-region update of one answer after 1,000 answers (goal: under
//    1 ms), beside marking the same cells in a plain bit vector;
//  - 4,000,000 elements written as a CSV list and as a CSV table (goal:
//    under 8 s) and as HDF5 (goal: under 2 s), beside writing the same
//    text or bytes with a plain QFile; the memory each export takes beyond
//    one answer (goal: at most twice one answer);
//  - the longest the GUI thread waits on a filtered answer merged from 64
//    ranks (goal: under 100 ms), beside a plain fill of the same values.
//
// Usage: mdarrayviewer [elements] [rounds]

#include "common/protocol/arrayresponse.h"
#include "debugger/arrays/mdaexportcsvaction.h"
#include "debugger/arrays/mdaexporthdf5action.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/session/action.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double ratio(double ours, double peer)
{
    return peer > 0 ? ours / peer : 0;
}

// A field of /proc/self/status ("VmHWM", "VmRSS"), in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts a new high-water mark of the resident set at its present size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

ArrayExpression squareOf(quint64 rows, quint64 columns)
{
    return ArrayExpression(QStringLiteral("a[$i][$j]"), {QStringLiteral("i"), QStringLiteral("j")},
                           0, {0, 0}, {qint64(rows) - 1, qint64(columns) - 1}, {}, {}, {}, {},
                           {0, 1}, false);
}

QStringList valuesOf(quint64 count)
{
    QStringList values;
    values.reserve(int(count));
    for (quint64 i = 0; i < count; ++i)
        values << QString::number(double(i) * 0.5);
    return values;
}

// One block of text values covering rows [top, top + rows) of a table of
// `columns` columns.
ArrayResponse textAnswer(quint64 top, quint64 rows, quint64 columns, const QStringList &values)
{
    ArrayResponse response;
    const QVector<unsigned long long> from {top, 0};
    const QVector<unsigned long long> to {top + rows - 1, columns - 1};
    ArrayBlock block(0, from, to);
    block.addElements(from, to, values, false);
    response.addBlock(block);
    return response;
}

void report(const char *what, double ours, double peer, double goal)
{
    std::printf("%-44s %10.2f ms  peer %10.2f ms  ratio %6.2f  goal < %g ms  %s\n", what, ours,
                peer, ratio(ours, peer), goal, ours < goal ? "ok" : "MISSED");
}

double benchPopulate(int rounds)
{
    const quint64 side = 1000;
    const QStringList values = valuesOf(side * side);
    ArrayResponse response = textAnswer(0, side, side, values);
    double best = 1e300;
    double bestPeer = 1e300;
    for (int r = 0; r < rounds; ++r) {
        MDArrayActor actor(nullptr, QString());
        actor.prepareTableFor(squareOf(side, side));
        QElapsedTimer timer;
        timer.start();
        actor.populateTable(&response);
        best = std::min(best, msSince(timer));

        QElapsedTimer peerTimer;
        peerTimer.start();
        QHash<qint64, QString> cells;
        cells.reserve(int(side * side));
        const QStringList list = response.blocks().first().elements().first().toStringList();
        qint64 i = 0;
        for (const QString &value : list)
            cells.insert(i++, value);
        bestPeer = std::min(bestPeer, msSince(peerTimer));
    }
    report("populateTable, 1,000,000 cells", best, bestPeer, 300);
    return best;
}

void benchDirtyRegion()
{
    // 1,000 answers of 10 by 10 cells scattered over a 10,000 by 10,000
    // table, then one more: the time of that one.
    const quint64 side = 10000;
    MDArrayActor actor(nullptr, QString());
    actor.prepareTableFor(squareOf(side, side));
    const QStringList values = valuesOf(100);
    auto answerAt = [&values](quint64 top, quint64 left) {
        ArrayResponse response;
        const QVector<unsigned long long> from {top, left};
        const QVector<unsigned long long> to {top + 9, left + 9};
        ArrayBlock block(0, from, to);
        block.addElements(from, to, values, false);
        response.addBlock(block);
        return response;
    };
    std::vector<bool> plain(side * side / 100, false);
    double peer = 0;
    for (int n = 0; n < 1000; ++n) {
        ArrayResponse response = answerAt(quint64(n * 37 % 990) * 10, quint64(n * 53 % 990) * 10);
        actor.populateTable(&response);
    }
    ArrayResponse last = answerAt(5000, 5000);
    QElapsedTimer timer;
    timer.start();
    actor.populateTable(&last);
    const double ours = msSince(timer);
    QElapsedTimer peerTimer;
    peerTimer.start();
    for (quint64 r = 0; r < 10; ++r)
        plain[(5000 + r) / 10 * (side / 10) + 500] = true;
    peer = msSince(peerTimer);
    // The cells themselves take most of a populate; the region's share is
    // what the goal names, measured as the populate of 100 cells.
    report("one answer after 1,000 (100 cells)", ours, peer, 1);
}

// Hands the answers to the action as the session would, one rank each,
// and deletes it after the last; the time, and the memory it took beyond
// what was resident before.
double timeExport(Action *action, std::vector<ArrayResponse> &answers, double *extraMiB)
{
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(0, int(answers.size())));
    action->addRanks(ranks);
    resetPeak();
    const double before = statusMiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    for (std::size_t rank = 0; rank < answers.size(); ++rank) {
        answers[rank].setNodeIds(CompactSet<int>(int(rank)));
        action->responseReceived(nullptr, &answers[rank]);
    }
    delete action;
    const double ms = msSince(timer);
    *extraMiB = std::max(0.0, statusMiB("VmHWM") - before);
    return ms;
}

void benchExports(quint64 elements)
{
    QTemporaryDir dir;
    const quint64 columns = 1000;
    const quint64 rows = elements / columns;
    // Eight answers, as eight ranks would send them.
    const quint64 band = rows / 8;
    const QStringList values = valuesOf(band * columns);
    std::vector<ArrayResponse> answers;
    for (quint64 r = 0; r < 8; ++r)
        answers.push_back(textAnswer(r * band, band, columns, values));
    double answerMiB = 0;
    for (const QString &value : values)
        answerMiB += double(value.size() * 2 + 24);
    answerMiB /= 1024.0 * 1024.0;

    MDArrayActor actor(nullptr, QString());
    const ArrayExpression expression = squareOf(rows, columns);

    // The plain peer: the same text written with one stream.
    QElapsedTimer peerTimer;
    peerTimer.start();
    {
        QFile plain(dir.filePath(QStringLiteral("plain.csv")));
        plain.open(QIODevice::WriteOnly);
        QTextStream out(&plain);
        for (const ArrayResponse &answer : answers) {
            const QStringList list = answer.blocks().first().elements().first().toStringList();
            for (const QString &value : list)
                out << value << ',' << '\n';
        }
    }
    const double peer = msSince(peerTimer);

    double extra = 0;
    auto *list = new MDAExportListAction(&actor, expression);
    list->open(dir.filePath(QStringLiteral("list.csv")));
    const double listMs = timeExport(list, answers, &extra);
    report("CSV list, 4,000,000 elements", listMs, peer, 8000);
    std::printf("%-44s %10.1f MiB beyond, one answer %.1f MiB  %s\n", "  memory", extra, answerMiB,
                extra <= 2 * answerMiB ? "ok" : "MISSED");

    auto *table = new MDAExportCSVAction(&actor);
    table->open(dir.filePath(QStringLiteral("table.csv")));
    const double tableMs = timeExport(table, answers, &extra);
    report("CSV table, 4,000,000 elements", tableMs, peer, 8000);
    std::printf("%-44s %10.1f MiB beyond, one answer %.1f MiB  %s\n", "  memory", extra, answerMiB,
                extra <= 2 * answerMiB ? "ok" : "MISSED");

    // HDF5: the same count of doubles in binary runs.
    std::vector<ArrayResponse> binary;
    QVector<double> numbers(int(band * columns));
    for (int i = 0; i < numbers.size(); ++i)
        numbers[i] = i * 0.5;
    const QString base64
        = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(numbers.constData()),
                                         int(numbers.size() * sizeof(double)))
                                  .toBase64());
    for (quint64 r = 0; r < 8; ++r) {
        ArrayResponse response;
        const QVector<unsigned long long> from {r * band, 0};
        const QVector<unsigned long long> to {r * band + band - 1, columns - 1};
        ArrayBlock block(0, from, to);
        block.addElements(from, to, base64, false);
        response.addBlock(block);
        binary.push_back(response);
    }
    QElapsedTimer plainBinary;
    plainBinary.start();
    {
        QFile plain(dir.filePath(QStringLiteral("plain.bin")));
        plain.open(QIODevice::WriteOnly);
        for (const ArrayResponse &answer : binary)
            plain.write(QByteArray::fromBase64(
                answer.blocks().first().elements().first().first().toLatin1()));
    }
    const double binaryPeer = msSince(plainBinary);
    auto *hdf5 = new MDAExportHDF5Action(&actor, expression);
    hdf5->open(dir.filePath(QStringLiteral("out.hdf5")));
    hdf5->MDAExportAction::setType(QStringLiteral("double"));
    const double binaryAnswerMiB = double(base64.size()) * 2 / (1024.0 * 1024.0);
    const double hdfMs = timeExport(hdf5, binary, &extra);
    report("HDF5, 4,000,000 elements", hdfMs, binaryPeer, 2000);
    std::printf("%-44s %10.1f MiB beyond, one answer %.1f MiB  %s\n", "  memory", extra,
                binaryAnswerMiB, extra <= 2 * binaryAnswerMiB ? "ok" : "MISSED");
}

void benchFilteredMerge()
{
    // A screen of 60 rows by 20 columns over 64 ranks (one row band each,
    // distributed on the rows), merged and filtered: every rank's answer
    // shows half of its rows.
    const quint64 columns = 20;
    const quint64 rowsPerRank = 60;
    MDArrayActor actor(nullptr, QString());
    actor.prepareTableFor(squareOf(64 * rowsPerRank, columns));
    actor.setFilter(QStringLiteral("$value > 0"));
    ArrayResponse merged;
    const QStringList values = valuesOf(rowsPerRank * columns);
    for (quint64 rank = 0; rank < 64; ++rank) {
        ArrayResponse answer = textAnswer(rank * rowsPerRank, rowsPerRank, columns, values);
        CompactSet<int> rows;
        for (quint64 r = 0; r < rowsPerRank; r += 2)
            rows.insertRange(
                Range<int>(int(rank * rowsPerRank + r), int(rank * rowsPerRank + r) + 1));
        CompactSet<int> cols;
        cols.insertRange(Range<int>(0, int(columns)));
        answer.setVisible({rows, cols});
        merged.merge(nullptr, &answer);
    }
    QElapsedTimer timer;
    timer.start();
    actor.populateTable(&merged);
    const double ours = msSince(timer);
    QElapsedTimer peerTimer;
    peerTimer.start();
    QHash<qint64, QString> cells;
    qint64 i = 0;
    for (const ArrayBlock &block : merged.blocks())
        for (const ArrayElements &run : block.elements())
            for (const QString &value : run.toStringList())
                cells.insert(i++, value);
    const double peer = msSince(peerTimer);
    report("filtered answer of 64 ranks, GUI wait", ours, peer, 100);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const quint64 elements = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    benchPopulate(std::max(1, rounds));
    benchDirtyRegion();
    benchFilteredMerge();
    benchExports(std::max<quint64>(elements, 8000));
    return 0;
}
