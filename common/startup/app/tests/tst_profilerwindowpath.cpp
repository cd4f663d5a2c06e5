// The profiler's window as a new user meets it: the program starts the way
// main starts it, in a process of its own with a fresh home folder, on a
// screen of a desktop's size, with a profile path on its command line; the
// tests then look at what the window shows after each load (the command
// line's, the File menu's, one profile over another, a comparison) and as
// the presets are chosen. Nothing here hands a profile to the window
// directly or sizes the window, a view or a dock: the program's own start
// and load path do all of it (a user's drag of a separator aside, before
// Window > Default Layout).
//
// The test program runs twice over: started by CTest it writes the example
// profiles and starts itself once per screen size, on an X server of that
// size; started so, it is the program, and the tests run inside it.

#include "programonscreen.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/projectfiles/internaldirsdialog.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/app/startup.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumviewmode.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "exampleprofiles/exampleprofiles.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Set in the environment of the program's run: the root of the example
// profiles, and the size the window is to open at on the run's screen.
const char *const ExamplesVariable = "TST_PROFILERWINDOWPATH_EXAMPLES";
const char *const WindowSizeVariable = "TST_PROFILERWINDOWPATH_WINDOW";

bool isProgramRun()
{
    return qEnvironmentVariableIsSet(ExamplesVariable);
}

QString examplesRoot()
{
    return QFile::decodeName(qgetenv(ExamplesVariable));
}

QString example(const QString &name)
{
    return QDir(examplesRoot()).filePath(QStringLiteral("lum/frontend/screenshots/") + name);
}

const char *const firstProfile = "threadaffinityexample1.lum";

int testStatus = 1;
QStringList testArguments;

} // namespace

class tst_ProfilerWindowPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void load_data();
    void load();

private:
    LUMMainGUI *logic() const;
    QMainWindow *window() const;
    QDockWidget *metricsDock() const;
    MetricView *metricView() const;
    QMenu *menu(const QString &title) const;
    // The Metrics menu's presets the profile offers.
    QList<QAction *> enabledPresets() const;
    bool loadDone(const QString &profile, const QString &baseline) const;
    void loadThroughFileMenu(const QString &profile);
    QString rowsNotWhole() const;
    bool othersAtTheirMinimum() const;
    void checkActivityPainted();
    void checkMetricsMenu();
    void checkPresetsKeepTheirHeight();
    void checkUserLayoutKept(bool whole);
    void checkHiddenMetricsStayHidden();
    void checkDefaultLayout(const QHash<QString, int> &opening, const QStringList &open);
    QHash<QString, int> dockHeights() const;
    QHash<QString, int> dockHeightsByName() const;
    QStringList openDocks() const;
    QDockWidget *bottomDock() const;
    AbstractMetricViewGraph *shownGraph() const;
    void settle();
    void compareDockHeights(const QHash<QString, int> &before, const char *after);
    void checkNoEmptyQuestion();
    void checkNoErrorReported();
    void openSource();
    void checkFurtherSources(bool whole);

    int mSourceCount = 0;
};

LUMMainGUI *tst_ProfilerWindowPath::logic() const
{
    ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
    return tool ? qobject_cast<LUMMainGUI *>(tool->logic()) : nullptr;
}

QMainWindow *tst_ProfilerWindowPath::window() const
{
    return MainWindow::getWindow();
}

QDockWidget *tst_ProfilerWindowPath::metricsDock() const
{
    return window()->findChild<QDockWidget *>(QStringLiteral("MetricsDock"));
}

MetricView *tst_ProfilerWindowPath::metricView() const
{
    return window()->findChild<MetricView *>(QStringLiteral("LUMMainGUI::mMetricViewWidget"));
}

QMenu *tst_ProfilerWindowPath::menu(const QString &title) const
{
    return programonscreen::menuOf(window(), title);
}

QList<QAction *> tst_ProfilerWindowPath::enabledPresets() const
{
    QList<QAction *> presets;
    if (const QMenu *metrics = menu(QStringLiteral("&Metrics"))) {
        for (QAction *action : metrics->actions()) {
            if (action->text().startsWith(QLatin1String("Preset: ")) && action->isEnabled())
                presets << action;
        }
    }
    return presets;
}

// The profile is the one explored, its trees are built and the index has
// found its sources: what the window shows now stays.
bool tst_ProfilerWindowPath::loadDone(const QString &profile, const QString &baseline) const
{
    LUMMainGUI *gui = logic();
    if (!gui || !gui->inExplorePhase())
        return false;
    const ProfilerDataSelection *selection = gui->profilerDataSelection();
    if (!selection || selection->isBuilding())
        return false;
    const ProfilerData *current = selection->currentProfilerData();
    const ProfilerData *base = selection->baselineProfilerData();
    if (!current || QFileInfo(current->sourceLumFile()) != QFileInfo(profile))
        return false;
    if (baseline.isEmpty() ? base != nullptr
                           : (!base || QFileInfo(base->sourceLumFile()) != QFileInfo(baseline)))
        return false;
    const ProjectFilesIndex *index = gui->getFileIndex();
    return !index || !index->isBusy();
}

