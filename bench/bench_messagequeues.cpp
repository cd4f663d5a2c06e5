// Links: strix-debugger-control
// The message queue views and the GPU device view on large jobs: merging the
// answers of a gather, filling and filtering the table, painting the arrows,
// laying group ranges out on ring levels, and merging device answers. Each
// figure stands beside a plain peer doing the same work on the same data
// with standard containers, and the ratio of the two. The table makes and
// filters its rows a slice per turn of the event loop: its figures run the
// loop until the rows are complete, and a heartbeat (a timer on the GUI
// thread) gives the longest turn while the message queue window is filled
// and its filters change, its header is clicked and it is filled again.
//
// Usage: messagequeues [messages] [ranks] [rows] [arrows] [ranges] [devices]
//                      [stack tree ranks]

#include "bench/cputime.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/control/messagequeuetable.h"
#include "debugger/control/messagequeuewidget.h"
#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/messagesresponse.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QHash>
#include <QListWidget>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

Message entry(int type, const QString &communicator, int from, int to, int tag)
{
    Message m;
    m.type = type;
    m.communicator = communicator;
    m.fromLocalRank = m.fromGlobalRank = from;
    m.toLocalRank = m.toGlobalRank = to;
    m.tag = tag;
    m.text = QStringLiteral("message");
    return m;
}

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%-58s %9.1f ms  peer %9.1f ms  ratio %6.2f  (goal: %s)\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goal);
}

