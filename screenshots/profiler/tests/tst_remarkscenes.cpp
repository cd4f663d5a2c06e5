// The compiler remarks and worked-example pictures over the real profiler
// window: what each cuts out of the window, and what it leaves behind.
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/profiler/sourcefit.h"

#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"

#include "common/config/lumconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "profiler/analysis/gui/optimisationremarktooltip.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/profile/optimisationremarksmodel.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/lumcodeeditor.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QLayout>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

namespace {

LUMCodeEditor *sourceView(ProfilerWindow &window)
{
    return qobject_cast<LUMCodeEditor *>(window.logic->getActiveCodeEditor());
}

// The tool tip of the row's remarks in the active source view, rendered as
// the capture renders it.
QString tipText(ProfilerWindow &window, int row)
{
    LUMCodeEditor *editor = sourceView(window);
    if (!editor || !editor->remarksModel())
        return QString();
    const QModelIndex index = editor->remarksModel()->index(row, 0);
    return editor->remarkDelegate().multipleIndexTooltipText({index});
}

// The tip of the text, rendered as the capture renders it.
QImage expectedTip(const QString &text)
{
    if (text.isEmpty())
        return QImage();
    OptimisationRemarkToolTip tip(text, QSet<QString>(), QString());
    tip.adjustSize();
    tip.layout()->activate();
    return tip.grab().toImage();
}

// The tip's label fills it: inside its border its far corners show the
// same background as its first, not the window beneath.
bool tipFilled(const QImage &picture, QRect tip)
{
    const QRect inside = tip.adjusted(3, 3, -3, -3).intersected(picture.rect());
    const QRgb background = picture.pixel(inside.topLeft());
    return picture.pixel(inside.bottomRight()) == background
           && picture.pixel(inside.bottomLeft()) == background
           && picture.pixel(inside.topRight()) == background;
}

// The window as a scene leaves it just before it writes its picture (its
// grab paints, which the watch sees), and as it finds it.
struct WindowState
{
    QSize size;
    bool remarks = false;
    bool metricsHidden = false;
    int line = -1;
    QString kind;
    QSize lines;
    QString linesTitle;
    bool linesVisible = false;
    int breakdownRows = 0;
    int instructionRows = 0;
    QString editorPath;
    // The text of the row's remarks tip.
    QString tip;
    // The remarks loaded and in the source view's margin.
    bool remarksShown = false;
    // How much the source view lacks to show its lines in view whole.
    int sourceWidthMissing = 0;
    // And to show its last line in view whole.
    int sourceHeightMissing = 0;
    // The source lines in view, counted from 1.
    int firstLineInView = 0;
    int lastLineInView = 0;
};

WindowState windowState(ProfilerWindow &window, int row)
{
    WindowState state;
    state.size = MainWindow::getWindow()->size();
    state.remarks = window.config->getLUMConfig()->compilerRemarksEnabled();
    state.metricsHidden = window.logic->metricView()->isHidden();
    if (LUMCodeEditor *editor = sourceView(window)) {
        state.line = editor->getLine();
        state.editorPath = editor->getLocalPath();
        const OptimisationRemarksModel *remarks = editor->remarksModel();
        state.remarksShown = remarks && !remarks->isLoading()
                && editor->getBaseEditor()->lineAnnotationModel(LUMCodeEditor::RemarksColumn)
                        == remarks;
        state.sourceWidthMissing = widthMissingForLinesInView(editor->getBaseEditor());
        state.sourceHeightMissing = heightMissingForLines(editor->getBaseEditor(), 1);
        QPlainTextEdit *text = editor->getBaseEditor();
        state.firstLineInView = firstBlockInView(text).blockNumber() + 1;
        state.lastLineInView = lastBlockInView(text).blockNumber() + 1;
        if (row >= 0)
            state.tip = tipText(window, row);
        if (editor->remarksModel() && row >= 0) {
            const QVariant shown = editor->remarksModel()->index(row, 0).data(Qt::DisplayRole);
            if (shown.isValid())
                state.kind = OptimisationRemark::remarkKindToString(shown.value<RemarkKind>());
        }
    }
    if (LineInformationWidget *lines = window.logic->lineInformationWidget()) {
        state.lines = lines->size();
        state.linesTitle = lines->windowTitle();
        state.linesVisible = lines->isVisible();
        state.breakdownRows = lines->panel()->overviewModel()->rowCount();
        state.instructionRows = lines->panel()->instructionsModel()->rowCount();
    }
    return state;
}

// Remarks on as the scenes switch them: the tip of a row shows its remark
// only then. Off again at the end.
struct RemarksOn
{
    explicit RemarksOn(ProfilerWindow &window)
        : lum(window.config->getLUMConfig())
    {
        lum->setCompilerRemarksEnabled(true);
    }
    ~RemarksOn() { lum->setCompilerRemarksEnabled(false); }
    LUMConfig *lum;
};

// The source line's rows across the source view, in the window.
QRect lineInWindow(ProfilerWindow &window, int line, QWidget *main)
{
    LUMCodeEditor *editor = sourceView(window);
    CodeEditorBaseWidget *base = editor ? editor->getBaseEditor() : nullptr;
    const QTextBlock block = base ? base->document()->findBlockByNumber(line - 1) : QTextBlock();
    if (!block.isValid())
        return QRect();
    const QRect rows = base->cursorRect(QTextCursor(block));
    const int top = base->viewport()->mapTo(main, rows.topLeft()).y();
    return QRect(QPoint(base->mapTo(main, QPoint(0, 0)).x(), top),
                 QSize(base->width(), rows.height()));
}

QByteArray rectText(const QRect &rect)
{
    return QByteArray::number(rect.x()) + ',' + QByteArray::number(rect.y()) + ' '
           + QByteArray::number(rect.width()) + 'x' + QByteArray::number(rect.height());
}

bool sameRegion(const QImage &picture, QPoint at, const QImage &part, QRect region)
{
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage b = part.convertToFormat(QImage::Format_ARGB32);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (a.pixel(at.x() + x, at.y() + y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

// The remark tip scene's window, then tips of other rows of its source view
// cut at another size, each noted as pictured or with its failure.
class RemarkTips : public LUMScreenshots
{
    Q_OBJECT

public:
    using LUMScreenshots::LUMScreenshots;
    // The rows pictured after the row past the last remark, when asked.
    QList<int> rows;
    bool pastTheLast = false;
    QSize size;
    QString file;
    // One entry a row, empty where the row was pictured.
    QStringList failures;

public slots:
    void remarkTips()
    {
        // The scene's own steps up to its picture.
        const StateBack back(this);
        showWaveOpenMpRemarks(122);
        waitFor(0);
        QList<int> asked = rows;
        if (pastTheLast) {
            const auto *editor = qobject_cast<LUMCodeEditor *>(controller()->getActiveCodeEditor());
            asked.prepend(editor && editor->remarksModel() ? editor->remarksModel()->rowCount()
                                                           : 0);
        }
        for (int row : asked) {
            try {
                takeCompilerRemarkTooltipScreenshot(row, file, size);
                failures << QString();
            } catch (const SceneFailure &failure) {
                failures << QString::fromUtf8(failure.what());
            }
        }
    }
};

class tst_RemarkScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuComposite();
    void annotationsSwitchRemarksOn();
    void tooltipCut_data();
    void tooltipCut();
    void tooltipWithoutWhatItNeeds();
    void buildDirectoriesEndWithTheExample();
    void lineBreakdowns_data();
    void lineBreakdowns();
    void vectorizationRemarks_data();
    void vectorizationRemarks();
    void tipBesideItsLine_data();
    void tipBesideItsLine();
    void standardOutputAndError();

private:
    int run(ProfilerWindow &window, LUMScreenshots &script, const QString &scenes);
    // Runs the scene, keeping the window's state at the last moment
    // before the picture was written (with the remark of the row).
    int run(ProfilerWindow &window, LUMScreenshots &script, const QString &scene,
            const QString &picture, WindowState *during, int row = -1);
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_RemarkScenes::initTestCase()
{
    // The remark kinds' pictures in the tool tips.
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_RemarkScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // Kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        mDir->setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(mDir->path()));
    }
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_RemarkScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_RemarkScenes::run(ProfilerWindow &window, LUMScreenshots &script, const QString &scenes)
{
    Q_UNUSED(window)
    QStringList messages;
    const int status = scenerun::runScenes(script, scenes, &messages);
    if (status != 0)
        qWarning().noquote() << messages.join(QLatin1Char('\n'));
    return status;
}

int tst_RemarkScenes::run(ProfilerWindow &window, LUMScreenshots &script, const QString &scene,
                          const QString &picture, WindowState *during, int row)
{
    const QString path = mDir->filePath(picture);
    bool busy = false;
    const auto watch = [&] {
        if (busy || QFile::exists(path))
            return;
        busy = true;
        *during = windowState(window, row);
        busy = false;
    };
    QStringList messages;
    const int status = scenerun::runScenes(script, scene, &messages, watch);
    if (status != 0)
        qWarning().noquote() << messages.join(QLatin1Char('\n'));
    return status;
}

void tst_RemarkScenes::menuComposite()
{
    ProfilerWindow window;
    QMenu *menu = window.logic->compilerRemarksMenu();
    QVERIFY(menu);
    const QImage before = menu->grab().toImage();
    const QList<QAction *> own = menu->actions();
    QList<bool> ownChecked;
    for (QAction *action : own)
        ownChecked << action->isChecked();
    const QSize ownSize = menu->size();
    // The menu as its last grab for the picture painted it.
    QStringList shownTexts;
    QList<bool> shownChecked;
    QSize shownSize;
    const QString path = mDir->filePath(QStringLiteral("lum_compiler_remarks_menu.png"));
    const auto watch = [&] {
        if (QFile::exists(path) || menu->actions().size() == own.size())
            return;
        shownTexts.clear();
        shownChecked.clear();
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            shownTexts << action->text();
            shownChecked << (!action->isCheckable() || action->isChecked());
        }
        shownSize = menu->size();
    };
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("compilerRemarksMenu"), &messages, watch), 0);

    const QImage picture(path);
    QVERIFY(!picture.isNull());
    QVERIFY(shownSize.isValid());
    QCOMPARE(picture.size(), QSize(shownSize.width() + 250, shownSize.height()));
    // The first picture shows where the second does not cover it.
    const QRect uncovered(0, 0, qMin(250, before.width()), qMin(before.height(), shownSize.height()));
    QVERIFY(sameRegion(picture, QPoint(0, 0), before, uncovered));
    QStringList ownTexts;
    for (QAction *action : own)
        if (!action->isSeparator())
            ownTexts << action->text();
    QCOMPARE(shownTexts.mid(0, ownTexts.size()), ownTexts);
    QCOMPARE(shownTexts.mid(ownTexts.size()),
             (QStringList {"Failed", "Success", "Information", "TTI", "asm-printer", "gvn",
                           "inline", "licm", "loop-delete", "loop-idiom", "loop-unroll",
                           "loop-vectorize", "prologepilog", "regalloc", "select-optimize",
                           "slp-vectorizer"}));
    QVERIFY(!shownChecked.contains(false));

    // Afterwards the menu is the window's own again: its entries, checks
    // and size as they were.
    QCOMPARE(menu->actions(), own);
    for (int i = 0; i < own.size(); ++i)
        QCOMPARE(own.at(i)->isChecked(), ownChecked.at(i));
    QCOMPARE(menu->size(), ownSize);
    // Checked, never triggered: the settings stay.
    QVERIFY(!window.config->getLUMConfig()->compilerRemarksEnabled());
}

void tst_RemarkScenes::annotationsSwitchRemarksOn()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    WindowState during;
    const savedpictures::Watch saved;
    // The remark of the loop of line 214 stands where GCC puts it, on the
    // loop body's first line.
    QCOMPARE(run(window, script, QStringLiteral("compilerRemarkAnnotations"),
                 QStringLiteral("lum_compiler_remark_annotations.png"), &during, 215),
             0);
    QVERIFY(during.remarks);
    QCOMPARE(during.line, 214);
    QVERIFY(during.remarksShown);
    QCOMPARE(during.kind, QStringLiteral("Success"));
    // As high as the remark pictures' window, and taller by less than a
    // line where its last line in view needs it whole; wider where the
    // lines in view need it, so that they end inside the picture.
    QVERIFY2(during.size.height() >= 745 && during.size.height() < 745 + 25,
             qPrintable(QString::number(during.size.height())));
    QVERIFY(during.size.width() >= 1280);
    QVERIFY2(during.sourceWidthMissing <= 0, qPrintable(QString::number(during.sourceWidthMissing)));
    QVERIFY2(during.sourceHeightMissing <= 0,
             qPrintable(QString::number(during.sourceHeightMissing)));
    // The lines the scene fitted the window to, the jump's line amid them,
    // however late the docks took their room: a taller view would show
    // more, the longer ones below widening the picture past what reads.
    QCOMPARE(during.firstLineInView, 211);
    QCOMPARE(during.lastLineInView, 218);
    const QImage picture(mDir->filePath(QStringLiteral("lum_compiler_remark_annotations.png")));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // The lines no smaller than the program's own at the guide's width: the
    // example's lines in view are short enough.
    const double scale = saved.scale(QStringLiteral("lum_compiler_remark_annotations.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    // Given back: remarks off and the window at its size.
    QVERIFY(!window.config->getLUMConfig()->compilerRemarksEnabled());
    QCOMPARE(main->size(), LUMScreenshots::runWindowSize());
}

void tst_RemarkScenes::tooltipCut_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fitted");
    QTest::newRow("fixed") << QSize(160, 106) << false;
    QTest::newRow("no width") << QSize(-1, 106) << true;
    QTest::newRow("no height") << QSize(160, -1) << true;
    QTest::newRow("none") << QSize(-1, -1) << true;
}

void tst_RemarkScenes::tooltipCut()
{
    QFETCH(QSize, size);
    QFETCH(bool, fitted);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    WindowState during;
    QCOMPARE(run(window, script, QStringLiteral("compilerRemarkTooltip"),
                 QStringLiteral("lum_compiler_remark_tooltip.png"), &during, 125),
             0);
    QVERIFY(during.remarks);
    QCOMPARE(during.size, QSize(1280, 745));
    QVERIFY(!window.config->getLUMConfig()->compilerRemarksEnabled());
    QCOMPARE(main->size(), LUMScreenshots::runWindowSize());
    const RemarksOn remarks(window);
    const QImage scene(mDir->filePath(QStringLiteral("lum_compiler_remark_tooltip.png")));
    const QImage tip = expectedTip(during.tip);
    QVERIFY(!tip.isNull());
    QCOMPARE(scene.size(), tip.size() + QSize(26, 26));
    QVERIFY(sameRegion(scene, QPoint(21, 21), tip, tip.rect()));
    QVERIFY(tipFilled(scene, QRect(QPoint(21, 21), tip.size())));

    const QString file = QStringLiteral("cut.png");
    RemarkTips cut(main, window.logic.get());
    cut.rows = {125};
    cut.size = size;
    cut.file = file;
    QCOMPARE(run(window, cut, QStringLiteral("remarkTips")), 0);
    QCOMPARE(cut.failures, QStringList {QString()});
    const QImage picture(mDir->filePath(file));
    QCOMPARE(picture.size(), fitted ? tip.size() + QSize(26, 26) : size);
    // Cut from 21 pixels above and left of the tip.
    const QRect tipShown = QRect(QPoint(21, 21), tip.size()).intersected(picture.rect());
    QVERIFY(sameRegion(picture, QPoint(21, 21), tip, tipShown.translated(-21, -21)));
}

void tst_RemarkScenes::tooltipWithoutWhatItNeeds()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QString file = QStringLiteral("tip.png");
    // No source view before a profile is shown.
    QVERIFY_EXCEPTION_THROWN(script.takeCompilerRemarkTooltipScreenshot(125, file, QSize(-1, -1)),
                             Screenshots::SceneFailure);
    // A window too small for the tip at its place: the tip is whole all
    // the same.
    MainWindow::getWindow()->setMinimumSize(0, 0);
    MainWindow::getWindow()->resize(500, 450);
    const QSize small = MainWindow::getWindow()->size();
    WindowState during;
    QCOMPARE(run(window, script, QStringLiteral("compilerRemarkTooltip"),
                 QStringLiteral("lum_compiler_remark_tooltip.png"), &during, 125),
             0);
    // Back at its size, as far as the profile's docks let it shrink.
    QCOMPARE(MainWindow::getWindow()->size(),
             small.expandedTo(MainWindow::getWindow()->minimumSizeHint()));
    const RemarksOn remarks(window);
    const QImage scene(mDir->filePath(QStringLiteral("lum_compiler_remark_tooltip.png")));
    const QImage tip = expectedTip(during.tip);
    QVERIFY(!tip.isNull());
    QCOMPARE(scene.size(), tip.size() + QSize(26, 26));
    QVERIFY(sameRegion(scene, QPoint(21, 21), tip, tip.rect()));
    // Rows the source view's remarks do not have, or that show no remark.
    RemarkTips others(MainWindow::getWindow(), window.logic.get());
    others.pastTheLast = true;
    others.rows = {1000000, -1, 3};
    others.size = QSize(-1, -1);
    others.file = file;
    QCOMPARE(run(window, others, QStringLiteral("remarkTips")), 0);
    QCOMPARE(others.failures.size(), 4);
    for (const QString &failure : qAsConst(others.failures))
        QVERIFY2(failure.contains(file), qPrintable(failure));
    QVERIFY(!QFile::exists(mDir->filePath(file)));
}

