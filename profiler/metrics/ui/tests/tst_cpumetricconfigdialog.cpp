/*
 * Drives the real dialog through its child widgets, found by object name, and checks the widgets'
 * text, the rows of the list models and what the dialog's params() gives back. Before each test
 * init() writes a small set of event tables to a new temporary directory, and the helper params()
 * builds the dialog's input from them and from the probes a test names. The row numbers in the
 * tests depend on how those tables are sorted. The last test goes further and follows the result
 * into a configuration file and back.
 */
#include "profiler/metrics/ui/cpumetricconfigdialog.h"
#include "profiler/metrics/ui/cpumetricconfigdialogmodel.h"
#include "profiler/metrics/ui/keypresslistener.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Creates the missing directories first. QVERIFY returns from this helper only: a failed open
// marks the test as failed, but the caller runs on. The file is closed, and so flushed, when it
// goes out of scope.
void write(const QString &root, const QString &relative, const QByteArray &bytes)
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Ends in 4, which the class [01234] in the map file of init() accepts, so a host with this id
// gets the skylakex tables.
const char *const kX86 = "GenuineIntel-6-55-4";

PerfProbe probe(const QString &path, const QString &host, const QString &cpuId)
{
    return PerfProbe(path, host, cpuId, {});
}

} // namespace

// QtTest runs the private slots as tests, apart from init(), which it calls before each test and
// again for each data row, and the slots ending in _data, which supply the rows for the test of
// the same name.
class TestCpuMetricConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noProbes();
    void oneProbeChosenSilently();
    void twoProbesNeedAChoice();
    void unknownConfiguredHost();
    void choosingAnotherHost();
    void addingOnceAndGreying();
    void removingNonAdjacentRows();
    void addKeys_data();
    void addKeys();
    void removeKeys_data();
    void removeKeys();
    void filters();
    void commandLineLeavesPlaceholdersAlone();
    void cpuNameOverride();
    void toolTipIsEscaped();
    void longDescriptionsAreCut();
    void nothingHappensWithoutAHost();
    void helpButton();
    void enterAccepts_data();
    void enterAccepts();
    void acceptStoresTheConfiguration();

private:
    CpuMetricConfigDialogParam params(const QList<PerfProbe> &probes, const QString &selected = QString(),
                                      const QMap<QString, QString> &metrics = {}) const;
    // Stops the whole run when the widget is missing, so callers use the result without a null
    // check. The name and the type must both match; a base class such as QWidget will do for the
    // type.
    template<typename W> static W *child(CpuMetricConfigDialog &dialog, const char *name)
    {
        W *widget = dialog.findChild<W *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    static void selectRows(QListView *view, const QList<int> &rows);

    // Resetting the pointer deletes the previous QTemporaryDir and with it the directory on disk,
    // so no test sees files of an earlier one.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_root;
};

void TestCpuMetricConfigDialog::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + "/pmu-events";
    // An empty list: the events in these tests come from the pipeline table alone.
    write(m_root, "probe/kernel_provided_events.json", "[]\n");
    write(m_root, "gpl/linux/x86/mapfile.csv", "GenuineIntel-6-55-[01234],v1,skylakex,core\n");
    // The order here is not the order shown. Sorted by category and then name, the list has alpha
    // at row 0, beta at 1, INST_RETIRED.ANY at 2 and Zeta at 3, and the tests select by these
    // numbers. An event added here may shift them. The markup in the first descriptions is there
    // for the escaping test.
    write(m_root, "gpl/linux/x86/skylakex/pipeline.json", R"([
    {"EventName": "INST_RETIRED.ANY", "EventCode": "0xC0", "Category": "Pipeline",
     "BriefDescription": "Instructions <retired>", "PublicDescription": "Counts <b>retired</b> & more"},
    {"EventName": "Zeta", "EventCode": "0x1", "Category": "Pipeline", "BriefDescription": "z"},
    {"EventName": "alpha", "EventCode": "0x2", "Category": "Other",
     "BriefDescription": "A long description of the alpha event that goes on and on for more than one hundred characters in all, to be cut"},
    {"EventName": "beta", "EventCode": "0x3", "Category": "Other"}
]
)");
}