// Runs the event loop until the table's rows are complete and filtered.
void settle(MessageQueueTable &table)
{
    if (!table.isWorking())
        return;
    QEventLoop loop;
    QObject::connect(&table, &MessageQueueTable::workFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

MessageList tableMessages(int rows)
{
    MessageList messages;
    messages.reserve(rows);
    for (int i = 0; i < rows; ++i)
        messages << entry(i % 3, i % 2 ? QStringLiteral("a") : QStringLiteral("b"), i % 1000,
                          (i + 1) % 1000, i);
    return messages;
}

void merging(int messages, int ranks)
{
    // One answer per 100 ranks, each naming its communicators.
    const int perAnswer = 100;
    const int answers = std::max(1, ranks / perAnswer);
    const int messagesPerAnswer = std::max(1, messages / answers);
    std::vector<std::unique_ptr<MessagesResponse>> responses;
    for (int a = 0; a < answers; ++a) {
        responses.push_back(std::make_unique<MessagesResponse>());
        MessagesResponse &r = *responses.back();
        r.setDllLoaded(true);
        CompactSet<int> set;
        set.insertRange(Range<int>(a * perAnswer, (a + 1) * perAnswer));
        r.addCommunicator(QStringLiteral("MPI_COMM_WORLD"), ranks, set);
        r.addCommunicator(QStringLiteral("split%1").arg(a % 1000), perAnswer, set);
        for (int i = 0; i < messagesPerAnswer; ++i)
            r.addMessage(entry(i % 3, QStringLiteral("MPI_COMM_WORLD"), a * perAnswer + i % perAnswer,
                               (a * perAnswer + i + 1) % ranks, i));
    }
    KIVMessageQueueSystem system;
    PhaseClock clock;
    for (int a = 0; a < answers; ++a)
        system.merge(*responses[size_t(a)], a == answers - 1);
    const double ms = clock.wallMs();

    PhaseClock peerClock;
    QHash<QString, CompactSet<int>> ranksByName;
    QStringList names;
    std::vector<Message> all;
    for (const auto &r : responses) {
        for (const QString &name : r->commNames()) {
            if (!ranksByName.contains(name)) {
                ranksByName.insert(name, r->commRanks().value(name));
                names << name;
            }
        }
        all.insert(all.end(), r->messages().cbegin(), r->messages().cend());
    }
    const double peerMs = peerClock.wallMs();
    char what[128];
    std::snprintf(what, sizeof what, "merge %d messages from %d ranks (%d communicators)",
                  system.allMessages().size(), ranks, system.communicators().size());
    report(what, ms, peerMs, "under 2000 ms");
}

void table(int rows)
{
    const MessageList messages = tableMessages(rows);
    QMap<Message::MessageType, bool> flags {
            {Message::Send, true}, {Message::Receive, true}, {Message::Unexpected, true}};
    MessageQueueTable view(nullptr);
    view.setMessageTypeVisibility(&flags);
    view.setSortingEnabled(true);
    PhaseClock clock;
    view.update(messages);
    settle(view);
    const double fill = clock.wallMs();
    // The peer keeps the same sixteen cells per row as plain values.
    PhaseClock peerClock;
    std::vector<QVariant> cells;
    cells.reserve(size_t(rows) * 16);
    for (const Message &m : qAsConst(messages)) {
        cells.emplace_back(m.text);
        cells.emplace_back(m.communicator);
        cells.emplace_back(MessageQueueTable::typeText(m.type));
        cells.emplace_back(QString::asprintf("%p", reinterpret_cast<void *>(quintptr(m.pointer))));
        for (qint64 v : {qint64(m.fromLocalRank), qint64(m.fromGlobalRank), qint64(m.toLocalRank),
                         qint64(m.toGlobalRank), qint64(m.tag), qint64(m.length)})
            cells.emplace_back(v);
        cells.emplace_back(m.getStatus());
        for (qint64 v : {qint64(m.actualLocalRank), qint64(m.actualGlobalRank),
                         qint64(m.actualTag), qint64(m.actualLength), qint64(m.systemBuffer)})
            cells.emplace_back(v);
    }
    const double peerFill = peerClock.wallMs();
    char what[128];
    std::snprintf(what, sizeof what, "fill the table with %d rows", view.rowCount());
    report(what, fill, peerFill, "under 2000 ms");

    const auto peerFilter = [&](auto keep) {
        PhaseClock c;
        std::vector<char> hidden(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row)
            hidden[size_t(row)] = !keep(messages.at(row));
        return c.wallMs();
    };
    clock.restart();
    view.filterByCommunicator(QStringLiteral("a"));
    settle(view);
    report("filter by communicator", clock.wallMs(),
           peerFilter([](const Message &m) { return m.communicator == QLatin1String("a"); }),
           "under 200 ms");
    clock.restart();
    view.filterByProcs({1, 2, 3}, false);
    settle(view);
    report("filter by processes", clock.wallMs(), peerFilter([](const Message &m) {
               return m.fromGlobalRank <= 3 && m.fromGlobalRank >= 1;
           }),
           "under 200 ms");
    clock.restart();
    view.clearFilter();
    settle(view);
    report("clear the filters", clock.wallMs(), peerFilter([](const Message &) { return true; }),
           "under 200 ms");

    // A click on a header sets its sort indicator; the rows are moved into
    // the new order a slice per turn. The peer is the plain QTableWidget
    // sorting the same cells in one step, as it does on a click.
    QTableWidget plain(rows, MessageQueueTable::ColumnCount);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < MessageQueueTable::ColumnCount; ++column) {
            auto *cell = new QTableWidgetItem;
            cell->setData(Qt::DisplayRole, view.item(row, column)->data(Qt::DisplayRole));
            plain.setItem(row, column, cell);
        }
    }
    plain.setSortingEnabled(true);
    plain.sortByColumn(MessageQueueTable::TextColumn, Qt::DescendingOrder);
    for (const auto &[column, order, what] :
         {std::make_tuple(int(MessageQueueTable::TagColumn), Qt::AscendingOrder,
                          "sort by a click on \"Tag\""),
          std::make_tuple(int(MessageQueueTable::TagColumn), Qt::DescendingOrder,
                          "sort by a second click on \"Tag\""),
          std::make_tuple(int(MessageQueueTable::CommunicatorColumn), Qt::AscendingOrder,
                          "sort by a click on \"Communicator\"")}) {
        clock.restart();
        view.horizontalHeader()->setSortIndicator(column, order);
        settle(view);
        const double ms = clock.wallMs();
        PhaseClock peerSort;
        plain.horizontalHeader()->setSortIndicator(column, order);
        report(what, ms, peerSort.wallMs(), "each turn under 100 ms, see the heartbeat");
    }
}

