/*
 * Drives the compiler remarks panel and the build directories window through their child widgets,
 * as a user would, and compares the outcome with a LUMConfig whose paths lie in a temporary
 * directory. The widgets take no configuration argument, yet their effects show up in lum(), so
 * init() must have built mConfig before a test constructs one. A chooser is modal, so a test first
 * queues its answer with answerChooser() and then clicks the button that opens it. The window
 * tests store a list, construct the dialog, press buttons by object name and compare the shown
 * entries with the stored ones.
 */
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/analysis/gui/compilerremarkdetailswidget.h"
#include "profiler/analysis/gui/editbuilddirectoriesdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The run dialog's compiler remarks panel and the build directories window:
// the texts they give back, the histories they feed and the list they store.
class TestCompilerRemarkPanels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row of a test
    // that has a data table, so rows do not share a configuration object either.
    void init();
    void cleanup();
    void chosenDirectoriesJoin();
    void cancelledChooserChangesNothing();
    // The _data suffix ties this slot to excludedKinds(): it fills the table, and the test then
    // runs once per row.
    void excludedKinds_data();
    void excludedKinds();
    void excludedPasses_data();
    void excludedPasses();
    void setExcludedPassesEmpty();
    void moveButtonsFollowCurrentRow();
    void removingLastEntry();
    void editNeedsAChosenEntry_data();
    void editNeedsAChosenEntry();
    void movesKeepEnds();
    void escapeStoresList();
    void unchangedListRaisesNoNotice();
    void addAndDuplicate();

private:
    LUMConfig *lum() const { return mConfig->getLUMConfig(); }
    // Answers the next directory chooser with the directory, or cancels it.
    void answerChooser(const QString &directory);

    // Declared before mConfig, so that even without cleanup() the directory would be destroyed
    // after the configuration that has its paths in it.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void TestCompilerRemarkPanels::init()
{
    FileDialog::setAllFilesLocal(true);
    mDir = std::make_unique<QTemporaryDir>();
    // Both paths lie in the new temporary directory, so a run neither reads nor changes the
    // configuration of the user who starts the tests.
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system")),
                                          mDir->filePath(QStringLiteral("user")));
    // A and B are made on disk because the chooser tests pick them as existing directories. A
    // failed check in init() makes Qt Test skip the test function.
    QVERIFY(QDir(mDir->path()).mkpath(QStringLiteral("A")));
    QVERIFY(QDir(mDir->path()).mkpath(QStringLiteral("B")));
}

void TestCompilerRemarkPanels::cleanup()
{
    // The order matters: QTemporaryDir deletes its directory when destroyed, so the configuration
    // goes first, while its paths still exist.
    mConfig.reset();
    mDir.reset();
}

// Must be called before the click that opens the chooser, since that click does not return until
// the modal box has closed. An empty directory stands for a cancel. The lambda copies the string,
// because it runs after this function has returned and the caller's temporary may be gone.
void TestCompilerRemarkPanels::answerChooser(const QString &directory)
{
    answerNextModal<QFileDialog>(this, [directory](QFileDialog *box) {
        if (directory.isEmpty()) {
            box->reject();
            return;
        }
        chooseFileInDialog(box, directory);
        // QFileDialog declares accept() protected while QDialog has it public. The cast makes the
        // call compile, and as accept() is virtual, QFileDialog's own version still runs.
        static_cast<QDialog *>(box)->accept();
    });
}

// A second choice is appended after a colon and does not replace the first: "A" and then "B" give
// "A:B", with absolute paths. The history holds the joined text as one item, newest first, and
// value(0) yields an empty string on an empty history, so the comparison fails without an
// out-of-range access.
void TestCompilerRemarkPanels::chosenDirectoriesJoin()
{
    CompilerRemarkDetailsWidget panel;
    QCOMPARE(panel.objectName(), QStringLiteral("CompilerRemarkDetailsWidget"));
    QCOMPARE(panel.state(), DetailsWidget::Collapsed);
    auto *browse = panel.findChild<QPushButton *>(QStringLiteral("buildDirectoryBrowseButton"));
    const QString a = QDir(mDir->filePath(QStringLiteral("A"))).absolutePath();
    const QString b = QDir(mDir->filePath(QStringLiteral("B"))).absolutePath();
    answerChooser(a);
    browse->click();
    QCOMPARE(panel.buildDirectories(), a);
    answerChooser(b);
    browse->click();
    QCOMPARE(panel.buildDirectories(), a + QLatin1Char(':') + b);
    QCOMPARE(lum()->recentBuildDirectories().items().value(0), a + QLatin1Char(':') + b);
}