void tst_ProfilerWindowPath::loadThroughFileMenu(const QString &profile)
{
    // The load before has ended: a user chooses the next one from a window
    // that stands.
    QTRY_VERIFY_WITH_TIMEOUT(logic()->inExplorePhase()
                                     && !logic()->profilerDataSelection()->isBuilding()
                                     && !logic()->getFileIndex()->isBusy(),
                             60000);
    cleanup();
    QAction *load = programonscreen::menuEntry(window(), QStringLiteral("&File"),
                                               QStringLiteral("&Load Profile Data..."));
    QVERIFY(load);
    QTRY_VERIFY(load->isEnabled());
    answerNextModal<QFileDialog>(this, [profile](QFileDialog *dialog) {
        chooseFileInDialog(dialog, profile);
        static_cast<QDialog *>(dialog)->accept();
    });
    load->trigger();
}

// Why the dock does not show its rows whole (empty when it does): the dock
// is fitted to them.
QString tst_ProfilerWindowPath::rowsNotWhole() const
{
    QDockWidget *dock = metricsDock();
    MetricView *view = metricView();
    if (!dock || !view || !dock->isVisible() || !view->isVisible())
        return QStringLiteral("the metric view is not shown");
    auto *pinned = view->findChild<MetricTableView *>(
            QStringLiteral("MetricView::mPinnedMetricsTableView"));
    auto *main = view->findChild<MetricTableView *>(QStringLiteral("MetricView::mMetricsTableView"));
    if (!pinned || !main)
        return QStringLiteral("no metric tables");
    int rows = 0;
    for (MetricTableView *table : {pinned, main}) {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->isRowHidden(row))
                continue;
            ++rows;
            const QRect cell = table->visualRect(table->model()->index(row, 2));
            const QRect inDock(table->viewport()->mapTo(dock, cell.topLeft()), cell.size());
            if (cell.height() < 20 || !table->viewport()->rect().contains(cell)
                || !dock->rect().contains(inDock))
                return QStringLiteral("row %1 of %2: %3 of its %4 px shown, dock %5 px high")
                        .arg(row)
                        .arg(table->objectName())
                        .arg(table->viewport()->rect().intersected(cell).height())
                        .arg(cell.height())
                        .arg(dock->height());
        }
    }
    if (rows < 2)
        return QStringLiteral("%1 rows shown").arg(rows);
    if (main->verticalScrollBar()->isVisible())
        return QStringLiteral("a scroll bar beside the rows, dock %1 px high").arg(dock->height());
    return QString();
}

// The window leaves the other docks no more than their minimum heights: the
// row between the top and the bottom docks and the bottom docks are as low
// as they can be.
bool tst_ProfilerWindowPath::othersAtTheirMinimum() const
{
    QWidget *central = window()->centralWidget();
    if (central && central->height() > QWidgetItem(central).minimumSize().height())
        return false;
    int least = 0;
    int height = 0;
    for (QDockWidget *dock : window()->findChildren<QDockWidget *>()) {
        if (dock->isFloating() || !dock->isVisible()
            || window()->dockWidgetArea(dock) != Qt::BottomDockWidgetArea)
            continue;
        // Tabs not chosen keep their docks outside the window.
        least = qMax(least, QWidgetItem(dock).minimumSize().height());
        if (window()->rect().intersects(dock->geometry()))
            height = qMax(height, dock->height());
    }
    return height <= least;
}

// The activity rows of the pinned table are drawn in the activity colours,
// as the window shows them.
void tst_ProfilerWindowPath::checkActivityPainted()
{
    MetricView *view = metricView();
    QVERIFY(view);
    auto *pinned = view->findChild<MetricTableView *>(
            QStringLiteral("MetricView::mPinnedMetricsTableView"));
    QVERIFY(pinned);
    QVERIFY(pinned->model()->rowCount() > 0);
    const QImage picture = window()->grab().toImage();
    for (int row = 0; row < pinned->model()->rowCount(); ++row) {
        if (pinned->isRowHidden(row))
            continue;
        const QRect cell = pinned->visualRect(pinned->model()->index(row, 2));
        QVERIFY(cell.width() > 20 && cell.height() > 10);
        const QRect inWindow(pinned->viewport()->mapTo(window(), cell.topLeft()), cell.size());
        const QRect area = inWindow.adjusted(2, 2, -2, -2) & picture.rect();
        QVERIFY(!area.isEmpty());
        int coloured = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                if (colour.hsvSaturation() > 80 && colour.value() > 60)
                    ++coloured;
            }
        }
        const int all = area.width() * area.height();
        QVERIFY2(coloured * 4 > all,
                 qPrintable(QStringLiteral("%1 of %2 pixels of activity row %3 are coloured")
                                    .arg(coloured)
                                    .arg(all)
                                    .arg(row)));
    }
}

