// The memory-debugging options dialog: what it shows of the configured
// settings, how its controls keep each other consistent, and what OK and
// Cancel write back.
#include "debugger/memory/memorydebuggeroptions.h"

#include "common/config/kivconfig.h"
#include "common/widgets/rankswidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// Drives the real dialog through its widgets, then reads the outcome from the config or from the
// dialog's own getters. A test stores the settings it needs in mConfig first, because make() hands
// the dialog no config and the controls are compared right after it is built. It then finds
// controls by object name with child(), changes them, and ends with pressOk() or a click of its
// own. Slots ending in _data supply rows to the slot named without that ending; Qt Test runs
// init() and cleanup() around each row, so rows do not share a config object.
class tst_MemoryDebuggerOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void cudaOffersOnlyTheRecommendedLibrary();
    void withoutPreloadingOkStoresNoLibrary();
    void threshold_data();
    void threshold();
    void percentRestoresTheLastPercentage();
    void guardPages_data();
    void guardPages();
    void levels_data();
    void levels();
    void typingMakesTheLevelCustom();
    void sliderReplacesTheCustomList();
    void cancelWritesNothing();
    void everyValidRankIsAllRanks_data();
    void everyValidRankIsAllRanks();
    void invalidStoredSubsetFallsBackToAllRanks();
    void helpPages_data();
    void helpPages();
    void opensWhole();

