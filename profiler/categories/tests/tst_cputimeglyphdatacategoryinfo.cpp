/*
 * Checks which colour a CPU activity category gets on a time glyph, first from the built-in
 * palette and then with an editor colour scheme laid over it. The tests share one mutable object,
 * reached through info(), and take their categories from the singleton behind p(). A scheme goes
 * in through setColourScheme; the category lookups, the background, the unused-capacity colour and
 * the ordered list are then read back. That state outlives a test function, so it has to be reset
 * between tests.
 */
#include "common/config/lumconfig.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"

#include <QtTest>

// The CPU glyph colours: built in, and from the editor's colour scheme.
class tst_CpuTimeGlyphDataCategoryInfo : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void builtIn_data();
    void builtIn();
    void others();
    void emptySchemeRestores();
    void schemeColours();

private:
    static CpuTimeGlyphDataCategoryInfo &info() { return CpuTimeGlyphDataCategoryInfo::instance(); }
    static const ApplicationActivityCategoryPhylum &p()
    {
        return ApplicationActivityCategoryPhylum::instance();
    }
    // An invalid QColor stands for a colour the scheme leaves out, so a caller can give the
    // foreground, the background or both.
    static TextEditor::Format format(const QColor &foreground, const QColor &background)
    {
        TextEditor::Format f;
        f.setForeground(foreground);
        f.setBackground(background);
        return f;
    }
};

// Qt Test calls this after each test function and each data row, even when a comparison failed and
// returned early, so a scheme cannot leak into the next test.
void tst_CpuTimeGlyphDataCategoryInfo::cleanup()
{
    info().setColourScheme(TextEditor::ColorScheme());
}

