// The find-in-files dialog against the real finder behind the in-process
// portal, over files in a temporary directory.
#include "common/editor/findinfilesdialog.h"
#include "common/editor/findinfilesmodel.h"

#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "testing/inprocessportal.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// An upper limit in milliseconds. The waits end as soon as their condition holds, so a high value
// costs time only when a test fails.
constexpr int timeout = 20000;

// Looks through all levels below the parent and gives null if the name or the type doesn't match.
// The object names in the dialog are thus part of what these tests rely on.
template<typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// The texts of a row of the results, joined by "|".
QString rowText(const QAbstractItemModel *model, int row)
{
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->index(row, column).data().toString();
    return texts.join(QLatin1Char('|'));
}

// Lists the rows in the order the model has them now, so it also shows the effect of sorting.
QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

// There are two ways to get results here. Tests of the search add files to the index, call
// search() and wait for searchFinished(). Tests of the list call addHit() directly and need no
// finder. In both cases hits are collected first and enter the model in batches, so a row count
// right after a hit may not include it yet.
class tst_FindInFilesDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void historyIsTheConfiguration();
    void searchPattern_data();
    void searchPattern();
    void wholeWordsSearch();
    void caseSensitivity_data();
    void caseSensitivity();
    void progress_data();
    void progress();
    void clickEmitsJumpTo_data();
    void clickEmitsJumpTo();
    void clickOnNothing();
    void textOrder_data();
    void textOrder();
    void sortByColumn_data();
    void sortByColumn();
    void hitsArriveSortedInBatches();
    void stopKeepsHits();
    void cancelWithEmptyField();
    void newStringRestarts();
    void resetDuringSearch();
    void closingStops();
    void emptyFieldDoesNothing();
    void startWithEmptyString();
    void invalidRegularExpression_data();
    void invalidRegularExpression();
    void unreadableAndBinaryFiles();
    void hugeLineIsShownCut();
    void columnsShowTheirTexts_data();
    void columnsShowTheirTexts();
    void help();
    void languageChangeKeepsState();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    // Types the text and presses the Search button.
    void search(const QString &text);

    // Files of earlier tests stay here, but they don't disturb: a search goes through the files in
    // the index, and each test starts with a new index.
    QTemporaryDir m_dir;
    // The dialog is given a plain pointer to the index, so the index is declared first and
    // outlives it.
    std::unique_ptr<ProjectFilesIndex> m_index;
    std::unique_ptr<FindInFilesDialog> m_dialog;
    // This pointer and the two below belong to the dialog and are set anew by init().
    QPushButton *m_button = nullptr;
    QComboBox *m_find = nullptr;
    FindInFilesModel *m_model = nullptr;
};

// Returns the path, or a null string if the file could not be written completely. An existing file
// of that name is replaced. The file is closed on return, so the finder can read it at once.
QString tst_FindInFilesDialog::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// The click is handled before this returns, so callers may check the state of the dialog right
// away. The same button cancels while a search is running, so call this only when none is.
void tst_FindInFilesDialog::search(const QString &text)
{
    m_find->setEditText(text);
    QTest::mouseClick(m_button, Qt::LeftButton);
}

void tst_FindInFilesDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Needed by the spy on headerDataChanged(), whose first argument has this type.
    qRegisterMetaType<Qt::Orientation>();
    // The source-code portal is the in-process one, which relays the
    // finder's signals to its proxy.
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
}

void tst_FindInFilesDialog::init()
{
    m_index = std::make_unique<ProjectFilesIndex>();
    m_dialog = std::make_unique<FindInFilesDialog>(m_index.get());
    m_button = child<QPushButton>(m_dialog.get(), "mSearchButton");
    m_find = child<QComboBox>(m_dialog.get(), "findString");
    m_model = m_dialog->resultsModel();
    // The tests use these pointers without checking them. If this fails, Qt Test skips the test
    // function.
    QVERIFY(m_button && m_find && m_model);
}

void tst_FindInFilesDialog::cleanup()
{
    // The dialog goes first, since it was built on the index.
    m_dialog.reset();
    m_index.reset();
}