private:
    std::unique_ptr<MemoryDebuggerOptions> make(bool cuda = false, bool preload = true);
    // Searches the dialog's whole widget tree by type and object name. A name that is not found
    // ends the test program through qFatal() instead of returning null, so callers use the result
    // unchecked. Renaming a widget in the dialog means renaming it here too.
    template<typename W> W *child(const std::unique_ptr<MemoryDebuggerOptions> &dialog,
                                  const char *name) const
    {
        W *widget = dialog->findChild<W *>(QLatin1String(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    void pressOk(const std::unique_ptr<MemoryDebuggerOptions> &dialog);

    // Declared before mConfig so that it is destroyed after it: the directory is still there while
    // the config object goes away.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void tst_MemoryDebuggerOptions::init()
{
    // The two paths stay the same from test to test, since mDir lives as long as the test object.
    // Only the config object is new.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
}

void tst_MemoryDebuggerOptions::cleanup()
{
    // Dropped here and not left to the assignment in init(), which would construct the next config
    // while the previous one was still alive.
    mConfig.reset();
}

std::unique_ptr<MemoryDebuggerOptions> tst_MemoryDebuggerOptions::make(bool cuda, bool preload)
{
    CompactSet<int> valid;
    // The upper bound is exclusive, so the valid ranks are 0 to 7. The subset tests depend on
    // this: "0-7" has to cover the set exactly.
    valid.insertRange(Range<int>(0, 8));
    return std::make_unique<MemoryDebuggerOptions>(valid, nullptr, cuda, preload);
}

void tst_MemoryDebuggerOptions::pressOk(const std::unique_ptr<MemoryDebuggerOptions> &dialog)
{
    dialog->show();
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // A dialog that has not been closed also reports 0, which is Rejected, so the comparison with
    // Accepted shows that OK really took effect. A failing QCOMPARE returns from this helper, not
    // from the test that called it.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// Runs on a config nothing has been stored in. Controls that belong to an unchecked box must be
// disabled yet still show a usable value, such as 90 percent for the threshold.
void tst_MemoryDebuggerOptions::defaults()
{
    auto dialog = make();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Memory Debugging Options"));
    QCOMPARE(child<QSlider>(dialog, "levelSlider")->value(), 0);
    // Slider position 0 appears in the edit field as "basic", although the name stored for that
    // position is "none", as the level and Cancel tests show.
    QCOMPARE(child<QLineEdit>(dialog, "mAdvancedOptionsEdit")->text(), QStringLiteral("basic"));
    QVERIFY(!child<QCheckBox>(dialog, "mSpecifyInterval")->isChecked());
    QVERIFY(!child<QSpinBox>(dialog, "mInterval")->isEnabled());
    QVERIFY(child<QCheckBox>(dialog, "mPreload")->isChecked());
    QCOMPARE(child<QComboBox>(dialog, "mLibraryType")->currentText(),
             QStringLiteral("Recommended"));
    QVERIFY(!child<QSpinBox>(dialog, "mGuardPageCount")->isEnabled());
    QVERIFY(!child<QComboBox>(dialog, "mGuardPageLocation")->isEnabled());
    QCOMPARE(child<QSpinBox>(dialog, "mMemThreshold")->value(), 90);
    QVERIFY(!child<QSpinBox>(dialog, "mMemThreshold")->isEnabled());
    QCOMPARE(child<QComboBox>(dialog, "comboBoxMemThresholdFormat")->currentText(),
             QStringLiteral("percent"));
    QVERIFY(child<QCheckBox>(dialog, "mBacktraceCheckBox")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "mSubsetCheckBox")->isChecked());
    QVERIFY(child<QLabel>(dialog, "mPreloadNoteLabel")->text().contains("shared libraries"));
    QCOMPARE(child<QComboBox>(dialog, "mLibraryType")->count(), 5);
}

void tst_MemoryDebuggerOptions::cudaOffersOnlyTheRecommendedLibrary()
{
    auto dialog = make(true);
    auto *library = child<QComboBox>(dialog, "mLibraryType");
    QCOMPARE(library->count(), 1);
    QCOMPARE(library->itemText(0), QStringLiteral("Recommended"));
    // The entry's text is what the user reads; the library name travels as item data, so the two
    // can differ.
    QCOMPARE(library->itemData(0).toString(), QStringLiteral("dmallocthcxx"));
}

void tst_MemoryDebuggerOptions::withoutPreloadingOkStoresNoLibrary()
{
    // A library is stored beforehand so that the empty value at the end can only come from OK
    // clearing it, not from a setting that was empty all along.
    mConfig->setMemoryDebuggingPreload(QStringLiteral("dmallocth"));
    auto dialog = make(false, false);
    auto *preload = child<QCheckBox>(dialog, "mPreload");
    QVERIFY(!preload->isChecked());
    QVERIFY(!preload->isEnabled());
    QVERIFY(!child<QComboBox>(dialog, "mLibraryType")->isEnabled());
    QVERIFY(child<QLabel>(dialog, "mPreloadNoteLabel")->text().contains("not supported"));
    pressOk(dialog);
    QVERIFY(mConfig->getMemoryDebuggingPreload().isEmpty());
}

void tst_MemoryDebuggerOptions::threshold_data()
{
    QTest::addColumn<qlonglong>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qlonglong>("saved");
    QTest::newRow("90 percent") << 90LL << 90 << "percent" << 90LL;
    QTest::newRow("2 gigabytes") << 2000000000LL << 2 << "gigabytes" << 2000000000LL;
    QTest::newRow("1500 megabytes") << 1500000000LL << 1500 << "megabytes" << 1500000000LL;
    // Below one megabyte the spin box keeps its least value.
    QTest::newRow("under a megabyte") << 5000LL << 1 << "megabytes" << 1000000LL;
}

void tst_MemoryDebuggerOptions::invalidStoredSubsetFallsBackToAllRanks()
{
    CompactSet<int> stored;
    // Ranks 20 to 30 all lie outside the valid 0 to 7, so nothing of the stored subset is usable
    // in this dialog.
    stored.insertRange(Range<int>(20, 31));
    mConfig->setMemoryDebuggingSubset(stored);
    auto dialog = make();
    QVERIFY(!child<QCheckBox>(dialog, "mSubsetCheckBox")->isChecked());
    QCOMPARE(dialog->getSubset(), KIVConfig::AllRanks);
}

void tst_MemoryDebuggerOptions::threshold()
{
    QFETCH(qlonglong, stored);
    QFETCH(int, shown);
    // Without this the spin box would start disabled, as defaults() shows, and the isEnabled()
    // check below would fail.
    mConfig->setMemoryDebuggingThresholdEnabled(true);
    mConfig->setMemoryDebuggingThreshold(stored);
    auto dialog = make();
    QCOMPARE(child<QSpinBox>(dialog, "mMemThreshold")->value(), shown);
    QTEST(child<QComboBox>(dialog, "comboBoxMemThresholdFormat")->currentText(), "unit");
    QVERIFY(child<QSpinBox>(dialog, "mMemThreshold")->isEnabled());
    // No control is touched before OK, so this checks that a value survives the trip from bytes to
    // number and unit and back.
    pressOk(dialog);
    QFETCH(qlonglong, saved);
    QCOMPARE(mConfig->getMemoryDebuggingThreshold(), saved);
    QVERIFY(mConfig->isMemoryDebuggingThresholdEnabled());
}

void tst_MemoryDebuggerOptions::percentRestoresTheLastPercentage()
{
    mConfig->setMemoryDebuggingThresholdEnabled(true);
    mConfig->setMemoryDebuggingThreshold(1500000000LL);
    auto dialog = make();
    auto *value = child<QSpinBox>(dialog, "mMemThreshold");
    QCOMPARE(value->value(), 1500);
    child<QComboBox>(dialog, "comboBoxMemThresholdFormat")->setCurrentText("percent");
    // A spin box whose maximum merely dropped to 99 would clamp 1500 to 99. Seeing 90 proves that
    // a remembered percentage was put back; none was stored here, so it is the default one.
    QCOMPARE(value->value(), 90);
    QCOMPARE(value->maximum(), 99);
    // Back to a unit of size: the value is not converted.
    child<QComboBox>(dialog, "comboBoxMemThresholdFormat")->setCurrentText("megabytes");
    QCOMPARE(value->value(), 90);
    QCOMPARE(value->maximum(), 999999999);
    QCOMPARE(value->minimum(), 1);
}

void tst_MemoryDebuggerOptions::guardPages_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("stored");
    // Location index 1 stands for pages before the block and gives check-guard-bottom; index 0
    // stands for after it and gives check-guard-top. The page count follows in the same
    // comma-separated string.
    QTest::newRow("before, three") << true << 1 << 3 << "check-guard-bottom,guard-pages=3";
    QTest::newRow("after, one") << true << 0 << 1 << "check-guard-top,guard-pages=1";
    // Location and count are still set in this row, so the empty result shows that the check box
    // alone decides whether anything is stored.
    QTest::newRow("off") << false << 1 << 3 << "";
}

void tst_MemoryDebuggerOptions::guardPages()
{
    QFETCH(bool, enabled);
    QFETCH(int, location);
    QFETCH(int, pages);
    QFETCH(QString, stored);
    auto dialog = make();
    // Switched on in each row, even the "off" one, so that the dependent controls are seen to
    // become enabled and the later setChecked(enabled) is a real change when it turns them off.
    child<QCheckBox>(dialog, "mGuardPagesEnabled")->setChecked(true);
    QVERIFY(child<QSpinBox>(dialog, "mGuardPageCount")->isEnabled());
    child<QComboBox>(dialog, "mGuardPageLocation")->setCurrentIndex(location);
    child<QSpinBox>(dialog, "mGuardPageCount")->setValue(pages);
    child<QCheckBox>(dialog, "mGuardPagesEnabled")->setChecked(enabled);
    pressOk(dialog);
    QCOMPARE(mConfig->getMemoryDebuggingGuardPageOptions(), stored);
    // Read back by a new dialog.
    auto again = make();
    QCOMPARE(again->getGuardPageOptions(), stored.isEmpty() ? QString() : stored);
}

void tst_MemoryDebuggerOptions::levels_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("saved");
    // A named level is stored by name alone; the list of checks is derived from it for display and
    // is not saved.
    QTest::newRow("high") << "high" << 4
                          << "check-fence,check-heap,check-blank,check-funcs,realloc-copy,"
                             "free-protect,free-blank,alloc-blank"
                          << "high";
    // The "custom:" prefix selects slider position 5. The checks come back in the order they were
    // stored, heap before fence, not in the order the named levels use.
    QTest::newRow("custom") << "custom:check-heap,check-fence" << 5 << "check-heap,check-fence"
                            << "custom:check-heap,check-fence";
    // A name that matches no level puts the slider at 0, and OK then replaces the stored text with
    // "none".
    QTest::newRow("unrecognised") << "Medium" << 0 << "basic" << "none";
}

void tst_MemoryDebuggerOptions::levels()
{
    QFETCH(QString, stored);
    mConfig->setMemoryDebuggingSetting(stored);
    auto dialog = make();
    QTEST(child<QSlider>(dialog, "levelSlider")->value(), "position");
    QTEST(child<QLineEdit>(dialog, "mAdvancedOptionsEdit")->text(), "list");
    pressOk(dialog);
    QTEST(mConfig->getMemoryDebuggingSetting(), "saved");
}

void tst_MemoryDebuggerOptions::typingMakesTheLevelCustom()
{
    mConfig->setMemoryDebuggingSetting(QStringLiteral("low"));
    auto dialog = make();
    QCOMPARE(child<QSlider>(dialog, "levelSlider")->value(), 2);
    auto *edit = child<QLineEdit>(dialog, "mAdvancedOptionsEdit");
    edit->setFocus();
    // Key events are used because QLineEdit emits textEdited for them but not for setText(). The
    // leading comma appends to the list that level "low" has already filled in.
    QTest::keyClicks(edit, ",check-heap");
    QCOMPARE(child<QSlider>(dialog, "levelSlider")->value(), 5);
    const QString typed = edit->text();
    QVERIFY(typed.endsWith(QLatin1String(",check-heap")));
    // The slider position and the returned setting must change together: the text is now reported
    // behind "custom:" instead of as "low".
    QCOMPARE(dialog->getSelected(), QStringLiteral("custom:") + typed);
}

void tst_MemoryDebuggerOptions::sliderReplacesTheCustomList()
{
    mConfig->setMemoryDebuggingSetting(QStringLiteral("custom:check-heap"));
    auto dialog = make();
    // Moving the slider away from position 5 discards the typed list, and getSelected() returns
    // the bare level name without the prefix.
    child<QSlider>(dialog, "levelSlider")->setValue(4);
    QCOMPARE(child<QLineEdit>(dialog, "mAdvancedOptionsEdit")->text(),
             QStringLiteral("check-fence,check-heap,check-blank,check-funcs,realloc-copy,"
                            "free-protect,free-blank,alloc-blank"));
    QCOMPARE(dialog->getSelected(), QStringLiteral("high"));
}

void tst_MemoryDebuggerOptions::cancelWritesNothing()
{
    auto dialog = make();
    // Both changes differ from the defaults, level 0 and backtraces on, so a write on Cancel would
    // show up in the last two checks.
    child<QSlider>(dialog, "levelSlider")->setValue(3);
    child<QCheckBox>(dialog, "mBacktraceCheckBox")->setChecked(false);
    QSignalSpy changed(mConfig.get(), &KIVConfig::changed);
    dialog->show();
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // One changed signal is expected once the event loop runs. The extra 20 ms give a second one
    // time to arrive before the count is checked again.
    QTRY_COMPARE(changed.size(), 1);
    QTest::qWait(20);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(mConfig->getMemoryDebuggingSetting(), QStringLiteral("none"));
    QVERIFY(mConfig->isMemoryDebuggingBacktracesEnabled());
}

void tst_MemoryDebuggerOptions::everyValidRankIsAllRanks_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("all");
    // Entering 0-7 names the same ranks as the valid set and is stored as AllRanks; 0-3 leaves
    // ranks 4 to 7 out and must be stored as entered.
    QTest::newRow("every valid rank") << "0-7" << true;
    QTest::newRow("some") << "0-3" << false;
}