void tst_CpuTimeGlyphDataCategoryInfo::builtIn_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("rescaled");
    // The style number does not settle the built-in colour: MPI_P2P_IN_OMP and MPI_WORKER share
    // style 67 and the rescaled #bb1e1e, yet have #7f7ff0 and #965d00. A row's name must be the
    // exact debug name, because builtIn() finds the category by it.
    const struct { const char *name; int style; const char *colour; const char *rescaled; } rows[] = {
        {"NONE", 49, "#50dc50", "#ee0000"},
        {"MPI_P2P_MAIN_THREAD", 50, "#5050dc", "#bb0000"},
        {"MPI_COLLECTIVE_MAIN_THREAD", 50, "#5050dc", "#bb0000"},
        {"MPI_P2P_IN_OMP", 67, "#7f7ff0", "#bb1e1e"},
        {"MPI_COLLECTIVE_IN_OMP", 67, "#7f7ff0", "#bb1e1e"},
        {"MPI_P2P_OTHER_THREAD", 67, "#7f7ff0", "#bb1e1e"},
        {"MPI_COLLECTIVE_OTHER_THREAD", 67, "#7f7ff0", "#bb1e1e"},
        {"OMP", 61, "#ff8000", "#990000"},
        {"PTHREAD_COMPUTE", 64, "#33ff33", "#ff0000"},
        {"ACCELERATOR", 63, "#ff007f", "#ff3333"},
        {"OMP_RUNTIME_OUT_OF_REGION", 62, "#ba5d00", "#770000"},
        {"OMP_RUNTIME_IN_REGION", 62, "#ba5d00", "#770000"},
        {"PTHREAD_SYNC", 65, "#ba5d00", "#770000"},
        {"IO_READ", 66, "#ff8c14", "#ff6414"},
        {"IO_WRITE", 66, "#ff8c14", "#ff6414"},
        {"IO_READ_IN_OMP", 66, "#ff8c14", "#ff6414"},
        {"IO_WRITE_IN_OMP", 66, "#ff8c14", "#ff6414"},
        {"MPI_WORKER", 67, "#965d00", "#bb1e1e"},
        {"MPI_MONITOR", 67, "#965d00", "#bb1e1e"},
        {"OMP_MONITOR", 62, "#965d00", "#990000"},
        {"PYTHON_INTERPRETER", 60, "#ff1493", "#ff14cb"},
        {"UNSPECIFIED_SLEEPING", 38, "#c8c8c8", "#c89696"},
        {"CALLSITE_TRACING_OVERHEAD", 69, "#000000", "#323232"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.style << QString(row.colour) << QString(row.rescaled);
}

void tst_CpuTimeGlyphDataCategoryInfo::builtIn()
{
    QFETCH(int, style);
    QFETCH(QString, colour);
    QFETCH(QString, rescaled);
    const CategoryRef c = p().findCategoryWithDebugName(QTest::currentDataTag());
    QCOMPARE(int(info().categoryColourSchemeKey(c)), style);
    QCOMPARE(info().colourForCategoryId(c).name(), colour);
    // A scheme paints sleeping time in one colour, rescaled or not.
    QCOMPARE(info().rescaledColourForCategoryId(c).name(),
             c == p().UNSPECIFIED_SLEEPING ? colour : rescaled);
    // The default table still holds a separate rescaled colour for sleeping time, #c89696,
    // although the lookup above gives #c8c8c8.
    QCOMPARE(info().categoryDefaultColour(c, false).name(), colour);
    QCOMPARE(info().categoryDefaultColour(c, true).name(), rescaled);
    // name() writes #rrggbb without the alpha channel, so opacity needs its own check.
    QCOMPARE(info().colourForCategoryId(c).alpha(), 255);
    QCOMPARE(info().htmlColourForCategoryId(c), colour);
}

void tst_CpuTimeGlyphDataCategoryInfo::others()
{
    QCOMPARE(info().colourForCategoryId(CategoryRef()), QColor(Qt::black));
    QCOMPARE(info().rescaledColourForCategoryId(CategoryRef()), QColor(Qt::black));
    // This category is also called NONE, but it must not get the real one's #50dc50: the lookup
    // goes by identity, not by name. Unlike the null reference above, which gives black, it yields
    // an invalid colour.
    CategoryPhylum foreign({}, {CategoryObject("NONE", "", "", "", "", {})});
    const CategoryRef stranger = foreign.categories().first();
    QVERIFY(!info().colourForCategoryId(stranger).isValid());
    QCOMPARE(info().categoryDefaultColour(stranger, false), QColor(Qt::black));
    QCOMPARE(info().categoryDefaultColour(stranger, true), QColor(Qt::red));
    // Unknown categories fall back to 38, the key sleeping time also has, so 38 alone does not
    // identify a category.
    QCOMPARE(int(info().categoryColourSchemeKey(stranger)), 38);
    QCOMPARE(info().timeGlyphOrder(), p().timeGlyphOrder());
    // This equals the number of rows in builtIn_data(), so a category added to the glyph order
    // needs a new row there and a new size here.
    QCOMPARE(info().timeGlyphOrderWithColours().size(), 23);
    QCOMPARE(info().timeGlyphOrderWithColours().first().category, p().MPI_P2P_MAIN_THREAD);
    QCOMPARE(info().backgroundColour(), LUMConfig::DEFAULT_BACKGROUND_COLOUR);
    QCOMPARE(CpuTimeGlyphDataCategoryInfo::DEFAULT_BACKGROUND_COLOUR,
             LUMConfig::DEFAULT_BACKGROUND_COLOUR);
    QCOMPARE(info().unusedCapacityColour(), QColor(200, 200, 200));
    QCOMPARE(info().htmlColourForUnusedCapacity(), QStringLiteral("#000000"));
}

void tst_CpuTimeGlyphDataCategoryInfo::emptySchemeRestores()
{
    TextEditor::ColorScheme scheme;
    // NONE reads style 49, the glyph background and sleeping time read 51, and the unused capacity
    // reads 68, so the white covers each kind of colour that must come back.
    scheme.setFormatFor(TextEditor::TextStyle(49), format(Qt::white, Qt::white));
    scheme.setFormatFor(TextEditor::TextStyle(51), format(Qt::white, Qt::white));
    scheme.setFormatFor(TextEditor::TextStyle(68), format(Qt::white, Qt::white));
    info().setColourScheme(scheme);
    QCOMPARE(info().colourForCategoryId(p().NONE), QColor(Qt::white));
    info().setColourScheme(TextEditor::ColorScheme());
    QCOMPARE(info().colourForCategoryId(p().NONE).name(), QStringLiteral("#50dc50"));
    QCOMPARE(info().rescaledColourForCategoryId(p().NONE).name(), QStringLiteral("#ee0000"));
    QCOMPARE(info().colourForCategoryId(p().UNSPECIFIED_SLEEPING), QColor(200, 200, 200));
    QCOMPARE(info().backgroundColour(), QColor(240, 240, 240));
    QCOMPARE(info().unusedCapacityColour(), QColor(200, 200, 200));
    // The ordered list carries colours beside its categories and has to go back too; entry 6 shows
    // the built-in colour of NONE.
    QCOMPARE(info().timeGlyphOrderWithColours()[6].colour.name(), QStringLiteral("#50dc50"));
}

void tst_CpuTimeGlyphDataCategoryInfo::schemeColours()
{
    TextEditor::ColorScheme scheme;
    // Style 51 with only a background: the glyph background stays, sleeping
    // time takes the background.
    scheme.setFormatFor(TextEditor::TextStyle(51), format(QColor(), QColor("#101010")));
    // A category style with only a foreground keeps the built-in rescaled
    // colour; an invalid colour counts as not given.
    scheme.setFormatFor(TextEditor::TextStyle(61), format(QColor("#202020"), QColor("nonsense")));
    scheme.setFormatFor(TextEditor::TextStyle(68), format(QColor("#303030"), QColor()));
    // The reverse of style 61: the normal colour stays #ff8c14 and the rescaled one becomes
    // #404040. The two are read from different categories below, since the I/O categories share
    // style 66.
    scheme.setFormatFor(TextEditor::TextStyle(66), format(QColor(), QColor("#404040")));
    info().setColourScheme(scheme);
    QCOMPARE(info().backgroundColour(), QColor(240, 240, 240));
    QCOMPARE(info().colourForCategoryId(p().UNSPECIFIED_SLEEPING).name(), QStringLiteral("#101010"));
    QCOMPARE(info().rescaledColourForCategoryId(p().UNSPECIFIED_SLEEPING).name(),
             QStringLiteral("#101010"));
    QCOMPARE(info().colourForCategoryId(p().OMP).name(), QStringLiteral("#202020"));
    QCOMPARE(info().rescaledColourForCategoryId(p().OMP).name(), QStringLiteral("#990000"));
    QCOMPARE(info().colourForCategoryId(p().IO_READ).name(), QStringLiteral("#ff8c14"));
    QCOMPARE(info().rescaledColourForCategoryId(p().IO_WRITE_IN_OMP).name(),
             QStringLiteral("#404040"));
    QCOMPARE(info().unusedCapacityColour().name(), QStringLiteral("#303030"));
    QCOMPARE(int(info().categoryColourSchemeKey(p().UNSPECIFIED_SLEEPING)), 38);
    // The painters' ordered list follows.
    const auto &entries = info().timeGlyphOrderWithColours();
    const auto omp = std::find_if(entries.begin(), entries.end(),
                                  [&](const GlyphCategoryColours &e) { return e.category == p().OMP; });
    QCOMPARE(omp->colour.name(), QStringLiteral("#202020"));

    // Style 51 now has just a foreground, so sleeping time goes from #101010 to the built-in grey:
    // a missing colour falls back to the built-in value, not to the one installed before.
    scheme.setFormatFor(TextEditor::TextStyle(51), format(QColor("#050505"), QColor()));
    info().setColourScheme(scheme);
    QCOMPARE(info().backgroundColour().name(), QStringLiteral("#050505"));
    QCOMPARE(info().colourForCategoryId(p().UNSPECIFIED_SLEEPING), QColor(200, 200, 200));

    // The scheme has no format for style 70, so the two colours passed along are used: cyan
    // normally, magenta when rescaled.
    info().setCategoryColour(p().NONE, TextEditor::TextStyle(70), scheme, Qt::cyan, Qt::magenta);
    QCOMPARE(info().colourForCategoryId(p().NONE), QColor(Qt::cyan));
    QCOMPARE(info().rescaledColourForCategoryId(p().NONE), QColor(Qt::magenta));
}

QTEST_GUILESS_MAIN(tst_CpuTimeGlyphDataCategoryInfo)
#include "tst_cputimeglyphdatacategoryinfo.moc"
