/*
 * Drives a LUMCodeEditor on a small C source in a temporary directory and checks its margin
 * columns, line colours, folds, banners, context menu and jumps. Generated profiles are wrapped in
 * a ProfilerDataSelection and handed to the editor through profilerDataChanged, while compiler
 * remarks come in through compilerRemarksReady. One configuration and one source file serve the
 * whole run, but the host with its file index is made anew for each test and data row. Expected
 * values lean on the line numbers of the source text, so that text, the index entries and the
 * generated stacks have to change together.
 */
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editorhost.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/vcs/itemmodel.h"
#include "common/vcs/ui/annotationcontroller.h"
#include "profiler/profile/optimisationremarksfilecache.h"
#include "profiler/profile/optimisationremarksmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumcodeeditor.h"
#include "profiler/views/lumeditorhost.h"
#include "profiler/views/model/fileprofilemodel.h"
#include "testing/compilerremarks/fakecompilerremarkstask.h"
#include "testing/profilegenerator.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// The profiler's main-window logic as far as the source view asks it: the
// index, the words, and the jumps it is asked for.
class ProfilerHost : public EditorHost, public LUMEditorHost
{
    Q_OBJECT
    Q_INTERFACES(LUMEditorHost)

public:
    // Empty after construction; init() fills it before a test body runs.
    ProjectFilesIndex index;
    LUMNomenclature nomenclature;
    QStringList jumps;

    // The interface asks for a non-const pointer from a const method, hence the cast. The host
    // keeps ownership, so an editor or selection using the pointer must be gone before cleanup()
    // drops the host.
    ProjectFilesIndex *getFileIndex() const override
    {
        return const_cast<ProjectFilesIndex *>(&index);
    }
    // Editors in these tests run without a manager.
    EditorManager *getEditorManager() const override { return nullptr; }
    bool isEditingAllowed() const override { return true; }
    void registerEditor(CodeEditor *) override {}
    // Q_INTERFACES above lets a qobject_cast reach this second base class from a plain QObject
    // pointer. Ownership stays with the host, as for the index.
    LUMNomenclature *lumNomenclature() const override
    {
        return const_cast<LUMNomenclature *>(&nomenclature);
    }

    void displayFile(const QString &, const QString &, bool) override {}
    void jumpTo(const QString &path, int line, int column, bool) override
    {
        jumps << QStringLiteral("%1:%2:%3").arg(path).arg(line).arg(column);
    }
    void jumpTo(const QString &) override {}
    void jumpTo(const QString &, int) override {}
    void addMissingFile(QString) override {}
    void showEditorOptions() override {}
    void updateFakeVimCommandBuffer(QString, int) override {}
    void findInFiles(QString) override {}
    void launchAssistant(QString) override {}
    void updateDocs() override {}
};

// Remarks loaded by the test double of the report readers.
class FakeLoadingModel : public OptimisationRemarksModel
{
public:
    // The task name is an inherited member, so it can only be set in the body, after the base
    // constructor has run. The fake task must be registered before a load starts, which
    // initTestCase() sees to.
    FakeLoadingModel(QObject *parent, const QString &debugPath)
        : OptimisationRemarksModel(parent, debugPath)
    {
        mLoadTaskName = QStringLiteral("FakeCompilerRemarksTask");
    }
};

// Two blocks: one that runs, one that never does.
const char *const solverSource = "int solve(int n)\n"
                                 "{\n"
                                 "    if (n > 0) {\n"
                                 "        n = n * 2;\n"
                                 "    }\n"
                                 "    return n;\n"
                                 "}\n"
                                 "void solver_init(void)\n"
                                 "{\n"
                                 "    if (never) {\n"
                                 "        idle();\n"
                                 "    }\n"
                                 "}\n";

PositionMetricTable speTable(const QString &file)
{
    PositionMetricTable result(0, QStringLiteral("llc"), QStringLiteral("LLC"),
                               QStringLiteral("brief"), QStringLiteral("full"));
    for (int line = 3; line <= 4; ++line)
        result.addPosition(Position(QStringLiteral("solve"), file, line, 0, 0x1000 + line),
                           QStringLiteral("a.out"), 0, SampleValue(qint64(line * 10)), false);
    return result;
}

// Times are offsets from a fixed moment in UTC, so comparisons do not depend on the clock or time
// zone. Only their order matters: at(50) lies before the source's at(100), at(200) after it.
QDateTime at(int seconds)
{
    return QDateTime::fromSecsSinceEpoch(1700000000 + seconds, Qt::UTC);
}

} // namespace