// Checks the dialog as it is before any search: names, texts, buddies, and what is hidden.
void tst_FindInFilesDialog::form()
{
    FindInFilesDialog &dialog = *m_dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("FindInFilesDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Find In Files"));
    QCOMPARE(dialog.minimumSize(), QSize(500, 300));
    QVERIFY(dialog.isSizeGripEnabled());

    auto *label = child<QLabel>(&dialog, "TextLabel1");
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("&Find:"));
    // The cast gives both sides of the comparison the same type, which QCOMPARE needs.
    QCOMPARE(label->buddy(), static_cast<QWidget *>(m_find));
    QVERIFY(m_find->isEditable());
    // New strings go to the top and an equal one isn't entered twice, which gives a history with
    // the latest first.
    QCOMPARE(m_find->insertPolicy(), QComboBox::InsertAtTop);
    QVERIFY(!m_find->duplicatesEnabled());
    // An editable combo box completes what is typed by default, which would change the string to
    // search for.
    QVERIFY(!m_find->completer());

    QCOMPARE(m_button->text(), QStringLiteral("&Search"));
    QCOMPARE(m_button->minimumSize(), QSize(110, 30));
    QCOMPARE(m_button->maximumSize(), QSize(110, 30));
    QCOMPARE(child<QGroupBox>(&dialog, "ButtonGroup1")->title(), QStringLiteral("&Options"));
    const QList<QPair<const char *, QString>> boxes = {
        {"caseSensitive", QStringLiteral("C&ase sensitive")},
        {"regExp", QStringLiteral("&Regular Expression")},
        {"wholeWordsOnly", QStringLiteral("&Whole words only")},
    };
    for (const auto &box : boxes) {
        auto *check = child<QCheckBox>(&dialog, box.first);
        QVERIFY2(check, box.first);
        QCOMPARE(check->text(), box.second);
        QVERIFY(!check->isChecked());
    }

    auto *results = child<QTreeView>(&dialog, "results");
    QVERIFY(results);
    QCOMPARE(results->model(), static_cast<QAbstractItemModel *>(m_model));
    QVERIFY(!results->rootIsDecorated());
    QVERIFY(results->isSortingEnabled());
    // The list starts out sorted by name; hits are sorted in as they come.
    QCOMPARE(results->header()->sortIndicatorSection(), 0);
    QCOMPARE(results->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(child<QLabel>(&dialog, "TextLabel1_2")->buddy(), static_cast<QWidget *>(results));
    QStringList titles;
    for (int column = 0; column < m_model->columnCount(); ++column)
        titles << m_model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Name", "Line", "Line in file", "Directory"}));

    auto *progress = child<QProgressBar>(&dialog, "progressBar");
    // The dialog isn't shown here, so isVisible() would be false for every child. isHidden() tells
    // whether the bar itself was hidden.
    QVERIFY(progress->isHidden());
    QCOMPARE(progress->maximum(), 100);
    // An auto-default button can be pressed by the Enter key, which must not open the help while a
    // string is being entered.
    QVERIFY(!child<QPushButton>(&dialog, "helpPushButton")->autoDefault());
    QCOMPARE(child<QPushButton>(&dialog, "closePushButton")->text(), QStringLiteral("Close"));
    QVERIFY(child<QLabel>(&dialog, "errorLabel")->isHidden());
    QVERIFY(!dialog.isSearching());

    // The tester watches the signals and indexes of the model and fails the test on a
    // contradiction. It is a child of the model and goes with it.
    new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_model);
}

// Makes its own dialog, because the one from init() was built before this configuration existed.
void tst_FindInFilesDialog::historyIsTheConfiguration()
{
    QTemporaryDir configDir;
    KIVConfig config(configDir.filePath("system"), configDir.filePath("user"));
    config.getRecentlyUsedFindInFiles()->addItem(QStringLiteral("older"));
    config.getRecentlyUsedFindInFiles()->addItem(QStringLiteral("newer"));
    FindInFilesDialog dialog(m_index.get());
    auto *find = child<QComboBox>(&dialog, "findString");
    // The combo box works on the list of the configuration itself and not on a copy, so a string
    // entered in the dialog is remembered there.
    QCOMPARE(find->model(),
             static_cast<QAbstractItemModel *>(config.getRecentlyUsedFindInFiles()));
    QCOMPARE(find->itemText(0), QStringLiteral("newer"));
    QCOMPARE(find->itemText(1), QStringLiteral("older"));
}