// The starting parameters are made from the directory that holds pmu-events, not from pmu-events
// itself. The probes, the chosen host and the selection texts are then replaced by those of the
// test, so the rest stays as getInitialParam() set it.
CpuMetricConfigDialogParam TestCpuMetricConfigDialog::params(const QList<PerfProbe> &probes,
                                                            const QString &selected,
                                                            const QMap<QString, QString> &metrics) const
{
    CpuMetricConfigDialogParam p = CpuMetricConfigDialog::getInitialParam(m_dir->path());
    p.probeResult = PmuProbeResult(probes, QString());
    p.selectedTargetHost = selected;
    p.perfMetricsByHost = metrics;
    return p;
}

// Replaces the selection. Select adds to what is selected, so the old rows are cleared once before
// the loop and several rows can be selected together. The current index is not moved; tests that
// depend on it set it themselves.
void TestCpuMetricConfigDialog::selectRows(QListView *view, const QList<int> &rows)
{
    view->selectionModel()->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
}

// The input names a host and a selection text that belong to no probe. Both must be gone from the
// result, and the command line is wholly empty, not a pair of empty options as when a choice is
// still open.
void TestCpuMetricConfigDialog::noProbes()
{
    CpuMetricConfigDialog dialog(params({}, "/p/old.json", {{"/p/old.json", "x"}}), nullptr);
    QCOMPARE(child<QLabel>(dialog, "messageLabel")->text(),
             QStringLiteral("(!) No target hosts found. You must run the 'strix-probe' utility on a host you "
                            "intend to profile before configuring metrics."));
    QVERIFY(!child<QToolButton>(dialog, "addSelectedEventButton")->isEnabled());
    QVERIFY(!child<QToolButton>(dialog, "removeSelectedEventButton")->isEnabled());
    QCOMPARE(child<QListView>(dialog, "availableEventList")->model()->rowCount(), 0);
    QCOMPARE(child<QLineEdit>(dialog, "cmdLineEdit")->text(), QString());
    QVERIFY(dialog.params().selectedTargetHost.isEmpty());
    QVERIFY(dialog.params().perfMetricsByHost.isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configure Perf Metrics"));
}

// No host is configured, but a single probe leaves nothing to choose: it is taken without a
// message.
void TestCpuMetricConfigDialog::oneProbeChosenSilently()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "alpha-host", kX86)}), nullptr);
    QCOMPARE(child<QLabel>(dialog, "messageLabel")->text(), QString());
    QCOMPARE(child<QComboBox>(dialog, "availableTargetHostCombobox")->currentText(),
             QStringLiteral("alpha-host (skylake-x)"));
    QCOMPARE(dialog.params().selectedTargetHost, QStringLiteral("/p/a.json"));
    // Categories in order, "All" first; events by category, then name.
    QComboBox *categories = child<QComboBox>(dialog, "categoryFilter");
    // "All" and the two categories of the tables, Other and Pipeline.
    QCOMPARE(categories->count(), 3);
    QCOMPARE(categories->itemText(0), QStringLiteral("All"));
    QCOMPARE(categories->itemText(1), QStringLiteral("Other"));
    QAbstractItemModel *available = child<QListView>(dialog, "availableEventList")->model();
    QCOMPARE(available->rowCount(), 4);
    QVERIFY(available->index(2, 0).data().toString().startsWith("<b>INST_RETIRED.ANY</b> (Pipeline)<br/>"));
    QCOMPARE(child<QLineEdit>(dialog, "cmdLineEdit")->text(),
             QStringLiteral("--perf-metrics=\"\" --target-host=\"%1\"").arg(kX86));
    // The rich-text items draw, in the enabled and the disabled state.
    selectRows(child<QListView>(dialog, "availableEventList"), {1});
    child<QToolButton>(dialog, "addSelectedEventButton")->click();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.grab().isNull());
    // click() does not move the focus, so this is where the dialog itself put it.
    QCOMPARE(dialog.focusWidget(), child<QListView>(dialog, "availableEventList"));
}

