#include "debugger/control/signaldispositiondialog.h"

#include "common/launch/systeminfo.h"

#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

// The class-wide list of signals and the form the dialog starts with.
class TestSignalDispositionDialog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void setSignalsReplacesTheList();
    void initTakesTheHostsSignals();
    void dialogPreparesAnEmptyList();
    void formAndHelp();
};

void TestSignalDispositionDialog::cleanup()
{
    SignalDispositionDialog::setSignals({});
}

void TestSignalDispositionDialog::setSignalsReplacesTheList()
{
    const QVector<Signal> first {Signal(QStringLiteral("SIGSEGV"), QStringLiteral("Segmentation"),
                                        QStringLiteral("stop"))};
    SignalDispositionDialog::setSignals(first);
    QCOMPARE(SignalDispositionDialog::signalList(), first);
    const QVector<Signal> second {Signal(QStringLiteral("SIGUSR1"), QStringLiteral("User 1"),
                                         QStringLiteral("stop")),
                                  Signal(QStringLiteral("SIG34"), QStringLiteral("Real-time 34"),
                                         QStringLiteral("ignore"))};
    SignalDispositionDialog::setSignals(second);
    QCOMPARE(SignalDispositionDialog::signalList(), second);
}

void TestSignalDispositionDialog::initTakesTheHostsSignals()
{
    // The portal is this host's: init() replaces the back end's list set
    // before with the host's own.
    SignalDispositionDialog::setSignals({Signal(QStringLiteral("SIGINT"), QString(), QString())});
    SignalDispositionDialog::init();
    const QList<Signal> host = SystemInfo::getInstance().initialSignals();
    QVERIFY(!host.isEmpty());
    QCOMPARE(SignalDispositionDialog::signalList(), QVector<Signal>(host.begin(), host.end()));
    QCOMPARE(SignalDispositionDialog::signalList().first().shortName, QStringLiteral("SIGHUP"));
}

void TestSignalDispositionDialog::dialogPreparesAnEmptyList()
{
    const QVector<Signal> backend {Signal(QStringLiteral("SIGFPE"), QString(), QString())};
    SignalDispositionDialog::setSignals(backend);
    SignalDispositionDialog keeps(nullptr);
    // A list that is there is not replaced by the host's.
    QCOMPARE(SignalDispositionDialog::signalList(), backend);
}

void TestSignalDispositionDialog::formAndHelp()
{
    SignalDispositionDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("SignalDispositionDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Signal Handling"));
    auto *tree = dialog.findChild<QTreeView *>("treeView");
    QVERIFY(tree);
    QVERIFY(tree->isSortingEnabled());
    QVERIFY(!tree->rootIsDecorated());
    QSignalSpy help(&dialog, &SignalDispositionDialog::launchAssistant);
    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    buttons->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/controlling_program_execution/signal_handling.html"
                            "#custom-signal-handling-signal-dispositions"));
}

QTEST_MAIN(TestSignalDispositionDialog)
#include "tst_signaldispositiondialog.moc"
