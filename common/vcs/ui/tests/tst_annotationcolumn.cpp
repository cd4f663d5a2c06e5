// The version-control column of the code editors: the delegate painted
// into images, its age texts and tooltips, and the controller attaching a
// real repository's annotation to a real editor.
#include "common/vcs/tests/vcstestsupport.h"
#include "vcsguitestsupport.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/vcs/ui/annotationcontroller.h"
#include "common/vcs/ui/annotationdelegate.h"
#include "common/vcs/ui/manager.h"
#include "common/vcs/vcsregistration.h"

#include "testing/inprocessportal.h"

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolTip>
#include <QtTest>

using namespace version_control;

namespace {

// The fixed "now" that the commit dates in this file are counted from, so no expected text or
// colour depends on the day the tests run.
const QDateTime kReference(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

// The least an editor needs to be opened with a manager here: it can copy itself and ignores jumps
// to identifiers.
class TestEditor : public CodeEditor
{
    Q_OBJECT

public:
    explicit TestEditor(Manager *vcs)
        : CodeEditor(nullptr, true, nullptr, "testEditor", false, vcs)
    {
    }
    CodeEditor *clone(QWidget *parent) override
    {
        // The copy is built with a null manager, so it is not tied to the one under test. The
        // constructor takes no parent, hence the separate setParent, after which a non-null parent
        // owns the copy.
        auto *copy = new TestEditor(nullptr);
        copy->setParent(parent);
        return copy;
    }

protected:
    void jumpToIdentifier(const QString &) override {}
};

// Lines 1 and 2 of the old revision, 3 of the new one, 4 not committed.
Info twoRevisions(const QString &newMessage = QStringLiteral("new"))
{
    Info info;
    info.revisions = {QStringLiteral("old"), QStringLiteral("new")};
    info.revisionDates.insert(QStringLiteral("old"), kReference.addDays(-100));
    info.revisionDates.insert(QStringLiteral("new"), kReference.addDays(-1));
    info.lineRevisions = {0, 0, 1, -1};
    info.earliestRevision = 0;
    info.latestRevision = 1;
    info.latestCommitMessage = newMessage;
    return info;
}

// Paints one cell of the column the way an editor would. The indexes are the rows that share the
// cell, so a list with several entries stands for several lines drawn as one.
QImage paintRow(const AnnotationDelegate &delegate, const QList<QModelIndex> &indexes)
{
    QImage image(200, 20, QImage::Format_ARGB32);
    // The image starts out transparent, so an alpha of 0 afterwards means that the delegate left
    // no visible fill at that pixel.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, indexes);
    return image;
}

// A corner away from the text.
QColor fill(const QImage &image)
{
    return image.pixelColor(image.width() - 1, image.height() - 1);
}

} // namespace

// Qt Test runs the slots in the order declared here, with cleanup after each test and each data
// row. The tests up to nothingWithoutModel need only a model and a delegate; the later ones open
// an editor on a repository made for that test.
class tst_AnnotationColumn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void ages_data();
    void ages();
    void colours();
    void singleCommitIsRed();
    void newRecordRepaintsCells();
    void notCommittedWinsInACell();
    void tooltips_data();
    void tooltips();
    void tooltipShowsMessageAsWritten_data();
    void tooltipShowsMessageAsWritten();
    void nothingWithoutModel();

    void columnShowsRepositoryAnnotation();
    void contextMenu();
    void droppedModelDetachesColumn();
    void followsManagerAndEdits();
    void bannerForMercurialWithChanges();

private:
    std::unique_ptr<TestEditor> openEditor(Manager *manager, const QString &path);
    bool makeGitRepo();

    // Declared before the configuration that keeps its files in it, so the directory is removed
    // last.
    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
    // Owned here although it is a plain pointer: created once, lent to the manager of each test,
    // deleted in cleanupTestCase.
    InProcessPortal *m_portal = nullptr;
    // The repository is built on the sandbox and must not outlive it.
    std::unique_ptr<vcstest::Sandbox> m_box;
    std::unique_ptr<vcstest::GitRepo> m_repo;
};

