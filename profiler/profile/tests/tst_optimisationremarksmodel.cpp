/*
 * Checks how compiler remarks are read, loaded, filtered, shown and written again. Embedded
 * remarks come from XML and are complete at once, while report remarks arrive in batches from a
 * background task that a fake replaces here. In the loading tests a file cache is given a list of
 * report files, the model picks the candidates that match its source, and the load then starts
 * from the event loop, so the tests wait on signals or poll. All tests share one configuration,
 * which is put back to known settings before each of them.
 */
#include "profiler/profile/optimisationremarksmodel.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "profiler/profile/optimisationremarksfilecache.h"
#include "profiler/profile/optimisationremarksmodels.h"
#include "testing/compilerremarks/fakecompilerremarkstask.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

// A model that loads through the test double instead of the report readers.
class FakeLoadingModel : public OptimisationRemarksModel
{
public:
    // The load task is looked up by name, so naming the fake here is enough to replace the real
    // one. initTestCase() registers the fake before any model can ask for it.
    FakeLoadingModel(QObject *parent, const QString &debugPath)
        : OptimisationRemarksModel(parent, debugPath)
    {
        mLoadTaskName = QStringLiteral("FakeCompilerRemarksTask");
    }
};

// File and column are fixed, so a test chooses just what the filters and the row lookup depend on:
// kind, line and passes.
OptimisationRemark remark(RemarkKind kind, int line, const QSet<QString> &passes,
                          const QString &text = QStringLiteral("vectorised"))
{
    OptimisationRemark r;
    r.kind = kind;
    r.location = {QStringLiteral("/src/solver.c"), line, 2};
    r.message = {text};
    r.passes = passes;
    return r;
}

QString itemXml(const QString &remarks)
{
    return QStringLiteral("<compiler_remarks><item debugPath=\"/src/solver.c\">%1</item>"
                          "</compiler_remarks>")
        .arg(remarks);
}

// Reads a "compiler_remarks" document into models; the error text on failure.
QString readBlock(const QString &xml, QObject *profile, OptimisationRemarksModels &models)
{
    // The reader has to stand on the root element before readXml() is called. An empty result
    // means success, so a failure that leaves no message gets a text of its own and cannot pass
    // for one.
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    QString error;
    if (!OptimisationRemarksModelSet::readXml(reader, &error, profile, models))
        return error.isEmpty() ? QStringLiteral("failed without a message") : error;
    return QString();
}

// The mode is a plain int because the tests also pass 2, which writes the remarks without either
// filter.
QString writeBlock(const OptimisationRemarksModels &models, int mode)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    OptimisationRemarksModelSet::writeXml(writer, models, mode);
    return xml;
}

// Paragraphs of exactly length characters each.
QString paragraphs(int count, int length)
{
    // The tags <p> and </p> take 3 + 4 = 7 characters, which the body gives up to reach the exact
    // length. The length therefore has to be at least 7.
    const QString body(length - 7, QLatin1Char('x'));
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("<p>") + body + QStringLiteral("</p>");
    return text;
}

} // namespace

class TestOptimisationRemarksModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void truncateTooltip_data();
    void truncateTooltip();
    void filters_data();
    void filters();
    void headerData();
    void readsEmbeddedRemarks();
    void hiddenLineGivesNoData();
    void malformedRemarksFail_data();
    void malformedRemarksFail();
    void writeModesDiffer();
    void embeddedProfileAnswersNullAndListsNothing();
    void loadsBatchesFromTheTask();
    void sameCandidatesDoNotLoadAgain();
    void noCandidatesFinish();
    void cancelledLoadStartsOver();
    void populateMakesModelsOfSources();
    void lineNearIntMaxDoesNotOverflow();
    void cacheListsOnlyAfterChanges();
    void destroyedModelDropsItsLoad();
    void newCandidatesReplaceARunningLoad();

