/*
 * Covers the signal handling dialog from its class-wide signal list to the editor of a single
 * action. The list is static: setSignals() or init() fills it, and a dialog built afterwards shows
 * a row per signal with name, description and action. The table tests set the list first, then
 * construct the dialog, then give it its dispositions, and read the outcome from the tree's model
 * or from dispositions(). That map holds explicit choices only; a signal left on its default has
 * no entry.
 */
#include "debugger/control/signaldispositiondialog.h"

#include "common/launch/systeminfo.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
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
    void sorting_data();
    void sorting();
    void debuggerSignalsAreReadOnly();
    void editorChoosesTheAction();
    void opensWithEveryColumnInView();
};

void TestSignalDispositionDialog::cleanup()
{
    // The list outlives each dialog, so it is emptied here or the next test would start with this
    // one's signals.
    SignalDispositionDialog::setSignals({});
}

void TestSignalDispositionDialog::setSignalsReplacesTheList()
{
    const QVector<Signal> first {Signal(QStringLiteral("SIGSEGV"), QStringLiteral("Segmentation"),
                                        QStringLiteral("stop"))};
    SignalDispositionDialog::setSignals(first);
    QCOMPARE(SignalDispositionDialog::signalList(), first);
    // Two new entries and none of the old: appending would give three.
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
    // Two empty lists would compare equal, and first() below needs an entry.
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

// Writes a map as "name=value" entries separated by spaces. QMap iterates in key order, so the
// text does not depend on the order of insertion, and an empty map gives an empty string.
QString joined(const QMap<QString, QString> &table)
{
    QStringList entries;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        entries << it.key() + QLatin1Char('=') + it.value();
    return entries.join(QLatin1Char(' '));
}

// The inverse of joined(), for names and values without spaces. Empty parts are skipped, so an
// empty text gives an empty map. The value is everything after the first "=", so "SIGCHLD=stop"
// gives SIGCHLD and stop.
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
    QTest::addColumn<QString>("edit"); // name=value; an empty value: the default
    QTest::addColumn<QString>("shown");
    // Shown is read before the edit and result after it, so the row that sets SIGSEGV to ignore
    // still expects "Default (stop)" as shown.
    QTest::addColumn<QString>("result");
    QTest::newRow("nothing given, nothing changed")
            << "" << "" << "SIGCHLD=Default (ignore) SIGSEGV=Default (stop)" << "";
    QTest::newRow("a change from the default")
            << "" << "SIGSEGV=ignore" << "SIGCHLD=Default (ignore) SIGSEGV=Default (stop)"
            << "SIGSEGV=ignore";
    QTest::newRow("a given entry stays") << "SIGCHLD=stop" << ""
                                         << "SIGCHLD=Stop SIGSEGV=Default (stop)"
                                         << "SIGCHLD=stop";
    // The stop given for SIGCHLD is cleared by an empty value; storing an empty action instead
    // would yield "SIGCHLD=" here.
    QTest::newRow("back to the default removes the entry")
            << "SIGCHLD=stop" << "SIGCHLD=" << "SIGCHLD=Stop SIGSEGV=Default (stop)" << "";
    // SIGRTMIN has no row, so it is missing from what is shown, yet dispositions() must hand it
    // back or a round trip through the dialog would lose it.
    QTest::newRow("an unlisted signal is kept")
            << "SIGRTMIN=stop" << "" << "SIGCHLD=Default (ignore) SIGSEGV=Default (stop)"
            << "SIGRTMIN=stop";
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
    // Stays attached while the test edits, so a breach of the model rules in setData() also fails
    // the test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->columnCount(), 3);
    // The first row's action is the one being edited.
    QCOMPARE(tree->currentIndex(), model->index(0, 2));
    // Keyed by name, which makes the comparison independent of the order of the rows.
    QMap<QString, QString> seen;
    for (int row = 0; row < model->rowCount(); ++row)
        seen.insert(model->index(row, 0).data().toString(), model->index(row, 2).data().toString());
    QStringList shownEntries;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        shownEntries << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(shownEntries.join(' '), shown);
    if (!edit.isEmpty()) {
        const QString name = edit.section(QLatin1Char('='), 0, 0);
        // The row is looked up by name, as its position depends on the sorting. An edit ending in
        // "=" passes an empty string, which stands for the default.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name)
                QVERIFY(model->setData(model->index(row, 2), edit.section(QLatin1Char('='), 1)));
        }
    }
    QCOMPARE(joined(dialog.dispositions()), result);
}