// A whole-word search is turned into a regular expression, even for plain text. The plain "a.b" is
// escaped first, giving \b(a\.b)\b, so its dot matches just a dot. The group is needed for
// alternatives: without it "a|b" would become \ba|b\b, where each boundary applies to one side
// only.
void tst_FindInFilesDialog::searchPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("asRegular");
    QTest::newRow("plain") << "a.b" << false << false << "a.b" << false;
    QTest::newRow("regular") << "a.b" << true << false << "a.b" << true;
    QTest::newRow("whole words") << "a.b" << false << true << "\\b(a\\.b)\\b" << true;
    QTest::newRow("whole words, regular") << "a.b" << true << true << "\\b(a.b)\\b" << true;
}

void tst_FindInFilesDialog::searchPattern()
{
    QFETCH(QString, text);
    QFETCH(bool, regular);
    QFETCH(bool, wholeWords);
    QFETCH(QString, pattern);
    QFETCH(bool, asRegular);
    const auto result = FindInFilesDialog::searchPattern(text, regular, wholeWords);
    QCOMPARE(result.first, pattern);
    QCOMPARE(result.second, asRegular);
}

void tst_FindInFilesDialog::wholeWordsSearch()
{
    const QString path = writeFile("words.c", "axb = 1;\nx = a.b;\ny = a.bc;\nz = (a.b);\n");
    QVERIFY(!path.isEmpty());
    m_index->addFile(path, path);
    child<QCheckBox>(m_dialog.get(), "wholeWordsOnly")->setChecked(true);
    // The spy is set up before the search starts, so the signal can't be missed.
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    search(QStringLiteral("a.b"));
    // The search goes on in the event loop after the click, so the busy state can be checked here:
    // the button says "Cancel" and the bar is shown.
    QVERIFY(m_dialog->isSearching());
    QCOMPARE(m_button->text(), QStringLiteral("Cancel"));
    QVERIFY(!child<QProgressBar>(m_dialog.get(), "progressBar")->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeout);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(columnTexts(m_model, FindInFilesModel::LineColumn), (QStringList{"2", "4"}));
    // The row holds the bare file name, the line number, the matching line and the directory, in
    // that order.
    QCOMPARE(rowText(m_model, 0), "words.c|2|x = a.b;|" + m_dir.path());
    QVERIFY(!m_dialog->isSearching());
    QCOMPARE(m_button->text(), QStringLiteral("&Search"));
    QVERIFY(child<QProgressBar>(m_dialog.get(), "progressBar")->isHidden());
}

// Each kind of search, plain and regular, is run with and without the case option, since the
// option has to reach the finder in both forms.
void tst_FindInFilesDialog::caseSensitivity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("plain, any case") << "Needle" << false << false << QStringList{"1", "2"};
    QTest::newRow("plain, exact case") << "Needle" << false << true << QStringList{"2"};
    QTest::newRow("regular, any case") << "ne+dle" << true << false << QStringList{"1", "2"};
    QTest::newRow("regular, exact case") << "Ne+dle" << true << true << QStringList{"2"};
}

void tst_FindInFilesDialog::caseSensitivity()
{
    QFETCH(QString, text);
    QFETCH(bool, regular);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, lines);
    const QString path = writeFile("case.c", "needle\nNeedle\nother\n");
    m_index->addFile(path, path);
    child<QCheckBox>(m_dialog.get(), "regExp")->setChecked(regular);
    child<QCheckBox>(m_dialog.get(), "caseSensitive")->setChecked(caseSensitive);
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    search(text);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeout);
    // Sorted by line so that the expected lists don't depend on the order in which the hits came.
    m_model->sort(FindInFilesModel::LineColumn);
    QCOMPARE(columnTexts(m_model, FindInFilesModel::LineColumn), lines);
}

// The percentage is cut and not rounded: 2 of 3 is 66. The last three rows are values that make no
// sense as a share, such as a total of 0; they have to leave the bar as it was.
void tst_FindInFilesDialog::progress_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("shown");
    QTest::newRow("1 of 3") << 1 << 3 << 33;
    QTest::newRow("2 of 3") << 2 << 3 << 66;
    QTest::newRow("3 of 3") << 3 << 3 << 100;
    QTest::newRow("no files") << 0 << 0 << 50;
    QTest::newRow("more done than there are") << 7 << 3 << 50;
    QTest::newRow("negative") << -1 << 3 << 50;
}

void tst_FindInFilesDialog::progress()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, shown);
    auto *bar = child<QProgressBar>(m_dialog.get(), "progressBar");
    // Puts the bar at a known 50 first, which is what the ignored values must leave behind.
    m_dialog->setProgress(1, 2);
    QCOMPARE(bar->value(), 50);
    m_dialog->setProgress(done, total);
    QCOMPARE(bar->value(), shown);
}