private:
    // Usable between initTestCase() and cleanupTestCase(), while mConfig exists.
    LUMConfig *lum() const { return mConfig->getLUMConfig(); }
    // Lets the file cache answer as if the listing task had found files.
    static void answerListing(OptimisationRemarksFileCache &cache, const QStringList &files)
    {
        // The order matters: a new directory makes the cache dirty, fillCache() then starts a
        // listing, and the list handed in directly is taken as the answer to that listing. The
        // tests thus get report files that need not exist on disk.
        cache.updateAutodetectBuildDirectories(QStringLiteral("/src"));
        cache.fillCache();
        cache.receiveFileListFinished(files, true);
    }

    // Declared before mConfig, so it is destroyed after it and the directory outlives the
    // configuration that has its paths in it.
    QTemporaryDir mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void TestOptimisationRemarksModel::initTestCase()
{
    FakeCompilerRemarksTask::registerTask();
    QVERIFY(mConfigDir.isValid());
    // Both the system and the user settings live in the temporary directory, so the tests work on
    // settings of their own.
    mConfig = std::make_unique<KIVConfig>(mConfigDir.filePath(QStringLiteral("system")),
                                          mConfigDir.filePath(QStringLiteral("user")));
}

void TestOptimisationRemarksModel::cleanupTestCase()
{
    // Gives background tasks up to ten seconds to end before the configuration goes away.
    QThreadPool::globalInstance()->waitForDone(10000);
    mConfig.reset();
}

// Qt Test calls this before each test function and each data row. The tests change the shared
// settings, so every one they touch is put back: remarks on, embedding off, nothing excluded, no
// kind or pass hidden. The fake's remark count returns to 1000 because some tests raise it to 50
// million.
void TestOptimisationRemarksModel::init()
{
    lum()->setCompilerRemarksEnabled(true);
    lum()->setEmbedCompilerRemarks(false);
    lum()->setExcludedCompilerRemarks({});
    for (RemarkKind kind : OptimisationRemark::remarkTypes())
        lum()->setCompilerRemarkKindHidden(kind, false);
    for (const QString &pass : lum()->optimisationPassHidden())
        lum()->setOptimisationPassHidden(pass, false);
    FakeCompilerRemarksTask::defaultCount().storeRelaxed(1000);
}

// Up to 30000 characters the text stays whole. Beyond that it is cut before the last paragraph
// that starts at or before 29990, and a marker paragraph is added. The marker has 10 characters,
// so a cut at 29990 ends at exactly 30000.
void TestOptimisationRemarksModel::truncateTooltip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Paragraphs of 100 characters start at 0, 100, ..., 29900, 30000: the
    // last one starting by 29990 is the one at 29900.
    const QString long1 = paragraphs(300, 100) + QStringLiteral("y");
    QTest::newRow("30001 characters") << long1 << long1.left(29900) + QStringLiteral("<p>...</p>");
    const QString exact = paragraphs(300, 100);
    QTest::newRow("exactly 30000") << exact << exact;
    // A paragraph that starts at 29990 itself is the cut.
    const QString at = QString(29990, QLatin1Char('z')) + QStringLiteral("<p>tail</p>");
    QTest::newRow("paragraph at 29990") << at << at.left(29990) + QStringLiteral("<p>...</p>");
    // No paragraph starts early enough here, so there is no place to cut: the whole text stays and
    // still gets the marker.
    const QString after = QString(29991, QLatin1Char('z')) + QStringLiteral("<p>tail</p>");
    QTest::newRow("paragraph only after 29990") << after << after + QStringLiteral("<p>...</p>");
}

void TestOptimisationRemarksModel::truncateTooltip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(OptimisationRemarksModel::truncateOverlengthRemarkTooltip(text), expected);
}

// A remark is left out when its kind is excluded or when all of its passes are. With inline
// excluded, {inline} is dropped but {inline, licm} stays because licm is left. A remark without
// passes is not dropped by the pass rule. The kinds 0, 1 and 2 are Failed, Success and
// Information.
void TestOptimisationRemarksModel::filters_data()
{
    QTest::addColumn<bool>("embedding");
    QTest::addColumn<QSet<QString>>("excluded");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSet<QString>>("passes");
    QTest::addColumn<bool>("embedded");
    const QSet<QString> none;
    const QSet<QString> inlineOnly {QStringLiteral("inline")};
    const QSet<QString> two {QStringLiteral("inline"), QStringLiteral("licm")};
    QTest::newRow("embedding off") << false << none << 0 << inlineOnly << false;
    QTest::newRow("nothing excluded") << true << none << 0 << inlineOnly << true;
    QTest::newRow("every pass excluded") << true << inlineOnly << 1 << inlineOnly << false;
    QTest::newRow("one pass left") << true << inlineOnly << 1 << two << true;
    QTest::newRow("no passes") << true << inlineOnly << 2 << none << true;
    QTest::newRow("kind excluded, no passes")
        << true << QSet<QString> {QStringLiteral("Information")} << 2 << none << false;
}