// With two probes and none configured the dialog must not guess: the box shows no host and the
// options are empty. The text kept for the first host is not in the result either, as no host has
// been chosen.
void TestCpuMetricConfigDialog::twoProbesNeedAChoice()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86), probe("/p/b.json", "b", kX86)}, QString(),
                                        {{"/p/a.json", "Zeta"}}),
                                 nullptr);
    QCOMPARE(child<QLabel>(dialog, "messageLabel")->text(),
             QStringLiteral("(!) Multiple target hosts found. Ensure you have selected the host you intend to "
                            "profile before configuring metrics."));
    QCOMPARE(child<QComboBox>(dialog, "availableTargetHostCombobox")->currentIndex(), -1);
    QVERIFY(dialog.params().perfMetricsByHost.isEmpty());
    QVERIFY(dialog.params().selectedTargetHost.isEmpty());
    QCOMPARE(child<QLineEdit>(dialog, "cmdLineEdit")->text(), QStringLiteral("--perf-metrics=\"\" --target-host=\"\""));
}

// A configured host that is not among the probes is handled unlike an empty one: the first probe
// is chosen, and the message names the file that was not found.
void TestCpuMetricConfigDialog::unknownConfiguredHost()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86), probe("/p/b.json", "b", kX86)},
                                        "/p/gone.json"),
                                 nullptr);
    QCOMPARE(child<QLabel>(dialog, "messageLabel")->text(),
             QStringLiteral("(!) Target host '/p/gone.json' was not recognised."));
    QCOMPARE(child<QComboBox>(dialog, "availableTargetHostCombobox")->currentIndex(), 0);
    QCOMPARE(dialog.params().selectedTargetHost, QStringLiteral("/p/a.json"));
}

// Starts with the message about the unknown host, which must go once the user picks one. The
// second probe's id matches no line of the map file, yet its selection text "beta" is kept and
// shown.
void TestCpuMetricConfigDialog::choosingAnotherHost()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86), probe("/p/b.json", "b", "other")},
                                        "/p/gone.json", {{"/p/b.json", "beta"}}),
                                 nullptr);
    QVERIFY(!child<QLabel>(dialog, "messageLabel")->text().isEmpty());
    child<QComboBox>(dialog, "availableTargetHostCombobox")->setCurrentIndex(1);
    QCOMPARE(child<QLabel>(dialog, "messageLabel")->text(), QString());
    QCOMPARE(child<QLineEdit>(dialog, "cmdLineEdit")->text(),
             QStringLiteral("--perf-metrics=\"beta\" --target-host=\"other\""));
    QCOMPARE(dialog.params().selectedTargetHost, QStringLiteral("/p/b.json"));
    QCOMPARE(dialog.params().perfMetricsByHost.value("/p/b.json"), QStringLiteral("beta"));
}