// Qt Test finds the slots by name: initTestCase() and cleanupTestCase() run once, init() and
// cleanup() around each test and each data row. A slot ending in _data supplies the rows of the
// test it is named after, so the two must be renamed together.
class tst_LUMCodeEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void glyphsAndColoursFollowTheProfile();
    void withoutProfileNothingChanges();
    void linesFarPastTheEndColourNothing();
    void foldsOnlyOnTheFirstProfile();
    void foldUnannotatedKeepsSampledBlocks_data();
    void foldUnannotatedKeepsSampledBlocks();
    void speColumnOnlyForTheWholeRun();
    void identifiersPattern_data();
    void identifiersPattern();
    void highlightFindsEscapedIdentifiers();
    void menuLabelIsCut_data();
    void menuLabelIsCut();
    void contextMenuOffersTheIndexedFunction_data();
    void contextMenuOffersTheIndexedFunction();
    void jumpGoesToTheExactFunction();
    void staleBanners_data();
    void staleBanners();
    void noReportBanner_data();
    void noReportBanner();
    void remarksOffEmptiesTheColumnAndBanners();
    void timeModeReachesPainterAndModel();
    void cloneKeepsFileAndHost();

private:
    QString writeFile(const QString &name, const QByteArray &contents, const QDateTime &time);
    std::unique_ptr<LUMCodeEditor> makeEditor(const QString &path);
    std::unique_ptr<ProfilerData> profileOf(const QString &path);
    // The selection is given a plain pointer while the caller's unique_ptr keeps the profile.
    // Declare the profile before the selection, so that it is destroyed after it.
    std::unique_ptr<ProfilerDataSelection> selectionOf(ProfilerData *profile);
    // Usable only from initTestCase() until cleanupTestCase(); the object belongs to mConfig.
    LUMConfig *lum() const { return mConfig->getLUMConfig(); }

    // Declared first and so destroyed last: the directory outlives the other members that point
    // into it.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<ProfilerHost> mHost;
    // Path of the source written once at time 100. Tests share it, so none may rewrite it or
    // change its time; staleBanners() depends on that time.
    QString mSource;
};

void tst_LUMCodeEditor::initTestCase()
{
    // Must come before any FakeLoadingModel starts loading, as the model refers to the task by
    // name only.
    FakeCompilerRemarksTask::registerTask();
    QVERIFY(mDir.isValid());
    // Both configuration directories lie inside the temporary one, so the run works on settings of
    // its own.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    QVERIFY(mConfig->getEditorConfig() && lum());
    mSource = writeFile(QStringLiteral("solver.c"), solverSource, at(100));
    QVERIFY(!mSource.isEmpty());
}

void tst_LUMCodeEditor::cleanupTestCase()
{
    // Background work may still be running when the last test returns. It gets up to 10 seconds to
    // end before the configuration it could be reading is destroyed.
    QThreadPool::globalInstance()->waitForDone(10000);
    mConfig.reset();
}

void tst_LUMCodeEditor::init()
{
    mHost = std::make_unique<ProfilerHost>();
    // 20 files of a project, two functions among them.
    QStringList files;
    // Names only: file1.c to file19.c are never written to disk. The first entry is replaced by
    // the source that does exist.
    for (int i = 0; i < 20; ++i)
        files << mDir.filePath(QStringLiteral("file%1.c").arg(i));
    files[0] = mSource;
    mHost->index.addLocalFiles(files, files);
    TagsIndex tags;
    IndexEntry solve;
    solve.file = mSource;
    solve.name = QStringLiteral("solve");
    solve.line = 1;
    solve.type = IndexEntry::TypeFunction;
    IndexEntry init = solve;
    init.name = QStringLiteral("solver_init");
    init.line = 8;
    // Both functions go under the same file key, so a lookup has to tell them apart by name.
    tags[mSource].insert(QStringLiteral("solve"), solve);
    tags[mSource].insert(QStringLiteral("solver_init"), init);
    mHost->index.setTagsIndex(tags);
    // The configuration outlives a single test, and a failed check leaves a test early, before it
    // can restore what it changed. Setting both switches here gives each test the same start.
    lum()->setCompilerRemarksEnabled(true);
    lum()->setAutoFoldUnsampledBlocks(true);
}

// Runs after the locals of the test body are destroyed, so no editor or selection made there still
// points to the host.
void tst_LUMCodeEditor::cleanup()
{
    mHost.reset();
}

// Returns an empty string if the file cannot be opened or its time cannot be set, so callers check
// the path where the time matters. An invalid time leaves the modification time to the file
// system. Truncating lets each data row write the same report name afresh.
QString tst_LUMCodeEditor::writeFile(const QString &name, const QByteArray &contents,
                                     const QDateTime &time)
{
    const QString path = mDir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(contents);
    // Written out first, so that closing does not touch the time again.
    file.flush();
    if (time.isValid() && !file.setFileTime(time, QFileDevice::FileModificationTime))
        return QString();
    return path;
}

