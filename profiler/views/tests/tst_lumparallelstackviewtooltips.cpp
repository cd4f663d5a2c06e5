/*
 * Checks the rich-text tooltips that LUMParallelStackViewModel returns for Qt::ToolTipRole by
 * comparing exact fragments of them. Most tests build a tree from stack text with Built, set it on
 * a local model, find a row through rowWhere or a helper based on it, and examine the string from
 * tipOf. Built is declared before the model there, so the tree outlives it. init and cleanup
 * surround each test with a new configuration and a current tool, whose name one of the texts
 * quotes.
 */
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/zorvanetool.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/samplestext.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A merged tree of samples written as text; the small rows of each parent
// are gathered into a group row when a threshold is given.
struct Built
{
    // The text makes up one sample, whose lines are separate stacks. With a capacity of 1000, ten
    // hits are 1%, so expected percentages can be read off the ac values.
    Built(const QString &samples, DataScope::Enum scope, int threshold = 0)
    {
        const QList<Sample *> list = SamplesText::samples({samples}, owner);
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        root->setCoresPerProcess(1000);
        root->calculateCategorisedHits(nullptr, nullptr);
        // Unlike the other settings, the threshold and scope vary by test. Callers give the model
        // the same scope, so that the grouping done here and the wording of the tooltip refer to
        // the same hits.
        root->restructureAfterCalculatingHits(threshold, QStringLiteral("1"),
                                              ExternalCodeContext::take(nullptr), scope,
                                              nullptr, false, false);
    }

    // Declared before root so that it is destroyed after it: the tree is merged from these samples
    // and must not outlast them.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// The first row below parent whose node passes the test.
template <typename Test>
QModelIndex rowWhere(const LUMParallelStackViewModel &model, Test test,
                     const QModelIndex &parent = QModelIndex())
{
    // Visits a row, then its subtree, then the next sibling, and stops at the first match. A row
    // without a node is never passed to the test, but the rows below it are still searched.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const MultiSamplePSVModelItem *node =
            MultiSamplePSVModelItem::fromItem(model.modelItem(index));
        if (node && test(*node))
            return index;
        const QModelIndex below = rowWhere(model, test, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Identifies a row by source line alone, which suffices because the fixture used with it gives
// each line number to one frame.
QModelIndex rowAtLine(const LUMParallelStackViewModel &model, int line)
{
    return rowWhere(model, [line](const MultiSamplePSVModelItem &node) {
        return node.position().line == line;
    });
}

// Leaves out group rows, so that a lookup by function reaches the row of a real frame even if a
// group row reports the same function.
QModelIndex rowOf(const LUMParallelStackViewModel &model, const QString &function)
{
    return rowWhere(model, [&function](const MultiSamplePSVModelItem &node) {
        return node.position().function == function && !node.isInsignificantGroupItem();
    });
}

QString tipOf(const QModelIndex &index)
{
    return index.data(Qt::ToolTipRole).toString();
}

// The part of the tooltip after its headline paragraph.
QString bodyOf(const QString &tip)
{
    // The closing paragraph tag has four characters, so a tag found at position 20 puts the start
    // of the body at 24. A tip without that tag has no body and gives an empty string.
    const int end = tip.indexOf(QLatin1String("</p>"));
    return end < 0 ? QString() : tip.mid(end + 4);
}

// Supplies the names that tooltips quote. The text for an incomplete stack trace contains the long
// one, so changing it here changes what partialTraceNamesTheTool has to expect.
class Profiler : public ZorvaneTool
{
public:
    QString getFriendlyName() const override { return QStringLiteral("Strix Profiler"); }
    QString getShortFriendlyName() const override { return QStringLiteral("Profiler"); }
};

// A line of solve with 10% of the capacity below it and 2% of its own.
const QString lineFixture =
    QStringLiteral("main#main>solve@a.c:12%libm.so>g@a.c:20 ac=100\n"
                   "main#main>solve@a.c:12%libm.so ac=20\n"
                   "main#main>rest@b.c:1 ac=880");

} // namespace

// The fields are set up anew for each test, and for each row of a table, because Qt Test calls
// init and cleanup around every one of them.
class tst_LUMParallelStackViewTooltips : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineReadsPositionLibraryAndTimes();
    void threadEntryPointEndsWithItsSentence();
    void groupRowCountsItsItems_data();
    void groupRowCountsItsItems();
    void librariesRowNamesCalledLibraries_data();
    void librariesRowNamesCalledLibraries();
    void rowWithoutDebugInfo_data();
    void rowWithoutDebugInfo();
    void namesAreEscaped();
    void partialTraceNamesTheTool();
    void nullNodeHasNoTooltip();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    Profiler mTool;
};

void tst_LUMParallelStackViewTooltips::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // Both files lie in the temporary directory, so the tests neither read nor alter the settings
    // of the person running them.
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system.config")),
                                          mDir->filePath(QStringLiteral("user.config")));
    // Stores a pointer to a member of the test object. The member lives as long as the object, and
    // cleanup takes the pointer back after each test.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
}