void tst_AnnotationColumn::initTestCase()
{
    version_control::registerImplClasses();
    // Makes the type known to the meta-object system, which a queued signal needs to carry an
    // Info.
    qRegisterMetaType<Info>();
    QVERIFY(m_dir.isValid());
    // System and user settings both live in the temporary directory, so a run neither reads nor
    // changes the settings of whoever starts it.
    m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system")),
                                           m_dir.filePath(QStringLiteral("user")));
    // Set before any manager exists: the repository tests expect the column to come up by itself
    // after opening a file, without touching the action first.
    m_config->setVersionControlInformationEnabled(true);
    m_portal = new InProcessPortal;
}

void tst_AnnotationColumn::cleanup()
{
    vcstest::takeBoxes();
    // The repository goes before the sandbox it was built on.
    m_repo.reset();
    m_box.reset();
}

void tst_AnnotationColumn::cleanupTestCase()
{
    // The window goes first, then the portal, then the configuration, which was created before the
    // portal.
    MainWindow::destroyWindow();
    delete m_portal;
    m_config.reset();
}

// Counts are rounded down, and the pairs of rows sit on both sides of a step: 59 days is still 1
// month and 60 days is 2, as months of 30 days give, while 400 days is 1 year and 730 days is 2.
// The singular is used for 1.
void tst_AnnotationColumn::ages_data()
{
    QTest::addColumn<QDateTime>("commit");
    QTest::addColumn<QString>("text");
    QTest::newRow("400 days") << kReference.addDays(-400) << "1 year ago";
    QTest::newRow("730 days") << kReference.addDays(-730) << "2 years ago";
    QTest::newRow("59 days") << kReference.addDays(-59) << "1 month ago";
    QTest::newRow("60 days") << kReference.addDays(-60) << "2 months ago";
    QTest::newRow("1 day") << kReference.addDays(-1) << "1 day ago";
    QTest::newRow("2 days") << kReference.addDays(-2) << "2 days ago";
    QTest::newRow("59 minutes") << kReference.addSecs(-59 * 60) << "<1 hour ago";
    QTest::newRow("61 minutes") << kReference.addSecs(-61 * 60) << "1 hour ago";
    QTest::newRow("2 hours") << kReference.addSecs(-2 * 3600) << "2 hours ago";
    // A commit dated after the reference time, as a wrong clock can produce, gives a negative
    // count.
    QTest::newRow("future day") << kReference.addDays(1) << "-1 day ago";
    // The calendar dates count, not the hours passed: from 23:00 on the 14th to 12:00 on the 15th
    // is only 13 hours by the clock fields, yet one day by date. The commit is in local time and
    // the reference in UTC, and the result must be the same in whatever time zone the test runs.
    QTest::newRow("local fields") << QDateTime(QDate(2026, 6, 14), QTime(23, 0), Qt::LocalTime)
                                  << "1 day ago";
}

void tst_AnnotationColumn::ages()
{
    QFETCH(QDateTime, commit);
    QFETCH(QString, text);
    AnnotationDelegate delegate;
    // A new delegate counts from the current time. This has to be checked before the reference is
    // replaced; the 60 seconds leave room for a slow machine.
    QVERIFY(qAbs(delegate.referenceTime().secsTo(QDateTime::currentDateTimeUtc())) < 60);
    delegate.setReferenceTime(kReference);
    QCOMPARE(delegate.ageText(commit), text);
    // Enough for a text such as "11 months ago", which has 13 characters. The width is the same
    // for each commit, so the column does not change size with its contents.
    QCOMPARE(delegate.numberOfCharactersWide(), 13);
}