void tst_RemarkScenes::buildDirectoriesEndWithTheExample()
{
    // The configuration as a run of all scenes finds it: no scene before
    // this one names a build directory.
    ProfilerWindow window;
    LUMConfig *lum = window.config->getLUMConfig();
    QVERIFY(lum->buildDirectories().isEmpty());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList rows;
    const auto note = [&rows] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->inherits("EditBuildDirectoriesDialog"))
                continue;
            const auto *list =
                    widget->findChild<QListWidget *>(QStringLiteral("buildDirectoriesListWidget"));
            rows.clear();
            for (int row = 0; list && row < list->count(); ++row)
                rows << list->item(row)->text();
        }
    };
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("editBuildDirectories"), nullptr,
                                 scenerun::untilWritten(
                                         QStringLiteral("lum_edit_build_directories.png"), note)),
             0);
    // The one directory the scene adds, as the whole run shows it.
    QCOMPARE(rows, QStringList {QStringLiteral("/path/to/program/build/directory")});
    QVERIFY(lum->buildDirectories().isEmpty());
    const QImage picture(mDir->filePath(QStringLiteral("lum_edit_build_directories.png")));
    // Framed: a border each side and the title bar above.
    QCOMPARE(picture.width(), 602);
    QVERIFY(picture.height() > 400);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->inherits("EditBuildDirectoriesDialog"));
}