void tst_LUMParallelStackViewTooltips::cleanup()
{
    // Undoes init in reverse order. The configuration goes before the directory that its two paths
    // point into.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    mConfig.reset();
    mDir.reset();
}

void tst_LUMParallelStackViewTooltips::lineReadsPositionLibraryAndTimes()
{
    const Built built(lineFixture, DataScope::Threads);
    ProjectFilesIndex index;
    // Maps the short name in the samples to a full path. This is what makes the headline show
    // /src/a.c:12; the tests without an index get a note about missing debug info for placed
    // frames too.
    index.addFile(QStringLiteral("a.c"), QStringLiteral("/src/a.c"));
    LUMParallelStackViewModel model(nullptr, &index, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QString tip = tipOf(rowAtLine(model, 12));
    QVERIFY2(tip.startsWith(QStringLiteral("<p><tt>/src/a.c:12</tt><br/>from <em>libm.so</em></p>")),
             qPrintable(tip));
    const QString body = bodyOf(tip);
    QVERIFY2(body.startsWith(QStringLiteral("<p style=\"white-space: nowrap\"><strong>10.00%</strong>"
                                            " of total time (<strong>")),
             qPrintable(body));
    QVERIFY2(body.contains(QStringLiteral(") was in <strong>1</strong> function (<em>g</em>) "
                                          "called from this line<br/><strong>2.00%</strong> of "
                                          "total time (<strong>")),
             qPrintable(body));
    // The body is one no-wrap paragraph, so its hyphens do not break.
    QVERIFY2(body.contains(QStringLiteral(") in non&#8209;function code on this line<br/><br/>")),
             qPrintable(body));
    // The body must begin with text, not with an empty line left over from an omitted part.
    QVERIFY(!body.contains(QStringLiteral("nowrap\"><br/>")));
    QVERIFY(body.endsWith(QStringLiteral("</p>")));
    // Every column of the row explains it alike.
    QCOMPARE(tipOf(rowAtLine(model, 12).siblingAtColumn(3)), tip);
}

void tst_LUMParallelStackViewTooltips::threadEntryPointEndsWithItsSentence()
{
    const Built built(lineFixture, DataScope::Threads);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // main has no file or line in the fixture, so its tooltip speaks of total time without the
    // wording about a line. The mark after the hash sign in the sample text is what makes the
    // frame the program's entry point.
    const QString tip = tipOf(rowOf(model, QStringLiteral("main")));
    QVERIFY2(tip.contains(QStringLiteral(" of total time (")), qPrintable(tip));
    QVERIFY2(!tip.contains(QStringLiteral("called from this line")), qPrintable(tip));
    QVERIFY(!tip.contains(QStringLiteral(" on this line")));
    // The sentence's own span sits inside the no-wrap body, whose hyphens
    // (its attribute's too) are all made non-breaking.
    QVERIFY2(tip.endsWith(QStringLiteral("<br/><br/><span style=\"white&#8209;space: nowrap\">This "
                                         "is the entry point to your program and is on the main "
                                         "thread.</span></p>")),
             qPrintable(tip));
}

void tst_LUMParallelStackViewTooltips::groupRowCountsItsItems_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("samples");
    QTest::addColumn<QString>("headline");

    // The two rows cover both forms of the sentence. Three items take the plural and the word
    // each, one item takes neither, and the scope decides whether the runtime is called that of
    // the main thread.
    QTest::newRow("three, main thread")
        << int(DataScope::MainThreadOnly)
        << QStringLiteral("main#main>big@a.c:5 ac=100 am=100\nmain#main>t1@b.c:1 ac=1 am=1\n"
                          "main#main>t2@b.c:2 ac=1 am=1\nmain#main>t3@b.c:3 ac=1 am=1")
        << QStringLiteral("<p><span style=\"white-space: nowrap\"><strong>3</strong> items, each "
                          "contributing &lt;1% of the total selected main thread runtime</span></p>");
    QTest::newRow("one, all threads")
        << int(DataScope::Threads)
        << QStringLiteral("main#main>big@a.c:5 ac=100\nmain#main>t1@b.c:1 ac=1")
        << QStringLiteral("<p><span style=\"white-space: nowrap\"><strong>1</strong> item "
                          "contributing &lt;1% of the total selected runtime</span></p>");
}