// Besides the kept text, the empty history shows that neither setBuildDirectories() nor reading
// the text back records anything.
void TestCompilerRemarkPanels::cancelledChooserChangesNothing()
{
    CompilerRemarkDetailsWidget panel;
    panel.setBuildDirectories(QStringLiteral("/x"));
    answerChooser(QString());
    panel.findChild<QPushButton *>(QStringLiteral("buildDirectoryBrowseButton"))->click();
    QCOMPARE(panel.buildDirectories(), QStringLiteral("/x"));
    QVERIFY(lum()->recentBuildDirectories().items().isEmpty());
}

void TestCompilerRemarkPanels::excludedKinds_data()
{
    QTest::addColumn<QVector<RemarkKind>>("kinds");
    QTest::addColumn<QStringList>("unchecked");
    QTest::newRow("none") << QVector<RemarkKind>() << QStringList();
    QTest::newRow("success") << QVector<RemarkKind> {RemarkKind::Success}
                             << QStringList {QStringLiteral("Success")};
    // The kinds are passed as Information, Failed but expected as Failed, Information: the result
    // follows the order of the boxes in the group, not that of the argument.
    QTest::newRow("failed and information")
        << QVector<RemarkKind> {RemarkKind::Information, RemarkKind::Failed}
        << QStringList {QStringLiteral("Failed"), QStringLiteral("Information")};
}

void TestCompilerRemarkPanels::excludedKinds()
{
    QFETCH(QVector<RemarkKind>, kinds);
    QFETCH(QStringList, unchecked);
    CompilerRemarkDetailsWidget panel;
    panel.setExcludedRemarkKinds(kinds);
    QStringList found;
    // The kind boxes, not the panel's own summary box.
    for (QCheckBox *box : panel.findChild<QGroupBox *>()->findChildren<QCheckBox *>()) {
        if (!box->isChecked())
            found << box->text();
    }
    QCOMPARE(found, unchecked);
    // excludedRemarks() returns kind labels and pass names in one set, so the labels of the
    // unchecked boxes are expected in it as they stand.
    QSet<QString> expected(unchecked.cbegin(), unchecked.cend());
    // The untouched pass text is empty, and splitting an empty text still gives one empty string,
    // which ends up in the set.
    expected.insert(QString());
    QCOMPARE(panel.excludedRemarks(), expected);
}

void TestCompilerRemarkPanels::excludedPasses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("passes");
    // The text is split at the commas and not trimmed, so "x, y" gives "x" and " y" with its
    // leading space.
    QTest::newRow("two") << QStringLiteral("x, y")
                         << QStringList {QStringLiteral("x"), QStringLiteral(" y")};
    QTest::newRow("empty") << QString() << QStringList {QString()};
    // "a,,a" splits into "a", an empty string and "a"; the set keeps two of the three.
    QTest::newRow("repeated") << QStringLiteral("a,,a")
                              << QStringList {QStringLiteral("a"), QString()};
}

void TestCompilerRemarkPanels::excludedPasses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, passes);
    CompilerRemarkDetailsWidget panel;
    // With no kind excluded, the set holds nothing but what comes from the pass text.
    panel.setExcludedRemarkKinds({});
    // The pass field has no name to search by here, so it is taken as the second combo box in
    // child order. Adding a combo box before it in the panel would shift this index.
    panel.findChildren<QComboBox *>().at(1)->setEditText(text);
    QCOMPARE(panel.excludedRemarks(), QSet<QString>(passes.cbegin(), passes.cend()));
    // Read after excludedRemarks() has been called. The history keeps the text whole, so "x, y" is
    // one item, and an empty text adds none.
    QCOMPARE(lum()->recentExcludedOptimisationPasses().items(),
             text.isEmpty() ? QStringList() : QStringList {text});
}