void tst_RemarkScenes::lineBreakdowns_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("height");
    QTest::newRow("before") << "workedExample_mmult_lum_line_breakdown_without_opt"
                            << "mmult_lum_line_breakdown_without_opt.png" << 75 << 926;
    QTest::newRow("after") << "workedExample_mmult_lum_line_breakdown_with_opt"
                           << "mmult_lum_line_breakdown_with_opt.png" << 73 << 745;
}

void tst_RemarkScenes::lineBreakdowns()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, height);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    main->setMinimumSize(0, 0);
    LUMScreenshots script(main, window.logic.get());
    WindowState during;
    QCOMPARE(run(window, script, scene, file, &during), 0);
    QCOMPARE(during.size, QSize(1280, height));
    QVERIFY2(during.editorPath.endsWith(QLatin1String("examples/mmult.c")),
             qPrintable(during.editorPath));
    QCOMPARE(during.line, line);
    QVERIFY(during.linesVisible);
    QCOMPARE(during.linesTitle, QStringLiteral("Time spent on line %1").arg(line));
    QVERIFY(during.metricsHidden);
    // The breakdown of the line and its instruction mix.
    QVERIFY(during.breakdownRows > 0);
    QCOMPARE(during.instructionRows, LineInformationPanel::instructionMetricIds().size());
    const QImage picture(mDir->filePath(file));
    QVERIFY(!picture.isNull());
    // Docked: undecorated, the dock's own size.
    QCOMPARE(picture.size(), during.lines);
    // Given back: the window's size and its metrics timeline.
    QCOMPARE(main->size(), LUMScreenshots::runWindowSize());
    QVERIFY(!window.logic->metricView()->isHidden());
}

