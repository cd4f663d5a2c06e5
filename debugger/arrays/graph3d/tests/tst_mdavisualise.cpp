/*
 * Feeds the visualisation window with array answers and checks what reaches the legend, the
 * process data and the plot's scene. Helpers write the XML, with the doubles packed as Base64, and
 * the response factory parses it, so addData sees a parsed answer. Each process gets one legend
 * entry and one colour, and each run with values becomes a numbered surface of that process. The
 * menus are filled by calling their about-to-show slots directly, without opening them.
 */
#include "common/protocol/arrayresponse.h"
#include "common/protocol/responsefactory.h"
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/legenditem.h"
#include "debugger/arrays/graph3d/mdavisualise.h"
#include "debugger/arrays/graph3d/model.h"
#include "debugger/arrays/graph3d/processdata.h"
#include "debugger/arrays/graph3d/scene.h"

#include <QCheckBox>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// The visualisation window fed with array answers as the back ends send
// them: "array" XML whose runs hold Base64 doubles.
class TestMDAVisualise : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void legendSortedAndColoured();
    void secondAnswerAddsSurfacesOnly();
    void uncheckingHidesAndShrinksTheRanges();
    void clearStartsAgain();
    void viewMenuChecksOneRenderType_data();
    void viewMenuChecksOneRenderType();
    void viewpointMenu();
    void badInput_data();
    void badInput();
    void colourWrapsBelowMinusOne_data();
    void colourWrapsBelowMinusOne();
    void answerWithoutProcessAddsNothing();
    void helpPage();
};