void tst_MemoryDebuggerOptions::everyValidRankIsAllRanks()
{
    QFETCH(QString, entered);
    QFETCH(bool, all);
    auto dialog = make();
    child<QCheckBox>(dialog, "mSubsetCheckBox")->setChecked(true);
    CompactSet<int> ranks;
    ranks.parseRanges(entered);
    child<RanksWidget>(dialog, "mSubsetWidget")->setRanks(ranks);
    pressOk(dialog);
    // The subset is compared with AllRanks as a yes or no, so one line serves both rows; the exact
    // ranks matter only when some are missing.
    QCOMPARE(mConfig->getMemoryDebuggingSubset() == KIVConfig::AllRanks, all);
    if (!all)
        QCOMPARE(mConfig->getMemoryDebuggingSubset(), ranks);
}

void tst_MemoryDebuggerOptions::helpPages_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("page");
    // An empty link tells the test to press the Help button. The others are link targets of the
    // label: "#checks" leads to a differently named anchor, and an unknown target must open
    // nothing.
    QTest::newRow("help button") << "" << "kiv/memory_debugging_kiv/memory_debugging_options.html"
                                          "#memory-debugging-options";
    QTest::newRow("more information") << "#checks"
                                      << "kiv/memory_debugging_kiv/memory_debugging_options.html"
                                         "#available-checks";
    QTest::newRow("other link") << "#x" << "";
}