// The list shows name and directory in separate columns, but the signal has to carry the path
// exactly as it came in. The root directory and a path with no directory are the cases where
// joining the two could add or lose a slash.
void tst_FindInFilesDialog::clickEmitsJumpTo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("line");
    QTest::newRow("file in a directory") << "/src/main.c" << 12;
    QTest::newRow("file in the root") << "/main.c" << 3;
    QTest::newRow("relative path") << "main.c" << 1;
}

void tst_FindInFilesDialog::clickEmitsJumpTo()
{
    QFETCH(QString, path);
    QFETCH(int, line);
    // The rows have a place to click on only once the view is laid out, so the dialog is shown
    // first.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    m_dialog->addHit(path, line, QStringLiteral("int main() {"));
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), 1, timeout);
    auto *results = child<QTreeView>(m_dialog.get(), "results");
    QSignalSpy jumps(m_dialog.get(), &FindInFilesDialog::jumpTo);
    // Any column of the row will do.
    for (int column : {FindInFilesModel::TextColumn, FindInFilesModel::NameColumn}) {
        // The rectangle is in the coordinates of the viewport, which is also the widget that gets
        // the clicks of an item view.
        const QRect rect = results->visualRect(m_model->index(0, column));
        QVERIFY(rect.isValid());
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QCOMPARE(jumps.count(), 2);
    for (const QList<QVariant> &jump : jumps) {
        QCOMPARE(jump.at(0).toString(), path);
        QCOMPARE(jump.at(1).toInt(), line);
    }
}

// An invalid index belongs to no row, so there is no place to jump to.
void tst_FindInFilesDialog::clickOnNothing()
{
    QSignalSpy jumps(m_dialog.get(), &FindInFilesDialog::jumpTo);
    m_dialog->clicked(QModelIndex());
    QVERIFY(jumps.isEmpty());
}

// If at least one side is a number, the two are compared as numbers and a text counts as 0: "abc"
// comes before "5" but not before "0", and "-3" comes before "abc". Two texts are compared by
// their characters, so "b10" comes before "b9" and "Z" before "a". The long rows check that length
// doesn't matter: thirty zeros and a 7 are still 7.
void tst_FindInFilesDialog::textOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    QTest::newRow("numbers") << "9" << "10" << true;
    QTest::newRow("numbers, reversed") << "10" << "9" << false;
    QTest::newRow("texts") << "b10" << "b9" << true;
    QTest::newRow("case counts") << "Z" << "a" << true;
    QTest::newRow("text counts as 0") << "abc" << "5" << true;
    QTest::newRow("text against 0") << "abc" << "0" << false;
    QTest::newRow("negative number") << "-3" << "abc" << true;
    QTest::newRow("long text") << QString(100, QLatin1Char('z')) << "1" << true;
    QTest::newRow("long number") << QString(30, QLatin1Char('0')) + "7" << "3" << false;
}

void tst_FindInFilesDialog::textOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(FindInFilesModel::textLessThan(a, b), less);
}

// Lines sort by value, so 9 comes before 10, which a comparison as text would turn around. Names
// sort with their case, so "B.c" comes before "a.c".
void tst_FindInFilesDialog::sortByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("line") << int(FindInFilesModel::LineColumn) << int(Qt::AscendingOrder)
                          << QStringList{"1", "9", "10", "12"};
    QTest::newRow("line, descending") << int(FindInFilesModel::LineColumn)
                                      << int(Qt::DescendingOrder)
                                      << QStringList{"12", "10", "9", "1"};
    QTest::newRow("name") << int(FindInFilesModel::NameColumn) << int(Qt::AscendingOrder)
                          << QStringList{"B.c", "a.c", "a.c", "b.c"};
    QTest::newRow("directory") << int(FindInFilesModel::DirectoryColumn)
                               << int(Qt::AscendingOrder)
                               << QStringList{"/src", "/src", "/src", "/z"};
}

void tst_FindInFilesDialog::sortByColumn()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    // Lives on the stack and is therefore gone before cleanup() deletes the model.
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_dialog->addHit(QStringLiteral("/src/b.c"), 10, QStringLiteral("x"));
    m_dialog->addHit(QStringLiteral("/src/a.c"), 9, QStringLiteral("y"));
    m_dialog->addHit(QStringLiteral("/z/B.c"), 12, QStringLiteral("z"));
    m_dialog->addHit(QStringLiteral("/src/a.c"), 1, QStringLiteral("w"));
    // All four hits must have entered the model before the sort, so that it is the sort and not
    // the insertion that is tested.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), 4, timeout);
    // Through the header, as the user sorts.
    auto *results = child<QTreeView>(m_dialog.get(), "results");
    // Goes through the view, which updates the sort indicator and has the model sort itself.
    results->sortByColumn(column, Qt::SortOrder(order));
    QCOMPARE(columnTexts(m_model, column), expected);
}