// Needs mHost, so it can be called only between init() and cleanup(). The one path is passed twice
// because the tests use the same name for the debug path and the local path.
std::unique_ptr<LUMCodeEditor> tst_LUMCodeEditor::makeEditor(const QString &path)
{
    auto editor = std::make_unique<LUMCodeEditor>(mHost.get(), path, path, true, QString(),
                                                  nullptr, false, nullptr);
    // The unique_ptr owns the widget; if closing it deleted it too, it would be destroyed twice.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->resize(800, 400);
    return editor;
}

std::unique_ptr<ProfilerData> tst_LUMCodeEditor::profileOf(const QString &path)
{
    ProfileGenerator::Options options;
    options.samples = 6;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@%1:1;solve@%1:4").arg(path)};
    return ProfileGenerator::profile(options);
}

// A null profile gives a selection with no profile, which withoutProfileNothingChanges() uses. A
// profile that the selection refuses gives nullptr, so callers verify the result before use.
std::unique_ptr<ProfilerDataSelection> tst_LUMCodeEditor::selectionOf(ProfilerData *profile)
{
    auto selection = std::make_unique<ProfilerDataSelection>(nullptr, &mHost->index,
                                                             &mHost->nomenclature);
    if (profile && !selection->setProfilerData(profile))
        return nullptr;
    return selection;
}

void tst_LUMCodeEditor::glyphsAndColoursFollowTheProfile()
{
    auto profile = profileOf(mSource);
    auto selection = selectionOf(profile.get());
    QVERIFY(selection);
    auto editor = makeEditor(mSource);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    QCOMPARE(editor->objectName(), QStringLiteral("LUMCodeEditor(%1)").arg(mSource));
    QCOMPARE(editor->timeGlyphDelegate().objectName(),
             QStringLiteral("LUMCodeEditor::mTimeGlyphDelegate"));
    // State before a profile arrives: highlighting is already on, but the time column takes no
    // room. The width check after profilerDataChanged() shows that the profile is what opens it.
    QVERIFY(!base->marksVisible());
    QVERIFY(base->lineHighlightingEnabled());
    QVERIFY(base->lineAnnotationWidth(LUMCodeEditor::TimeGlyphColumn) == 0);

    // The second argument says whether the whole run is selected, as the SPE test shows by passing
    // isSelectingAll().
    editor->profilerDataChanged(selection.get(), true, false);
    // The cast gives null if the column holds some other kind of model, or none.
    auto *model = qobject_cast<FileProfileModel *>(
        base->lineAnnotationModel(LUMCodeEditor::TimeGlyphColumn));
    QVERIFY(model);
    QCOMPARE(model, selection->fileProfileModel(mSource));
    QVERIFY(base->lineAnnotationWidth(LUMCodeEditor::TimeGlyphColumn) > 0);
    // Model row 4 is line 4.
    QCOMPARE(base->lineAnnotationIndex(LUMCodeEditor::TimeGlyphColumn, 4).row(), 4);
    QVERIFY(base->lineAnnotationIndex(LUMCodeEditor::TimeGlyphColumn, 4).data().isValid());
    // Compared with what the model answers instead of a fixed colour, so a new palette does not
    // break the test. The validity check that follows is needed too, since two invalid colours
    // would also compare equal.
    QCOMPARE(base->lineHighlight(4),
             model->data(model->index(4), FileProfileModel::LineColourRole).value<QColor>());
    QVERIFY(base->lineHighlight(4).isValid());
    QVERIFY(!base->lineHighlight(6).isValid());
    // The painter has to scale by the duration of the current selection, so it must receive the
    // value the selection reports.
    QCOMPARE(editor->timeGlyphDelegate().sampleDurationMs, selection->msCurrentSampleDuration());
    // For a person to look at, never compared.
    const QString grabs = qEnvironmentVariable("STRIX_GRAB_DIR");
    if (!grabs.isEmpty()) {
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        editor->grab().save(grabs + QStringLiteral("/lumcodeeditor.png"));
    }
    QCOMPARE(editor->targetLastModified(), profile->targetLastModified());
    QVERIFY(editor->hasSeenProfile());

    // The same model again, then its colours change with the regions mode.
    editor->profilerDataChanged(selection.get(), true, false);
    // Handing over a model that is already in place must do no harm.
    editor->profilerDataChanged(selection.get(), true, false);
    // No profilerDataChanged() follows this switch, so the comparison below holds only if the
    // editor itself picks up the model's new colours.
    model->setRegionsFocusedTimeGlyphModeEnabled(true);
    QCOMPARE(base->lineHighlight(4),
             model->data(model->index(4), FileProfileModel::LineColourRole).value<QColor>());
}

void tst_LUMCodeEditor::withoutProfileNothingChanges()
{
    auto selection = selectionOf(nullptr);
    auto editor = makeEditor(mSource);
    editor->profilerDataChanged(selection.get(), true, false);
    editor->profilerDataChanged(nullptr, true, false);
    QVERIFY(!editor->hasSeenProfile());
    QVERIFY(!editor->getBaseEditor()->lineAnnotationModel(LUMCodeEditor::TimeGlyphColumn));
    QVERIFY(!editor->getBaseEditor()->isFolded(10));
}