// The Metrics menu offers a preset per group of the profile (or the
// implied "Metrics" and "All metrics"), and each group's submenu lists the
// group's metrics that have a row.
void tst_ProfilerWindowPath::checkMetricsMenu()
{
    QMenu *metrics = menu(QStringLiteral("&Metrics"));
    QVERIFY(metrics);
    QStringList presets;
    QHash<QString, QMenu *> submenus;
    for (QAction *action : metrics->actions()) {
        if (action->text().startsWith(QLatin1String("Preset: ")))
            presets << action->text();
        if (QMenu *submenu = action->menu()) {
            submenus.insert(submenu->title(), submenu);
            for (QAction *inner : submenu->actions()) {
                if (inner->menu())
                    submenus.insert(inner->menu()->title(), inner->menu());
            }
        }
    }
    const QList<MetricGroup> groups
        = MetricViewTableModel::shownGroupsInDisplayOrder(logic()->profilerDataSelection());
    QVERIFY2(!groups.isEmpty(), "the profile has no preset");
    QVERIFY2(presets.contains(QStringLiteral("Preset: ") + groups.first().getDisplayName()),
             qPrintable(presets.join(QStringLiteral(", "))));
    int listed = 0;
    for (const MetricGroup &group : groups.mid(1)) {
        QStringList rows;
        for (const QString &id : group.getMetricIds()) {
            if (MetricViewGraphPanel *panel = metricView()->getMetricPanel(id))
                rows << panel->action()->text();
        }
        if (rows.isEmpty())
            continue;
        QMenu *submenu = submenus.value(group.getDisplayName());
        QVERIFY2(
            submenu,
            qPrintable(QStringLiteral("no submenu for the group %1 of %2")
                           .arg(group.getDisplayName(), QStringList(submenus.keys()).join(", "))));
        QStringList entries;
        for (const QAction *action : submenu->actions())
            entries << action->text();
        QCOMPARE(entries, rows);
        listed += entries.size();
    }
    // A profile of one group toggles no metric from the menu; any other
    // lists its metrics there.
    QVERIFY2(groups.size() == 1 || listed > 0, "the Metrics menu lists none of the metrics");
}

// Choosing a preset again gives the dock the height that preset gave it the
// first time, as tall as the rows it shows.
void tst_ProfilerWindowPath::checkPresetsKeepTheirHeight()
{
    const QList<QAction *> presets = enabledPresets();
    QVERIFY(!presets.isEmpty());
    QDockWidget *dock = metricsDock();
    MetricView *view = metricView();
    const int bar = logic()->summaryBar()->sizeHint().height();
    QHash<QAction *, int> heights;
    for (int round = 0; round < 3; ++round) {
        for (QAction *preset : qAsConst(presets)) {
            preset->trigger();
            QTRY_COMPARE(dock->height(), bar + view->fittedHeight());
            QTRY_VERIFY2(rowsNotWhole().isEmpty(), qPrintable(rowsNotWhole()));
            if (round == 0)
                heights.insert(preset, dock->height());
            QVERIFY2(dock->height() == heights.value(preset),
                     qPrintable(QStringLiteral("choice %1 of %2: the dock is %3 px high, "
                                               "the first time %4 px")
                                    .arg(round + 1)
                                    .arg(preset->text())
                                    .arg(dock->height())
                                    .arg(heights.value(preset))));
        }
    }
}

// The height of each dock the window shows, by its title.
QHash<QString, int> tst_ProfilerWindowPath::dockHeights() const
{
    return programonscreen::shownDockHeights(window(), programonscreen::DockKey::Title);
}

// The height of each dock the window shows, by its object name (the
// selected-line dock's title follows the selection).
QHash<QString, int> tst_ProfilerWindowPath::dockHeightsByName() const
{
    return programonscreen::shownDockHeights(window(), programonscreen::DockKey::ObjectName);
}

QStringList tst_ProfilerWindowPath::openDocks() const
{
    return programonscreen::openDocks(window());
}

QDockWidget *tst_ProfilerWindowPath::bottomDock() const
{
    // Tabs not chosen keep their docks outside the window.
    for (QDockWidget *dock : window()->findChildren<QDockWidget *>()) {
        if (!dock->isFloating() && dock->isVisible()
            && window()->dockWidgetArea(dock) == Qt::BottomDockWidgetArea
            && window()->rect().contains(dock->geometry()))
            return dock;
    }
    return nullptr;
}

// A graph of a shown row, wide enough to drag on.
AbstractMetricViewGraph *tst_ProfilerWindowPath::shownGraph() const
{
    for (const QString &id : metricView()->visibleMetrics()) {
        AbstractMetricViewGraph *graph = metricView()->getMetricGraph(id);
        if (graph && graph->isVisible() && graph->viewport()->width() > 100
            && graph->viewport()->height() > 4)
            return graph;
    }
    return nullptr;
}

// What a change set going reaches the window through queued calls, each of
// which may queue one more: the selection's models are built and three
// rounds of calls have run.
void tst_ProfilerWindowPath::settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!logic()->profilerDataSelection()->isBuilding(), 30000);
    for (int round = 0; round < 3; ++round) {
        bool ran = false;
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(ran);
    }
    window()->layout()->activate();
}

// The heights with the stacks dock of the thread mode under one name:
// another mode shows its own stacks dock where the last one's stood.
static QHash<QString, int> modeStacksAsOne(QHash<QString, int> heights)
{
    QStringList stacks;
    for (const char *title : {"Thread Stacks", "Main Thread Stacks", "OpenMP Stacks"}) {
        if (heights.contains(QLatin1String(title)))
            stacks << QLatin1String(title);
    }
    if (stacks.size() == 1)
        heights.insert(QStringLiteral("thread mode's Stacks"), heights.take(stacks.first()));
    return heights;
}

void tst_ProfilerWindowPath::compareDockHeights(const QHash<QString, int> &laidOut,
                                                const char *after)
{
    const QHash<QString, int> before = modeStacksAsOne(laidOut);
    const QHash<QString, int> now = modeStacksAsOne(dockHeights());
    QStringList shown = now.keys();
    QStringList shownBefore = before.keys();
    shown.sort();
    shownBefore.sort();
    QCOMPARE(shown, shownBefore);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QVERIFY2(now.contains(it.key()), qPrintable(it.key()));
        QVERIFY2(qAbs(now.value(it.key()) - it.value()) <= 1,
                 qPrintable(QStringLiteral("after %1 the %2 dock is %3 px high, the user made "
                                           "it %4 px")
                                    .arg(QLatin1String(after), it.key())
                                    .arg(now.value(it.key()))
                                    .arg(it.value())));
    }
}