void tst_AnnotationColumn::colours()
{
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(twoRevisions());
    AnnotationDelegate delegate;
    delegate.setItemModel(&model);
    // The oldest commit is fully transparent: only its text shows.
    QCOMPARE(fill(paintRow(delegate, {model.index(1)})).alpha(), 0);
    // Row 3 belongs to the latest commit, the other end of the scale: opaque red.
    QCOMPARE(fill(paintRow(delegate, {model.index(3)})), QColor(Qt::red));
    // Magenta lies outside the scale from old to new, so a line that is not committed cannot be
    // mistaken for a commit of some age.
    QCOMPARE(fill(paintRow(delegate, {model.index(4)})), QColor(255, 0, 255));
    // Row 0 stands for no line.
    QCOMPARE(fill(paintRow(delegate, {model.index(0)})).alpha(), 0);

    // Halfway in time: v = 0.5, w = 1/16.
    Info info = twoRevisions();
    // Appended at index 2, so the indexes 0 and 1 that mark the earliest and latest commit stay
    // right; the list need not be in order of time. The two ends are 99 days apart, and half of
    // that before "new" is 50.5 days before the reference.
    info.revisions.append(QStringLiteral("mid"));
    info.revisionDates.insert(QStringLiteral("mid"), kReference.addDays(-1).addSecs(
                                                          -qint64(99) * 86400 / 2));
    info.lineRevisions = {2};
    model.setInfo(info);
    const QColor mid = delegate.commitColour(1);
    // With w = 1/16, green and alpha are 255/16 = 15.9, cut to 15, and blue is 255 * 15/16 =
    // 239.06, cut to 239. Red has no share yet at the halfway point.
    QCOMPARE(mid.red(), 0);
    QCOMPARE(mid.green(), 15);
    QCOMPARE(mid.blue(), 239);
    QCOMPARE(mid.alpha(), 15);
}

// With one commit the earliest and the latest date are the same and the time span is zero, so
// there is nothing to scale by. The commit must then count as the latest, not as the oldest, which
// would be invisible.
void tst_AnnotationColumn::singleCommitIsRed()
{
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    Info info = twoRevisions();
    info.revisions = {QStringLiteral("only")};
    info.revisionDates = {{QStringLiteral("only"), kReference.addDays(-3)}};
    info.lineRevisions = {0, 0};
    // The record now has one revision; the index 1 taken over from twoRevisions would point past
    // the list.
    info.latestRevision = 0;
    model.setInfo(info);
    AnnotationDelegate delegate;
    delegate.setItemModel(&model);
    for (int row : {1, 2})
        QCOMPARE(fill(paintRow(delegate, {model.index(row)})), QColor(Qt::red));
}

void tst_AnnotationColumn::newRecordRepaintsCells()
{
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(twoRevisions());
    AnnotationDelegate delegate;
    delegate.setItemModel(&model);
    // Painting once first matters: the delegate has now worked out a colour for revision 0, and
    // the steps below check that it does not reuse it.
    QCOMPARE(fill(paintRow(delegate, {model.index(1)})).alpha(), 0);
    // Revision 0 is now the only and latest one: its rows turn red.
    Info info = twoRevisions();
    info.revisions = {QStringLiteral("new")};
    info.revisionDates.remove(QStringLiteral("old"));
    info.lineRevisions = {0, 0};
    info.earliestRevision = 0;
    info.latestRevision = 0;
    // Row 1 refers to revision 0 before and after this call, but that index now means another
    // commit. Colours remembered by index have to be dropped when the model gets a new record.
    model.setInfo(info);
    QCOMPARE(fill(paintRow(delegate, {model.index(1)})), QColor(Qt::red));
    // Another model of the same revisions paints its own colours.
    ItemModel other(QSharedPointer<CommitMessageCache>::create());
    // The same holds for a change of model: index 0 is "old" again here, so red left over from the
    // first model would show.
    other.setInfo(twoRevisions());
    delegate.setItemModel(&other);
    QCOMPARE(fill(paintRow(delegate, {other.index(1)})).alpha(), 0);
}