void tst_LUMCodeEditor::linesFarPastTheEndColourNothing()
{
    ProfileGenerator::Options options;
    options.samples = 2;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@%1:4;deep@%1:2000000000").arg(mSource)};
    auto profile = ProfileGenerator::profile(options);
    auto selection = selectionOf(profile.get());
    QVERIFY(selection);
    auto editor = makeEditor(mSource);
    editor->profilerDataChanged(selection.get(), true, false);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    // Confirms that the model really reaches far past the document; otherwise the test would prove
    // nothing.
    QVERIFY(base->lineAnnotationModel(LUMCodeEditor::TimeGlyphColumn)->rowCount() > 1000000);
    QVERIFY(base->lineHighlight(4).isValid());
    QVERIFY(!base->lineHighlight(5).isValid());
}

void tst_LUMCodeEditor::foldsOnlyOnTheFirstProfile()
{
    auto profile = profileOf(mSource);
    auto selection = selectionOf(profile.get());
    QVERIFY(selection);
    auto editor = makeEditor(mSource);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    // Both if blocks must be foldable to begin with, or the "not folded" checks below would pass
    // for the wrong reason.
    QVERIFY(base->isFoldStart(3) && base->isFoldStart(10));
    editor->profilerDataChanged(selection.get(), true, false);
    // The block with line 4 holds data; the other never ran.
    QVERIFY(!base->isFolded(3));
    QVERIFY(base->isFolded(10));
    QVERIFY(!base->isLineVisible(11));
    QVERIFY(base->isLineVisible(4));

    // Stands for a reader who opens the blocks again. Neither the same selection nor a new one may
    // undo that.
    base->unfoldAll();
    editor->profilerDataChanged(selection.get(), true, false);
    QVERIFY(!base->isFolded(10));
    // The selection is not connected to the editor in this test, so the change is passed on by
    // hand in the next call.
    selection->selectAll(-1, -1, true);
    editor->profilerDataChanged(selection.get(), true, false);
    QVERIFY(!base->isFolded(10));
}

void tst_LUMCodeEditor::foldUnannotatedKeepsSampledBlocks_data()
{
    QTest::addColumn<bool>("otherColumns");
    QTest::newRow("the profile's figures alone") << false;
    // Who changed each line, and compiler remarks on every line (the
    // unsampled ones too), beside the figures.
    QTest::newRow("version control and remarks beside") << true;
}

// What View > "Auto-fold to show sampled code" does: the profile's figures
// decide, whatever else the margin shows, and the fold matches the one made
// when the profile came.
void tst_LUMCodeEditor::foldUnannotatedKeepsSampledBlocks()
{
    QFETCH(bool, otherColumns);
    auto profile = profileOf(mSource);
    auto selection = selectionOf(profile.get());
    QVERIFY(selection);
    auto editor = makeEditor(mSource);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    // Counts the empty block after the last newline too, so it is 14 for the 13 lines of source.
    const int lines = base->document()->blockCount();
    const int history = version_control::AnnotationController::AnnotationColumn;

    version_control::ItemModel commits(
        QSharedPointer<version_control::CommitMessageCache>::create());
    FakeLoadingModel remarks(nullptr, mSource);
    if (otherColumns) {
        version_control::Info info;
        info.revisions = {QStringLiteral("a1")};
        info.revisionDates.insert(info.revisions.first(), at(50));
        // One entry per line, each an index into the revisions; all are 0, so each line belongs to
        // "a1".
        info.lineRevisions = QVector<int>(lines, 0);
        info.earliestRevision = info.latestRevision = 0;
        commits.setInfo(info);
        base->setLineAnnotationModel(history, &commits, -1);

        const QString reportPath
            = writeFile(QStringLiteral("solver.opt.yaml"), "--- !Passed\n", at(200));
        QVERIFY(!reportPath.isEmpty());
        OptimisationRemarksFileCache cache;
        // The count is shared by all fake tasks and keeps its value between tests, so a test that
        // loads remarks sets its own first.
        FakeCompilerRemarksTask::defaultCount().storeRelaxed(lines);
        // Created before the load starts, so the signal cannot be missed.
        QSignalSpy finished(&remarks, &OptimisationRemarksModel::remarksFinished);
        cache.updateAutodetectBuildDirectories(mDir.path());
        cache.fillCache();
        // The list of reports is handed in directly, in place of the result of a search. The cache
        // has to know the report before the model is told that files are ready.
        cache.receiveFileListFinished(QStringList {reportPath}, true);
        remarks.compilerRemarksFilesReady(cache);
        QVERIFY(finished.wait(20000));
        editor->compilerRemarksReady(&remarks);
        for (int line : {4, 11}) {
            QVERIFY(base->lineAnnotationIndex(history, line).data().isValid());
            QVERIFY(base->lineAnnotationIndex(LUMCodeEditor::RemarksColumn, line).data().isValid());
        }
    }
    editor->profilerDataChanged(selection.get(), true, false);
    // The profile's own remarks find no report here.
    if (OptimisationRemarksModel *own = editor->remarksModel())
        own->disconnect(editor.get());
    QVERIFY(!base->lineAnnotationIndex(LUMCodeEditor::TimeGlyphColumn, 11).data().isValid());
    // The block with line 4 ran; the other never did.
    QVERIFY(!base->isFolded(3));
    QVERIFY(base->isFolded(10));

    base->unfoldAll();
    QVERIFY(!base->isFolded(10));
    editor->foldUnannotated();
    QVERIFY(!base->isFolded(3));
    QVERIFY(base->isLineVisible(4));
    QVERIFY(base->isFolded(10));
    QVERIFY(!base->isLineVisible(11));

    // Again after everything was folded by hand.
    base->foldAll();
    QVERIFY(!base->isLineVisible(4));
    editor->foldUnannotated();
    QVERIFY(!base->isFolded(3));
    QVERIFY(base->isLineVisible(4));
    QVERIFY(base->isFolded(10));
    // The commits model is declared after the editor and so destroyed before it. The column lets
    // go of it while it still exists.
    base->setLineAnnotationModel(history, nullptr, -1);
}

