// Links: strix-debugger-mainwindow strix-testing
// The raw command dock receiving the answers of many ranks to one command:
// a session of n ranks on the scripted back end (made as a real start-up
// makes it), the group of all ranks in focus, one command sent from the
// dock, and every rank answering "raw output" on its own with a line on
// each channel, as the back end double builds them. The answers go in
// through the launch system's receive signal, a batch to each turn of the
// event loop, so each one is parsed, routed and passed to the dock as the
// real session does it. Timed: from the first answer until the dock shows
// the output after its one delayed refresh (the 200 ms the dock waits for
// more answers included), with the longest turn and the number of
// refreshes. The peer reads the same texts with a bare QXmlStreamReader,
// keeps each rank's text in a hash and shows one rank's in a bare
// QPlainTextEdit; the ratio is the dock's and session's CPU time over the
// peer's. Run at a tenth, three tenths and the whole of n.
//
// Goal at 10,000 ranks: shown within 1 s, no turn over 100 ms.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: rawcommand [ranks] [answers per turn]

#include "benchutil.h"

#include "debugger/session/tests/sessionfixture.h"

#include "common/widgets/processspinbox.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"

#include <QApplication>
#include <QHash>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

namespace {

// The session's raw answers go to the dock, as the main window passes them.
class DockListener : public RecordingListener
{
public:
    KIVRawCommand *dock = nullptr;
    void receiveRawResponse(RawOutputResponse *output) override { dock->commandOutput(output); }
    void processesPlayed(const CompactSet<int> &) override { }
};

// Each rank's text from the answers, the command's echo first, and one
// rank's text shown.
void peerShow(const QStringList &texts, const QString &command, QPlainTextEdit &edit)
{
    QHash<int, QString> output;
    for (const QString &text : texts) {
        QXmlStreamReader reader(text);
        CompactSet<int> set;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (set.isEmpty()) {
                set = ranks(reader.attributes().value(QLatin1String("nodes")).toString());
                for (const Range<int> &range : set)
                    for (int rank = range.first; rank < range.end; ++rank)
                        output[rank] += command + QLatin1Char('\n');
            } else if (reader.name() == QLatin1String("output")
                       || reader.name() == QLatin1String("error")) {
                const QString line = reader.readElementText();
                for (const Range<int> &range : set)
                    for (int rank = range.first; rank < range.end; ++rank)
                        output[rank] += line;
            }
        }
    }
    edit.setPlainText(output.value(0));
}

void run(int processes, int perTurn)
{
    PhaseClock setup;
    DockListener listener;
    VProcess::setVProcessListener(&listener);
    auto fixture = std::make_unique<SessionFixture>(processes);
    auto all = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor());
    all->addProcesses(ranks(QStringLiteral("0-%1").arg(processes - 1)));
    VProcessGroup::setCurrent(all.get());
    all->setCurrentProcessByIndex(0);
    Morphable::setFocusMode(FocusGroup);
    auto dock = std::make_unique<KIVRawCommand>();
    listener.dock = dock.get();
    dock->show();
    const double setupMs = setup.wallMs();

    // The back end's per-rank answers are kept here, to be delivered in
    // timed turns.
    const QString command = QStringLiteral("info locals");
    QStringList answers;
    fixture->backend.setAnswer(
        QStringLiteral("raw input"), [&answers](const ScriptedBackend::Sent &sent) {
            const QString typed = sent.parameters.value(QStringLiteral("debugger cmd")).toString();
            for (const Range<int> &range : sent.nodes)
                for (int rank = range.first; rank < range.end; ++rank)
                    answers << ScriptedBackend::rawOutputText(
                        sent.uid, CompactSet<int>(rank),
                        ScriptedBackend::rawOutputLine(typed, rank),
                        ScriptedBackend::rawErrorLine(typed, rank));
            return QStringList();
        });
    dock->setCommand(command);
    dock->findChild<QPushButton *>()->click();
    for (int i = 0; i < 10 && answers.isEmpty(); ++i)
        QCoreApplication::processEvents();
    if (answers.size() != processes) {
        std::printf("%7d ranks: FAILED, %d answers made\n", processes, int(answers.size()));
        return;
    }

    auto *edit = dock->findChild<QPlainTextEdit *>();
    int refreshes = 0;
    QObject counting;
    QObject::connect(edit, &QPlainTextEdit::textChanged, &counting, [&refreshes, edit] {
        if (edit->document()->isEmpty())
            ++refreshes;
    });

    TurnTimes turns;
    double workCpuMs = 0;
    PhaseClock total;
    int delivered = 0;
    while (delivered < answers.size()) {
        PhaseClock turn;
        const int end = std::min(int(answers.size()), delivered + perTurn);
        for (; delivered < end; ++delivered)
            fixture->backend.injectNow(answers.at(delivered));
        QCoreApplication::processEvents();
        turns.add(turn.wallMs(), turn.cpuMs());
        workCpuMs += turn.cpuMs();
    }
    const double deliveredMs = total.wallMs();
    // The refresh comes from the event loop once the dock has waited for
    // more answers; the wait between turns is this driver's, not the GUI's.
    while (dock->getOutput().isEmpty() && total.wallMs() < 10000) {
        PhaseClock turn;
        QCoreApplication::processEvents();
        turns.add(turn.wallMs(), turn.cpuMs());
        workCpuMs += turn.cpuMs();
        QThread::usleep(200);
    }
    const double shownMs = total.wallMs();
    const QString expected = command + QLatin1Char('\n')
        + QString::fromUtf8(ScriptedBackend::rawOutputLine(command, 0))
        + QString::fromUtf8(ScriptedBackend::rawErrorLine(command, 0));
    const bool complete = dock->getOutput() == expected
        && dock->findChild<ProcessSpinBox *>()->processes().totalSize() == processes
        && VProcess::getRunningSet().isEmpty();

    QPlainTextEdit peerEdit;
    PhaseClock peer;
    peerShow(answers, command, peerEdit);
    const double peerWallMs = peer.wallMs();
    const double peerCpuMs = peer.cpuMs();

    std::printf("%7d ranks (setup %.0f ms): %s after %d refresh(es), answers in %.1f ms, shown"
                " after %.1f ms (the dock's %d ms wait included), cpu %.1f ms, %s; peer wall"
                " %.1f ms, cpu %.1f ms (%s); cpu ratio %.1f; goal at 10000 ranks: shown within"
                " 1000 ms, turns under 100 ms\n",
                processes, setupMs, complete ? "complete" : "INCOMPLETE", refreshes, deliveredMs,
                shownMs, KIVRawCommand::UpdateDelayMs, workCpuMs, turns.text().c_str(), peerWallMs,
                peerCpuMs, peerEdit.toPlainText() == expected ? "shown" : "WRONG",
                workCpuMs / std::max(peerCpuMs, 0.001));
    std::fflush(stdout);

    dock.reset();
    VProcess::setVProcessListener(nullptr);
    all.reset();
    fixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qRegisterMetaType<LogMessage>();
    const int processes = argument(argc, argv, 1, 10000);
    const int perTurn = argument(argc, argv, 2, 64);
    std::printf("one raw command answered by each rank alone on both channels, %d answers a"
                " turn\n",
                perTurn);
    for (const int n : {std::max(1, processes / 10), std::max(1, processes * 3 / 10), processes})
        run(n, perTurn);
    return 0;
}
