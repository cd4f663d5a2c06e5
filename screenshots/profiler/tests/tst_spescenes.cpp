// The SPE pictures over the real profiler window: the tables dock in its
// flat and grouped forms with and without its warnings, the source view's
// SPE glyphs, the run dialog's SPE panel and the pop-up warning.
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/profiler/columnroom.h"
#include "screenshots/profiler/sourcefit.h"

#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/subjectinpicture.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "gui-util/detailswidget.h"
#include "profiler/mainwindow/lumrundialog.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumcodeeditor.h"
#include "exampleprofiles/examplespe.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// What the shown run dialog's SPE panel holds when it is pictured.
struct SpePanelState
{
    bool seen = false;
    QString appName;
    bool checked = false;
    bool shown = false;
    QString summary;
    bool iconless = false;
    bool errorHidden = false;
};

void recordSpePanel(SpePanelState *state)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *run = qobject_cast<LUMRunDialog *>(widget);
        if (!run || !run->isVisible())
            continue;
        auto *panel = run->findChild<DetailsWidget *>(QStringLiteral("SPE Run Details"));
        if (!panel)
            continue;
        state->seen = true;
        if (auto *app = run->findChild<QComboBox *>(QStringLiteral("appName")))
            state->appName = app->currentText();
        state->checked = panel->isChecked();
        state->shown = !panel->isHidden();
        state->summary = panel->summaryText();
        state->iconless = true;
        for (QCheckBox *box : panel->findChildren<QCheckBox *>())
            state->iconless = state->iconless && box->icon().isNull();
        state->errorHidden = run->speMessageLabel() && run->speMessageLabel()->isHidden();
    }
}

// The top-level rows of the view, and whether every one with children is
// expanded.
bool allExpanded(QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0)
        return false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->hasChildren(index) && !view->isExpanded(index))
            return false;
    }
    return true;
}

} // namespace

class tst_SpeScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void tablesDock_data();
    void tablesDock();
    void warningsAloneTellTheTreePicturesApart();
    void sourceViewAtTheHotLine();
    void runDialogShowsSpeAsAvailable();
    void popUpWithoutProfile();
    void missingExampleFailsItsScenesOnly();

private:
    int run(ProfilerWindow &window, const QString &scenes, QStringList *messages = nullptr,
            const std::function<void()> &watch = {});
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_SpeScenes::initTestCase()
{
    Screenshots::setWaitLimit(15000);
}

void tst_SpeScenes::init()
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

void tst_SpeScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_SpeScenes::run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
                       const std::function<void()> &watch)
{
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const int status = scenerun::runScenes(script, scenes, messages, watch);
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_SpeScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("flat") << "speTablesFlatView" << "lum_spe_tables_flat_view.png";
    QTest::newRow("tree") << "speTablesTreeView" << "lum_spe_tables_tree_view.png";
    QTest::newRow("glyphs") << "speSourceCodeGlyphs" << "lum_spe_sourcecode_glyphs.png";
    QTest::newRow("run dialog") << "speRunDialog" << "lum_spe_run_dialog.png";
    QTest::newRow("warnings") << "speWarningMessages" << "lum_spe_warning_messages.png";
    QTest::newRow("pop-up") << "spePopUpWarningMessage" << "lum_spe_popup_warning.png";
}

void tst_SpeScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    QSize grabbed;
    QSize smallest;
    // The window's width that shows the tables' source lines whole.
    int wholeLines = 0;
    const auto watch = profilerscenes::untilWritten(file, [&] {
        grabbed = main->size();
        smallest = main->minimumSizeHint();
        if (SPETablesWidget *tables = window.logic->speTablesWidget()) {
            QTreeView *shown = tables->treeView()->isVisibleTo(tables) ? tables->treeView()
                                                                        : tables->flatView();
            wholeLines = main->width() - shown->width() + widthForColumnTexts(shown);
        }
    });
    const savedpictures::Watch saved;
    QStringList messages;
    QVERIFY2(run(window, scene, &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList {file});
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(file) >= savedpictures::leastScale,
             qPrintable(QStringLiteral("scaled %1").arg(saved.scale(file))));
    const QImage picture(mDir->filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 100 && picture.width() <= Screenshots::pageWidth);
    QVERIFY(picture.height() > 50);
    // No dialog of the scene is left behind.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible()
                         || (!qobject_cast<KIVRun *>(widget) && !qobject_cast<QMessageBox *>(widget)),
                 qPrintable(widget->metaObject()->className()));
    // The main window is bounded for the picture by every scene that
    // touches it, as far as its smallest size lets it, and given back at
    // its size afterwards. The grouped tables' rows go before the bound's
    // height, their source lines before its width: the window grows for
    // them, and the source view's window for its lines.
    if (scene != QLatin1String("speRunDialog") && scene != QLatin1String("spePopUpWarningMessage")) {
        // (A pixel or two over it the layout's sharing out may give.)
        if (scene != QLatin1String("speSourceCodeGlyphs"))
            QVERIFY2(grabbed.width() <= qMax(qMax(1200, smallest.width()), wholeLines + 2),
                     qPrintable(QStringLiteral("%1 for %2").arg(grabbed.width()).arg(wholeLines)));
        // The source view's window taller by less than a line for its last
        // line whole.
        const int lineRoom = scene == QLatin1String("speSourceCodeGlyphs") ? 24 : 0;
        if (scene != QLatin1String("speTablesTreeView")
            && scene != QLatin1String("speWarningMessages"))
            QVERIFY2(grabbed.height() <= qMax(800, smallest.height()) + lineRoom,
                     qPrintable(QString::number(grabbed.height())));
    }
    QCOMPARE(main->size(), LUMScreenshots::runWindowSize());
}