void tst_LUMCodeEditor::speColumnOnlyForTheWholeRun()
{
    auto generated = profileOf(mSource);
    generated->appendSpePositionMetricTables(speTable(mSource));
    // The table is tested after a round trip through readBack(), so the profile used from here on
    // is the one read back, not the generated one.
    auto profile = ProfileGenerator::readBack(*generated);
    QVERIFY(profile && profile->hasSpeTables());
    auto selection = selectionOf(profile.get());
    QVERIFY(selection);
    selection->setSpeTableSelection(QStringLiteral("llc"));
    QVERIFY(selection->speFileProfileModel(mSource));
    auto editor = makeEditor(mSource);
    // From here the selection drives the editor. The call is direct within one thread, so select()
    // and selectAll() have already updated the columns when they return. The overload has to be
    // named because the signal has more than one form.
    connect(selection.get(),
            qOverload<ProfilerDataSelection *, bool, bool>(&ProfilerDataSelection::selectionChanged),
            editor.get(), &LUMCodeEditor::profilerDataChanged);
    CodeEditorBaseWidget *base = editor->getBaseEditor();

    editor->profilerDataChanged(selection.get(), selection->isSelectingAll(), false);
    QVERIFY(base->lineAnnotationModel(LUMCodeEditor::SpeColumn));
    QVERIFY(base->lineAnnotationWidth(LUMCodeEditor::SpeColumn) > 0);

    // Narrows the selection to part of the six samples. The SPE figures hold for the whole run
    // only, so the column must lose both its width and its model.
    QVERIFY(selection->select(1, 2, 0, 0, -1, -1, true));
    QVERIFY(!selection->isSelectingAll());
    QCOMPARE(base->lineAnnotationWidth(LUMCodeEditor::SpeColumn), 0);
    QVERIFY(!base->lineAnnotationModel(LUMCodeEditor::SpeColumn));

    // The table choice made earlier must survive the narrowing: the column comes back without
    // another setSpeTableSelection().
    QVERIFY(selection->selectAll(-1, -1, true));
    QVERIFY(base->lineAnnotationWidth(LUMCodeEditor::SpeColumn) > 0);
}

void tst_LUMCodeEditor::identifiersPattern_data()
{
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QString>("pattern");
    // The backslash is doubled for C++ only; the expected text is (a\.b).
    QTest::newRow("escaped dot") << QStringList {"a.b"} << "(a\\.b)";
    QTest::newRow("empty set") << QStringList {} << "()";
    // No row has more than one identifier, because a QSet has no fixed order and the alternatives
    // could come out either way round.
    QTest::newRow("brackets") << QStringList {"operator[]"} << "(operator\\[\\])";
}

void tst_LUMCodeEditor::identifiersPattern()
{
    QFETCH(QStringList, identifiers);
    QFETCH(QString, pattern);
    const QSet<QString> set(identifiers.cbegin(), identifiers.cend());
    QCOMPARE(LUMCodeEditor::identifiersPattern(set), pattern);
}