void tst_FindInFilesDialog::hitsArriveSortedInBatches()
{
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // From here on, hits have to be placed by their line number.
    m_model->sort(FindInFilesModel::LineColumn);
    auto *results = child<QTreeView>(m_dialog.get(), "results");
    // A selected row follows its hit when a later batch sorts in before it.
    m_dialog->addHit(QStringLiteral("/src/a.c"), 50, QStringLiteral("fifty"));
    m_dialog->addHit(QStringLiteral("/src/a.c"), 20, QStringLiteral("twenty"));
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), 2, timeout);
    // Sorted by line, the two hits are 20 and 50, so row 1 is the one with the text "fifty".
    results->setCurrentIndex(m_model->index(1, 0));
    QCOMPARE(m_model->lineText(1), QStringLiteral("fifty"));
    for (int line : {40, 10, 60, 30})
        m_dialog->addHit(QStringLiteral("/src/b.c"), line, QString::number(line));
    // The four hits are waiting and the rows haven't changed; one insertion per hit would be slow
    // for a search with many of them.
    QCOMPARE(m_model->rowCount(), 2); // not one by one
    QCOMPARE(m_model->pendingHits(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), 6, timeout);
    QCOMPARE(columnTexts(m_model, FindInFilesModel::LineColumn),
             (QStringList{"10", "20", "30", "40", "50", "60"}));
    // The new hits 10, 30 and 40 come before 50, which moves from row 1 to row 4. The current
    // index has to move with it.
    QCOMPARE(results->currentIndex().row(), 4);
    // Equal keys keep the order they arrived in.
    m_model->sort(FindInFilesModel::NameColumn);
    // The sort keeps the order that rows with equal names had before it, which was the order by
    // line: 20 and 50 for a.c, then 10, 30, 40 and 60 for b.c. The current hit, 50, is therefore
    // in row 1.
    QCOMPARE(columnTexts(m_model, FindInFilesModel::LineColumn),
             (QStringList{"20", "50", "10", "30", "40", "60"}));
    QCOMPARE(results->currentIndex().row(), 1);
}

// Cancelling ends the search but keeps what was found so far, including hits that haven't been
// shown yet.
void tst_FindInFilesDialog::stopKeepsHits()
{
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << writeFile(QStringLiteral("stop%1.c").arg(i), "needle\n");
    for (const QString &file : files)
        m_index->addFile(file, file);
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    QSignalSpy cancelled(m_dialog.get(), &FindInFilesDialog::cancelFind);
    search(QStringLiteral("needle"));
    QVERIFY(m_dialog->isSearching());
    // The finder searches the first file as it starts, the others later.
    const int found = m_model->rowCount() + m_model->pendingHits();
    // Counts rows and waiting hits together, because the hits of the first file may still be
    // waiting for their batch.
    QVERIFY(found > 0);
    QTest::mouseClick(m_button, Qt::LeftButton);
    // A cancelled search is reported by cancelFind(); searchFinished() is left to a search that
    // ran to its end, as the last check shows.
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!m_dialog->isSearching());
    QCOMPARE(m_button->text(), QStringLiteral("&Search"));
    QVERIFY(child<QProgressBar>(m_dialog.get(), "progressBar")->isHidden());
    // The waiting hits were moved into the model by the cancel, so the rows alone now make up the
    // whole number.
    QCOMPARE(m_model->rowCount(), found);
    // Nothing more arrives from the stopped finder.
    QTest::qWait(200);
    QCOMPARE(m_model->rowCount(), found);
    QVERIFY(finished.isEmpty());
}

void tst_FindInFilesDialog::cancelWithEmptyField()
{
    const QString path = writeFile("cancel.c", "needle\n");
    m_index->addFile(path, path);
    // With a second file the search isn't over yet when the first click returns, so there is
    // something to cancel.
    m_index->addFile(path + ".other", writeFile("cancel2.c", "needle\n"));
    search(QStringLiteral("needle"));
    QVERIFY(m_dialog->isSearching());
    // "Cancel" cancels, whatever the field holds by now.
    m_find->setEditText(QString());
    QTest::mouseClick(m_button, Qt::LeftButton);
    QVERIFY(!m_dialog->isSearching());
    QCOMPARE(m_button->text(), QStringLiteral("&Search"));
}