void TestCpuMetricConfigDialog::addingOnceAndGreying()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}), nullptr);
    QListView *available = child<QListView>(dialog, "availableEventList");
    QListView *selected = child<QListView>(dialog, "selectedEventList");
    QToolButton *add = child<QToolButton>(dialog, "addSelectedEventButton");
    QVERIFY(add->isEnabled());
    selectRows(available, {3});
    add->click();
    QCOMPARE(selected->model()->rowCount(), 1);
    // An event already chosen is drawn as disabled but stays selectable, so it can be selected
    // again below.
    QVERIFY(!(available->model()->flags(available->model()->index(3, 0)) & Qt::ItemIsEnabled));
    QVERIFY(available->model()->flags(available->model()->index(3, 0)) & Qt::ItemIsSelectable);
    QVERIFY(available->selectionModel()->selectedIndexes().isEmpty());
    // Adding the same event a second time must change nothing: still one row, and its name once in
    // the command line.
    selectRows(available, {3});
    add->click();
    QCOMPARE(selected->model()->rowCount(), 1);
    QCOMPARE(child<QLineEdit>(dialog, "cmdLineEdit")->text(),
             QStringLiteral("--perf-metrics=\"Zeta\" --target-host=\"%1\"").arg(kX86));
    QCOMPARE(dialog.params().perfMetricsByHost.value("/p/a.json"), QStringLiteral("Zeta"));
}

void TestCpuMetricConfigDialog::removingNonAdjacentRows()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}, QString(),
                                        {{"/p/a.json", "[optional]; alpha; beta; Zeta; INST_RETIRED.ANY"}}),
                                 nullptr);
    QListView *selected = child<QListView>(dialog, "selectedEventList");
    // Five parts but four rows: "[optional]" is not an event.
    QCOMPARE(selected->model()->rowCount(), 4);
    // The rows are alpha, beta, Zeta and INST_RETIRED.ANY, and 2 and 0 are selected, the higher
    // one first. Were row 0 removed before row 2 with the numbers left as they were, row 2 would
    // by then be INST_RETIRED.ANY and Zeta would stay. Right is beta and INST_RETIRED.ANY.
    selectRows(selected, {2, 0});
    child<QToolButton>(dialog, "removeSelectedEventButton")->click();
    QCOMPARE(selected->model()->rowCount(), 2);
    QVERIFY(selected->model()->index(0, 0).data().toString().startsWith("<b>beta</b>"));
    QVERIFY(selected->model()->index(1, 0).data().toString().startsWith("<b>INST_RETIRED.ANY</b>"));
    // The "[optional]" part must survive an edit of the events behind it.
    QCOMPARE(dialog.params().perfMetricsByHost.value("/p/a.json"), QStringLiteral("[optional]; beta; INST_RETIRED.ANY"));
    // The removed events can be chosen again.
    QAbstractItemModel *available = child<QListView>(dialog, "availableEventList")->model();
    // Row 0 is alpha, just removed from the selection; row 1 is beta, still in it.
    QVERIFY(available->flags(available->index(0, 0)) & Qt::ItemIsEnabled);
    QVERIFY(!(available->flags(available->index(1, 0)) & Qt::ItemIsEnabled));
}

void TestCpuMetricConfigDialog::addKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("right") << int(Qt::Key_Right);
    QTest::newRow("space") << int(Qt::Key_Space);
    // Qt has separate codes for Return on the main keyboard and Enter on the keypad, so both are
    // tried.
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void TestCpuMetricConfigDialog::addKeys()
{
    QFETCH(int, key);
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}), nullptr);
    QListView *available = child<QListView>(dialog, "availableEventList");
    // The current row and the selection are separate states. The row is made current so that a
    // Space that got through to the view would show up in the check below.
    available->setCurrentIndex(available->model()->index(1, 0));
    selectRows(available, {1});
    QTest::keyClick(available, Qt::Key(key));
    QCOMPARE(child<QListView>(dialog, "selectedEventList")->model()->rowCount(), 1);
    // Had the key reached the view, Space would select the current row again.
    QVERIFY(available->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(available->currentIndex().row(), 1);
}