void tst_LUMCodeEditor::highlightFindsEscapedIdentifiers()
{
    // Contains "a.b" twice and "axb" once. An unescaped dot would match "axb" as well and give 3
    // in place of 2.
    const QString path = writeFile(QStringLiteral("dots.c"), "a.b = axb + a.b;\nn = m;\n", at(0));
    auto editor = makeEditor(path);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    const auto found = [base] {
        return base->extraSelections(TextEditor::BaseTextEditorWidget::SearchResultSelection)
            .size();
    };
    editor->highlightIdentifiers({QStringLiteral("a.b")});
    QCOMPARE(found(), 2);
    // Two hits for "a.b" and one for "m" on the second line make 3; the new set replaces the
    // earlier highlights instead of adding to them.
    editor->highlightIdentifiers({QStringLiteral("a.b"), QStringLiteral("m")});
    QCOMPARE(found(), 3);
    // The empty set's pattern matches empty text: nothing is highlighted.
    editor->highlightIdentifiers({});
    QCOMPARE(found(), 0);
}

void tst_LUMCodeEditor::menuLabelIsCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("labelLength");
    QTest::newRow("short") << 5 << 5;
    // The limit itself: 80 characters still pass uncut.
    QTest::newRow("80") << 80 << 80;
    // Cut to the first 80 characters plus three dots, which makes 83.
    QTest::newRow("200") << 200 << 83;
}

void tst_LUMCodeEditor::menuLabelIsCut()
{
    QFETCH(int, length);
    QFETCH(int, labelLength);
    const QString text(length, QLatin1Char('x'));
    const QString label = LUMCodeEditor::menuLabel(text);
    QCOMPARE(label.size(), labelLength);
    QVERIFY(label.startsWith(text.left(80)));
    QCOMPARE(label.endsWith(QLatin1String("...")), length > 80);
}

void tst_LUMCodeEditor::contextMenuOffersTheIndexedFunction_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("solve") << 1 << "solve" << true;
    QTest::newRow("solver_init") << 8 << "solver_init" << true;
    // The call of idle() is in the source but not in the index: the entry still appears, only
    // disabled.
    QTest::newRow("not indexed") << 11 << "idle" << false;
}

void tst_LUMCodeEditor::contextMenuOffersTheIndexedFunction()
{
    QFETCH(int, line);
    QFETCH(QString, identifier);
    QFETCH(bool, enabled);
    auto editor = makeEditor(mSource);
    // Lines count from 1, blocks from 0.
    const QTextBlock block = editor->getBaseEditor()->document()->findBlockByNumber(line - 1);
    const int position = block.position() + block.text().indexOf(identifier) + 1;
    QMenu menu;
    // Called by name through the meta-object system, so the argument types written here must match
    // the slot's. A mismatch shows up as a false return, not as a compile error.
    QVERIFY(QMetaObject::invokeMethod(editor.get(), "contextMenuRequested", Q_ARG(int, line),
                                      Q_ARG(int, position), Q_ARG(QMenu *, &menu)));
    QVERIFY(!menu.actions().isEmpty());
    QMenu *submenu = menu.actions().first()->menu();
    QVERIFY(submenu);
    QCOMPARE(submenu->title(), identifier);
    const QList<QAction *> entries = submenu->actions();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("Find in Files..."));
    QCOMPARE(entries.at(1)->text(), QStringLiteral("View source for \"%1\"").arg(identifier));
    QCOMPARE(entries.at(1)->isEnabled(), enabled);
    QVERIFY(menu.actions().at(1)->isSeparator());

    // Without a window there is nothing to view the source in.
    LUMCodeEditor alone(nullptr, mSource, mSource, true, QString(), nullptr, false, nullptr);
    QMenu other;
    QVERIFY(QMetaObject::invokeMethod(&alone, "contextMenuRequested", Q_ARG(int, line),
                                      Q_ARG(int, position), Q_ARG(QMenu *, &other)));
    QCOMPARE(other.actions().first()->menu()->actions().size(), 1);
}

void tst_LUMCodeEditor::jumpGoesToTheExactFunction()
{
    auto editor = makeEditor(mSource);
    QSignalSpy jumps(editor.get(),
                     qOverload<const QString &, int>(&CodeEditor::requestJumpTo));
    QSignalSpy finds(editor.get(), &CodeEditor::requestFindInFiles);
    const QTextBlock block = editor->getBaseEditor()->document()->findBlockByNumber(7);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + 6);
    editor->getBaseEditor()->setTextCursor(cursor);
    QCOMPARE(editor->currentSelectionOrIdentifier(), QStringLiteral("solver_init"));
    editor->receiveJumpToIdentifierClicked();
    QCOMPARE(jumps.count(), 1);
    QCOMPARE(jumps.at(0).at(0).toString(), mSource);
    QCOMPARE(jumps.at(0).at(1).toInt(), 8);
    editor->receiveFindInFilesClicked();
    QCOMPARE(finds.count(), 1);
    QCOMPARE(finds.at(0).at(0).toString(), QStringLiteral("solver_init"));
    // A name the index does not know goes nowhere.
    const QTextBlock idle = editor->getBaseEditor()->document()->findBlockByNumber(10);
    cursor.setPosition(idle.position() + 9);
    editor->getBaseEditor()->setTextCursor(cursor);
    QCOMPARE(editor->currentSelectionOrIdentifier(), QStringLiteral("idle"));
    editor->receiveJumpToIdentifierClicked();
    // Still the one jump from before.
    QCOMPARE(jumps.count(), 1);
}