// Starting with a new string while a search is running replaces that search. Each file contains
// both words, so a hit left over from the first search would appear as "needle" in the list.
void tst_FindInFilesDialog::newStringRestarts()
{
    for (int i = 0; i < 3; ++i) {
        const QString file = writeFile(QStringLiteral("restart%1.c").arg(i), "needle\nhaystack\n");
        m_index->addFile(file, file);
    }
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    search(QStringLiteral("needle"));
    QVERIFY(m_dialog->isSearching());
    m_dialog->startSearchForString(QStringLiteral("haystack"));
    // The dialog was not shown before; starting a search from outside also opens it.
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->isSearching());
    QCOMPARE(m_find->currentText(), QStringLiteral("haystack"));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeout);
    // Leaves time for a late signal from the replaced search, which must not be reported as a
    // second end.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(columnTexts(m_model, FindInFilesModel::TextColumn),
             (QStringList{"haystack", "haystack", "haystack"}));
}

// Clearing the results doesn't stop the search; hits found afterwards still arrive.
void tst_FindInFilesDialog::resetDuringSearch()
{
    for (int i = 0; i < 3; ++i) {
        const QString file = writeFile(QStringLiteral("reset%1.c").arg(i), "needle\n");
        m_index->addFile(file, file);
    }
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    search(QStringLiteral("needle"));
    QVERIFY(m_model->rowCount() + m_model->pendingHits() > 0);
    // The waiting hits count too, and reset() has to drop both kinds.
    const int before = m_model->rowCount() + m_model->pendingHits();
    m_dialog->reset();
    QCOMPARE(m_model->rowCount() + m_model->pendingHits(), 0);
    QVERIFY(m_dialog->isSearching());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeout);
    // Each of the three files has one hit. If one was found before the reset, two are left to
    // come.
    QCOMPARE(m_model->rowCount(), 3 - before);
}

// Closing the dialog has to act like a cancel, so that no finder goes on working for a window
// nobody sees.
void tst_FindInFilesDialog::closingStops()
{
    for (int i = 0; i < 3; ++i) {
        const QString file = writeFile(QStringLiteral("close%1.c").arg(i), "needle\n");
        m_index->addFile(file, file);
    }
    m_dialog->show();
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    QSignalSpy cancelled(m_dialog.get(), &FindInFilesDialog::cancelFind);
    search(QStringLiteral("needle"));
    QVERIFY(m_dialog->isSearching());
    QTest::mouseClick(child<QPushButton>(m_dialog.get(), "closePushButton"), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!m_dialog->isSearching());
    QCOMPARE(cancelled.count(), 1);
    // Gives the event loop a chance to deliver an end that must not come.
    QTest::qWait(100);
    QVERIFY(finished.isEmpty());
}

// An empty string starts nothing, and since no search was running, no cancel is reported either.
// While a search runs, the button works even with an empty field, as cancelWithEmptyField()
// checks.
void tst_FindInFilesDialog::emptyFieldDoesNothing()
{
    QSignalSpy cancelled(m_dialog.get(), &FindInFilesDialog::cancelFind);
    search(QString());
    QVERIFY(!m_dialog->isSearching());
    QCOMPARE(m_button->text(), QStringLiteral("&Search"));
    QVERIFY(cancelled.isEmpty());
}

// Opens the dialog ready for typing: the field is emptied and no search starts. The empty string
// must not get into the history, which keeps its one entry.
void tst_FindInFilesDialog::startWithEmptyString()
{
    m_find->addItem(QStringLiteral("earlier"));
    m_find->setEditText(QStringLiteral("typed"));
    m_dialog->startSearchForString(QString());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->isSearching());
    QCOMPARE(m_find->currentText(), QString());
    QCOMPARE(m_find->count(), 1);
    QCOMPARE(m_find->itemText(0), QStringLiteral("earlier"));
}

// The expression has to be checked as typed and not in its whole-word form. Wrapped, "a)(" becomes
// \b(a)()\b, which has two proper groups and would be accepted.
void tst_FindInFilesDialog::invalidRegularExpression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWords");
    QTest::newRow("unbalanced") << "a(b" << false;
    // Wrapped in word boundaries it would compile, but not as typed.
    QTest::newRow("whole words") << "a)(" << true;
    QTest::newRow("trailing backslash") << "ab\\" << false;
}