namespace {

// Packs the doubles in the machine's own byte order. The extra bytes make a length that is not a
// multiple of eight, such as 21 for two doubles and 5 bytes.
QString base64(const QVector<double> &values, int extraBytes = 0)
{
    QByteArray bytes(reinterpret_cast<const char *>(values.constData()),
                     int(values.size() * sizeof(double)));
    bytes.append(QByteArray(extraBytes, '\x7f'));
    return QString::fromLatin1(bytes.toBase64());
}

// One answer of a rank: a block [from, to] with one run of values.
std::unique_ptr<ArrayResponse> answer(const QString &nodes, const QString &from, const QString &to,
                                      const QString &runs)
{
    // The four texts go into one arg() call, which replaces all markers in a single pass, so a
    // percent sign inside a text is not taken for a marker. The answer is marked as row-major.
    const QString xml = QStringLiteral("<response name=\"array\" nodes=\"%1\" zcolumnmajor=\"no\">"
                                       "<block from=\"%2\" to=\"%3\" rank=\"0\">%4</block></response>")
                            .arg(nodes, from, to, runs);
    Response *r = ResponseFactory::getFactory()->createResponse(xml);
    // The factory returns the base type and leaves ownership to the caller. An answer of another
    // kind is deleted here and the result is null.
    auto *array = dynamic_cast<ArrayResponse *>(r);
    if (!array)
        delete r;
    return std::unique_ptr<ArrayResponse>(array);
}

// Both subscripts are inclusive, and nothing compares them with the number of values, which lets a
// test send a mismatch.
QString run(const QString &start, const QString &end, const QVector<double> &values)
{
    return QStringLiteral("<e s=\"%1\" e=\"%2\">%3</e>").arg(start, end, base64(values));
}

// Lays the values along row 0: three values run from 0,0 to 0,2. At least one is needed, or the
// last column would be -1.
std::unique_ptr<ArrayResponse> rowOf(int rank, const QVector<double> &values)
{
    const QString last = QStringLiteral("0,%1").arg(values.size() - 1);
    return answer(QString::number(rank), QStringLiteral("0,0"), last,
                  run(QStringLiteral("0,0"), last, values));
}

QStringList legendTexts(MDAVisualise &w)
{
    QStringList texts;
    auto *layout = qobject_cast<QVBoxLayout *>(w.scrollAreaWidgetContents->layout());
    // Walks the layout from top to bottom, so the result also shows the order of the entries.
    // Spacers and other widgets fail the cast and are passed over.
    for (int i = 0; i < layout->count(); ++i)
        if (auto *item = qobject_cast<LegendItem *>(layout->itemAt(i)->widget()))
            texts << item->getText();
    return texts;
}

QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    // Separators become a dash, so that one list comparison covers both the texts and the
    // grouping.
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

void TestMDAVisualise::form()
{
    MDAVisualise w(nullptr, "Visualize - multi-dimensional array viewer");
    // The name passed in becomes only the object name; the title is the window's own.
    QCOMPARE(w.objectName(), QStringLiteral("Visualize - multi-dimensional array viewer"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Visualization"));
    QCOMPARE(w.plot->objectName(), QStringLiteral("plot"));
    QCOMPARE(w.mScrollView->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w.nextSurfaceNumber(), 1);
    QVERIFY(w.buttonBox->button(QDialogButtonBox::Help));
    QVERIFY(w.buttonBox->button(QDialogButtonBox::Close));
}

void TestMDAVisualise::legendSortedAndColoured()
{
    MDAVisualise w(nullptr, "v");
    // The answer is destroyed at the end of each statement, so the window must take what it needs
    // during addData and keep no pointer to it.
    for (int rank : {3, 0, 7})
        w.addData(rowOf(rank, {1, 2, 3}).get());
    // Entries are sorted by rank, although the answers arrived as 3, 0, 7.
    QCOMPARE(legendTexts(w), (QStringList {"Process 0", "Process 3", "Process 7"}));
    QCOMPARE(w.processData(0)->colour(), QColor(191, 127, 127));
    QCOMPARE(w.processData(3)->colour(), QColor(191, 127, 191));
    QCOMPARE(w.processData(7)->colour(), QColor(163, 127, 191));
    // Each answer's run is one surface in its process's colour.
    QCOMPARE(w.processData(3)->surfaces(), QList<int> {1});
    QCOMPARE(w.processData(0)->surfaces(), QList<int> {2});
    const Model *m = w.plot->scene()->model(Graph3DGL::surfaceName(3));
    QVERIFY(m);
    QCOMPARE(m->colour(), QColor(163, 127, 191));
    QCOMPARE(m->size(), 3);
    // The third value of the row lies at column 2 with height 3.
    QCOMPARE(m->vertices()[2].z, 3.f);
    QCOMPARE(m->vertices()[2].x, 2.f);
}

void TestMDAVisualise::secondAnswerAddsSurfacesOnly()
{
    MDAVisualise w(nullptr, "v");
    w.addData(rowOf(3, {1, 2}).get());
    w.addData(rowOf(3, {5, 6}).get());
    // A further answer from a known process adds no second legend entry. Its surface joins the
    // first one instead of replacing it.
    QCOMPARE(legendTexts(w), QStringList {"Process 3"});
    QCOMPARE(w.processData(3)->surfaces(), (QList<int> {1, 2}));
    QCOMPARE(w.plot->scene()->numShowing(), 2);
}

void TestMDAVisualise::uncheckingHidesAndShrinksTheRanges()
{
    MDAVisualise w(nullptr, "v");
    w.addData(rowOf(0, {1, 2}).get());
    // The second process is both longer and higher, so hiding it must bring the largest x from 4
    // to 1 and the largest z from 50 to 2.
    w.addData(rowOf(1, {1, 2, 3, 4, 50}).get());
    QCOMPARE(w.plot->scene()->getBBox().maxZ, 50.f);
    LegendItem *item = w.legendItems().at(1);
    QCOMPARE(item->getPid(), 1);
    // A real click tests the path from the check box through the legend to the plot; the call to
    // clicked() further down skips the first part.
    item->checkBox()->click();
    QVERIFY(!w.plot->scene()->isShown(Graph3DGL::surfaceName(2)));
    QCOMPARE(w.plot->scene()->getBBox().maxZ, 2.f);
    QCOMPARE(w.plot->scene()->getBBox().maxX, 1.f);
    item->checkBox()->click();
    QCOMPARE(w.plot->scene()->getBBox().maxZ, 50.f);
    // A process the window does not know changes nothing.
    w.clicked(12, false);
    QCOMPARE(w.plot->scene()->getBBox().maxZ, 50.f);
}

void TestMDAVisualise::clearStartsAgain()
{
    MDAVisualise w(nullptr, "v");
    w.plot->addViewpoint();
    w.plot->showPoints();
    w.addData(rowOf(0, {1}).get());
    w.addData(rowOf(2, {1}).get());
    w.clear();
    QVERIFY(legendTexts(w).isEmpty());
    QCOMPARE(w.plot->scene()->numShowing(), 0);
    // Numbers start again at 1, which works only because the scene was emptied too: a surface name
    // still in use would be replaced.
    QCOMPARE(w.nextSurfaceNumber(), 1);
    // The view's own settings live on.
    QCOMPARE(w.plot->getViewpoints().size(), 1);
    QCOMPARE(w.plot->getRenderMode(), RENDER_POINTS);
    w.addData(rowOf(5, {1}).get());
    QCOMPARE(w.processData(5)->surfaces(), QList<int> {1});
}

void TestMDAVisualise::viewMenuChecksOneRenderType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("checked");
    QTest::newRow("points") << int(RENDER_POINTS) << "Points";
    QTest::newRow("drop lines") << int(RENDER_DROPLINES) << "Drop Lines";
    QTest::newRow("bars") << int(RENDER_BARS) << "Bars";
}

void TestMDAVisualise::viewMenuChecksOneRenderType()
{
    QFETCH(int, type);
    QFETCH(QString, checked);
    MDAVisualise w(nullptr, "v");
    w.plot->setRenderMode(RenderType(type));
    // The grid is switched off before the menu is filled, so its check mark must come from the
    // view's state and not from a default.
    w.plot->toggleGrid();
    // Sets the check marks from the view's current state. The menu is never opened here, so the
    // slot has to be called by hand.
    w.viewMenuAboutToShow();
    const QList<QAction *> actions = w.viewMenu()->actions();
    QCOMPARE(actionTexts(w.viewMenu()),
             (QStringList {"Points", "Drop Lines", "Bars", "-", "Lighting", "Grid", "Axis",
                           "Real center", "Axis scale"}));
    QStringList on;
    for (int i = 0; i < 3; ++i)
        if (actions[i]->isChecked())
            on << actions[i]->text();
    QCOMPARE(on, QStringList {checked});
    // The separator takes index 3, which puts Lighting at 4 and Grid at 5.
    QVERIFY(!actions[5]->isChecked());
    QVERIFY(actions[4]->isChecked());
    // Choosing a render type from the menu reaches the view.
    actions[(type + 1) % 3]->trigger();
    // The first three entries stand in the order of the render types' values, so entry n selects
    // type n. Adding 1 modulo 3 always picks a type other than the current one: bars lead back to
    // points.
    QCOMPARE(int(w.plot->getRenderMode()), (type + 1) % 3);
    actions[5]->trigger();
    QVERIFY(w.plot->gridEnabled());
}

void TestMDAVisualise::viewpointMenu()
{
    MDAVisualise w(nullptr, "v");
    w.viewpointMenuAboutToShow();
    // Before any viewpoint is stored, the menu already ends in a separator, behind which the
    // stored ones will follow from index 3.
    QList<QAction *> actions = w.viewpointMenu()->actions();
    QCOMPARE(actionTexts(w.viewpointMenu()), (QStringList {"Add viewpoint", "Clear viewpoints", "-"}));
    actions[0]->trigger();
    actions[0]->trigger();
    const QList<int> numbers = w.plot->getViewpoints().keys();
    // The new viewpoints appear once the menu is filled again, and from here on the test asks for
    // the actions afresh.
    w.viewpointMenuAboutToShow();
    QCOMPARE(actionTexts(w.viewpointMenu()),
             (QStringList {"Add viewpoint", "Clear viewpoints", "-",
                           QStringLiteral("User defined %1").arg(numbers[0]),
                           QStringLiteral("User defined %1").arg(numbers[1])}));
    w.plot->scaleIn();
    w.viewpointMenu()->actions().at(3)->trigger();
    // The viewpoint was stored before scaling in, so choosing it brings back the distance of 1.
    QCOMPARE(w.plot->distance(), 1.0f);
    w.viewpointMenu()->actions().at(1)->trigger();
    QVERIFY(w.plot->getViewpoints().isEmpty());
    w.viewpointMenu()->actions().at(0)->trigger();
    w.viewpointMenuAboutToShow();
    // Clearing does not reset the counter: the next viewpoint gets the number after the last one
    // given.
    QCOMPARE(w.viewpointMenu()->actions().last()->text(),
             QStringLiteral("User defined %1").arg(numbers[1] + 1));
}

void TestMDAVisualise::badInput_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("runs");
    QTest::addColumn<int>("surfaces");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<QVector3D>("first");

    // Five stray bytes follow two whole doubles; they are ignored and both values are kept.
    QTest::newRow("bytes short of a double")
        << "0,0" << "0,1"
        << QStringLiteral("<e s=\"0,0\" e=\"0,1\">%1</e>").arg(base64({4, 5}, 5)) << 1 << 2
        << QVector3D(0, 0, 4);
    // A run without data makes no surface, but the process still gets its legend entry.
    QTest::newRow("runs without values") << "0,0" << "0,9" << "<e s=\"0,0\" e=\"0,9\" b=\"10\"/>"
                                         << 0 << 0 << QVector3D();
    // A single subscript is taken as the row, with column 0: subscript 2 becomes x = 0, y = 2.
    QTest::newRow("one dimension") << "2" << "4" << run("2", "4", {7, 8, 9}) << 1 << 3
                                   << QVector3D(0, 2, 7);
    // The first two subscripts place the vertex, 1 as the row and 2 as the column.
    QTest::newRow("four dimensions") << "1,2,0,0" << "1,3,5,5" << run("1,2,0,0", "1,3,5,5", {1, 2})
                                     << 1 << 2 << QVector3D(2, 1, 1);
    // The first value must arrive as the largest finite float, and the layout must still be
    // computable with NaN among the values.
    QTest::newRow("infinities and NaN")
        << "0,0" << "0,2"
        << run("0,0", "0,2", {qInf(), -qInf(), qQNaN()}) << 1 << 3
        << QVector3D(0, 0, 3.40282347e+38f);
    QTest::newRow("surplus values") << "0,0" << "0,1" << run("0,0", "0,1", {1, 2, 3}) << 1 << 2
                                    << QVector3D(0, 0, 1);
}

void TestMDAVisualise::badInput()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, runs);
    QFETCH(int, surfaces);
    QFETCH(int, vertices);
    QFETCH(QVector3D, first);
    MDAVisualise w(nullptr, "v");
    std::unique_ptr<ArrayResponse> r = answer(QStringLiteral("4"), from, to, runs);
    QVERIFY(r);
    // Announced for this row only, because Qt Test fails a function whose announced message does
    // not come.
    if (QByteArray(QTest::currentDataTag()) == "surplus values")
        QTest::ignoreMessage(QtWarningMsg, "More elements than expected in visualisation data block - got 3");
    w.addData(r.get());
    QCOMPARE(legendTexts(w), QStringList {"Process 4"});
    QCOMPARE(w.processData(4)->surfaces().size(), surfaces);
    // There is no model to look at in this case, so the checks below would follow a null pointer.
    if (surfaces == 0) {
        QVERIFY(w.plot->computeLayout().empty);
        return;
    }
    const Model *m = w.plot->scene()->model(Graph3DGL::surfaceName(1));
    QCOMPARE(m->size(), vertices);
    QCOMPARE(QVector3D(m->vertices()[0].x, m->vertices()[0].y, m->vertices()[0].z), first);
    // Whatever came, a frame's layout can be computed.
    w.plot->computeLayout();
}