void tst_LUMParallelStackViewTooltips::groupRowCountsItsItems()
{
    QFETCH(int, scope);
    QFETCH(QString, samples);
    QFETCH(QString, headline);
    // A threshold of 3 is enough to gather the small rows: each has 1 hit of 1000, or 0.1%, while
    // big has 100, or 10%, and stays a row of its own.
    const Built built(samples, DataScope::Enum(scope), 3);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Enum(scope), PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QModelIndex group = rowWhere(model, [](const MultiSamplePSVModelItem &node) {
        return node.isInsignificantGroupItem();
    });
    // A failure here prints the whole tree, which shows whether the grouping did not happen or the
    // search missed it.
    QVERIFY2(group.isValid(), qPrintable(SamplesText::dump(*built.root)));
    const QString tip = tipOf(group);
    QVERIFY2(tip.startsWith(headline), qPrintable(tip));
    QVERIFY2(!tip.contains(QStringLiteral("called from this line")), qPrintable(tip));
}

void tst_LUMParallelStackViewTooltips::librariesRowNamesCalledLibraries_data()
{
    QTest::addColumn<QStringList>("called");
    QTest::addColumn<QString>("sentence");

    // The empty string marks the case in which the sentence must be missing altogether, not one in
    // which it is blank. With two libraries the noun becomes plural and the names are joined by a
    // comma.
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("one") << QStringList {"libc.so"}
                         << QStringLiteral("<br/><br/>Excluding time in shared library "
                                           "(<em>libc.so</em>) called from this library:</p>");
    QTest::newRow("two") << QStringList {"libc.so", "libz.so"}
                         << QStringLiteral("<br/><br/>Excluding time in shared libraries "
                                           "(<em>libc.so, libz.so</em>) called from this "
                                           "library:</p>");
}

void tst_LUMParallelStackViewTooltips::librariesRowNamesCalledLibraries()
{
    QFETCH(QStringList, called);
    QFETCH(QString, sentence);
    const Built built(lineFixture, DataScope::Threads);
    // The first argument is the calling library and the second the called one. The calls from
    // libm.so feed the sentence about excluded time, and the call from libapp.so below feeds the
    // note on who uses it. Both are registered before the model gets the tree.
    for (const QString &library : called)
        built.root->registerDirectChildLibrary(QStringLiteral("libm.so"), library);
    built.root->registerDirectChildLibrary(QStringLiteral("libapp.so"), QStringLiteral("libm.so"));
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Libraries,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QString tip = tipOf(rowAtLine(model, 12));
    QVERIFY2(tip.startsWith(QStringLiteral("<p>solve (no debug info)<br/>libm.so<br/>(used by "
                                           "<em>libapp.so</em>)")),
             qPrintable(tip));
    if (sentence.isEmpty())
        QVERIFY(!tip.contains(QStringLiteral("Excluding")));
    else
        QVERIFY2(tip.contains(sentence), qPrintable(tip));
    // Library rows have no self line, self hits or not.
    QVERIFY(!tip.contains(QStringLiteral("non&#8209;function")));
    // solve has 20 hits of its own here, so the missing self line is due to the Libraries mode and
    // not to a lack of time.
    QVERIFY(!tip.contains(QStringLiteral("this function itself")));
}

void tst_LUMParallelStackViewTooltips::rowWithoutDebugInfo_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("headline");

    QTest::newRow("stacks") << int(PsvMode::Stacks) << QStringLiteral("<p>(no debug info)</p>");
    QTest::newRow("functions") << int(PsvMode::Functions)
                               << QStringLiteral("<p>(no debug info)</p>");
    QTest::newRow("entry points") << int(PsvMode::LibraryEntryPoints)
                                  << QStringLiteral("<p>(no debug info)</p>");
    // The unnamed frame has no library in the sample, so in this mode nothing is left for the
    // headline and its paragraph is empty.
    QTest::newRow("libraries") << int(PsvMode::Libraries) << QStringLiteral("<p></p>");
}