void TestOptimisationRemarksModel::filters()
{
    QFETCH(bool, embedding);
    QFETCH(QSet<QString>, excluded);
    QFETCH(int, kind);
    QFETCH(QSet<QString>, passes);
    QFETCH(bool, embedded);
    lum()->setEmbedCompilerRemarks(embedding);
    lum()->setExcludedCompilerRemarks(excluded);
    OptimisationRemarksModel model(nullptr, QStringLiteral("/src/solver.c"));
    const OptimisationRemark r = remark(RemarkKind(kind), 1, passes);
    QCOMPARE(model.embedRemark(r), embedded);
    // Showing follows the hidden lists, with the same rule.
    for (const QString &name : excluded) {
        // The excluded set mixes kind names and pass names. A name that is no remark kind converts
        // to Undefined and is hidden as a pass.
        const RemarkKind hiddenKind = OptimisationRemark::stringToRemarkKind(name);
        if (hiddenKind == RemarkKind::Undefined)
            lum()->setOptimisationPassHidden(name, true);
        else
            lum()->setCompilerRemarkKindHidden(hiddenKind, true);
    }
    // Turning embedding off affects embedRemark() alone; with nothing hidden the remark is still
    // displayed. In the other rows both answers agree.
    QCOMPARE(model.displayRemark(r), embedded || !embedding);
}

// The header answers for section 1 alone, and just for the display and tooltip roles; anything
// else tested gives an invalid QVariant.
void TestOptimisationRemarksModel::headerData()
{
    OptimisationRemarksModel model(nullptr, QStringLiteral("/src/solver.c"));
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Color"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Remarks"));
    QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid());
}

// Follows two remarks on the same line from XML to each role of the model. The Success remark
// stands first in the file and the Failed one second, so the result shows that the model sorts by
// kind and not by file order.
void TestOptimisationRemarksModel::readsEmbeddedRemarks()
{
    QObject profile;
    OptimisationRemarksModels models;
    const QString xml = itemXml(
        QStringLiteral("<remark kind=\"1\" file=\"/src/solver.c\" line=\"4\" column=\"7\""
                       " message=\"loop over std::vector&lt;int&gt; vectorised\" passes=\"\""
                       " identifiers=\"v,,w\"/>"
                       "<remark kind=\"0\" file=\"/src/solver.c\" line=\"4\" column=\"1\""
                       " message=\"not inlined\" passes=\"inline,licm\" identifiers=\"\"/>"));
    QCOMPARE(readBlock(xml, &profile, models), QString());
    QCOMPARE(models.size(), 1);
    OptimisationRemarksModel *model = models.value(QStringLiteral("/src/solver.c")).data();
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model->isEmbedded());
    QCOMPARE(model->parent(), &profile);
    QCOMPARE(model->rowCount(), 5);
    const QList<OptimisationRemark> onLine = model->remarks().values(4);
    QCOMPARE(onLine.size(), 2);
    for (const OptimisationRemark &r : onLine) {
        if (r.kind == RemarkKind::Success) {
            QVERIFY(r.passes.isEmpty());
            // The identifiers "v,,w" give two names: the empty piece between the commas is
            // dropped. In the same way an empty passes attribute gives an empty set, not a set
            // with one empty name.
            QCOMPARE(r.identifiers, (QSet<QString> {QStringLiteral("v"), QStringLiteral("w")}));
            // The stored message stays as it was written.
            QCOMPARE(r.messageHtml(), QStringLiteral("loop over std::vector<int> vectorised"));
        }
    }
    QCOMPARE(model->optimisationPasses(),
             (QSet<QString> {QStringLiteral("inline"), QStringLiteral("licm")}));
    // Failed comes first whatever the order of the file.
    const QModelIndex line4 = model->index(4, 0);
    QCOMPARE(model->data(line4, Qt::DisplayRole).value<RemarkKind>(), RemarkKind::Failed);
    const QString tooltip = model->data(line4, Qt::ToolTipRole).toString();
    QVERIFY(tooltip.startsWith(QStringLiteral("<p><img src=':/no.png'>")));
    QVERIFY(tooltip.indexOf(QLatin1String("not inlined"))
            < tooltip.indexOf(QLatin1String("vectorised")));
    QVERIFY(tooltip.contains(QStringLiteral(" [inline, licm]</p>")));
    // The map has an entry for each of the three kinds, with empty text where the line has no
    // remark of that kind.
    const auto texts = model->data(line4, Qt::UserRole).value<QMap<RemarkKind, QString>>();
    QCOMPARE(texts.size(), 3);
    QVERIFY(texts.value(RemarkKind::Information).isEmpty());
    QCOMPARE(model->data(line4, Qt::UserRole + 1).value<QSet<QString>>(),
             (QSet<QString> {QStringLiteral("v"), QStringLiteral("w")}));
    QVERIFY(!model->data(model->index(3, 0), Qt::DisplayRole).isValid());
    // The setting is read when data() is called, so turning remarks off takes effect on a model
    // that is already filled.
    lum()->setCompilerRemarksEnabled(false);
    QVERIFY(!model->data(line4, Qt::DisplayRole).isValid());
}