void TestMDAVisualise::colourWrapsBelowMinusOne_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<QColor>("colour");
    // Colours repeat every 13 ranks: -1 and 12 share one, and so do -2 and -15. In C++ the
    // remainder of a negative number is negative, so an index for ranks below -1 needs more than a
    // plain remainder.
    QTest::newRow("-1") << -1 << QColor(163, 163, 163);
    QTest::newRow("10") << 10 << QColor(127, 191, 163);
    QTest::newRow("12 wraps") << 12 << QColor(163, 163, 163);
    QTest::newRow("-2") << -2 << QColor(127, 163, 191);
    QTest::newRow("-15") << -15 << QColor(127, 163, 191);
}

void TestMDAVisualise::colourWrapsBelowMinusOne()
{
    QFETCH(int, rank);
    QFETCH(QColor, colour);
    QCOMPARE(MDAVisualise::getColor(rank), colour);
}

void TestMDAVisualise::answerWithoutProcessAddsNothing()
{
    MDAVisualise w(nullptr, "v");
    // Built by hand, without the node list that the XML answers carry, so there is no process to
    // give the data to.
    ArrayResponse r;
    ArrayBlock block(0, {0, 0}, {0, 1});
    block.addElements({0, 0}, {0, 1}, base64({1, 2}), false);
    r.addBlock(block);
    QTest::ignoreMessage(QtWarningMsg, "Visualisation data without a process ignored");
    w.addData(&r);
    QVERIFY(legendTexts(w).isEmpty());
    QCOMPARE(w.plot->scene()->numShowing(), 0);
    // No number is used up by ignored data, so the next surface still becomes number 1.
    QCOMPARE(w.nextSurfaceNumber(), 1);
    // A null answer must be tolerated and do nothing.
    w.addData(nullptr);
}

void TestMDAVisualise::helpPage()
{
    MDAVisualise w(nullptr, "v");
    // The spy records only what is emitted after it is made, so it comes before the click.
    QSignalSpy help(&w, &MDAVisualise::launchAssistant);
    w.buttonBox->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.count(), 1);
    // The signal carries the page within the help collection, including the anchor of the section.
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/variables_and_data/multi_dimensional_array_viewer.html#visualization"));
}

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TestMDAVisualise)
#include "tst_mdavisualise.moc"