// The rows follow two comparisons. The report is stale if the source, at 100, is newer than it;
// the target is stale if its time is known and older than the report. With target 150 and report
// 200 only the second holds.
void tst_LUMCodeEditor::staleBanners_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("report");
    QTest::addColumn<bool>("staleReport");
    QTest::addColumn<bool>("staleTarget");
    // The source was written at 100.
    QTest::newRow("source newer than report") << 10 << 50 << true << true;
    QTest::newRow("report newer than target") << 150 << 200 << false << true;
    QTest::newRow("report between source and target") << 300 << 200 << false << false;
    // A negative number stands for no recorded time. Without one the target cannot be called
    // stale.
    QTest::newRow("target time unknown") << -1 << 50 << true << false;
}

void tst_LUMCodeEditor::staleBanners()
{
    QFETCH(int, target);
    QFETCH(int, report);
    QFETCH(bool, staleReport);
    QFETCH(bool, staleTarget);
    const QString reportPath = writeFile(QStringLiteral("solver.opt.yaml"), "--- !Passed\n",
                                         at(report));
    QVERIFY(!reportPath.isEmpty());
    ProfileGenerator::Options options;
    // The profile records the target's time as the sampler found it.
    auto profile = std::make_unique<ProfilerData>(
        1, QStringLiteral("/work/a.out"), target < 0 ? QDateTime() : at(target), 1, 0, at(0), 1,
        at(1), ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, MetricDefinitions(), QStringLiteral("login1"),
        QSet<QString>(), ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed,
        ProfilerData::RocmNotUsed, IOSummary(), ProfilerData::OmpRegionsUncertain,
        QSet<OmpRuntime>(), QString(), QHash<QString, QString>());
    // release() gives up the unique_ptr's hold on the sample, so the profile takes it over.
    profile->addSample(ProfileGenerator::sample(0, options).release());
    auto selection = selectionOf(profile.get());
    QVERIFY(selection);
    auto editor = makeEditor(mSource);
    editor->profilerDataChanged(selection.get(), true, false);
    // The profile's own remarks find no report here; this test's model does.
    if (OptimisationRemarksModel *own = editor->remarksModel())
        own->disconnect(editor.get());
    // The profile's own remarks may already have put up this banner. It has to go, since the loop
    // over the banners below expects the report's path in each tooltip.
    editor->removeNoReportFileBanner();

    OptimisationRemarksFileCache cache;
    FakeLoadingModel model(nullptr, mSource);
    FakeCompilerRemarksTask::defaultCount().storeRelaxed(3);
    QSignalSpy finished(&model, &OptimisationRemarksModel::remarksFinished);
    cache.updateAutodetectBuildDirectories(mDir.path());
    cache.fillCache();
    cache.receiveFileListFinished(QStringList {reportPath}, true);
    model.compilerRemarksFilesReady(cache);
    QVERIFY(finished.wait(20000));
    QCOMPARE(model.reportFile(), reportPath);

    editor->compilerRemarksReady(&model);
    QCOMPARE(editor->hasBanner(LUMCodeEditor::STALE_REPORT_FILE_KEY), staleReport);
    QCOMPARE(editor->hasBanner(LUMCodeEditor::STALE_TARGET_KEY), staleTarget);
    QCOMPARE(editor->getBaseEditor()->lineAnnotationModel(LUMCodeEditor::RemarksColumn),
             &model);
    // In the row where nothing is stale there are no banners, and the loop has nothing to check.
    for (const CodeEditor::Banner &banner : editor->banners())
        QVERIFY2(banner.toolTip.contains(reportPath), qPrintable(banner.toolTip));

    // Remarks of another file change nothing.
    FakeLoadingModel other(nullptr, mDir.filePath(QStringLiteral("other.c")));
    editor->compilerRemarksReady(&other);
    QCOMPARE(editor->getBaseEditor()->lineAnnotationModel(LUMCodeEditor::RemarksColumn),
             &model);
}

void tst_LUMCodeEditor::noReportBanner_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("shown");
    QTest::newRow("C source") << "main.c" << true << true;
    // The banner is about compiler reports, so a Python file does not get it even though it
    // exists.
    QTest::newRow("Python source") << "main.py" << true << false;
    QTest::newRow("missing file") << "gone.c" << false << false;
}