void TestOptimisationRemarksModel::hiddenLineGivesNoData()
{
    QObject profile;
    OptimisationRemarksModels models;
    QCOMPARE(readBlock(itemXml(QStringLiteral(
                           "<remark kind=\"2\" file=\"f\" line=\"9\" column=\"0\" message=\"m\""
                           " passes=\"licm\" identifiers=\"\"/>")),
                       &profile, models),
             QString());
    OptimisationRemarksModel *model = models.begin().value().data();
    lum()->setOptimisationPassHidden(QStringLiteral("licm"), true);
    QCOMPARE(model->rowCount(), 10);
    QVERIFY(!model->data(model->index(9, 0), Qt::ToolTipRole).isValid());
}

// The broken documents cover XML that ends early or has bad syntax, and well-formed XML with an
// element in the wrong place. The last row is cut after a complete item, which must not be kept
// either.
void TestOptimisationRemarksModel::malformedRemarksFail_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    QTest::newRow("cut inside an item")
        << QStringLiteral("<compiler_remarks><item debugPath=\"a\"><remark kind=\"1\"/><rem")
        << QStringLiteral("Invalid");
    QTest::newRow("broken attribute")
        << QStringLiteral("<compiler_remarks><item debugPath=\"a\"><remark kind=1/></item>"
                          "</compiler_remarks>")
        << QStringLiteral("Invalid");
    QTest::newRow("other child in an item")
        << QStringLiteral(
               "<compiler_remarks><item debugPath=\"a\"><note/></item></compiler_remarks>")
        << QStringLiteral("Expected end element for compiler_remarks: note");
    QTest::newRow("wrong element")
        << QStringLiteral("<remarks/>")
        << QStringLiteral("Expected compiler_remarks element, got remarks");
    QTest::newRow("cut after an item")
        << QStringLiteral("<compiler_remarks><item debugPath=\"a\"/>") << QStringLiteral("Invalid");
}

void TestOptimisationRemarksModel::malformedRemarksFail()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    QObject profile;
    OptimisationRemarksModels models;
    const QString message = readBlock(xml, &profile, models);
    // Only the start of the message is compared, so the table need not repeat what follows
    // "Invalid".
    QVERIFY2(message.startsWith(error), qPrintable(message));
    // Reading is all or nothing: models read before the error do not reach the caller.
    QVERIFY(models.isEmpty());
}

