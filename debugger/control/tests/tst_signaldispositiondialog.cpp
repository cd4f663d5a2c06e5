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
    void dispositionsKeepWhatIsNotChanged_data();
    void dispositionsKeepWhatIsNotChanged();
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

namespace {

QString joined(const QMap<QString, QString> &table)
{
    QStringList entries;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        entries << it.key() + QLatin1Char('=') + it.value();
    return entries.join(QLatin1Char(' '));
}

QMap<QString, QString> parsed(const QString &text)
{
    QMap<QString, QString> table;
    for (const QString &entry : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        table.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return table;
}

} // namespace

void TestSignalDispositionDialog::dispositionsKeepWhatIsNotChanged_data()
{
    // Listed: SIGSEGV (default stop), SIGCHLD (default ignore).
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("result");
    QTest::newRow("nothing given, nothing changed") << "" << "" << "SIGCHLD=ignore SIGSEGV=stop"
                                                     << "";
    QTest::newRow("a change from the default")
            << "" << "SIGSEGV=ignore" << "SIGCHLD=ignore SIGSEGV=stop" << "SIGSEGV=ignore";
    QTest::newRow("a given entry stays, also at the default")
            << "SIGCHLD=ignore" << "" << "SIGCHLD=ignore SIGSEGV=stop" << "SIGCHLD=ignore";
    QTest::newRow("a given entry is changed")
            << "SIGCHLD=stop" << "SIGCHLD=ignore" << "SIGCHLD=stop SIGSEGV=stop"
            << "SIGCHLD=ignore";
    QTest::newRow("an unlisted signal is kept")
            << "SIGRTMIN=stop" << "" << "SIGCHLD=ignore SIGSEGV=stop" << "SIGRTMIN=stop";
}

void TestSignalDispositionDialog::dispositionsKeepWhatIsNotChanged()
{
    QFETCH(QString, given);
    QFETCH(QString, edit);
    QFETCH(QString, shown);
    QFETCH(QString, result);
    SignalDispositionDialog::setSignals(
            {Signal(QStringLiteral("SIGSEGV"), QStringLiteral("Segmentation fault"),
                    QStringLiteral("stop")),
             Signal(QStringLiteral("SIGCHLD"), QStringLiteral("Child status"),
                    QStringLiteral("ignore"))});
    SignalDispositionDialog dialog(nullptr);
    dialog.setDispositions(parsed(given));
    auto *tree = dialog.findChild<QTreeView *>("treeView");
    QAbstractItemModel *model = tree->model();
    QCOMPARE(model->columnCount(), 3);
    // The first row's action is the one being edited.
    QCOMPARE(tree->currentIndex(), model->index(0, 2));
    QMap<QString, QString> seen;
    for (int row = 0; row < model->rowCount(); ++row)
        seen.insert(model->index(row, 0).data().toString(), model->index(row, 2).data().toString());
    QCOMPARE(joined(seen), shown);
    const QMap<QString, QString> edits = parsed(edit);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, 0).data().toString();
        if (edits.contains(name))
            model->setData(model->index(row, 2), edits.value(name));
    }
    QCOMPARE(joined(dialog.dispositions()), result);
}

QTEST_MAIN(TestSignalDispositionDialog)
#include "tst_signaldispositiondialog.moc"