void tst_AnnotationColumn::notCommittedWinsInACell()
{
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(twoRevisions());
    AnnotationDelegate delegate;
    delegate.setItemModel(&model);
    // Rows 1 and 2 share the old commit, row 3 has the latest and row 4 is not committed.
    const QModelIndex old = model.index(1), recent = model.index(3), local = model.index(4);
    QCOMPARE(delegate.getMostRecentIndex({old, recent, old}), recent);
    // Rows of the same commit tie, and the first one in the list is returned.
    QCOMPARE(delegate.getMostRecentIndex({old, model.index(2)}), old);
    QCOMPARE(delegate.getMostRecentIndex({}), QModelIndex());
    // The uncommitted line is tried at both ends of the list, as the result must not depend on the
    // order of the lines in the cell.
    for (const QList<QModelIndex> &cell :
         {QList<QModelIndex>{local, old, recent}, QList<QModelIndex>{old, recent, local}}) {
        QCOMPARE(delegate.getMostRecentIndex(cell), local);
        QCOMPARE(fill(paintRow(delegate, cell)), QColor(255, 0, 255));
    }
    QCOMPARE(fill(paintRow(delegate, {old, recent})), QColor(Qt::red));
}

void tst_AnnotationColumn::tooltips_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("tooltip");
    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines << QString::number(i);
    QStringList first20 = lines.mid(0, 20);
    // A long message is cut after 20 lines, and nothing marks the cut.
    QTest::newRow("25 lines") << lines.join(QLatin1Char('\n')) << 3 << first20.join(QLatin1Char('\n'));
    // A line may have 120 characters. One with 121 keeps its first 117 and gets three dots, which
    // makes 120 again; the lines after it are kept. The next row shows that exactly 120 is left
    // alone.
    QTest::newRow("121 characters") << QString(121, QLatin1Char('x')) + QStringLiteral("\n\nend") << 3
                                    << QString(117, QLatin1Char('x')) + QStringLiteral("...\n\nend");
    QTest::newRow("120 characters") << QString(120, QLatin1Char('y')) << 3
                                    << QString(120, QLatin1Char('y'));
    QTest::newRow("row 0") << "m" << 0 << QString();
    QTest::newRow("not committed") << "m" << 4 << QString();
    // The record describes four lines, so row 5 has no commit to show.
    QTest::newRow("past the end") << "m" << 5 << QString();
    // Row 1 belongs to "old", whose message is not part of the record. The placeholder appears
    // instead of an empty tooltip.
    QTest::newRow("message not gathered") << "m" << 1 << "Loading...";
}

// The tooltip as its label shows it.
void tst_AnnotationColumn::tooltips()
{
    QFETCH(QString, message);
    QFETCH(int, row);
    QFETCH(QString, tooltip);
    // Each data row gets its own empty message cache; with a shared one, a message from an earlier
    // row could be found under the same revision name.
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(twoRevisions(message));
    AnnotationDelegate delegate;
    delegate.setItemModel(&model);
    QCOMPARE(vcstest::shownText(delegate.indexToolTipText(model.index(row, 0))), tooltip);
    // For a cell of several lines the tooltip is that of the most recent commit, here row 3, and
    // is shortened in the same way.
    if (row == 3)
        QCOMPARE(vcstest::shownText(
                     delegate.multipleIndexTooltipText({model.index(1), model.index(3)})),
                 tooltip);
}

// Messages with characters that a rich-text label would read as tags or entities. They must appear
// unchanged, with their line breaks and indentation, which rich text would otherwise collapse.
void tst_AnnotationColumn::tooltipShowsMessageAsWritten_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("tag") << "Add <table> support";
    QTest::newRow("bold tag") << "<b>bold</b> claim";
    QTest::newRow("ampersand") << "Fix a && b";
    QTest::newRow("entity") << "Show &lt; as is";
    QTest::newRow("line break") << "Add <p> tags\nand & more";
    QTest::newRow("indented") << "Title\n    indented <x>";
    QTest::newRow("blank line") << "Title\n\n<body>\n";
}

void tst_AnnotationColumn::tooltipShowsMessageAsWritten()
{
    QFETCH(QString, message);
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(twoRevisions(message));
    AnnotationDelegate delegate;
    delegate.setItemModel(&model);
    // Shown the way the editor's margin shows it.
    QWidget anchor;
    anchor.show();
    QToolTip::showText(anchor.mapToGlobal(QPoint(1, 1)), delegate.indexToolTipText(model.index(3)),
                       &anchor);
    QLabel *label = nullptr;
    // QToolTip gives no access to its label, so it is looked up among all widgets by the object
    // name Qt gives it. Hidden ones are passed over, as they do not show the current text.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            label = qobject_cast<QLabel *>(widget);
    }
    QVERIFY(label);
    // The label's own text format goes along, because it decides whether the text is read as plain
    // or as rich text.
    QCOMPARE(vcstest::shownText(label->text(), label->textFormat()), message);
    QToolTip::hideText();
}