void tst_RemarkScenes::vectorizationRemarks_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kind");
    QTest::newRow("1") << "workedExample_vectorization_without_opt1"
                       << "lum_vectorization_without_opt1.png" << 15 << 15 << "Failed";
    QTest::newRow("2") << "workedExample_vectorization_without_opt2"
                       << "lum_vectorization_without_opt2.png" << 37 << 37 << "Failed";
    QTest::newRow("3") << "workedExample_vectorization_without_opt3"
                       << "lum_vectorization_without_opt3.png" << 44 << 44 << "Failed";
    QTest::newRow("fixed 1") << "workedExample_vectorization_with_opt1"
                             << "lum_vectorization_with_opt1.png" << 15 << 15 << "Success";
    QTest::newRow("fixed 2") << "workedExample_vectorization_with_opt2"
                             << "lum_vectorization_with_opt2.png" << 37 << 38 << "Success";
    QTest::newRow("fixed 3") << "workedExample_vectorization_with_opt3"
                             << "lum_vectorization_with_opt3.png" << 44 << 45 << "Success";
}

void tst_RemarkScenes::vectorizationRemarks()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, row);
    QFETCH(QString, kind);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    WindowState during;
    QCOMPARE(run(window, script, scene, file, &during, row), 0);
    QCOMPARE(during.line, line);
    QVERIFY(during.remarks);
    QCOMPARE(during.kind, kind);
    // The tips' places are in the remark pictures' window.
    QCOMPARE(during.size, QSize(1280, 745));
    QVERIFY(!window.config->getLUMConfig()->compilerRemarksEnabled());
    QCOMPARE(main->size(), LUMScreenshots::runWindowSize());
    const QImage picture(mDir->filePath(file));
    QVERIFY(!picture.isNull());
    const QImage tip = expectedTip(during.tip);
    QVERIFY(!tip.isNull());
    QCOMPARE(picture.size(), tip.size() + QSize(26, 26));
    QVERIFY(sameRegion(picture, QPoint(21, 21), tip, tip.rect()));
    QVERIFY(tipFilled(picture, QRect(QPoint(21, 21), tip.size())));
}