void tst_MemoryDebuggerOptions::helpPages()
{
    QFETCH(QString, link);
    QFETCH(QString, page);
    auto dialog = make();
    QSignalSpy help(dialog.get(), &MemoryDebuggerOptions::launchAssistant);
    // The label's signal is emitted directly, which avoids having to hit the link's position
    // inside the text with a mouse click.
    if (link.isEmpty())
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
    else
        emit child<QLabel>(dialog, "moreDetails")->linkActivated(link);
    QCOMPARE(help.size(), page.isEmpty() ? 0 : 1);
    if (!page.isEmpty())
        QCOMPARE(help.first().first().toString(), page);
}

void tst_MemoryDebuggerOptions::opensWhole()
{
    auto dialog = make();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *area = child<QScrollArea>(dialog, "scrollArea");
    // On a small screen the dialog cannot reach its size hint, so the expected width is the
    // smaller of the two.
    const QSize screen = dialog->screen()->availableSize();
    // The fitting resize comes with the first layout request after showing.
    QTRY_VERIFY(dialog->width() >= std::min(dialog->sizeHint().width(), screen.width()));
    const QPixmap picture = dialog->grab();
    const QRect window(QPoint(0, 0), picture.size());
    for (QAbstractButton *button : child<QDialogButtonBox>(dialog, "buttonBox")->buttons()) {
        // The buttons sit inside the button box, so their corner has to be translated into dialog
        // coordinates before it can be compared with the dialog's area.
        const QRect at(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
        QVERIFY2(window.contains(at), qPrintable(button->text()));
    }
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    // Only a screen shorter than the settings makes them scroll.
    QCOMPARE(area->verticalScrollBar()->isVisible(),
             area->widget()->sizeHint().height() > area->viewport()->height());
    for (QWidget *shown : area->widget()->findChildren<QWidget *>()) {
        // A wrapping label may be narrower than its hint, since its text flows onto further lines;
        // the width check would reject it wrongly.
        if (qobject_cast<QLabel *>(shown) && static_cast<QLabel *>(shown)->wordWrap())
            continue;
        // Widgets that carry text must get at least their preferred width, otherwise the text
        // would be cut off. Hidden ones are skipped because their layout size means nothing.
        if (shown->isVisible() && (qobject_cast<QComboBox *>(shown) || qobject_cast<QLabel *>(shown)
                                   || qobject_cast<QAbstractButton *>(shown)))
            QVERIFY2(shown->width() >= shown->sizeHint().width(), qPrintable(shown->objectName()));
    }
}

// Supplies main() with an application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_MemoryDebuggerOptions)
#include "tst_memorydebuggeroptions.moc"