void tst_AnnotationColumn::nothingWithoutModel()
{
    AnnotationDelegate delegate;
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    model.setInfo(twoRevisions());
    // The index is valid and its model has data, but the delegate was never given that model, and
    // it must not paint from the index alone.
    QCOMPARE(fill(paintRow(delegate, {model.index(3)})).alpha(), 0);
    QCOMPARE(delegate.indexToolTipText(model.index(3)), QString());
    {
        // The model dies at the end of this block while the delegate still refers to it. The
        // delegate has to notice, so that itemModel returns null and not a dangling pointer.
        auto dropped = std::make_unique<ItemModel>(QSharedPointer<CommitMessageCache>::create());
        dropped->setInfo(twoRevisions());
        delegate.setItemModel(dropped.get());
    }
    QCOMPARE(delegate.itemModel(), nullptr);
    QCOMPARE(fill(paintRow(delegate, {model.index(3)})).alpha(), 0);
}

bool tst_AnnotationColumn::makeGitRepo()
{
    m_box = std::make_unique<vcstest::Sandbox>();
    m_repo = std::make_unique<vcstest::GitRepo>(*m_box);
    return m_repo->init() && m_repo->write(QStringLiteral("a.c"), "one\ntwo\n")
        && m_repo->commitAll(QStringLiteral("first\nbody"),
                             QStringLiteral("2026-01-01T12:00:00+0000"))
        && m_repo->write(QStringLiteral("a.c"), "one\nTWO\nthree\n")
        && m_repo->commitAll(QStringLiteral("second"), QStringLiteral("2026-02-01T12:00:00+0000"));
}

// The caller owns the editor and must declare it after the manager, so that the editor is
// destroyed first.
std::unique_ptr<TestEditor> tst_AnnotationColumn::openEditor(Manager *manager,
                                                              const QString &path)
{
    auto editor = std::make_unique<TestEditor>(manager);
    // The unique_ptr deletes the editor. If closing deleted it as well, it would be deleted twice.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->open(path, path);
    return editor;
}

void tst_AnnotationColumn::columnShowsRepositoryAnnotation()
{
    VCS_REQUIRE("git", "git");
    QVERIFY(makeGitRepo());
    Manager manager(m_portal);
    const QString path = m_repo->path(QStringLiteral("a.c"));
    auto editor = openEditor(&manager, path);
    AnnotationController *controller = editor->annotationController();
    QVERIFY(controller);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    // The annotation is gathered in the background, so opening the file returns before the column
    // is there.
    QTRY_VERIFY_WITH_TIMEOUT(controller->isEnabled(), 20000);
    ItemModel *model = manager.getItemModel(path);
    QVERIFY(model);
    QCOMPARE(base->lineAnnotationModel(AnnotationController::AnnotationColumn), model);
    QCOMPARE(base->lineAnnotationDelegate(AnnotationController::AnnotationColumn),
             controller->delegate());
    // One character more than the 13 of the longest text, measured in the editor's own font.
    const int width = QFontMetrics(base->font()).horizontalAdvance(QString(14, QLatin1Char('0')));
    QCOMPARE(controller->annotationWidth(), width);
    QCOMPARE(base->lineAnnotationWidth(AnnotationController::AnnotationColumn), width);
    // Line n shows row n.
    QCOMPARE(base->lineAnnotationIndex(AnnotationController::AnnotationColumn, 2).row(), 2);
    QCOMPARE(model->getRevisionForRow(1) == model->getRevisionForRow(2), false);
    QTRY_VERIFY_WITH_TIMEOUT(model->hasCommitMessageForLine(1), 20000);
    QCOMPARE(vcstest::shownText(controller->delegate()->indexToolTipText(model->index(1))),
             model->getCommitMessageForRow(1));
    QVERIFY(model->getCommitMessageForRow(1).contains(QStringLiteral("first")));
    QVERIFY(model->getCommitMessageForRow(1).contains(QStringLiteral("body")));

    // The width follows the font after a zoom.
    QFont bigger = base->font();
    bigger.setPointSize(bigger.pointSize() * 2);
    base->setFont(bigger);
    // Setting the font alone is not the zoom; the signal is sent by hand in its place. The width
    // may follow later through the event loop, hence the wait instead of a direct comparison.
    emit base->requestFontZoom(1);
    const int zoomed = QFontMetrics(bigger).horizontalAdvance(QString(14, QLatin1Char('0')));
    QTRY_COMPARE_WITH_TIMEOUT(base->lineAnnotationWidth(AnnotationController::AnnotationColumn),
                              zoomed, 5000);
    // Renders the editor once with the live model and delegate; nothing is compared, the painting
    // only has to get through.
    base->grab();
}