// The user drags the separator above the bottom docks up for a taller call
// tree; what the user then does with the same rows keeps that layout: a
// range dragged on the time line, a zoom, another thread mode, another
// editor font. A preset chosen afterwards fits the dock again, as far as
// the window has the room where the rows are not whole.
void tst_ProfilerWindowPath::checkUserLayoutKept(bool whole)
{
    QDockWidget *dock = metricsDock();
    MetricView *view = metricView();
    QVERIFY(dock && view);
    // The load raises the tabs it fills as their answers come.
    settle();
    QDockWidget *bottom = bottomDock();
    QVERIFY2(bottom, "no dock below the source view");
    const int metricsBefore = dock->height();
    const int bottomBefore = bottom->height();

    // The separator lies between the row of the source view and the bottom
    // docks, or their tab bar where it is on top.
    int rowBottom = window()->centralWidget()->geometry().bottom();
    int areaTop = bottom->geometry().top();
    for (QTabBar *bar : window()->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible() && bar->geometry().bottom() < areaTop
            && bar->geometry().top() > rowBottom)
            areaTop = bar->geometry().top();
    }
    QVERIFY2(areaTop - rowBottom > 1,
             qPrintable(QStringLiteral("no room for a separator between %1 and %2")
                                .arg(rowBottom)
                                .arg(areaTop)));
    const QPoint grip(bottom->geometry().center().x(), (rowBottom + areaTop + 1) / 2);
    const QPoint to = grip - QPoint(0, 100);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, to, window()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window(), &move);
    // The window moves the separator on a timer of its own, before the
    // button is let go.
    QTRY_VERIFY(bottom->height() >= bottomBefore + 50);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
    settle();
    QVERIFY2(bottom->height() >= bottomBefore + 50,
             qPrintable(QStringLiteral("the drag left the bottom dock %1 px high (%2 before), "
                                       "the metrics dock %3 px (%4 before)")
                                .arg(bottom->height())
                                .arg(bottomBefore)
                                .arg(dock->height())
                                .arg(metricsBefore)));
    const QHash<QString, int> laidOut = dockHeights();

    // A range dragged on a graph of the time line.
    AbstractMetricViewGraph *graph = shownGraph();
    QVERIFY2(graph, "no graph to drag on");
    QWidget *surface = graph->viewport();
    const int y = surface->height() / 2;
    const QPoint from(surface->width() / 8, y);
    const QPoint until(surface->width() * 7 / 8, y);
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent drag(QEvent::MouseMove, until, surface->mapToGlobal(until), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &drag);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, until);
    QTRY_VERIFY(!logic()->profilerDataSelection()->isSelectingAll());
    settle();
    compareDockHeights(laidOut, "a range selected");

    // The graphs zoomed to fit the range vertically, and back. (These
    // profiles have too few samples for a horizontal zoom at this width.)
    view->toggleAutoZoomSelection();
    QTRY_VERIFY(view->isVerticalAutoZoomEnabled());
    settle();
    compareDockHeights(laidOut, "a vertical zoom");
    view->toggleAutoZoomSelection();
    QTRY_VERIFY(!view->isVerticalAutoZoomEnabled());
    settle();
    compareDockHeights(laidOut, "the zoom undone");

    // Another thread mode, and back, where the profile has threads to
    // show; a profile of one thread a process offers no threads view.
    const QHash<LUMViewMode::Enum, QString> modeTexts {
        {LUMViewMode::Threads, QStringLiteral("&Threads View")},
        {LUMViewMode::OpenMP, QStringLiteral("&OpenMP View")},
        {LUMViewMode::MainThreadOnly, QStringLiteral("&Main Thread Only")}};
    auto modeAction = [this, &modeTexts](LUMViewMode::Enum mode) -> QAction * {
        for (QAction *action : logic()->findChildren<QAction *>()) {
            if (action->text() == modeTexts.value(mode))
                return action;
        }
        return nullptr;
    };
    QAction *threadsView = modeAction(LUMViewMode::Threads);
    QVERIFY(threadsView);
    const bool threads
        = logic()->profilerDataSelection()->currentProfilerData()->hasMultipleThreads();
    QCOMPARE(threadsView->isEnabled(), threads);
    if (threads) {
        const LUMViewMode::Enum loaded = logic()->viewMode();
        QVERIFY2(modeTexts.contains(loaded), "the load chose no thread mode");
        const LUMViewMode::Enum other
            = loaded == LUMViewMode::Threads ? LUMViewMode::MainThreadOnly : LUMViewMode::Threads;
        for (const LUMViewMode::Enum mode : {other, loaded}) {
            const QByteArray text = modeTexts.value(mode).toUtf8();
            QAction *action = modeAction(mode);
            QVERIFY2(action && action->isEnabled(), text.constData());
            action->trigger();
            QTRY_COMPARE(logic()->viewMode(), mode);
            QVERIFY2(action->isChecked(), text.constData());
            settle();
            compareDockHeights(laidOut, text.constData());
        }
    }

    // Another editor font size, as the options dialog sets it.
    EditorConfig *editor = KIVConfig::getInstance()->getEditorConfig();
    QVERIFY(editor);
    const int fontSize = editor->getFontSize();
    editor->setFontSize(fontSize + 2);
    settle();
    compareDockHeights(laidOut, "a new editor font");
    editor->setFontSize(fontSize);
    settle();
    compareDockHeights(laidOut, "the editor font set back");

    // A preset chosen from the menu fits the dock to its rows again.
    const QList<QAction *> presets = enabledPresets();
    QVERIFY(!presets.isEmpty());
    QAction *preset = presets.last();
    preset->trigger();
    if (!whole) {
        QTRY_VERIFY2(rowsNotWhole().isEmpty() || othersAtTheirMinimum(),
                     qPrintable(rowsNotWhole() + QStringLiteral(", the other docks have room")));
        return;
    }
    const int bar = logic()->summaryBar()->sizeHint().height();
    QTRY_COMPARE(dock->height(), bar + view->fittedHeight());
    QTRY_VERIFY2(rowsNotWhole().isEmpty(), qPrintable(rowsNotWhole()));
}

