#include "common/config/editorconfig.h"
#include "common/utils/threadhandoff.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/model/fileprofilemodel.h"
#include "testing/gpumemorytransfertext.h"
#include "testing/profilegenerator.h"
#include "testing/samplestext.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The merged trees of one profile and of GPU samples written as text.
struct Trees
{
    // Members are destroyed in reverse order, so each tree goes before the profile or the samples
    // it was built from. Keep the owners declared ahead of their trees.
    std::unique_ptr<ProfilerData> profile;
    std::unique_ptr<MultiSamplePSVModelRootItem> cpu;
    std::vector<std::unique_ptr<Sample>> gpuOwner;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> gpu;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> transfers;

    Trees(const QStringList &stacks, const QStringList &gpuSamples = QStringList())
    {
        // Four samples on one rank; the 0 and 3 passed to mergedPSVModel below are the first and
        // last of them.
        ProfileGenerator::Options options;
        options.samples = 4;
        options.ranks = 1;
        options.stacks = stacks;
        profile = ProfileGenerator::profile(options);
        cpu.reset(profile->mergedPSVModel(MergedTreeContext(), DataScope::Threads, 1, 0, 3, nullptr,
                                          nullptr, nullptr, nullptr, nullptr));
        const QList<Sample *> list = SamplesText::gpuSamples(gpuSamples, gpuOwner);
        gpu = std::make_unique<MultiSampleGpuPSVModelRootItem>(1, true, list, 0, list.size() - 1,
                                                               nullptr);
        // Built from an empty sample list, so in the tests that use Trees no glyph comes from
        // memory transfers.
        transfers = std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(
            0, QList<Sample *>(), 0, 0, nullptr);
    }

    // Makes a new model over the same trees, which the constructor only needs while it runs.
    std::unique_ptr<FileProfileModel> model(const QString &path)
    {
        auto result = std::make_unique<FileProfileModel>(nullptr, path, *cpu, *gpu, *transfers,
                                                         nullptr, DataScope::Threads);
        // The tester checks the model's basic contract, such as indexes, parents and row counts,
        // as soon as it is constructed, and reports a breach as a test failure. It ends with this
        // function, so later changes to the model are not watched.
        QAbstractItemModelTester tester(result.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        return result;
    }
};

// Sums the hits over all entries of the glyph's totals, giving the tests one number per line to
// compare.
float hits(const TimeGlyphData &glyph)
{
    float total = 0;
    for (auto it = glyph.totals.hits.constBegin(); it != glyph.totals.hits.constEnd(); ++it)
        total += it.value();
    return total;
}

} // namespace

class tst_FileProfileModel : public QObject
{
    Q_OBJECT

private slots:
    void unnamedFileGivesOneInvalidRow();
    void rowsFollowLines();
    void cpuBeatsGpu();
    void regionsFocusShowsNoGpu();
    void recursionOnOneLineCountsOnce();
    void kernelWithChildrenAddsNothing();
    void noTimeKeepsBaseWithHighlightHue();
    void headers();
    void regionsModeAnnouncesChangesOnly();
    void schemeColours_data();
    void schemeColours();
    void aTreeFarDeeperThanTheStack_data();
    void aTreeFarDeeperThanTheStack();
};

void tst_FileProfileModel::unnamedFileGivesOneInvalidRow()
{
    // Both frames are in a.c, while the model is asked about another file. No node passes the file
    // check, the highest line stays 0 and row 0 remains without a glyph.
    Trees trees({QStringLiteral("main@a.c:3;solve@a.c:20")});
    auto model = trees.model(QStringLiteral("/nowhere/z.c"));
    QCOMPARE(model->rowCount(), 1);
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), FileProfileModel::LineColourRole})
        QVERIFY(!model->data(model->index(0), role).isValid());
    // A row has no children, or a view would take the list for a tree.
    QCOMPARE(model->rowCount(model->index(0)), 0);
}