void tst_AnnotationColumn::contextMenu()
{
    VCS_REQUIRE("git", "git");
    QVERIFY(makeGitRepo());
    // Line 4 is not committed.
    QVERIFY(m_repo->write(QStringLiteral("a.c"), "one\nTWO\nthree\nfour\n"));
    Manager manager(m_portal);
    const QString path = m_repo->path(QStringLiteral("a.c"));
    auto editor = openEditor(&manager, path);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    QTRY_VERIFY_WITH_TIMEOUT(editor->annotationController()->isEnabled(), 20000);
    ItemModel *model = manager.getItemModel(path);
    QTRY_VERIFY_WITH_TIMEOUT(model->hasCommitMessageForLine(1), 20000);
    QVERIFY(model->isRowNotCommitted(4));

    // Asks for the context menu as a click on the given column and line would, and returns the
    // texts of its entries. It also triggers the first entry, which must happen in here because
    // the menu ends with the call. The clipboard is emptied before that, so an earlier copy cannot
    // pass for a new one.
    const auto entries = [&](int column, int line) {
        QMenu menu;
        emit base->annotationContextMenuRequested(
            column, line, base->lineAnnotationIndex(AnnotationController::AnnotationColumn, line),
            &menu);
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << action->text();
        if (!menu.actions().isEmpty()) {
            QGuiApplication::clipboard()->clear();
            menu.actions().first()->trigger();
        }
        return texts;
    };
    QCOMPARE(entries(1, 1), QStringList{QStringLiteral("Copy commit message")});
    QCOMPARE(QGuiApplication::clipboard()->text(), model->getCommitMessageForRow(1));
    QVERIFY(model->getCommitMessageForRow(1).contains(QStringLiteral("first")));
    QCOMPARE(entries(2, 1), QStringList());
    QCOMPARE(entries(1, 4), QStringList());

    // A message not gathered yet offers nothing.
    Info info;
    info.revisions = {QStringLiteral("unknown")};
    info.revisionDates.insert(QStringLiteral("unknown"), kReference);
    info.lineRevisions = {0};
    info.earliestRevision = 0;
    // The record is replaced inside the model the editor already shows, so the column stays
    // attached and only the message is missing.
    model->setInfo(info);
    QVERIFY(!model->hasCommitMessageForLine(1));
    QCOMPARE(entries(1, 1), QStringList());

    // The model goes while the menu is open: copying copies nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QMenu menu;
    // Built directly, without the editor, so that the models can be dropped between opening the
    // menu and choosing the entry. The index held by the actions is stale after clearCaches, and
    // copy must leave the clipboard as it was.
    AnnotationContextActions actions(model->index(1), model, &menu);
    manager.clearCaches();
    actions.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void tst_AnnotationColumn::droppedModelDetachesColumn()
{
    VCS_REQUIRE("git", "git");
    QVERIFY(makeGitRepo());
    Manager manager(m_portal);
    const QString path = m_repo->path(QStringLiteral("a.c"));
    auto editor = openEditor(&manager, path);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    QTRY_VERIFY_WITH_TIMEOUT(editor->annotationController()->isEnabled(), 20000);
    // The models are dropped even though the same portal comes back; both calls are needed, in
    // this order, as in a real change.
    manager.onPortalAboutToChange();
    manager.onPortalChanged(m_portal);
    QVERIFY(!base->lineAnnotationModel(AnnotationController::AnnotationColumn));
    QVERIFY(!editor->annotationController()->isEnabled());
    // Resizing and rendering makes the editor paint after its model is gone, which would fail on a
    // pointer left behind in the column.
    editor->resize(400, 300);
    base->grab();
    // Switching on again fetches a new model.
    QVERIFY(editor->annotationController()->setEnabled(true));
    QTRY_VERIFY_WITH_TIMEOUT(editor->annotationController()->isEnabled(), 20000);
    QCOMPARE(base->lineAnnotationModel(AnnotationController::AnnotationColumn),
             manager.getItemModel(path));
}

void tst_AnnotationColumn::followsManagerAndEdits()
{
    VCS_REQUIRE("git", "git");
    QVERIFY(makeGitRepo());
    Manager manager(m_portal);
    const QString path = m_repo->path(QStringLiteral("a.c"));
    auto editor = openEditor(&manager, path);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    AnnotationController *controller = editor->annotationController();
    QTRY_VERIFY_WITH_TIMEOUT(controller->isEnabled(), 20000);
    manager.viewActions().first()->setChecked(false);
    QVERIFY(!controller->isEnabled());
    QVERIFY(!base->lineAnnotationModel(AnnotationController::AnnotationColumn));
    QVERIFY(!base->lineAnnotationDelegate(AnnotationController::AnnotationColumn));
    manager.viewActions().first()->setChecked(true);
    // No wait is needed here, unlike after opening: switching off only detached the column, and
    // the annotation gathered before can be shown again at once.
    QVERIFY(controller->isEnabled());
    // Edited text is no longer what was committed.
    QTest::keyClicks(base, QStringLiteral("x"));
    QVERIFY(!controller->isEnabled());
    // An explicit request is refused too while the text is edited, since the line numbers of the
    // annotation may no longer match.
    QVERIFY(!controller->setEnabled(true));
    QVERIFY(!base->lineAnnotationModel(AnnotationController::AnnotationColumn));
}

void tst_AnnotationColumn::bannerForMercurialWithChanges()
{
    VCS_REQUIRE("hg", "mercurial");
    m_box = std::make_unique<vcstest::Sandbox>();
    QVERIFY(m_box->run(QStringLiteral("hg"), {QStringLiteral("init"), QStringLiteral("repo")},
                       m_box->path()));
    // The canonical path has symbolic links resolved, which matters where the temporary directory
    // is reached through one.
    const QString repo = QFileInfo(m_box->path(QStringLiteral("repo"))).canonicalFilePath();
    QVERIFY(m_box->write(QStringLiteral("repo/a.c"), "one\n"));
    QVERIFY(m_box->run(QStringLiteral("hg"),
                       {QStringLiteral("commit"), QStringLiteral("-A"), QStringLiteral("-m"),
                        QStringLiteral("first"), QStringLiteral("-d"),
                        QStringLiteral("2026-01-01 12:00 +0000")},
                       repo));
    // Left uncommitted on purpose: for such a file the editor shows a banner instead of the
    // column.
    QVERIFY(m_box->write(QStringLiteral("repo/a.c"), "one\nchanged\n"));
    Manager manager(m_portal);
    auto editor = openEditor(&manager, repo + QStringLiteral("/a.c"));
    QVERIFY(editor->hasBanner(AnnotationController::CantShowUncommittedChangesBanner));
    QVERIFY(!editor->annotationController()->isEnabled());
    // The banner explains a missing column, so it goes as soon as the user no longer asks for one.
    manager.viewActions().first()->setChecked(false);
    QVERIFY(!editor->hasBanner(AnnotationController::CantShowUncommittedChangesBanner));
}

// Creates the QApplication that the widgets need. The include after it brings in the meta-object
// code of the Q_OBJECT classes, which are defined in this source file and not in a header.
QTEST_MAIN(tst_AnnotationColumn)
#include "tst_annotationcolumn.moc"