void tst_FindInFilesDialog::invalidRegularExpression()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeWords);
    const QString path = writeFile("regex.c", "a(b\n");
    m_index->addFile(path, path);
    // A hit from before shows that a search which can't start leaves the old results in place.
    m_dialog->addHit(QStringLiteral("/earlier.c"), 1, QStringLiteral("kept"));
    child<QCheckBox>(m_dialog.get(), "regExp")->setChecked(true);
    child<QCheckBox>(m_dialog.get(), "wholeWordsOnly")->setChecked(wholeWords);
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    search(text);
    auto *error = child<QLabel>(m_dialog.get(), "errorLabel");
    QVERIFY(!error->isHidden());
    QVERIFY2(error->text().startsWith(QStringLiteral("Invalid regular expression: ")),
             qPrintable(error->text()));
    QVERIFY(!m_dialog->isSearching());
    QCOMPARE(m_button->text(), QStringLiteral("&Search"));
    QVERIFY(child<QProgressBar>(m_dialog.get(), "progressBar")->isHidden());
    // Long enough for the hit to enter the model and for a wrongly started search to end.
    QTest::qWait(100);
    QVERIFY(finished.isEmpty());
    QCOMPARE(m_model->rowCount(), 1);

    // A valid expression searches and takes the message away.
    search(QStringLiteral("a\\(b"));
    // The message goes away when the search starts and not only when it ends.
    QVERIFY(error->isHidden());
    // The spy was still empty above, so this waits for the end of the valid search.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeout);
}

// Files that can't be read must neither stop the search nor show up in the list, and binary
// content is searched like any other.
void tst_FindInFilesDialog::unreadableAndBinaryFiles()
{
    QByteArray binary;
    // Since 37 is odd, the products run through all 256 byte values before they repeat, so the
    // content has zero bytes and line ends as well as bytes that aren't valid text.
    for (int i = 0; i < 4096; ++i)
        binary.append(char(i * 37 % 256));
    binary.insert(100, "needle");
    // The length is given because the text begins with a zero byte, which would otherwise end it
    // at once. It is 1 + 6 + 1 = 8 bytes.
    binary.insert(3000, QByteArray("\0needle\0", 8));
    const QString binaryPath = writeFile("binary.o", binary);
    const QString text = writeFile("text.c", "needle\n");
    const QString directory = m_dir.filePath("subdir");
    QVERIFY(QDir().mkpath(directory));
    const QString vanished = m_dir.filePath("vanished.c");
    // The readable text file comes last, so it is found only if the search gets past the others.
    for (const QString &path : {binaryPath, directory, vanished, text})
        m_index->addFile(path, path);
    QSignalSpy finished(m_dialog.get(), &FindInFilesDialog::searchFinished);
    search(QStringLiteral("needle"));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeout);
    const QStringList names = columnTexts(m_model, FindInFilesModel::NameColumn);
    QVERIFY2(names.contains(QStringLiteral("text.c")), qPrintable(names.join(',')));
    QVERIFY2(names.contains(QStringLiteral("binary.o")), qPrintable(names.join(',')));
    QVERIFY(!names.contains(QStringLiteral("vanished.c")));
    QVERIFY(!names.contains(QStringLiteral("subdir")));
}

// The directory column needs more room in the second row than in the first. In the third the path
// is longer still, but a width chosen by the user has precedence.
void tst_FindInFilesDialog::columnsShowTheirTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("userSized");
    QTest::newRow("short directory") << "/src/f_linear.f90" << false;
    QTest::newRow("long directory") << "/home/user/projects/solver/src/f_linear.f90" << false;
    // A column the user sized keeps its width.
    QTest::newRow("sized by the user")
        << "/home/user/projects/solver/src/physics/boundary/f_linear.f90" << true;
}