void TestOptimisationRemarksModel::writeModesDiffer()
{
    lum()->setEmbedCompilerRemarks(true);
    lum()->setExcludedCompilerRemarks({QStringLiteral("inline")});
    lum()->setCompilerRemarkKindHidden(RemarkKind::Information, true);
    QObject profile;
    OptimisationRemarksModels models;
    // Two report remarks: one whose only pass is excluded from embedding,
    // one of a hidden kind.
    auto model = OptimisationRemarksModelSet::makeModel(&profile, QStringLiteral("/src/solver.c"));
    // The map is keyed by line number, so each key has to match the line inside its remark. The
    // batch is handed to the model in the same form as one from the load task.
    OptimisationRemarksMap batch;
    batch.insert(1,
                 remark(RemarkKind::Success, 1, {QStringLiteral("inline")},
                        QStringLiteral("std::vector<int> inlined")));
    batch.insert(2, remark(RemarkKind::Information, 2, {QStringLiteral("licm")}));
    model->receivePartialRemarks(QVariant::fromValue(batch));
    models.insert(model->debugPath(), model);

    const QString gathered = writeBlock(models, OptimisationRemarksModel::WriteGathered);
    const QString shown = writeBlock(models, OptimisationRemarksModel::WriteShown);
    const QString every = writeBlock(models, 2);
    QVERIFY(!gathered.contains(QLatin1String("line=\"1\"")));
    QVERIFY(gathered.contains(QLatin1String("line=\"2\"")));
    QVERIFY(shown.contains(QLatin1String("line=\"1\"")));
    QVERIFY(!shown.contains(QLatin1String("line=\"2\"")));
    QVERIFY(every.contains(QLatin1String("line=\"1\""))
            && every.contains(QLatin1String("line=\"2\"")));
    // The message is stored unescaped (the writer escapes the attribute).
    QVERIFY(every.contains(QLatin1String("message=\"std::vector&lt;int")));
    // "&amp;lt;" would mean that the text had been escaped twice, once before it was stored and
    // once by the writer.
    QVERIFY(!every.contains(QLatin1String("&amp;lt;")));

    // Read back, the remark keeps its text and shows it as stored.
    OptimisationRemarksModels back;
    QCOMPARE(readBlock(every, &profile, back), QString());
    // Writing the models that were read back gives the same text, so nothing is lost or reordered
    // on the way.
    QCOMPARE(writeBlock(back, 2), every);
}

// A profile with embedded remarks is taken as complete. Asking for a source it does not list gives
// null and adds no model, and neither a background task nor a change to the cache may follow.
void TestOptimisationRemarksModel::embeddedProfileAnswersNullAndListsNothing()
{
    QObject profile;
    OptimisationRemarksFileCache cache;
    int listed = 0;
    connect(&cache, &OptimisationRemarksFileCache::filesFinished, this, [&listed] { ++listed; });
    OptimisationRemarksModels models;
    QCOMPARE(readBlock(itemXml(QString()), &profile, models), QString());
    QVERIFY(OptimisationRemarksModelSet::hasEmbedded(models));
    // The number is taken before the lookups, so the later comparison shows that they started no
    // task.
    const int tasks = BackgroundTaskManager::getInstance()->numTasks();
    QVERIFY(OptimisationRemarksModelSet::modelFor(&profile, models, cache,
                                                  QStringLiteral("/src/other.c"))
                .isNull());
    QCOMPARE(OptimisationRemarksModelSet::modelFor(&profile, models, cache,
                                                   QStringLiteral("/src/solver.c")),
             models.value(QStringLiteral("/src/solver.c")));
    QCOMPARE(models.size(), 1);
    QCOMPARE(BackgroundTaskManager::getInstance()->numTasks(), tasks);
    QVERIFY(!cache.isDirty());
    QVERIFY(cache.autodetectBuildDirectories().isEmpty());
    QCOMPARE(listed, 0);
    // The embedded model finishes at once and never loads.
    QSignalSpy finished(models.begin().value().data(), &OptimisationRemarksModel::remarksFinished);
    models.begin().value()->collectOptimisationRemarks();
    // The signal is counted without running the event loop, so it must have been sent inside the
    // call.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!models.begin().value()->isLoading());
}