void tst_SpeScenes::tablesDock_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("warnings");
    QTest::newRow("flat") << "speTablesFlatView" << false << false;
    QTest::newRow("tree") << "speTablesTreeView" << true << false;
    QTest::newRow("warnings") << "speWarningMessages" << true << true;
}

void tst_SpeScenes::tablesDock()
{
    QFETCH(QString, scene);
    QFETCH(bool, grouped);
    QFETCH(bool, warnings);
    ProfilerWindow window;
    QVERIFY(window.ready());
    SPETablesWidget *tables = window.logic->speTablesWidget();
    QVERIFY(tables);
    bool inFront = false;
    bool mainThreadMessage = false;
    bool fullRangeMessage = false;
    const QString file = QDir(mDir->path()).filePath(
            scene == QLatin1String("speTablesFlatView") ? QStringLiteral("lum_spe_tables_flat_view.png")
            : scene == QLatin1String("speTablesTreeView")
                    ? QStringLiteral("lum_spe_tables_tree_view.png")
                    : QStringLiteral("lum_spe_warning_messages.png"));
    // And the tables as the picture shows them.
    bool groupedThen = !grouped;
    bool shownVisible = false;
    bool otherHidden = false;
    int rows = -1;
    bool expanded = false;
    const auto watch = profilerscenes::untilWritten(file, [&] {
        inFront = tables->isVisible();
        mainThreadMessage = tables->mainThreadMessage()->isVisible();
        fullRangeMessage = tables->fullRangeMessage()->isVisible();
        groupedThen = tables->groupByFunctionBox()->isChecked();
        QTreeView *shown = grouped ? tables->treeView() : tables->flatView();
        QTreeView *other = grouped ? tables->flatView() : tables->treeView();
        shownVisible = shown->isVisibleTo(tables);
        otherHidden = other->isHidden();
        rows = shown->model() ? shown->model()->rowCount() : -1;
        expanded = shown->model() && allExpanded(shown);
    });
    // What the window's picture cut of the table shown as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            MainWindow::getWindow(), file, [&](const QRect &area) {
                cut = subjectinpicture::cutOfView(grouped ? tables->treeView()
                                                          : tables->flatView(),
                                                  MainWindow::getWindow(), area);
            });
    QStringList messages;
    QVERIFY2(run(window, scene, &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    // In front of its tab group as pictured, its warnings shown or not.
    QVERIFY(inFront);
    // Every column's header, every open row and its texts whole.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QCOMPARE(mainThreadMessage, warnings);
    QCOMPARE(fullRangeMessage, warnings);
    QCOMPARE(groupedThen, grouped);
    QVERIFY(shownVisible);
    QVERIFY(otherHidden);
    // Events in several functions: grouped, one row each, all expanded.
    QVERIFY2(rows >= (grouped ? 3 : 8), qPrintable(QString::number(rows)));
    if (grouped)
        QVERIFY(expanded);
}

void tst_SpeScenes::warningsAloneTellTheTreePicturesApart()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    QVERIFY2(run(window, QStringLiteral("speTablesTreeView,speWarningMessages"), &messages) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage plain(mDir->filePath(QStringLiteral("lum_spe_tables_tree_view.png")));
    const QImage warned(mDir->filePath(QStringLiteral("lum_spe_warning_messages.png")));
    QVERIFY(!plain.isNull() && !warned.isNull());
    // The same dock; the warnings change what it shows (and, side by side,
    // widen the window beyond the bound, so the cut is scaled further).
    QCOMPARE(warned.width(), plain.width());
    QVERIFY(warned != plain);
    // Checking the box again leaves the tree shown.
    SPETablesWidget *tables = window.logic->speTablesWidget();
    QVERIFY(tables->treeView()->isVisibleTo(tables));
    QVERIFY(tables->flatView()->isHidden());
}

void tst_SpeScenes::sourceViewAtTheHotLine()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    // The editor as the picture shows it.
    bool found = false;
    bool missing = true;
    QString path;
    int line = -1;
    bool column = false;
    int columnWidth = -1;
    int widthMissing = -1;
    int heightMissing = -1;
    const auto watch = profilerscenes::untilWritten(
            QStringLiteral("lum_spe_sourcecode_glyphs.png"), [&] {
                CodeEditor *editor = window.logic->getActiveCodeEditor();
                found = editor;
                if (!editor)
                    return;
                missing = editor->isMissingLocal();
                path = editor->getLocalPath();
                CodeEditorBaseWidget *base = editor->getBaseEditor();
                line = base->currentLine();
                column = base->lineAnnotationModel(LUMCodeEditor::SpeColumn);
                columnWidth = base->lineAnnotationWidth(LUMCodeEditor::SpeColumn);
                widthMissing = widthMissingForLinesInView(base);
                heightMissing = heightMissingForLines(base, 1);
            });
    QVERIFY2(run(window, QStringLiteral("speSourceCodeGlyphs"), &messages, watch) == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(found);
    QVERIFY(!missing);
    QVERIFY2(path.endsWith(QLatin1String("screenshot-src/spe/slow.f90")), qPrintable(path));
    QCOMPARE(line, ExampleSpe::slowHotLine);
    // The SPE column is there for the whole run's SPE table.
    QVERIFY(column);
    QVERIFY(columnWidth > 0);
    // The lines in view end inside the picture, the last one not cut.
    QVERIFY2(widthMissing <= 0, qPrintable(QString::number(widthMissing)));
    QVERIFY2(heightMissing <= 0, qPrintable(QString::number(heightMissing)));
}

void tst_SpeScenes::runDialogShowsSpeAsAvailable()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    SpePanelState state;
    QCOMPARE(run(window, QStringLiteral("speRunDialog"), nullptr, [&state] { recordSpePanel(&state); }),
             0);
    QVERIFY(state.seen);
    QCOMPARE(state.appName, QStringLiteral("/home/user/code/slow_f"));
    QVERIFY(state.checked);
    QVERIFY(state.shown);
    QCOMPARE(state.summary, QStringLiteral("<b>Statistical Profiling Extension</b>"));
    QVERIFY(state.iconless);
    QVERIFY(state.errorHidden);
}