void tst_FindInFilesDialog::columnsShowTheirTexts()
{
    QFETCH(QString, path);
    QFETCH(bool, userSized);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    auto *results = child<QTreeView>(m_dialog.get(), "results");
    QHeaderView *header = results->header();
    // The width before any hit is the measure for the checks below: the column of matching lines
    // may shrink from it but not grow.
    const int usual = header->sectionSize(FindInFilesModel::TextColumn);
    // Resizing a section by code stands in for dragging it with the mouse; the 20 extra pixels
    // make the width differ from the usual one.
    if (userSized)
        header->resizeSection(FindInFilesModel::TextColumn, usual + 20);
    m_dialog->addHit(path, 13, QStringLiteral("      iarr2d(i, j) = 10 * i + j"));
    // Called directly to end a search that never ran. It moves the waiting hit into the model, so
    // the row is there without a wait.
    m_dialog->finished(1, 1, 1);
    QCOMPARE(m_model->rowCount(), 1);
    // Painting the view into a pixmap makes it carry out any layout it has put off, so the widths
    // below are the final ones.
    results->grab();

    if (userSized) {
        QCOMPARE(header->sectionSize(FindInFilesModel::TextColumn), usual + 20);
        return;
    }
    // No header cut, each column as wide as its row, and nothing to scroll.
    auto *view = static_cast<QAbstractItemView *>(results);
    for (int column = 0; column < FindInFilesModel::ColumnCount; ++column) {
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(m_model->headerData(column, Qt::Horizontal).toString()));
        // Asked through the base class, because QTreeView declares this function as protected.
        QVERIFY2(header->sectionSize(column) >= view->sizeHintForColumn(column),
                 qPrintable(m_model->headerData(column, Qt::Horizontal).toString()));
    }
    // All columns together must fit, so that no horizontal scroll bar is needed.
    QVERIFY(header->length() <= results->viewport()->width());
    QVERIFY(!results->horizontalScrollBar()->isVisible());
    // The matching lines give up room, and never take more than usual.
    QVERIFY(header->sectionSize(FindInFilesModel::TextColumn) <= usual);
}

// A very long line, as in generated files, is cut for display only. The list shows the first
// MaxShownLineLength characters and one ellipsis character, while lineText() still gives the whole
// line.
void tst_FindInFilesDialog::hugeLineIsShownCut()
{
    const QString line = QString(2 * FindInFilesModel::MaxShownLineLength, QLatin1Char('x'));
    m_dialog->addHit(QStringLiteral("/src/min.js"), 1, line);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), 1, timeout);
    const QString shown = m_model->index(0, FindInFilesModel::TextColumn).data().toString();
    QCOMPARE(shown, line.left(FindInFilesModel::MaxShownLineLength) + QChar(0x2026));
    QCOMPARE(m_model->lineText(0), line);
    // A line of exactly the maximum length is not cut and gets no ellipsis.
    const QString fits = QString(FindInFilesModel::MaxShownLineLength, QLatin1Char('y'));
    m_dialog->addHit(QStringLiteral("/src/min.js"), 2, fits);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->rowCount(), 2, timeout);
    // Both hits have the same file name, and the list is sorted by name, so the second one stays
    // in row 1.
    QCOMPARE(m_model->index(1, FindInFilesModel::TextColumn).data().toString(), fits);
}

void tst_FindInFilesDialog::help()
{
    QSignalSpy help(m_dialog.get(), &FindInFilesDialog::launchAssistant);
    QTest::mouseClick(child<QPushButton>(m_dialog.get(), "helpPushButton"), Qt::LeftButton);
    QCOMPARE(help.count(), 1);
    // The signal names the help page together with the anchor of its section; the two literals
    // form one string.
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/source_code/find_files_or_functions.html"
                            "#find-code-or-variables-in-files"));
}

void tst_FindInFilesDialog::languageChangeKeepsState()
{
    const QString path = writeFile("language.c", "needle\n");
    m_index->addFile(path, path);
    // The second file keeps the search going until after the event below.
    m_index->addFile(path + ".2", writeFile("language2.c", "needle\n"));
    QSignalSpy headers(m_model, &QAbstractItemModel::headerDataChanged);
    search(QStringLiteral("needle"));
    QVERIFY(m_dialog->isSearching());
    QEvent change(QEvent::LanguageChange);
    // Delivered directly, so the texts are already set again when this returns.
    QCoreApplication::sendEvent(m_dialog.get(), &change);
    // Setting the texts anew has to respect the running search: the button must go on saying
    // "Cancel" and not fall back to "Search".
    QCOMPARE(m_button->text(), QStringLiteral("Cancel"));
    // The model reports all its titles with a single signal, not one per column.
    QCOMPARE(headers.count(), 1);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Find In Files"));
}

// Sets up an application object with an event loop, which both the widgets and the search in the
// background need.
QTEST_MAIN(tst_FindInFilesDialog)
#include "tst_findinfilesdialog.moc"