void tst_RemarkScenes::tipBesideItsLine_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::newRow("tip") << "compilerRemarkTooltip" << "lum_compiler_remark_tooltip.png" << 125;
    QTest::newRow("1") << "workedExample_vectorization_without_opt1"
                       << "lum_vectorization_without_opt1.png" << 15;
    QTest::newRow("2") << "workedExample_vectorization_without_opt2"
                       << "lum_vectorization_without_opt2.png" << 37;
    QTest::newRow("3") << "workedExample_vectorization_without_opt3"
                       << "lum_vectorization_without_opt3.png" << 44;
    QTest::newRow("fixed 1") << "workedExample_vectorization_with_opt1"
                             << "lum_vectorization_with_opt1.png" << 15;
    QTest::newRow("fixed 2") << "workedExample_vectorization_with_opt2"
                             << "lum_vectorization_with_opt2.png" << 38;
    QTest::newRow("fixed 3") << "workedExample_vectorization_with_opt3"
                             << "lum_vectorization_with_opt3.png" << 45;
}

void tst_RemarkScenes::tipBesideItsLine()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(int, row);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    // The line the row's remarks stand on (row r is line r) and the tip, in
    // the window, as the picture is made: the tip is grabbed last.
    QSize size;
    QRect line;
    QRect tip;
    const auto note = [&] {
        size = main->size();
        line = lineInWindow(window, row, main);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *remarks = qobject_cast<OptimisationRemarkToolTip *>(widget);
            if (remarks && !remarks->isVisible())
                tip = QRect(main->mapFromGlobal(remarks->pos()), remarks->size());
        }
    };
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, scene, &messages, profilerscenes::untilWritten(file, note)),
             0);
    QVERIFY(line.isValid());
    QVERIFY(tip.isValid());
    const QByteArray places = "tip " + rectText(tip) + ", line " + rectText(line);
    // Whole in the window, clear of the line, and just below or above it
    // where the line is.
    QVERIFY2(QRect(QPoint(0, 0), size).contains(tip), places.constData());
    QVERIFY2(!tip.intersects(line), places.constData());
    const int below = tip.top() - line.bottom() - 1;
    const int above = line.top() - tip.bottom() - 1;
    QVERIFY2((below >= 0 && below <= 6) || (above >= 0 && above <= 6), places.constData());
    QVERIFY2(tip.left() >= line.left() && tip.left() <= line.right(), places.constData());
    // The picture, cut 21 pixels above and left of the tip, shows the line
    // beside it.
    const QImage picture(mDir->filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY2(picture.rect().intersects(line.translated(QPoint(21, 21) - tip.topLeft())),
             places.constData());
}