// The message queue window as the product fills it: the gathered result
// handed to updateView, then the filters the user sets (a communicator,
// processes picked in the graph, all communicators again, a queue box off
// and on), header clicks and a second gather. A timer beats every 5 ms
// meanwhile; its longest gap is the longest turn of the event loop the
// user waits through. The peer is the same cells put into a plain
// QTableWidget in one step.
void heartbeat(int rows)
{
    const MessageList messages = tableMessages(rows);
    const QStringList communicators {QStringLiteral("a"), QStringLiteral("b")};
    CompactSet<int> job;
    job.insertRange(Range<int>(0, 1000));
    const QMap<QString, ProcessRankSet> commRanks {{communicators[0], job}, {communicators[1], job}};

    MessageQueueDialog dialog(nullptr);
    dialog.show();
    // The gather the window asks for when shown finds no session here.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("mCommListBox"));
    auto *receive = dialog.findChild<QCheckBox *>(QStringLiteral("mReceiveRadioButton"));
    MessageQueueTable &table = *dialog.table();

    TurnTimes longest;
    PhaseClock all;
    const auto step = [&](const char *what, const std::function<void()> &action) {
        TurnMeter turns(5);
        turns.start();
        PhaseClock clock;
        action();
        settle(table);
        const double ms = clock.wallMs();
        // The repaint after the last slice.
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        turns.stop();
        longest.add(turns);
        std::printf("  %-44s %8.1f ms, %s\n", what, ms, turns.text().c_str());
    };
    std::printf("message queue window, %d rows:\n", rows);
    step("fill from a gather", [&] {
        dialog.updateView(communicators, commRanks, messages);
        dialog.finishedUpdate();
    });
    step("choose communicator \"a\"", [&] { list->setCurrentRow(1); });
    step("pick processes 1-3 in the graph",
         [&] { emit dialog.graph()->procSelectionChanged({1, 2, 3}, false); });
    step("choose <All>", [&] { list->setCurrentRow(0); });
    step("hide the receive queue", [&] { receive->setChecked(false); });
    step("show the receive queue", [&] { receive->setChecked(true); });
    // As a click on the header does.
    step("click \"Tag\" in the header", [&] {
        table.horizontalHeader()->setSortIndicator(MessageQueueTable::TagColumn,
                                                   Qt::AscendingOrder);
    });
    step("click \"Tag\" again", [&] {
        table.horizontalHeader()->setSortIndicator(MessageQueueTable::TagColumn,
                                                   Qt::DescendingOrder);
    });
    // "Update": the window empties, then the new result replaces every row
    // (and every cell) of the last one.
    const MessageList second = tableMessages(rows);
    step("fill from a second gather", [&] {
        dialog.clear();
        dialog.updateView(communicators, commRanks, second);
        dialog.finishedUpdate();
    });
    const double allMs = all.wallMs();
    const int shown = table.rowCount();

    PhaseClock peerClock;
    {
        QTableWidget plain(rows, MessageQueueTable::ColumnCount);
        for (int row = 0; row < rows; ++row) {
            const Message &m = messages.at(row);
            plain.setItem(row, 0, new QTableWidgetItem(m.text));
            plain.setItem(row, 1, new QTableWidgetItem(m.communicator));
            plain.setItem(row, 2, new QTableWidgetItem(MessageQueueTable::typeText(m.type)));
            for (int column = 3; column < MessageQueueTable::ColumnCount; ++column) {
                auto *item = new QTableWidgetItem;
                item->setData(Qt::DisplayRole, qint64(m.tag + column));
                plain.setItem(row, column, item);
            }
        }
    }
    const double peerMs = peerClock.wallMs();
    std::printf("heartbeat over all steps (%d rows at the end, %.0f ms): %s\n", shown, allMs,
                longest.text().c_str());
    std::printf("  peer: the cells put into a plain QTableWidget in one step %.1f ms, ratio of "
                "the longest turn %.2f (goal 100 ms: %s)\n",
                peerMs, peerMs > 0 ? longest.longestCpuMs() / peerMs : 0.0,
                longest.longestCpuMs() <= 100 ? "holds" : "FAILS");
}