void tst_LUMCodeEditor::noReportBanner()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, shown);
    // For the missing file only the path is made; nothing is written there.
    const QString path = exists ? writeFile(name, "x = 1\n", at(0)) : mDir.filePath(name);
    auto editor = makeEditor(path);
    editor->pushNoReportFileBanner();
    // A second push must not add a second banner, which the count below checks.
    editor->pushNoReportFileBanner();
    QCOMPARE(editor->hasBanner(LUMCodeEditor::REPORT_NOT_FOUND_KEY), shown);
    QCOMPARE(editor->banners().size(), shown ? 1 : 0);
    if (shown) {
        const CodeEditor::Banner banner = editor->banners().first();
        QCOMPARE(banner.text, QStringLiteral("Unable to locate compiler optimization report"));
        QCOMPARE(banner.helpPage, QStringLiteral("lum/compiler_remarks/index.html"));
        QVERIFY(banner.closable);
    }
    // Also runs in the rows where no banner was shown, so removing an absent one has to be
    // harmless.
    editor->removeNoReportFileBanner();
    QVERIFY(!editor->hasBanner(LUMCodeEditor::REPORT_NOT_FOUND_KEY));
}

void tst_LUMCodeEditor::remarksOffEmptiesTheColumnAndBanners()
{
    auto editor = makeEditor(mSource);
    CodeEditorBaseWidget *base = editor->getBaseEditor();
    FakeLoadingModel model(nullptr, mSource);
    // No remarks have been loaded, yet the column takes its full fixed width: the width depends on
    // the model being set and remarks being enabled, not on there being rows to show.
    base->setLineAnnotationModel(LUMCodeEditor::RemarksColumn, &model, -1);
    QCOMPARE(base->lineAnnotationWidth(LUMCodeEditor::RemarksColumn),
             LUMCodeEditor::RemarksColumnWidth);
    editor->pushNoReportFileBanner();
    QVERIFY(editor->hasBanner(LUMCodeEditor::REPORT_NOT_FOUND_KEY));
    // The change is announced from the event loop.
    lum()->setCompilerRemarksEnabled(false);
    // QTRY_COMPARE keeps the event loop running and tries again until the value fits or time runs
    // out; a plain QCOMPARE would look too early.
    QTRY_COMPARE(base->lineAnnotationWidth(LUMCodeEditor::RemarksColumn), 0);
    QVERIFY(editor->banners().isEmpty());
    // While remarks are off, a push must do nothing.
    editor->pushNoReportFileBanner();
    QVERIFY(editor->banners().isEmpty());
    // The model is not set a second time, so the editor must have kept enough to bring the column
    // back by itself.
    lum()->setCompilerRemarksEnabled(true);
    QTRY_COMPARE(base->lineAnnotationWidth(LUMCodeEditor::RemarksColumn),
                 LUMCodeEditor::RemarksColumnWidth);
}

void tst_LUMCodeEditor::timeModeReachesPainterAndModel()
{
    auto profile = profileOf(mSource);
    auto selection = selectionOf(profile.get());
    QVERIFY(selection);
    auto editor = makeEditor(mSource);
    editor->profilerDataChanged(selection.get(), true, false);
    // The cast makes a mode straight from a number; the check below only asks that the same number
    // reaches the painter.
    editor->setTimeDisplayMode(TimeDisplayMode::Enum(5));
    QCOMPARE(int(editor->timeGlyphDelegate().timeDisplayMode), 5);
    // Read from the selection's model for this file, the same object the editor shows in its time
    // column.
    const QString tip = selection->fileProfileModel(mSource)
                            ->index(4)
                            .data(Qt::ToolTipRole)
                            .toString();
    QVERIFY(!tip.isEmpty());
    // Nothing is compared after these two calls; they only have to run through with a profile
    // loaded and no window shown.
    editor->setRelativeSampleCursorTimeMs(1500);
    editor->setLumDiffData(selection->lumDiffData(), 0, 1000, 1.0, 1.0, 1.0);
}

void tst_LUMCodeEditor::cloneKeepsFileAndHost()
{
    auto editor = makeEditor(mSource);
    QTextCursor cursor = editor->getBaseEditor()->textCursor();
    cursor.setPosition(20);
    editor->getBaseEditor()->setTextCursor(cursor);
    // The clone gets no parent, so the unique_ptr is its only owner.
    std::unique_ptr<CodeEditor> copy(editor->clone(nullptr));
    // This local hides the lum() method for the rest of the function.
    auto *lum = qobject_cast<LUMCodeEditor *>(copy.get());
    QVERIFY(lum);
    QCOMPARE(lum->getDebugPath(), mSource);
    QCOMPARE(lum->getLocalPath(), mSource);
    QCOMPARE(lum->getBaseEditor()->textCursor().position(), 20);
    QVERIFY(lum->timeGlyphDelegate().useWindowBackground);
}

// Supplies main() with an application object, which widgets need before they can be created. The
// moc output is included below because classes with Q_OBJECT are defined in this source file and
// not in a header.
QTEST_MAIN(tst_LUMCodeEditor)
#include "tst_lumcodeeditor.moc"