void tst_RemarkScenes::standardOutputAndError()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    KIVOutputView *view = window.logic->getOutputView();
    QVERIFY(view);
    const int widest = view->maximumWidth();
    LUMScreenshots script(main, window.logic.get());
    // The output dock as the scene grabs it.
    const QString path = mDir->filePath(QStringLiteral("lum_standard_input_output.png"));
    int width = -1;
    int limit = -1;
    bool enabled = false;
    bool shown = false;
    QString text;
    const auto watch = [&] {
        if (QFile::exists(path))
            return;
        width = view->width();
        limit = view->maximumWidth();
        enabled = window.logic->ioDock()->isEnabled();
        shown = window.logic->ioDock()->isVisible();
        text = view->getAllText();
    };
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("standardOutputAndError"), &messages, watch),
             0);
    // At most 640 wide, unless the tabs of the dock's group need more.
    QVERIFY(limit >= 640);
    QVERIFY(width <= limit);
    // The root's output and every rank's description on standard error.
    QVERIFY2(text.contains(QLatin1String("Greetings from process 1!")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("test: 1 2 three")), qPrintable(text));
    QVERIFY(enabled);
    QVERIFY(shown);
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // The width limit goes with the picture.
    QCOMPARE(view->maximumWidth(), widest);
}

SCENE_TEST_MAIN(tst_RemarkScenes)
#include "tst_remarkscenes.moc"