void arrows(int count)
{
    QMap<Message::MessageType, bool> flags {
            {Message::Send, true}, {Message::Receive, true}, {Message::Unexpected, true}};
    MessageQueueWidget widget(nullptr);
    widget.setMessageTypeVisibility(&flags);
    widget.setShowOnlyRanksWithMessages(true);
    QList<Message> messages;
    for (int i = 0; i < count; ++i)
        messages << entry(i % 3, QStringLiteral("w"), i % 40, (i * 7 + 3) % 40, i);
    widget.setMessages(messages);
    widget.resize(1000, 1000);
    QCoreApplication::sendPostedEvents();
    widget.doUpdate();
    QImage image(1000, 1000, QImage::Format_RGB32);
    PhaseClock clock;
    {
        QPainter painter(&image);
        widget.paintContents(painter, image.rect());
    }
    const double ms = clock.wallMs();
    // The peer strokes one plain curve per message between the same points.
    PhaseClock peerClock;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const Message &m : qAsConst(messages)) {
            const QPointF a = widget.rankToPoint(m.fromGlobalRank);
            const QPointF b = widget.rankToPoint(m.toGlobalRank);
            QPainterPath path(a);
            path.quadTo((a + b) / 2 + QPointF(10, 10), b);
            painter.strokePath(path, QPen(Qt::red, 5));
        }
    }
    char what[128];
    std::snprintf(what, sizeof what, "paint %d arrows between %d processes", count,
                  widget.displayedCount());
    report(what, ms, peerClock.wallMs(), "under 100 ms");
}

void levels(int count)
{
    QList<MessageQueueWidget::DisplayRange> ranges;
    ranges.reserve(count);
    quint32 seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int first = int(seed % 1000000u);
        MessageQueueWidget::DisplayRange range;
        range.ranks = Range<int>(first, first + 1 + int((seed >> 8) % 500u));
        ranges << range;
    }
    QList<MessageQueueWidget::DisplayRange> laid = ranges;
    PhaseClock clock;
    const int top = MessageQueueWidget::layOutLevels(laid);
    const double ms = clock.wallMs();
    // The peer is the plain pass: every range against all before it.
    PhaseClock peerClock;
    std::vector<int> level(static_cast<size_t>(count));
    int peerTop = 1;
    for (int i = 0; i < count; ++i) {
        int highest = 0;
        for (int j = 0; j < i; ++j) {
            if (ranges.at(j).ranks.first < ranges.at(i).ranks.end
                && ranges.at(i).ranks.first < ranges.at(j).ranks.end)
                highest = std::max(highest, level[size_t(j)]);
        }
        level[size_t(i)] = highest + 1;
        peerTop = std::max(peerTop, highest + 1);
    }
    char what[128];
    std::snprintf(what, sizeof what, "lay %d group ranges out in %d levels%s", count, top,
                  top == peerTop ? "" : " (DIFFERS from the peer)");
    report(what, ms, peerClock.wallMs(), "under 1000 ms");
}