// With Hide Metrics checked the graphs stay behind the summary bar through
// a selection, and the button says so.
void tst_ProfilerWindowPath::checkHiddenMetricsStayHidden()
{
    QDockWidget *dock = metricsDock();
    MetricView *view = metricView();
    QToolButton *hide = logic()->hideMetricsButton();
    QVERIFY(dock && view && hide);
    QVERIFY(!hide->isChecked());
    AbstractMetricViewGraph *graph = shownGraph();
    QVERIFY(graph);
    hide->click();
    QVERIFY(hide->isChecked());
    QTRY_VERIFY(view->isHidden());
    settle();
    const int hiddenHeight = dock->height();
    QVERIFY(hiddenHeight < logic()->summaryBar()->sizeHint().height() + 10);

    // The graph is behind the bar: the selection changes as a user's range
    // on the time line would change it.
    ProfilerDataSelection *selection = logic()->profilerDataSelection();
    emit view->userTimeRangeMsSelectionChanged(selection->msCurrentSampleDuration(),
                                               3 * selection->msCurrentSampleDuration());
    QTRY_VERIFY(!selection->isSelectingAll());
    settle();
    emit view->userSelectAll();
    QTRY_VERIFY(selection->isSelectingAll());
    settle();
    QVERIFY(view->isHidden());
    QVERIFY(hide->isChecked());
    QCOMPARE(dock->height(), hiddenHeight);

    hide->click();
    QVERIFY(!hide->isChecked());
    QTRY_VERIFY(view->isVisible());
}

// The user drags the separator above the bottom docks and closes the
// Metrics and the Functions docks; Window > Default Layout brings back the
// docks the profile opened with, each as high as it was then.
void tst_ProfilerWindowPath::checkDefaultLayout(const QHash<QString, int> &opening,
                                               const QStringList &open)
{
    settle();
    QDockWidget *metrics = metricsDock();
    QVERIFY(metrics);
    auto *functions = window()->findChild<QDockWidget *>(QStringLiteral("mFunctionsDockWidget"));
    QVERIFY2(functions, "no Functions dock");
    QVERIFY(open.contains(metrics->objectName()));
    QVERIFY(open.contains(functions->objectName()));

    QDockWidget *bottom = bottomDock();
    QVERIFY2(bottom, "no dock below the source view");
    const int bottomBefore = bottom->height();
    window()->resizeDocks({bottom}, {bottomBefore + 120}, Qt::Vertical);
    settle();
    QVERIFY2(bottom->height() >= bottomBefore + 20,
             qPrintable(QStringLiteral("the bottom dock is %1 px high, %2 before")
                                .arg(bottom->height())
                                .arg(bottomBefore)));
    // As the dock's close button does.
    QVERIFY(functions->close());
    QVERIFY(metrics->close());
    settle();
    QVERIFY(functions->isHidden() && metrics->isHidden());
    QVERIFY(openDocks() != open);

    QMenu *windowMenu = menu(QStringLiteral("&Window"));
    QVERIFY(windowMenu);
    QAction *defaultLayout = programonscreen::menuEntry(window(), QStringLiteral("&Window"),
                                                        QStringLiteral("Default Layout"));
    QVERIFY2(defaultLayout, "no Default Layout in the Window menu");
    emit windowMenu->aboutToShow();
    QVERIFY(defaultLayout->isEnabled());
    defaultLayout->trigger();
    settle();

    QCOMPARE(openDocks(), open);
    const QHash<QString, int> now = dockHeightsByName();
    QStringList shown = now.keys();
    QStringList shownBefore = opening.keys();
    shown.sort();
    shownBefore.sort();
    QVERIFY2(shown == shownBefore,
             qPrintable(QStringLiteral("after Default Layout the window shows %1, the profile "
                                       "opened with %2")
                                .arg(shown.join(QStringLiteral(", ")),
                                     shownBefore.join(QStringLiteral(", ")))));
    for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
        QVERIFY2(qAbs(now.value(it.key()) - it.value()) <= 1,
                 qPrintable(QStringLiteral("after Default Layout the %1 dock is %2 px high, "
                                           "the profile opened with %3 px")
                                    .arg(it.key())
                                    .arg(now.value(it.key()))
                                    .arg(it.value())));
    }
    QTRY_VERIFY2(rowsNotWhole().isEmpty(), qPrintable(rowsNotWhole()));
}