// Runs a full load with the fake task. Two of the three listed files fit solver.c, one of them
// with a "lib" prefix; other.opt.yaml is passed over, and the first match is the one loaded.
void TestOptimisationRemarksModel::loadsBatchesFromTheTask()
{
    OptimisationRemarksFileCache cache;
    FakeLoadingModel model(nullptr, QStringLiteral("/src/solver.c"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy found(&model, &OptimisationRemarksModel::reportCandidateFound);
    QSignalSpy finished(&model, &OptimisationRemarksModel::remarksFinished);
    answerListing(cache,
                  {QStringLiteral("/build/libsolver.opt.yaml"),
                   QStringLiteral("/build/other.opt.yaml"),
                   QStringLiteral("/build/solver.opt.yaml")});
    // The counter runs on across tests, so the check below uses the difference.
    const int batchesBefore = FakeCompilerRemarksTask::batchesSent().loadRelaxed();
    model.compilerRemarksFilesReady(cache);
    QCOMPARE(model.reportCandidates(),
             (QStringList {QStringLiteral("/build/libsolver.opt.yaml"),
                           QStringLiteral("/build/solver.opt.yaml")}));
    QCOMPARE(found.count(), 1);
    // The load starts from the event loop, never inside the call.
    QVERIFY(!model.isLoading());
    // wait() runs the event loop, which both starts the load and delivers its batches.
    QVERIFY(finished.wait(20000));
    QCOMPARE(model.remarks().size(), 1000);
    // 1000 remarks in batches of 256: three full ones and the rest.
    QCOMPARE(FakeCompilerRemarksTask::batchesSent().loadRelaxed() - batchesBefore, 4);
    // The highest line that has a remark is 100, and row 0 makes it 101.
    QCOMPARE(model.rowCount(), 101);
    QCOMPARE(model.reportFile(), QStringLiteral("/build/libsolver.opt.yaml"));
    QVERIFY(!model.isLoading());
    const QString tooltip = model.data(model.index(1, 0), Qt::ToolTipRole).toString();
    // Remarks from a report are escaped in the tooltip, as it is rich text and would otherwise
    // take <int> for a tag. The links to source locations are real tags and stay unescaped.
    QVERIFY2(tooltip.contains(QLatin1String("std::vector&lt;int&gt;")), qPrintable(tooltip));
    QVERIFY(!tooltip.contains(QLatin1String("std::vector<int>")));
    QVERIFY(tooltip.contains(QLatin1String("<a href=\"/src/solver.c:")));
}

// Offering the same candidates again must not repeat the work. The second call sends
// remarksFinished at once, so listeners still get an answer, but it announces no candidate, sends
// no batch and keeps the ten remarks.
void TestOptimisationRemarksModel::sameCandidatesDoNotLoadAgain()
{
    OptimisationRemarksFileCache cache;
    FakeLoadingModel model(nullptr, QStringLiteral("/src/solver.c"));
    QSignalSpy finished(&model, &OptimisationRemarksModel::remarksFinished);
    QSignalSpy found(&model, &OptimisationRemarksModel::reportCandidateFound);
    FakeCompilerRemarksTask::defaultCount().storeRelaxed(10);
    answerListing(cache, {QStringLiteral("/build/solver.yaml")});
    model.compilerRemarksFilesReady(cache);
    QVERIFY(finished.wait(20000));
    const int batches = FakeCompilerRemarksTask::batchesSent().loadRelaxed();
    model.compilerRemarksFilesReady(cache);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(found.count(), 1);
    QVERIFY(!model.isLoading());
    QCOMPARE(model.remarks().size(), 10);
    QCOMPARE(FakeCompilerRemarksTask::batchesSent().loadRelaxed(), batches);
}

// If no listed file fits the source, the model still sends remarksFinished, in the same call, so
// nobody waits in vain. With remarks turned off the call does not even look for candidates, and
// the count stays at 1.
void TestOptimisationRemarksModel::noCandidatesFinish()
{
    OptimisationRemarksFileCache cache;
    FakeLoadingModel model(nullptr, QStringLiteral("/src/solver.c"));
    QSignalSpy none(&model, &OptimisationRemarksModel::noReportCandidatesFound);
    QSignalSpy finished(&model, &OptimisationRemarksModel::remarksFinished);
    answerListing(cache, {QStringLiteral("/build/other.yaml")});
    model.compilerRemarksFilesReady(cache);
    QCOMPARE(none.count(), 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!model.isLoading());
    // With remarks off nothing is collected.
    lum()->setCompilerRemarksEnabled(false);
    model.compilerRemarksFilesReady(cache);
    QCOMPARE(none.count(), 1);
}

void TestOptimisationRemarksModel::cancelledLoadStartsOver()
{
    OptimisationRemarksFileCache cache;
    FakeLoadingModel model(nullptr, QStringLiteral("/src/solver.c"));
    // The large count keeps the task busy long enough for the cancel to arrive while it is still
    // running.
    FakeCompilerRemarksTask::defaultCount().storeRelaxed(50000000);
    answerListing(cache, {QStringLiteral("/build/solver.yaml")});
    model.compilerRemarksFilesReady(cache);
    QTRY_VERIFY_WITH_TIMEOUT(model.isLoading(), 20000);
    model.cancelCollectOptimisationRemarks();
    // The cancel is a request, and loading ends later from the event loop. By then the partial
    // remarks are gone and isCollected() is false, so the broken-off load does not count as done.
    QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 60000);
    QVERIFY(model.remarks().isEmpty());
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.isCollected());
}