// An empty list has to clear the text left by the earlier call. The embed option is switched on
// and off again, since checking a single state could pass merely because it is the default.
void TestCompilerRemarkPanels::setExcludedPassesEmpty()
{
    CompilerRemarkDetailsWidget panel;
    panel.setExcludedPasses({QStringLiteral("gvn")});
    QCOMPARE(panel.findChildren<QComboBox *>().at(1)->currentText(), QStringLiteral("gvn"));
    panel.setExcludedPasses({});
    QCOMPARE(panel.findChildren<QComboBox *>().at(1)->currentText(), QString());
    panel.setEmbedRemarks(true);
    QVERIFY(panel.embedRemarks());
    panel.setEmbedRemarks(false);
    QVERIFY(!panel.embedRemarks());
}

namespace {

// The names must match the object names set in the dialog: findChild() returns null for a name it
// does not find.
QPushButton *button(const QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// Reads the list widget and not the configuration, so that a test can tell what the window shows
// from what has been stored.
QStringList entries(const QDialog &dialog)
{
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("buildDirectoriesListWidget"));
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Sends a real mouse click to the middle of the row, so the current row changes by the view's own
// handling. It goes to the viewport, where item views receive their mouse events. The row must
// exist, and the callers show the dialog first so that it has a layout to click in.
void clickRow(const QDialog &dialog, int row)
{
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("buildDirectoriesListWidget"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

} // namespace

void TestCompilerRemarkPanels::moveButtonsFollowCurrentRow()
{
    lum()->setBuildDirectories({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
    EditBuildDirectoriesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The last entry starts current.
    QVERIFY(button(dialog, "upButton")->isEnabled());
    QVERIFY(!button(dialog, "downButton")->isEnabled());
    clickRow(dialog, 0);
    QVERIFY(!button(dialog, "upButton")->isEnabled());
    QVERIFY(button(dialog, "downButton")->isEnabled());
    QVERIFY(button(dialog, "duplicateButton")->isEnabled());

    // A single entry is first and last at once, so both move buttons are off while removing stays
    // possible. The list is stored before the second dialog is constructed, which is when that
    // dialog picks it up.
    lum()->setBuildDirectories({QStringLiteral("/only")});
    EditBuildDirectoriesDialog single;
    single.show();
    QVERIFY(QTest::qWaitForWindowExposed(&single));
    clickRow(single, 0);
    QVERIFY(!button(single, "upButton")->isEnabled());
    QVERIFY(!button(single, "downButton")->isEnabled());
    QVERIFY(button(single, "removeButton")->isEnabled());
}

void TestCompilerRemarkPanels::removingLastEntry()
{
    lum()->setBuildDirectories({QStringLiteral("/only")});
    EditBuildDirectoriesDialog dialog;
    button(dialog, "removeButton")->click();
    QCOMPARE(entries(dialog), QStringList());
    for (const char *name :
         {"editButton", "duplicateButton", "removeButton", "upButton", "downButton"})
        QVERIFY2(!button(dialog, name)->isEnabled(), name);
    QVERIFY(button(dialog, "addButton")->isEnabled());
    // Nothing to remove, edit or move: nothing happens.
    button(dialog, "removeButton")->click();
    button(dialog, "upButton")->click();
    // QAbstractButton::click() does nothing on a disabled button, so no chooser opens and no
    // answer has to be queued.
    button(dialog, "editButton")->click();
    // Closing stores the empty list over the earlier "/only".
    button(dialog, "closeButton")->click();
    QCOMPARE(lum()->buildDirectories(), QStringList());
}

void TestCompilerRemarkPanels::editNeedsAChosenEntry_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty list") << QStringList() << 0 << false;
    QTest::newRow("last entry removed") << QStringList {"/only"} << 1 << false;
    QTest::newRow("an entry chosen") << QStringList {"/a", "/b"} << 0 << true;
    // Two entries less one removal leave one; clickRow() then picks row 0, and editing is expected
    // to be possible again.
    QTest::newRow("one left after a removal") << QStringList {"/a", "/b"} << 1 << true;
}

// Covers the edit and duplicate buttons, which need a current entry. If the removals empty the
// list, the row click is skipped because there is no row to hit.
void TestCompilerRemarkPanels::editNeedsAChosenEntry()
{
    QFETCH(QStringList, stored);
    QFETCH(int, removed);
    QFETCH(bool, enabled);
    lum()->setBuildDirectories(stored);
    EditBuildDirectoriesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int i = 0; i < removed; ++i)
        button(dialog, "removeButton")->click();
    // After a removal the user picks the next entry.
    if (removed > 0 && !entries(dialog).isEmpty())
        clickRow(dialog, 0);
    QCOMPARE(button(dialog, "editButton")->isEnabled(), enabled);
    QCOMPARE(button(dialog, "duplicateButton")->isEnabled(), enabled);
}

void TestCompilerRemarkPanels::movesKeepEnds()
{
    lum()->setBuildDirectories({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
    EditBuildDirectoriesDialog dialog;
    // "/c" is current: down keeps it last, up moves it above "/b".
    button(dialog, "downButton")->click();
    QCOMPARE(entries(dialog), (QStringList {"/a", "/b", "/c"}));
    button(dialog, "upButton")->click();
    QCOMPARE(entries(dialog), (QStringList {"/a", "/c", "/b"}));
    // The moved entry stays current, so the second press carries the same "/c" on from row 1 to
    // row 0.
    button(dialog, "upButton")->click();
    QCOMPARE(entries(dialog), (QStringList {"/c", "/a", "/b"}));
    QVERIFY(!button(dialog, "upButton")->isEnabled());
    // Stored only at the close.
    QCOMPARE(lum()->buildDirectories(), (QStringList {"/a", "/b", "/c"}));
    button(dialog, "closeButton")->click();
    QCOMPARE(lum()->buildDirectories(), (QStringList {"/c", "/a", "/b"}));
}

void TestCompilerRemarkPanels::escapeStoresList()
{
    lum()->setBuildDirectories({QStringLiteral("/a"), QStringLiteral("/b")});
    EditBuildDirectoriesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    button(dialog, "duplicateButton")->click();
    // In a plain QDialog Escape rejects. Here it has to count as a normal close: the result is
    // Accepted, and the list is stored and joined into one history item.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(lum()->buildDirectories(), (QStringList {"/a", "/b", "/b"}));
    QCOMPARE(lum()->recentBuildDirectories().items().value(0), QStringLiteral("/a:/b:/b"));
}

void TestCompilerRemarkPanels::unchangedListRaisesNoNotice()
{
    lum()->setBuildDirectories({QStringLiteral("/a"), QStringLiteral("/b")});
    // Created after the list has been stored, so that the notice from that call is not counted.
    QSignalSpy changed(lum(), &LUMConfig::lumConfigChanged);
    EditBuildDirectoriesDialog dialog;
    button(dialog, "closeButton")->click();
    QCOMPARE(changed.count(), 0);
    EditBuildDirectoriesDialog second;
    button(second, "removeButton")->click();
    button(second, "closeButton")->click();
    // The spy counts over both dialogs: 0 after the unchanged close, 1 after the close that
    // follows a removal.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), LUMConfig::PROFILER_USER_BUILD_CONFIG);
}

void TestCompilerRemarkPanels::addAndDuplicate()
{
    lum()->setBuildDirectories({QStringLiteral("/a")});
    EditBuildDirectoriesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString b = QDir(mDir->filePath(QStringLiteral("B"))).absolutePath();
    answerChooser(b);
    button(dialog, "addButton")->click();
    // The chosen directory goes to the end and becomes current, as the duplicate step below shows
    // by copying it and not "/a".
    QCOMPARE(entries(dialog), (QStringList {"/a", b}));
    answerChooser(QString());
    button(dialog, "editButton")->click();
    QCOMPARE(entries(dialog), (QStringList {"/a", b}));
    button(dialog, "duplicateButton")->click();
    QCOMPARE(entries(dialog), (QStringList {"/a", b, b}));
    // The copy at row 2 is now current. Had the original at row 1 stayed current, it could still
    // move down.
    QVERIFY(!button(dialog, "downButton")->isEnabled());
}

QTEST_MAIN(TestCompilerRemarkPanels)
#include "tst_compilerremarkpanels.moc"