// A question about the application directories is asked only when there is
// something to choose.
void tst_ProfilerWindowPath::checkNoEmptyQuestion()
{
    for (auto *dialog : window()->findChildren<InternalDirsDialog *>()) {
        if (!dialog->isVisible())
            continue;
        auto *tree = dialog->findChild<QTreeView *>();
        QVERIFY(tree && tree->model());
        QVERIFY2(tree->model()->rowCount() > 0,
                 "the application directory question has nothing to choose");
    }
}

// A load of an example from a whole installation reports no error. An
// error box would also end the session a moment later (the window's answer
// to a critical error), closing the profile's sources while the checks run.
void tst_ProfilerWindowPath::checkNoErrorReported()
{
    QStringList errors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->icon() == QMessageBox::Critical)
            errors << box->text();
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

// File > Open Source File..., answered with a new source beside the
// examples' that no editor has open yet.
void tst_ProfilerWindowPath::openSource()
{
    const QString path = QDir(examplesRoot())
                                 .filePath(QStringLiteral("examples/extra%1.c").arg(++mSourceCount));
    QFile source(path);
    QVERIFY(source.open(QIODevice::WriteOnly));
    QVERIFY(source.write("int main(void)\n{\n    return 0;\n}\n") > 0);
    source.close();
    QAction *open = programonscreen::menuEntry(window(), QStringLiteral("&File"),
                                               QStringLiteral("&Open Source File..."));
    QVERIFY(open);
    QTRY_VERIFY(open->isEnabled());
    EditorManager *editors = logic()->getEditorManager();
    QVERIFY(editors);
    answerNextModal<QFileDialog>(this, [path](QFileDialog *dialog) {
        chooseFileInDialog(dialog, path);
        static_cast<QDialog *>(dialog)->accept();
    });
    open->trigger();
    // An editor of its own shows the new source.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                for (CodeEditor *editor : editors->getAllEditors()) {
                    if (QFileInfo(editor->getLocalPath()).canonicalFilePath() == wanted)
                        return true;
                }
                return false;
            }(),
            qPrintable(path + QStringLiteral(" opened")), 10000);
}

// The user opens more sources. The index looks each one up, and while it
// does the window makes room for its progress in the docks below: the
// Metrics dock still shows its rows whole once the index is done, a
// preset chosen while a source opens fits the dock to its rows, and so
// does showing the graphs again after the user dragged the dock shorter.
void tst_ProfilerWindowPath::checkFurtherSources(bool whole)
{
    QDockWidget *dock = metricsDock();
    QToolButton *hide = logic()->hideMetricsButton();
    QVERIFY(dock && hide);
    // Where the rows are not whole the window has no more room to give.
    auto fitted = [this, whole] {
        return rowsNotWhole().isEmpty() || (!whole && othersAtTheirMinimum());
    };
    auto why = [this] {
        return rowsNotWhole() + QStringLiteral(", the other docks have room");
    };
    const ProjectFilesIndex *index = logic()->getFileIndex();
    QVERIFY(index);

    openSource();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!index->isBusy(), 30000);
    settle();
    QTRY_VERIFY2(fitted(), qPrintable(QStringLiteral("a second source opened: ") + why()));

    const QList<QAction *> presets = enabledPresets();
    QVERIFY(!presets.isEmpty());
    openSource();
    if (QTest::currentTestFailed())
        return;
    for (QAction *preset : qAsConst(presets)) {
        preset->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!index->isBusy(), 30000);
        settle();
        QTRY_VERIFY2(fitted(), qPrintable(preset->text() + QStringLiteral(": ") + why()));
    }

    // The separator below the dock, dragged up.
    settle();
    const int rowTop = window()->centralWidget()->geometry().top();
    const int dockBottom = dock->geometry().bottom();
    QVERIFY2(rowTop - dockBottom > 1,
             qPrintable(QStringLiteral("no room for a separator between %1 and %2")
                                .arg(dockBottom)
                                .arg(rowTop)));
    const int heightBefore = dock->height();
    const QPoint grip(window()->width() / 3, (dockBottom + rowTop + 1) / 2);
    const QPoint to = grip - QPoint(0, 60);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, to, window()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window(), &move);
    QTRY_VERIFY(dock->height() <= heightBefore - 30);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
    settle();
    QVERIFY2(!rowsNotWhole().isEmpty(), "the dock dragged shorter shows its rows whole");

    hide->click();
    QTRY_VERIFY(metricView()->isHidden());
    settle();
    hide->click();
    QTRY_VERIFY(metricView()->isVisible());
    settle();
    QTRY_VERIFY2(fitted(), qPrintable(QStringLiteral("the graphs shown again: %1, the dock at "
                                                     "most %2 px high")
                                              .arg(why())
                                              .arg(dock->maximumHeight())));
}

void tst_ProfilerWindowPath::cleanup()
{
    // A question left over must not block the next load.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            break;
        dialog->reject();
        QTRY_VERIFY(!dialog->isVisible());
    }
}

void tst_ProfilerWindowPath::initTestCase()
{
    QTRY_VERIFY_WITH_TIMEOUT(logic() && window() && window()->isVisible(), 30000);
    // The size the program chose for the screen, not one the test set.
    const QStringList size
        = QString::fromLatin1(qgetenv(WindowSizeVariable)).split(QLatin1Char('x'));
    QCOMPARE(size.size(), 2);
    QCOMPARE(window()->size(), QSize(size.at(0).toInt(), size.at(1).toInt()));
}