// Three sources go in and two models come out: the empty path is skipped, and the earlier model
// for /old.c leaves the map. The directories of the two sources become the directories to search.
void TestOptimisationRemarksModel::populateMakesModelsOfSources()
{
    lum()->setEmbedCompilerRemarks(true);
    QObject profile;
    OptimisationRemarksFileCache cache;
    OptimisationRemarksModels models;
    models.insert(QStringLiteral("/old.c"),
                  OptimisationRemarksModelSet::makeModel(&profile, QStringLiteral("/old.c")));
    int relayed = 0;
    QList<OptimisationRemarksModel *> made;
    OptimisationRemarksModelSet::populate(
        &profile, models, cache,
        {QStringLiteral("/src/solver.c"), QString(), QStringLiteral("/src/io/read.c")},
        [&](OptimisationRemarksModel *model) {
            made.append(model);
            QObject::connect(model, &OptimisationRemarksModel::remarksFinished, &profile,
                             [&relayed] { ++relayed; });
        });
    QCOMPARE(made.size(), 2);
    QCOMPARE(models.size(), 2);
    QVERIFY(!models.contains(QStringLiteral("/old.c")));
    QCOMPARE(made.first()->parent(), &profile);
    QCOMPARE(cache.autodetectBuildDirectories().size(), 2);
    QVERIFY(cache.autodetectBuildDirectories().contains(QStringLiteral("/src/io")));
    // The real listing finds no reports: every model finishes without one.
    QTRY_COMPARE_WITH_TIMEOUT(relayed, 2, 20000);
    QVERIFY(cache.reportFiles().isEmpty());
    // Unchanged directories answer at once without listing again.
    int listed = 0;
    // Connected after the first listing has ended, so the count starts with the calls below.
    connect(&cache, &OptimisationRemarksFileCache::filesFinished, this, [&listed] { ++listed; });
    OptimisationRemarksModelSet::buildDirectoriesChanged(cache, lum()->buildDirectories());
    QCOMPARE(listed, 1);
    // A changed list lists again; the answer comes from the task.
    OptimisationRemarksModelSet::buildDirectoriesChanged(cache, {QStringLiteral("/build")});
    // The cache is clean as soon as the new listing has started, not when its answer arrives;
    // listed is still 1 at this point.
    QVERIFY(!cache.isDirty());
    QCOMPARE(listed, 1);
    QTRY_COMPARE_WITH_TIMEOUT(listed, 2, 20000);
}

// 2147483647 is the largest int, so the usual "last line plus one" would overflow. The row count
// stops at that number instead, which leaves the remark's own line without a row. The remark with
// line -5 is read without an error and adds no row.
void TestOptimisationRemarksModel::lineNearIntMaxDoesNotOverflow()
{
    QObject profile;
    OptimisationRemarksModels models;
    QCOMPARE(readBlock(itemXml(QStringLiteral(
                           "<remark kind=\"0\" file=\"f\" line=\"2147483647\" column=\"0\""
                           " message=\"m\" passes=\"\" identifiers=\"\"/>"
                           "<remark kind=\"0\" file=\"f\" line=\"-5\" column=\"0\""
                           " message=\"m\" passes=\"\" identifiers=\"\"/>")),
                       &profile, models),
             QString());
    OptimisationRemarksModel *model = models.begin().value().data();
    QCOMPARE(model->rowCount(), 2147483647);
    QVERIFY(model->data(model->index(2147483646, 0), Qt::DisplayRole).isNull());
    QVERIFY(!model->index(2147483647, 0).isValid());
}