void tst_SpeScenes::popUpWithoutProfile()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QSize boxSize;
    QString text;
    const auto watch = [&boxSize, &text] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                boxSize = box->size();
                text = box->text();
            }
    };
    QCOMPARE(run(window, QStringLiteral("spePopUpWarningMessage"), nullptr, watch), 0);
    QVERIFY(!window.logic->profilerDataSelection()->currentProfilerData());
    QVERIFY2(text.contains(QLatin1String("SPE data always applies to entire runtime")),
             qPrintable(text));
    const QImage picture(mDir->filePath(QStringLiteral("lum_spe_popup_warning.png")));
    // Framed: a border on each side and a title bar above.
    QCOMPARE(picture.width(), boxSize.width() + 2);
    QVERIFY(picture.height() > boxSize.height());
}

void tst_SpeScenes::missingExampleFailsItsScenesOnly()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    const QString profile =
            window.path(QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow_f_cache.lum"));
    QVERIFY(QFile::remove(profile));
    QStringList messages;
    QVERIFY(run(window, QStringLiteral("speTablesFlatView,speRunDialog,spePopUpWarningMessage"),
                &messages)
            != 0);
    const QStringList failures = messages.filter(QStringLiteral("failed"));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QLatin1String("speTablesFlatView"))
                     && failures.first().contains(profile),
             qPrintable(failures.first()));
    // The scenes that need no profile still take their pictures.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files),
             (QStringList {QStringLiteral("lum_spe_popup_warning.png"),
                           QStringLiteral("lum_spe_run_dialog.png")}));
}

SCENE_TEST_MAIN(tst_SpeScenes)
#include "tst_spescenes.moc"