void tst_LUMParallelStackViewTooltips::rowWithoutDebugInfo()
{
    QFETCH(int, mode);
    QFETCH(QString, headline);
    const Built built(QStringLiteral("main#main>?? ac=5\nmain#main>f@a.c:1 ac=5"),
                      DataScope::Threads);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Enum(mode),
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // The unnamed frame is found by its two question marks, but the headline leaves them out and
    // shows just the note on debug info. A named frame keeps its name in front of that note, as
    // the last check shows.
    const QModelIndex row = rowOf(model, QStringLiteral("??"));
    QVERIFY(row.isValid());
    const QString tip = tipOf(row);
    QVERIFY2(tip.startsWith(headline), qPrintable(tip));
    // Without an index a placed row has no usable position either.
    QVERIFY(tipOf(rowOf(model, QStringLiteral("f")))
                .startsWith(QStringLiteral("<p>f (no debug info)</p>")));
}

void tst_LUMParallelStackViewTooltips::namesAreEscaped()
{
    // The percent sign separates function and library, so the function is operator followed by two
    // less-than signs and an ampersand, and the library name holds one of each. Unescaped, the
    // rich text would take them for markup and lose part of the names.
    const Built built(QStringLiteral("main#main>operator<<&%lib<&.so ac=5"), DataScope::Threads);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    const QString tip = tipOf(rowOf(model, QStringLiteral("operator<<&")));
    QVERIFY2(tip.startsWith(QStringLiteral("<p>operator&lt;&lt;&amp; (no debug info)<br/>"
                                           "from <em>lib&lt;&amp;.so</em></p>")),
             qPrintable(tip));
}

void tst_LUMParallelStackViewTooltips::partialTraceNamesTheTool()
{
    // The two stacks share the partial frame and differ below it. It thus has two children with 50
    // hits each, together 100 of 1000, which gives the 2 items and 10.00% expected further down.
    const Built built(QStringLiteral("main#main>partial#partial>a@a.c:1 ac=50\n"
                                     "main#main>partial#partial>b@a.c:2 ac=50"),
                      DataScope::Threads);
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    model.setPsvData(built.root.get(), true, QFontMetrics(QFont()));
    // Looks for the special type and not the name, since the type is what selects this tooltip.
    const QModelIndex row = rowWhere(model, [](const MultiSamplePSVModelItem &node) {
        return node.specialType() == BaseLUMPSVModelItem::Partial;
    });
    QVERIFY(row.isValid());
    const QString tip = tipOf(row);
    QVERIFY2(tip.startsWith(QStringLiteral("<p><span style=\"white-space: nowrap\">Unfortunately "
                                           "Strix Profiler was unable to identify the full stack "
                                           "trace<br/>for where these functions were called")),
             qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("<strong>2</strong> items, together contributing "
                                         "<strong>10.00</strong>% of the total selected "
                                         "runtime</span></p>")),
             qPrintable(tip));
    // The compiler option must be written with non-breaking hyphens throughout, so that it is not
    // split across lines when the tooltip wraps.
    QVERIFY(tip.contains(QStringLiteral("&#8209;fno&#8209;omit&#8209;frame&#8209;pointer")));
}

void tst_LUMParallelStackViewTooltips::nullNodeHasNoTooltip()
{
    LUMParallelStackViewModel model(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                    TimeGlyphMode::SelfAndChildHits);
    // An invalid index belongs to no row, and its tooltip must be an empty string.
    QCOMPARE(model.data(QModelIndex(), Qt::ToolTipRole).toString(), QString());
    // A root constructed without samples has no children, so the model accepts it and reports no
    // rows.
    const MultiSamplePSVModelRootItem empty;
    model.setPsvData(const_cast<MultiSamplePSVModelRootItem *>(&empty), true,
                     QFontMetrics(QFont()));
    QCOMPARE(model.rowCount(), 0);
}

// The tooltip tests need an application object as well, because each data set is passed along with
// font metrics; QTEST_MAIN creates it before the first slot runs.
QTEST_MAIN(tst_LUMParallelStackViewTooltips)
#include "tst_lumparallelstackviewtooltips.moc"