namespace {

// Six signals in an order that matches none of the sorted ones, so a model that does not sort
// fails every row of sorting_data(). SIGINT and SIGTRAP are the two whose action is locked, and
// SIGALRM alone is ignored by default.
QVector<Signal> someSignals()
{
    return {Signal(QStringLiteral("SIGUSR1"), QStringLiteral("User 1"), QStringLiteral("stop")),
            Signal(QStringLiteral("SIG40"), QStringLiteral("Real-time 40"),
                   QStringLiteral("stop")),
            Signal(QStringLiteral("SIGINT"), QStringLiteral("Interrupt"), QStringLiteral("stop")),
            Signal(QStringLiteral("SIG34"), QStringLiteral("Real-time 34"),
                   QStringLiteral("stop")),
            Signal(QStringLiteral("SIGTRAP"), QStringLiteral("Trap"), QStringLiteral("stop")),
            Signal(QStringLiteral("SIGALRM"), QStringLiteral("Alarm"), QStringLiteral("ignore"))};
}

QStringList column(const QAbstractItemModel *model, int col)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, col).data().toString();
    return texts;
}

} // namespace

void TestSignalDispositionDialog::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("names");
    // Numbered names come after the others, although plain text order would put "SIG34" before
    // "SIGALRM", since digits precede letters. Descending is the exact reverse.
    QTest::newRow("signal ascending")
            << 0 << int(Qt::AscendingOrder)
            << QStringList{"SIGALRM", "SIGINT", "SIGTRAP", "SIGUSR1", "SIG34", "SIG40"};
    QTest::newRow("signal descending")
            << 0 << int(Qt::DescendingOrder)
            << QStringList{"SIG40", "SIG34", "SIGUSR1", "SIGTRAP", "SIGINT", "SIGALRM"};
    QTest::newRow("description")
            << 1 << int(Qt::AscendingOrder)
            << QStringList{"SIGALRM", "SIGINT", "SIG34", "SIG40", "SIGTRAP", "SIGUSR1"};
    // Defaults first, then Ignore, then Stop; each in signal order.
    QTest::newRow("action")
            << 2 << int(Qt::AscendingOrder)
            << QStringList{"SIGALRM", "SIGINT", "SIGTRAP", "SIG40", "SIGUSR1", "SIG34"};
}

void TestSignalDispositionDialog::sorting()
{
    QFETCH(int, column);
    QFETCH(int, order);
    SignalDispositionDialog::setSignals(someSignals());
    SignalDispositionDialog dialog(nullptr);
    // Three explicit choices and three defaults. By action this gives SIGALRM, SIGINT and SIGTRAP,
    // then SIG40 with ignore, then SIGUSR1 and SIG34 with stop. SIGUSR1 sorts under Stop although
    // its default is stop as well, because an explicit entry is not a default.
    dialog.setDispositions({{"SIG34", "stop"}, {"SIG40", "ignore"}, {"SIGUSR1", "stop"}});
    QAbstractItemModel *model = dialog.findChild<QTreeView *>("treeView")->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->sort(column, Qt::SortOrder(order));
    // The :: is needed: the local int from QFETCH hides the helper of the same name.
    QTEST(::column(model, 0), "names");
}

void TestSignalDispositionDialog::debuggerSignalsAreReadOnly()
{
    SignalDispositionDialog::setSignals(someSignals());
    SignalDispositionDialog dialog(nullptr);
    QAbstractItemModel *model = dialog.findChild<QTreeView *>("treeView")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, 0).data().toString();
        const Qt::ItemFlags flags = model->index(row, 2).flags();
        // These two keep their action fixed: the cell is neither editable nor enabled, but stays
        // selectable. The name column cannot be edited for any signal.
        const bool own = name == QLatin1String("SIGINT") || name == QLatin1String("SIGTRAP");
        QCOMPARE(bool(flags & Qt::ItemIsEditable), !own);
        QCOMPARE(bool(flags & Qt::ItemIsEnabled), !own);
        QVERIFY(flags & Qt::ItemIsSelectable);
        QVERIFY(!(model->index(row, 0).flags() & Qt::ItemIsEditable));
    }
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Action"));
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("Signal"));
}