void tst_ProfilerWindowPath::load_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("baseline");
    QTest::addColumn<QString>("summary");
    // The rows after the load are whole at any of the screens' window
    // sizes; else they are whole where the window has the room.
    QTest::addColumn<bool>("whole");
    // Every preset is chosen again and again after the load.
    QTest::addColumn<bool>("presets");
    // The user drags the bottom docks taller, then explores with the same
    // rows: where the docks above them have the room to give.
    QTest::addColumn<bool>("layout");
    // Last, Window > Default Layout after a separator dragged and docks
    // closed.
    QTest::addColumn<bool>("defaultLayout");
    // Then more sources opened, a preset chosen as one opens, and the
    // graphs hidden and shown again.
    QTest::addColumn<bool>("sources");

    // The rows run in order in one program: each load replaces the last.
    QTest::newRow("command line") << "command line" << example(QLatin1String(firstProfile))
                                  << QString() << "wave_openmp</a>  on 3 processes" << true << false << false
                                  << false << false;
    QTest::newRow("file menu, a catalogue of its own")
        << "file menu" << QDir(examplesRoot()).filePath(QStringLiteral("examples/slow.lum"))
        << QString() << "slow</a>  on 3 processes" << true << true << true << true << true;
    QTest::newRow("file menu, over the first")
        << "file menu" << example(QStringLiteral("wave_openmp.lum")) << QString()
        << "wave_openmp</a>" << true << false << false << true << false;
    QTest::newRow("file menu, sixteen processes")
        << "file menu" << example(QStringLiteral("mpicommmatrix_fire_io_16p.lum")) << QString()
        << "fire</a>  on 16 processes" << true << false << false << false << false;
    // Seven rows: as tall as the cap, more than these windows leave. Its
    // ranks run threads; a user's taller bottom docks take the Metrics
    // dock's room.
    QTest::newRow("file menu, golden") << "file menu" << QStringLiteral(GOLDEN_PROFILE) << QString()
                                       << "Profiled: " << false << false << true << false << false;
    QTest::newRow("file menu, no metric groups")
        << "file menu" << example(QStringLiteral("vectorization.lum")) << QString()
        << "vectorization</a>" << true << true << true << false << false;
    QTest::newRow("file menu, custom metrics")
        << "file menu" << example(QStringLiteral("custom-metrics.lum")) << QString()
        << "interrupts</a>" << true << true << true << false << false;
    // Six rows of the Overview: the smaller windows leave less room than
    // they take.
    QTest::newRow("file menu, GPU")
        << "file menu"
        << QDir(examplesRoot()).filePath(
                   QStringLiteral("kivdocs/userguide/screenshot-src/gpu/singlegpu.lum"))
        << QString() << "jacobi</a>  on 1 process" << false << false << false << false << true;
    QTest::newRow("comparison") << "comparison"
                                << example(QStringLiteral("vectorization_fixed1.lum"))
                                << example(QStringLiteral("vectorization.lum"))
                                << "vectorization_fixed1</a>  on 1 process" << true << true << false
                                << true << false;
}

void tst_ProfilerWindowPath::load()
{
    QFETCH(QString, route);
    QFETCH(QString, profile);
    QFETCH(QString, baseline);
    QFETCH(QString, summary);
    QFETCH(bool, whole);
    QFETCH(bool, presets);
    QFETCH(bool, layout);
    QFETCH(bool, defaultLayout);
    QFETCH(bool, sources);
    QVERIFY(QFileInfo::exists(profile));
    QTRY_VERIFY_WITH_TIMEOUT(logic() && window(), 30000);

    // The command line's profile is loading already.
    if (route == QLatin1String("file menu")) {
        loadThroughFileMenu(profile);
        if (QTest::currentTestFailed())
            return;
    } else if (route == QLatin1String("comparison")) {
        // Where the comparison dialog and --baseline both end.
        QVERIFY(logic()->loadProfileFile(profile, baseline));
    }
    QTRY_VERIFY_WITH_TIMEOUT(loadDone(profile, baseline), 60000);

    auto *summaryText = window()->findChild<QLabel *>(QStringLiteral("LUMMainGUI::mSummaryBarText"));
    QVERIFY(summaryText);
    QTRY_VERIFY2(summaryText->text().contains(summary), qPrintable(summaryText->text()));

    // The dock's fitting and the index's answers come through the event
    // loop: what is checked is what stands once they have.
    QTRY_VERIFY_WITH_TIMEOUT(!metricView()->visibleMetrics().isEmpty(), 10000);
    checkNoEmptyQuestion();
    if (QTest::currentTestFailed())
        return;
    checkNoErrorReported();
    if (QTest::currentTestFailed())
        return;
    if (whole)
        QTRY_VERIFY2(rowsNotWhole().isEmpty(), qPrintable(rowsNotWhole()));
    else
        QTRY_VERIFY2(rowsNotWhole().isEmpty() || othersAtTheirMinimum(),
                     qPrintable(rowsNotWhole() + QStringLiteral(", the other docks have room")));
    checkActivityPainted();
    if (QTest::currentTestFailed())
        return;
    checkMetricsMenu();
    if (QTest::currentTestFailed())
        return;

    auto *lines = window()->findChild<QDockWidget *>(QStringLiteral("LineInformationWidget"));
    QVERIFY(lines);
    const QRegularExpression title(QStringLiteral(
            "^Time spent on (selected lines|line [1-9][0-9]*|lines [1-9][0-9]*-[1-9][0-9]*)$"));
    QVERIFY2(title.match(lines->windowTitle()).hasMatch(), qPrintable(lines->windowTitle()));

    // The layout the profile opened with, once the load's answers are in.
    QHash<QString, int> opening;
    QStringList open;
    if (defaultLayout) {
        settle();
        opening = dockHeightsByName();
        open = openDocks();
    }

    if (presets)
        checkPresetsKeepTheirHeight();
    if (QTest::currentTestFailed())
        return;
    if (layout)
        checkUserLayoutKept(whole);
    if (QTest::currentTestFailed())
        return;
    if (presets)
        checkHiddenMetricsStayHidden();
    if (QTest::currentTestFailed())
        return;
    if (defaultLayout)
        checkDefaultLayout(opening, open);
    if (QTest::currentTestFailed())
        return;
    if (sources)
        checkFurtherSources(whole);
}