// scattered: rank r uses device r % 4, so each record's ranks are every
// fourth rank; else every rank sees all four devices.
void devices(int count, bool scattered)
{
    GpuDeviceView view(nullptr);
    std::vector<QExplicitlySharedDataPointer<GpuDeviceResponse>> answers;
    for (int rank = 0; rank < count; ++rank) {
        QExplicitlySharedDataPointer<GpuDeviceResponse> answer(new GpuDeviceResponse);
        answer->addDeviceRecord({{GpuDeviceResponse::ATTR_RANKS, QString::number(rank)},
                                 {GpuDeviceResponse::ATTR_IDS,
                                  scattered ? QString::number(rank % 4) : QStringLiteral("0-3")},
                                 {GpuDeviceResponse::ATTR_NAME, QStringLiteral("V100")},
                                 {GpuDeviceResponse::ATTR_SMS, QStringLiteral("80")}},
                                false);
        answers.push_back(answer);
    }
    QExplicitlySharedDataPointer<GpuDeviceResponse> merged(new GpuDeviceResponse);
    PhaseClock clock;
    for (const auto &answer : answers) {
        merged->merge(nullptr, answer.data());
        view.getActor()->schedulePopulate(merged);
    }
    QCoreApplication::sendPostedEvents();
    const double ms = clock.wallMs();
    PhaseClock peerClock;
    QHash<QString, CompactSet<int>> byDevice;
    for (int rank = 0; rank < count; ++rank)
        byDevice[QStringLiteral("V100/%1").arg(rank % 4)].insertRange(Range<int>(rank, rank + 1));
    char what[128];
    std::snprintf(what, sizeof what, "merge %d device answers%s, tree filled once (%d records)",
                  count, scattered ? " (ranks scattered)" : "",
                  view.getTopLevelItem(0) ? merged->getDeviceRecordCount() : 0);
    report(what, ms, peerClock.wallMs(), "under 2000 ms");
}

// The parallel stack tree the kernel progress view copies on every answer:
// main, then one of a hundred functions or kernels per thousand ranks.
void stackTree(int ranks)
{
    KIVPSVModelItem root;
    auto *main = new KIVPSVModelItem(&root, Position(QStringLiteral("main")));
    const int groups = 100;
    const int perGroup = std::max(1, ranks / groups);
    std::vector<KIVPSVModelItem *> leaves;
    for (int g = 0; g < groups; ++g)
        leaves.push_back(new KIVPSVModelItem(main, Position(QStringLiteral("f%1").arg(g))));
    for (int rank = 0; rank < ranks; ++rank) {
        root.addThread(rank, false, false);
        main->addThread(rank, false, false);
        KIVPSVModelItem *leaf = leaves[size_t(std::min(groups - 1, rank / perGroup))];
        if (rank % 2)
            leaf->addGpuThreads(rank, TypesafeIndex<ThreadIndexTag>(1), 64, false, false);
        else
            leaf->addThread(rank, false, false);
    }
    (void)root.totalGpuThreads();
    PhaseClock clock;
    std::unique_ptr<PSVModelItem> copy(root.clone());
    const double ms = clock.wallMs();
    // The peer copies the same nodes as plain names and rank lists.
    struct PlainNode
    {
        QString name;
        std::vector<int> ranks;
    };
    std::vector<PlainNode> plain;
    plain.push_back({QStringLiteral("root"), {}});
    plain.push_back({QStringLiteral("main"), {}});
    for (int rank = 0; rank < ranks; ++rank) {
        plain[0].ranks.push_back(rank);
        plain[1].ranks.push_back(rank);
    }
    for (int g = 0; g < groups; ++g) {
        plain.push_back({QStringLiteral("f%1").arg(g), {}});
        for (int rank = g * perGroup; rank < (g + 1) * perGroup; ++rank)
            plain.back().ranks.push_back(rank);
    }
    PhaseClock peerClock;
    const std::vector<PlainNode> plainCopy = plain;
    const double peerMs = peerClock.wallMs();
    char what[128];
    std::snprintf(what, sizeof what, "clone a parallel stack tree of %d ranks (%d processes)",
                  ranks, static_cast<KIVPSVModelItem *>(copy.get())->totalProcesses());
    report(what, ms, peerMs + (plainCopy.empty() ? 1 : 0), "under 200 ms");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
    merging(arg(1, 1000000), arg(2, 100000));
    table(arg(3, 100000));
    heartbeat(arg(3, 100000));
    arrows(arg(4, 10000));
    levels(arg(5, 50000));
    devices(arg(6, 10000), false);
    devices(arg(6, 10000), true);
    stackTree(arg(7, 100000));
    return 0;
}