void TestSignalDispositionDialog::editorChoosesTheAction()
{
    SignalDispositionDialog::setSignals(someSignals());
    SignalDispositionDialog dialog(nullptr);
    dialog.setDispositions({});
    auto *tree = dialog.findChild<QTreeView *>("treeView");
    QAbstractItemModel *model = tree->model();
    int usr1 = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == QLatin1String("SIGUSR1"))
            usr1 = row;
    }
    QVERIFY(usr1 >= 0);
    // The same index serves before and after each edit, so an edit must not move the row.
    const QModelIndex action = model->index(usr1, 2);
    QAbstractItemDelegate *delegate = tree->itemDelegateForColumn(2);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    // Creating the editor by hand keeps it out of the view's care, so the test owns it. It is
    // declared after the dialog and so is destroyed before the viewport that is its parent.
    std::unique_ptr<QWidget> editor(delegate->createEditor(tree->viewport(), option, action));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("Default (stop)"));
    delegate->setEditorData(combo, action);
    QCOMPARE(combo->currentIndex(), 0);
    // Choosing stop explicitly is not the same as the default that also means stop: it adds an
    // entry, and the cell changes from "Default (stop)" to "Stop".
    combo->setCurrentIndex(2);
    delegate->setModelData(combo, model, action);
    QCOMPARE(joined(dialog.dispositions()), QStringLiteral("SIGUSR1=stop"));
    QCOMPARE(action.data().toString(), QStringLiteral("Stop"));
    delegate->setEditorData(combo, action);
    QCOMPARE(combo->currentIndex(), 2);
    // Index 0 takes the entry out again, so the map is empty rather than holding SIGUSR1 with its
    // default.
    combo->setCurrentIndex(0);
    delegate->setModelData(combo, model, action);
    QVERIFY(dialog.dispositions().isEmpty());
    QVERIFY(delegate->sizeHint(option, action).width() > 0);
}

void TestSignalDispositionDialog::opensWithEveryColumnInView()
{
    // Descriptions as long as a host's own.
    SignalDispositionDialog::setSignals(
            {Signal(QStringLiteral("SIGABRT"), QStringLiteral("Aborted"), QStringLiteral("stop")),
             Signal(QStringLiteral("SIGFPE"), QStringLiteral("Floating point exception"),
                    QStringLiteral("stop")),
             Signal(QStringLiteral("SIGPROF"), QStringLiteral("Profiling timer expired"),
                    QStringLiteral("ignore")),
             Signal(QStringLiteral("SIGVTALRM"), QStringLiteral("Virtual timer expired"),
                    QStringLiteral("ignore")),
             Signal(QStringLiteral("SIGXFSZ"), QStringLiteral("File size limit exceeded"),
                    QStringLiteral("stop"))});
    SignalDispositionDialog dialog(nullptr);
    dialog.setDispositions({});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeView *>("treeView");
    // The first row's Action is open for editing.
    QTRY_VERIFY(tree->viewport()->findChild<QComboBox *>());
    const QPixmap picture = dialog.grab();
    const QRect window(QPoint(0, 0), picture.size());
    // A button's position is relative to its parent, hence mapTo() to the dialog's coordinates
    // before the comparison.
    for (QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
        QVERIFY2(window.contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())),
                 qPrintable(button->text()));
    // A hidden bar alone would not show that the view starts at the left edge, so its value and
    // the first section's position are checked too.
    QVERIFY(!tree->horizontalScrollBar()->isVisible());
    QCOMPARE(tree->horizontalScrollBar()->value(), 0);
    QHeaderView *header = tree->header();
    QCOMPARE(header->sectionViewportPosition(0), 0);
    for (int column = 0; column < 3; ++column) {
        // Neither the header nor a cell is cut.
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(QString::number(column)));
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            const QModelIndex cell = tree->model()->index(row, column);
            // Strictly narrower, as the cell also needs some margin around the text.
            QVERIFY2(tree->fontMetrics().horizontalAdvance(cell.data().toString())
                             < header->sectionSize(column),
                     qPrintable(cell.data().toString()));
        }
        // The column's right edge has to lie inside the viewport: a column starting at 300 and 120
        // wide needs a width of at least 420.
        QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column)
                         <= tree->viewport()->width(),
                 qPrintable(QString::number(column)));
    }
}

// The .moc include below has to stay, because a Q_OBJECT class defined in a source file needs its
// meta-object code there.
QTEST_MAIN(TestSignalDispositionDialog)
#include "tst_signaldispositiondialog.moc"