void TestCpuMetricConfigDialog::removeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("delete") << int(Qt::Key_Delete);
    QTest::newRow("left") << int(Qt::Key_Left);
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void TestCpuMetricConfigDialog::removeKeys()
{
    QFETCH(int, key);
    // Two events, so that a key handled twice, or one that removes too much, would not leave
    // exactly one row.
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}, QString(), {{"/p/a.json", "alpha; beta"}}),
                                 nullptr);
    QListView *selected = child<QListView>(dialog, "selectedEventList");
    selected->setCurrentIndex(selected->model()->index(0, 0));
    selectRows(selected, {0});
    QTest::keyClick(selected, Qt::Key(key));
    QCOMPARE(selected->model()->rowCount(), 1);
    QVERIFY(selected->selectionModel()->selectedIndexes().isEmpty());

    // The listener itself: its keys are taken, others pass.
    KeyPressListener listener({Qt::Key_Delete}, nullptr);
    // keyPressed is overloaded, so qOverload must say which of the two signals is watched.
    QSignalSpy plain(&listener, qOverload<>(&KeyPressListener::keyPressed));
    QSignalSpy withKey(&listener, qOverload<int>(&KeyPressListener::keyPressed));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The filter is called directly, without being installed, to see its return value: true for a
    // key it takes, false for one it passes on. One press of Delete must give one signal of either
    // kind.
    QVERIFY(listener.eventFilter(selected, &del));
    QVERIFY(!listener.eventFilter(selected, &other));
    QCOMPARE(plain.count(), 1);
    QCOMPARE(withKey.takeFirst().at(0).toInt(), int(Qt::Key_Delete));
}

void TestCpuMetricConfigDialog::filters()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}), nullptr);
    QAbstractItemModel *available = child<QListView>(dialog, "availableEventList")->model();
    QComboBox *categories = child<QComboBox>(dialog, "categoryFilter");
    QLineEdit *name = child<QLineEdit>(dialog, "availableEventFilterEdit");
    categories->setCurrentIndex(2); // Pipeline
    // INST_RETIRED.ANY and Zeta. Typing "ZE" then leaves Zeta alone, which shows that both filters
    // apply together and that case does not count.
    QCOMPARE(available->rowCount(), 2);
    QTest::keyClicks(name, "ZE");
    QCOMPARE(available->rowCount(), 1);
    QVERIFY(available->index(0, 0).data().toString().startsWith("<b>Zeta</b>"));
    categories->setCurrentIndex(0); // All
    // The letter is added to the "ZE" still in the field. No name contains "zex", so even with all
    // categories the list is empty until the button clears the text.
    QTest::keyClicks(name, "x");
    QCOMPARE(available->rowCount(), 0);
    child<QPushButton>(dialog, "clearNameFilterButton")->click();
    QCOMPARE(available->rowCount(), 4);
}

// The selection text holds what QString::arg() would take for place markers. Filling in the
// options with one arg() call after another would put the CPU id into the event text, so "x%2y%1"
// must come out unchanged.
void TestCpuMetricConfigDialog::commandLineLeavesPlaceholdersAlone()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}, "/p/a.json", {{"/p/a.json", "x%2y%1"}}),
                                 nullptr);
    QCOMPARE(child<QLineEdit>(dialog, "cmdLineEdit")->text(),
             QStringLiteral("--perf-metrics=\"x%2y%1\" --target-host=\"GenuineIntel-6-55-4\""));
}

// One CPU id is in the map file and the other is not; the override replaces the name of both.
void TestCpuMetricConfigDialog::cpuNameOverride()
{
    CpuMetricConfigDialogParam p = params({probe("/p/a.json", "a", kX86), probe("/p/b.json", "b", "unknown")});
    p.cpuNameOverride = "Mine";
    CpuMetricConfigDialog dialog(p, nullptr);
    QComboBox *hosts = child<QComboBox>(dialog, "availableTargetHostCombobox");
    QCOMPARE(hosts->itemText(0), QStringLiteral("a (Mine)"));
    QCOMPARE(hosts->itemText(1), QStringLiteral("b (Mine)"));
}