// Started by CTest: the program runs on a screen of each size a desktop
// has, each run with a home of its own in which it keeps its configuration
// and sessions, in a working folder that it leaves as it found it.
class tst_ProfilerWindowPathScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screen_data();
    void screen();

private:
    // An installation below the examples' root: the program in its bin
    // folder, the build tree's report definitions, colour schemes, icons and
    // helper programs beside it, as an installed program finds them.
    bool layOutInstallation();

    QTemporaryDir mExamples {QDir::current().filePath(QStringLiteral("examples-XXXXXX"))};
    // This test program, run from the installation.
    QString mProgram;
};

bool tst_ProfilerWindowPathScreens::layOutInstallation()
{
    const QDir root(mExamples.path());
    const QDir build(QStringLiteral(STRIX_BUILD_TREE));
    for (const char *name : {"yardsticks", "styles", "icons", "libexec"}) {
        const QString from = build.filePath(QLatin1String(name));
        if (QFileInfo::exists(from) && !QFile::link(from, root.filePath(QLatin1String(name)))) {
            qWarning("%s cannot be linked into the installation", qPrintable(from));
            return false;
        }
    }
    for (const char *needed : {"yardsticks/templates/report-default.xml", "styles/default.xml"}) {
        if (!QFileInfo::exists(root.filePath(QLatin1String(needed)))) {
            qWarning("The build tree has no %s", needed);
            return false;
        }
    }
    if (!root.mkpath(QStringLiteral("bin"))) {
        qWarning("The installation has no bin folder");
        return false;
    }
    // A second name of this program's file, not a symbolic link: the
    // program finds its installation beside the name it was started by.
    const QString self = QCoreApplication::applicationFilePath();
    mProgram = root.filePath(QStringLiteral("bin/") + QFileInfo(self).fileName());
    return ::link(QFile::encodeName(self).constData(), QFile::encodeName(mProgram).constData())
                   == 0
        || QFile::copy(self, mProgram);
}

void tst_ProfilerWindowPathScreens::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed (package xvfb)");
    // Below a root of their own in the build tree, as the build writes them
    // (inside the suite's own source tree, whose files the project files
    // index keeps out of the application code).
    QVERIFY(mExamples.isValid());
    QVERIFY(ExampleProfiles::write(mExamples.path()));
    QVERIFY(layOutInstallation());
}

void tst_ProfilerWindowPathScreens::screen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("window");
    QTest::newRow("1920x1080") << "1920x1080"
                               << "1440x810";
    QTest::newRow("1280x1024") << "1280x1024"
                               << "960x768";
    QTest::newRow("1600x1000") << "1600x1000"
                               << "1200x750";
}

void tst_ProfilerWindowPathScreens::screen()
{
    QFETCH(QString, screen);
    QFETCH(QString, window);
    QTemporaryDir home;
    programonscreen::runOnScreen(screen, window, WindowSizeVariable, home,
                                 {{ExamplesVariable, QFile::encodeName(mExamples.path())}},
                                 mProgram);
    if (QTest::currentTestFailed())
        return;
    // What the program keeps between runs is in its home.
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("config/system.config"))));
    QVERIFY(!QDir(home.filePath(QStringLiteral("config/autosave"))).isEmpty());
}

static void runTestsInTheProgram()
{
    if (isProgramRun())
        programonscreen::runOnceStarted<tst_ProfilerWindowPath>(&testStatus, &testArguments);
}
Q_COREAPP_STARTUP_FUNCTION(runTestsInTheProgram)

int main(int argc, char **argv)
{
    if (!isProgramRun()) {
        QCoreApplication application(argc, argv);
        tst_ProfilerWindowPathScreens test;
        return QTest::qExec(&test, argc, argv);
    }
    // The program as main starts it, with the first profile on its command
    // line; the run's own arguments go to the tests.
    for (int i = 0; i < argc; ++i)
        testArguments << QString::fromLocal8Bit(argv[i]);
    std::vector<QByteArray> arguments {argv[0], "--tool", "profiler",
                                       QFile::encodeName(example(QLatin1String(firstProfile)))};
    programonscreen::startProgram(std::move(arguments));
    return testStatus;
}

#include "tst_profilerwindowpath.moc"