// Follows the dirty flag through the cache's life. Updates that bring nothing new leave it clean,
// and filling a clean cache sends filesFinished at once without a listing.
void TestOptimisationRemarksModel::cacheListsOnlyAfterChanges()
{
    OptimisationRemarksFileCache cache;
    int listed = 0;
    connect(&cache, &OptimisationRemarksFileCache::filesFinished, this, [&listed] { ++listed; });
    cache.updateUserBuildDirectories({});
    cache.updateAutodetectBuildDirectories(QString());
    QVERIFY(!cache.isDirty());
    cache.fillCache();
    QCOMPARE(listed, 1);
    cache.updateAutodetectBuildDirectories(QStringLiteral("/src"));
    cache.updateAutodetectBuildDirectories(QStringLiteral("/src"));
    // Paths are compared by case, so /SRC is a second directory, while the repeated /src is
    // dropped.
    cache.updateAutodetectBuildDirectories(QStringLiteral("/SRC"));
    QCOMPARE(cache.autodetectBuildDirectories(),
             (QStringList {QStringLiteral("/src"), QStringLiteral("/SRC")}));
    QVERIFY(cache.isDirty());
    // Two listings in a row: only the answer to the second fills the list.
    cache.fillCache();
    cache.updateUserBuildDirectories({QStringLiteral("/build")});
    cache.fillCache();
    QVERIFY(!cache.isDirty());
    // This answers the first of the two listings. It is out of date since /build was added, so it
    // is ignored and no signal is sent.
    cache.receiveFileListFinished(QStringList {QStringLiteral("/build/stale.yaml")}, true);
    QCOMPARE(listed, 1);
    cache.receiveFileListFinished(QStringList {QStringLiteral("/build/a.b.yaml")}, false);
    QCOMPARE(listed, 2);
    // The stored name ends at the first dot, so a.b.yaml gives "a" and not "a.b".
    QCOMPARE(cache.reportFiles(),
             (QList<OptimisationRemarksFileCache::ReportFile> {
                 {QStringLiteral("/build/a.b.yaml"), QStringLiteral("a")}}));
    // The tasks' own answers (empty lists) come later and are not the last.
    QThreadPool::globalInstance()->waitForDone(10000);
    QCoreApplication::processEvents();
}

void TestOptimisationRemarksModel::destroyedModelDropsItsLoad()
{
    OptimisationRemarksFileCache cache;
    // Created on the heap so that the test can delete it in the middle of a load.
    auto *model = new FakeLoadingModel(nullptr, QStringLiteral("/src/solver.c"));
    FakeCompilerRemarksTask::defaultCount().storeRelaxed(50000000);
    answerListing(cache, {QStringLiteral("/build/solver.yaml")});
    model->compilerRemarksFilesReady(cache);
    QTRY_VERIFY_WITH_TIMEOUT(model->isLoading(), 20000);
    delete model;
    // The task is stopped and its results go nowhere.
    QTRY_COMPARE_WITH_TIMEOUT(BackgroundTaskManager::getInstance()->numTasks(), 0, 60000);
    QThreadPool::globalInstance()->waitForDone(60000);
    // Delivers what the stopped task may have left in the event queue. Nothing of it may reach the
    // deleted model.
    QCoreApplication::processEvents();
}

// New candidates arriving during a load must stop that load and start another. The first one is
// huge and has already delivered remarks, so leftovers from it would show in the final count.
void TestOptimisationRemarksModel::newCandidatesReplaceARunningLoad()
{
    OptimisationRemarksFileCache cache;
    FakeLoadingModel model(nullptr, QStringLiteral("/src/solver.c"));
    QSignalSpy finished(&model, &OptimisationRemarksModel::remarksFinished);
    FakeCompilerRemarksTask::defaultCount().storeRelaxed(50000000);
    answerListing(cache, {QStringLiteral("/build/solver.yaml")});
    model.compilerRemarksFilesReady(cache);
    QTRY_VERIFY_WITH_TIMEOUT(model.isLoading(), 20000);
    // Let a few batches of the first load arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!model.remarks().isEmpty(), 20000);
    // Set before the second load starts, which makes ten remarks the mark of the new report.
    FakeCompilerRemarksTask::defaultCount().storeRelaxed(10);
    OptimisationRemarksFileCache newer;
    answerListing(newer, {QStringLiteral("/build2/solver.yaml")});
    model.compilerRemarksFilesReady(newer);
    QVERIFY(finished.wait(60000));
    // The replaced load sends no remarksFinished of its own; the one signal belongs to the new
    // report.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(model.reportFile(), QStringLiteral("/build2/solver.yaml"));
    QCOMPARE(model.remarks().size(), 10);
    QTRY_COMPARE_WITH_TIMEOUT(BackgroundTaskManager::getInstance()->numTasks(), 0, 60000);
    // With all tasks gone, the remaining events are processed and the count is checked again, so a
    // late batch of the first load would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(model.remarks().size(), 10);
}

QTEST_GUILESS_MAIN(TestOptimisationRemarksModel)
#include "tst_optimisationremarksmodel.moc"