void TestCpuMetricConfigDialog::toolTipIsEscaped()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}, QString(), {{"/p/a.json", "unknown{1}"}}),
                                 nullptr);
    QAbstractItemModel *available = child<QListView>(dialog, "availableEventList")->model();
    // The tool tip comes from the public description and the row's text from the brief one. Both
    // are shown as rich text, so markup in the tables must appear as characters: "<b>" becomes
    // "&lt;b&gt;".
    QCOMPARE(available->index(2, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("<p>Counts &lt;b&gt;retired&lt;/b&gt; &amp; more</p>"));
    QCOMPARE(available->index(2, 0).data().toString(),
             QStringLiteral("<b>INST_RETIRED.ANY</b> (Pipeline)<br/>Instructions &lt;retired&gt;"));
    // An event the tables do not know: its descriptor form, no tool tip.
    QAbstractItemModel *selected = child<QListView>(dialog, "selectedEventList")->model();
    // The configured "unknown{1}" is shown in the descriptor's own full notation, since there is
    // no description to put in its place.
    QCOMPARE(selected->index(0, 0).data().toString(), QStringLiteral("<b>unknown</b><br/>unknown{0x1,4}"));
    QVERIFY(!selected->index(0, 0).data(Qt::ToolTipRole).isValid());
}

// The limit counts the dots: with 100 allowed, 150 characters become 97 and three dots, while a
// text of exactly 100 is left whole. toHtmlString() is static, so no dialog is needed.
void TestCpuMetricConfigDialog::longDescriptionsAreCut()
{
    const PmuEvent event({{"EventName", "e"}, {"Category", "c"}, {"BriefDescription", QString(150, 'd')}});
    const QString html = CpuMetricConfigDialogModel::toHtmlString(zorvane::CpuMetricDescriptor("e"), event, 100);
    QCOMPARE(html, "<b>e</b> (c)<br/>" + QString(97, 'd') + "...");
    const PmuEvent fits({{"EventName", "e"}, {"Category", "c"}, {"BriefDescription", QString(100, 'd')}});
    QVERIFY(CpuMetricConfigDialogModel::toHtmlString(zorvane::CpuMetricDescriptor("e"), fits, 100)
                .endsWith(QString(100, 'd')));
}

// Two probes without a configured host leave none chosen. The buttons and the Delete key must then
// neither add a row nor create an entry for a host with an empty name.
void TestCpuMetricConfigDialog::nothingHappensWithoutAHost()
{
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86), probe("/p/b.json", "b", kX86)}), nullptr);
    QListView *selected = child<QListView>(dialog, "selectedEventList");
    child<QToolButton>(dialog, "removeSelectedEventButton")->click();
    QTest::keyClick(selected, Qt::Key_Delete);
    child<QToolButton>(dialog, "addSelectedEventButton")->click();
    QCOMPARE(selected->model()->rowCount(), 0);
    QVERIFY(dialog.params().perfMetricsByHost.isEmpty());
    QVERIFY(dialog.params().selectedTargetHost.isEmpty());
}

// Help is only announced through a signal, once per click, and works without any probe. The dialog
// was never shown, and asking for help must not show it.
void TestCpuMetricConfigDialog::helpButton()
{
    CpuMetricConfigDialog dialog(params({}), nullptr);
    QSignalSpy help(&dialog, &CpuMetricConfigDialog::helpRequested);
    child<QPushButton>(dialog, "helpButton")->click();
    QCOMPARE(help.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestCpuMetricConfigDialog::enterAccepts_data()
{
    // An object name, which the test hands to child() to find the widget that gets the key.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("command line, Return") << "cmdLineEdit" << int(Qt::Key_Return);
    QTest::newRow("command line, Enter") << "cmdLineEdit" << int(Qt::Key_Enter);
    QTest::newRow("name filter") << "availableEventFilterEdit" << int(Qt::Key_Return);
}

// Enter where it adds or removes no events presses Ok, the one button drawn
// as the default, not Help.
void TestCpuMetricConfigDialog::enterAccepts()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    CpuMetricConfigDialog dialog(params({probe("/p/a.json", "a", kX86)}), nullptr);
    QSignalSpy help(&dialog, &CpuMetricConfigDialog::helpRequested);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *field = child<QWidget>(dialog, qPrintable(focus));
    field->setFocus();
    // Focus arrives only after the window system has made the window active, so this waits; a key
    // sent earlier could miss the field.
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key(key));
    // Checked before the wait for acceptance, as pressing Help instead of Ok is the mistake this
    // test looks for.
    QCOMPARE(help.count(), 0);
    QTRY_COMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Drawn so: the picture of the dialog frames Ok alone.
    QVERIFY(child<QPushButton>(dialog, "okButton")->isDefault());
    QVERIFY(!child<QPushButton>(dialog, "helpButton")->isDefault());
    QVERIFY(!child<QPushButton>(dialog, "cancelButton")->isDefault());
}