void tst_FileProfileModel::rowsFollowLines()
{
    // The MPI_Recv frame carries no file or line, so the highest line of a.c is 20 and the model
    // has 21 rows.
    Trees trees({QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv")});
    auto model = trees.model(QStringLiteral("a.c"));
    QCOMPARE(model->rowCount(), 21);
    QVERIFY(model->data(model->index(3)).canConvert<CpuTimeGlyphData>());
    QVERIFY(model->data(model->index(20)).canConvert<CpuTimeGlyphData>());
    // Row 4 exists only because rows run without gaps up to the highest line; no frame is on it.
    QVERIFY(!model->data(model->index(4)).isValid());
    // The paragraph tag shows that the CPU tip went through HtmlUtil::nowrapPara.
    QVERIFY(
        model->data(model->index(20), Qt::ToolTipRole).toString().startsWith(QLatin1String("<p")));
    QVERIFY(
        model->data(model->index(3), FileProfileModel::LineColourRole).value<QColor>().isValid());
    // Line 3 holds its callee's time too.
    QVERIFY(hits(model->getCpuTimeGlyphData(3)) >= hits(model->getCpuTimeGlyphData(20)));
    QVERIFY(hits(model->getCpuTimeGlyphData(20)) > 0);
    // Asking for a line without data gives a default-made glyph instead of failing.
    QVERIFY(model->getCpuTimeGlyphData(7).isEmpty());
}

void tst_FileProfileModel::cpuBeatsGpu()
{
    Trees trees(
        {QStringLiteral("main@a.c:3;solve@a.c:20")},
        {QStringLiteral("prog>kern#cuda>line@a.c:20 sync=4\nprog>kern#cuda>next@a.c:30 sync=2")});
    auto model = trees.model(QStringLiteral("a.c"));
    QCOMPARE(model->rowCount(), 31);
    QVERIFY(model->data(model->index(20)).canConvert<CpuTimeGlyphData>());
    // Stricter than canConvert, which would also accept a different type with a registered
    // conversion: the stored type itself must be the CPU glyph.
    QCOMPARE(model->data(model->index(20)).userType(), qMetaTypeId<CpuTimeGlyphData>());
    QCOMPARE(model->data(model->index(30)).userType(), qMetaTypeId<GpuTimeGlyphData>());
    // The GPU tip is taken as it is, the CPU tip in a paragraph of its own.
    QVERIFY(
        model->data(model->index(20), Qt::ToolTipRole).toString().startsWith(QLatin1String("<p")));
}

void tst_FileProfileModel::regionsFocusShowsNoGpu()
{
    Trees trees({QStringLiteral("main@a.c:3")},
                {QStringLiteral("prog>kern#cuda>next@a.c:30 sync=2")});
    auto model = trees.model(QStringLiteral("a.c"));
    // Checked before the switch, so that the empty row afterwards is known to come from the mode
    // and not from missing GPU data.
    QVERIFY(model->data(model->index(30)).isValid());
    model->setRegionsFocusedTimeGlyphModeEnabled(true);
    QVERIFY(!model->data(model->index(30)).isValid());
    QCOMPARE(model->data(model->index(3)).userType(), qMetaTypeId<RegionsTimeGlyphData>());
}

void tst_FileProfileModel::recursionOnOneLineCountsOnce()
{
    // Three frames of one line on one path count as one; the once-called
    // function beside it the same.
    Trees recursive({QStringLiteral("main@a.c:3;walk@a.c:9;walk@a.c:9;walk@a.c:9")});
    Trees single({QStringLiteral("main@a.c:3;walk@a.c:9")});
    auto a = recursive.model(QStringLiteral("a.c"));
    auto b = single.model(QStringLiteral("a.c"));
    QVERIFY(hits(b->getCpuTimeGlyphData(9)) > 0);
    QCOMPARE(hits(a->getCpuTimeGlyphData(9)), hits(b->getCpuTimeGlyphData(9)));
    // The caller's line must not change either, since its sum covers the whole subtree in both
    // trees.
    QCOMPARE(hits(a->getCpuTimeGlyphData(3)), hits(b->getCpuTimeGlyphData(3)));
}

void tst_FileProfileModel::kernelWithChildrenAddsNothing()
{
    Trees trees({QStringLiteral("main@b.c:1")},
                {QStringLiteral("prog>kern@k.cu:5#cuda>line@k.cu:12 sync=3")});
    auto model = trees.model(QStringLiteral("k.cu"));
    // The highest line is the child's 12, hence 13 rows.
    QCOMPARE(model->rowCount(), 13);
    QVERIFY(!model->data(model->index(5)).isValid());
    QCOMPARE(model->data(model->index(12)).userType(), qMetaTypeId<GpuTimeGlyphData>());
}

void tst_FileProfileModel::noTimeKeepsBaseWithHighlightHue()
{
    Trees trees({QStringLiteral("main@a.c:3")});
    auto model = trees.model(QStringLiteral("a.c"));
    const QColor base = model->baseColour();
    const QColor highlight = model->highlightColour();
    const QColor busy
        = model->data(model->index(3), FileProfileModel::LineColourRole).value<QColor>();
    // Whatever the share of time, the hue comes from the highlight; only saturation and value
    // depend on it.
    QCOMPARE(busy.hsvHue(), highlight.hsvHue());

    Trees none({QStringLiteral("main@b.c:3")}, {QStringLiteral("prog>kern#cuda>x@a.c:4 sync=0")});
    auto idle = none.model(QStringLiteral("a.c"));
    // A kernel line without stalls: a glyph, but no time.
    const QVariant colour = idle->data(idle->index(4), FileProfileModel::LineColourRole);
    QVERIFY(colour.isValid());
    const QColor c = colour.value<QColor>();
    QCOMPARE(c.hsvHue(), highlight.hsvHue());
    // With a share of 0 the step truncates to 0, so saturation and value are exactly those of the
    // base colour.
    QCOMPARE(c.hsvSaturation(), base.hsvSaturation());
    QCOMPARE(c.value(), base.value());
}

void tst_FileProfileModel::headers()
{
    Trees trees({QStringLiteral("main@a.c:3")});
    auto model = trees.model(QStringLiteral("a.c"));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time Glyph"));
    // Qt::UserRole is the value of LineColourRole; the vertical orientation shows that the header
    // text does not depend on it.
    QCOMPARE(model->headerData(0, Qt::Vertical, Qt::UserRole).toString(),
             QStringLiteral("Line Colour"));
    // There is just one column, so section 1 has no header, and neither do roles other than the
    // two above.
    QVERIFY(!model->headerData(1, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void tst_FileProfileModel::regionsModeAnnouncesChangesOnly()
{
    Trees trees({QStringLiteral("main@a.c:3")});
    auto model = trees.model(QStringLiteral("a.c"));
    QSignalSpy toggled(model.get(), &FileProfileModel::regionFocusedTimeGlyphModeToggled);
    // The mode starts off, so switching it off again is no change and must stay silent.
    model->setRegionsFocusedTimeGlyphModeEnabled(false);
    QCOMPARE(toggled.count(), 0);
    model->setRegionsFocusedTimeGlyphModeEnabled(true);
    // The second call repeats the value and returns early, leaving the count at 1.
    model->setRegionsFocusedTimeGlyphModeEnabled(true);
    QCOMPARE(toggled.count(), 1);
}

void tst_FileProfileModel::schemeColours_data()
{
    // In the base and highlight columns the word palette stands for the application palette's
    // colour, which differs between platforms and is looked up in the test.
    QTest::addColumn<QString>("styles");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("highlight");
    QTest::newRow("both") << "<style id=\"0\" background=\"#102030\"/>"
                             "<style id=\"52\" background=\"#c00000\"/>"
                          << "#102030"
                          << "#c00000";
    // One style missing: the base comes from the palette while the highlight still comes from the
    // scheme.
    QTest::newRow("busiest only") << "<style id=\"52\" background=\"#00a000\"/>"
                                  << "palette"
                                  << "#00a000";
    // The scheme is valid but holds only style 3, which the model does not ask for, so both
    // colours fall back.
    QTest::newRow("neither") << "<style id=\"3\" background=\"#abcdef\"/>"
                             << "palette"
                             << "palette";
    // Style 0 is present but sets only a foreground. The model has to test the background's
    // validity, not just whether the style exists.
    QTest::newRow("no background") << "<style id=\"0\" foreground=\"#111111\"/>"
                                   << "palette"
                                   << "palette";
}

void tst_FileProfileModel::schemeColours()
{
    QFETCH(QString, styles);
    QFETCH(QString, base);
    QFETCH(QString, highlight);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scheme.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<?xml version=\"1.0\"?><style-scheme name=\"t\">%1</style-scheme>")
                   .arg(styles)
                   .toUtf8());
    // Closing flushes the text to disk, which has to happen before the configuration reads the
    // file by its path.
    file.close();
    EditorConfig config;
    // Autodetection is turned off so that the file named below decides the scheme.
    config.setAutodetectColourScheme(false);
    config.setColourSchemeFile(path);
    // Each data row defines at least one of these styles, so this proves that the file was read.
    // Without it, the rows expecting palette colours would also pass with a scheme that failed to
    // load.
    QVERIFY(config.getColorScheme()->contains(TextEditor::TextStyle(0))
            || config.getColorScheme()->contains(TextEditor::TextStyle(52))
            || config.getColorScheme()->contains(TextEditor::TextStyle(3)));

    Trees trees({QStringLiteral("main@a.c:3")});
    auto model = trees.model(QStringLiteral("a.c"));
    // The constructor has already taken colours from the application's configuration; this call
    // replaces both of them.
    model->updateHighlightColours(&config);
    const QPalette palette = QGuiApplication::palette();
    const QColor paletteBase = palette.brush(QPalette::Active, QPalette::Base).color();
    const QColor paletteHighlight = palette.brush(QPalette::Active, QPalette::Highlight).color();
    // Compared as RGB because QColor's equality also compares the colour model, and the model's
    // colours are HSV.
    QCOMPARE(model->baseColour().rgb(),
             (base == QLatin1String("palette") ? paletteBase : QColor(base)).rgb());
    QCOMPARE(model->highlightColour().rgb(),
             (highlight == QLatin1String("palette") ? paletteHighlight : QColor(highlight)).rgb());
    // Held in HSV for the saturation steps: equal only to its own HSV form.
    QCOMPARE(model->baseColour(), model->baseColour().toHsv());
}

void tst_FileProfileModel::aTreeFarDeeperThanTheStack_data()
{
    // Names the one tree that is deep in this run, so that each of the three walks is tested on
    // its own.
    QTest::addColumn<QString>("tree");
    QTest::newRow("cpu") << "cpu";
    QTest::newRow("gpu") << "gpu";
    QTest::newRow("transfers") << "transfers";
}

// A merged tree read from a file may be 100,000 frames deep: the model is
// made on a thread with a small stack, as a worker's.
void tst_FileProfileModel::aTreeFarDeeperThanTheStack()
{
    QFETCH(QString, tree);
    constexpr int depth = 100000;
    QStringList frames;
    // Frame i is on line i + 1, so lines run from 1 to 100,000 without a repeat. Each node enters
    // its line, and the path set grows to the full depth.
    for (int i = 0; i < depth; ++i)
        frames.append(QStringLiteral("f%1@d.c:%2").arg(i).arg(i + 1));
    const QString path = frames.join(QLatin1Char('>'));
    // Declared before the trees, so the samples of all three lists outlive them.
    std::vector<std::unique_ptr<Sample>> owner;
    // When another tree is the deep one, the CPU tree holds a single frame without a file and adds
    // nothing to d.c.
    const QList<Sample *> cpuSamples = SamplesText::samples(
        {tree == QLatin1String("cpu") ? path + QStringLiteral(" ac=1") : QStringLiteral("main ac=1")},
        owner);
    MultiSamplePSVModelRootItem cpu(1, cpuSamples, 0, cpuSamples.size() - 1, {}, {}, nullptr);
    cpu.calculateCategorisedHits(nullptr, nullptr);
    // The long path hangs below a kernel, so its frames are lines inside the kernel rather than
    // kernels themselves.
    const QList<Sample *> gpuSamples = SamplesText::gpuSamples(
        tree == QLatin1String("gpu") ? QStringList {"prog>kern#cuda>" + path + " sync=2"}
                                     : QStringList(),
        owner);
    MultiSampleGpuPSVModelRootItem gpu(1, true, gpuSamples, 0, gpuSamples.size() - 1, nullptr);
    const QList<Sample *> transferSamples = GpuMemoryTransferText::samples(
        tree == QLatin1String("transfers") ? QStringList {path + " hits=3"} : QStringList(), owner);
    // The last index is held at 0 when there are no transfer samples.
    MultiSampleGpuMemoryTransferPSVModelRootItem transfers(
        1, transferSamples, 0, std::max(0, int(transferSamples.size()) - 1), nullptr);

    // These start at values that fail the checks below, so a thread body that did not run cannot
    // pass for a success.
    int rows = -1;
    bool deepest = false;
    bool outermost = false;
    // The checks stay outside the thread: it only writes plain results, which the test compares
    // after the wait. Capturing by reference is sound because the locals live until the thread has
    // ended.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        FileProfileModel model(nullptr, QStringLiteral("d.c"), cpu, gpu, transfers, nullptr,
                               DataScope::Threads);
        rows = model.rowCount();
        deepest = model.data(model.index(depth)).isValid();
        outermost = model.data(model.index(1)).isValid();
        // QThread::wait orders the end inside Qt, where the thread
        // sanitizer does not see it.
        ThreadHandOff::release(&rows);
    }));
    // Takes effect only if set before start(). One MiB over 100,000 levels leaves about 10 bytes a
    // level, far too little for a walk that calls itself, so this passes only with walkTree's own
    // work list.
    thread->setStackSize(1 << 20);
    thread->start();
    QVERIFY(thread->wait());
    ThreadHandOff::acquire(&rows);
    // The deepest line is 100,000 and row 0 counts too.
    QCOMPARE(rows, depth + 1);
    // The innermost and the outermost frame both have a glyph, so the walk reached the bottom and
    // kept the top.
    QVERIFY(deepest);
    QVERIFY(outermost);
}

// Provides the application object that QGuiApplication::palette needs. The test class is declared
// in a source file, so its generated meta-object code is included right after.
QTEST_MAIN(tst_FileProfileModel)
#include "tst_fileprofilemodel.moc"