// Follows a whole edit: a stored choice of the second host with beta is loaded, changed in the
// dialog to the first host with alpha, accepted, stored and read again from disk.
void TestCpuMetricConfigDialog::acceptStoresTheConfiguration()
{
    QTemporaryDir dir;
    const QString userFile = dir.filePath("user.config");
    KIVConfig config(dir.filePath("system.config"), userFile);
    LUMConfig *lum = config.getLUMConfig();
    QVERIFY(lum);
    lum->setTargetHostProbeFile("/p/b.json");
    lum->setPerfMetricsString("beta");

    const PmuProbeResult probes({probe("/p/a.json", "a", kX86), probe("/p/b.json", "b", "0x42")}, QString());
    CpuMetricConfigDialogParam p = cpuMetricConfigParam(*lum, probes, m_dir->path());
    // The function was given the directory above; the parameters point to pmu-events inside it.
    QCOMPARE(p.eventsRootDir, QDir(m_root));
    QCOMPARE(p.selectedTargetHost, QStringLiteral("/p/b.json"));
    QCOMPARE(p.perfMetricsForSelectedHost(), QStringLiteral("beta"));

    CpuMetricConfigDialog dialog(p, nullptr);
    child<QComboBox>(dialog, "availableTargetHostCombobox")->setCurrentIndex(0);
    QListView *available = child<QListView>(dialog, "availableEventList");
    // Row 0 is alpha in the list of the newly chosen host, which has no selection of its own yet.
    selectRows(available, {0});
    child<QToolButton>(dialog, "addSelectedEventButton")->click();
    // Created after the setters above have run, so only the changes made by storing are counted.
    QSignalSpy changed(lum, &LUMConfig::lumConfigChanged);
    child<QPushButton>(dialog, "okButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Ok only closes the dialog with a result; nothing is written until the caller passes the
    // parameters on. The dialog still exists here, so they can be read after it has closed.
    QVERIFY(storeCpuMetricConfig(dialog.params(), config));
    QCOMPARE(lum->getTargetHostProbeFile(), QStringLiteral("/p/a.json"));
    QCOMPARE(lum->getTargetHostCpuId(), QString(kX86));
    QCOMPARE(lum->getPerfMetricsString(), QStringLiteral("alpha"));
    // The probe file, the CPU id and the selection text all differ from what was there before.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("configurable metrics"));

    // What was written is read back by a fresh configuration.
    KIVConfig reread(dir.filePath("system.config"), userFile);
    // The new object shares only the two paths with the first one, so the values below must come
    // from the files.
    QVERIFY(reread.read());
    QCOMPARE(reread.getLUMConfig()->getPerfMetricsString(), QStringLiteral("alpha"));
    QCOMPARE(reread.getLUMConfig()->getTargetHostCpuId(), QString(kX86));
}

// QTEST_MAIN supplies main() with the application object that widgets need. The class has Q_OBJECT
// inside a .cpp file, so the generated .moc file must be included after it.
QTEST_MAIN(TestCpuMetricConfigDialog)
#include "tst_cpumetricconfigdialog.moc"
