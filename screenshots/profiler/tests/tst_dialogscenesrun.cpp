// The profiler's dialog scenes over the window as the profiler tool builds
// it: the subjects of the tool tips, the output, the fire stacks and the
// NCCL metrics whole, the comparison's discs on the widgets they mark, and
// a window without its welcome page refused. The run of every scene, and
// each picture as its scene makes it alone, is tst_allscenesrun's.
#include "screenshots/profiler/lumscreenshots.h"

#include "dialogscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/config/lumconfig.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/viewer.h"
#include "common/run/kivrun.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewdetailslabel.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "common/editor/codeeditor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// The widgets of a class as painted last (a picture is a grab, which
// paints them): their sizes and, for views, the range their text scrolls.
class LastPaint : public QObject
{
public:
    explicit LastPaint(const char *className)
        : mClassName(className)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LastPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->inherits(mClassName)) {
            auto *widget = static_cast<QWidget *>(object);
            size = widget->size();
            if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
                scrolled = area->verticalScrollBar()->maximum()
                        - area->verticalScrollBar()->minimum();
            if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
                lines = text->blockCount();
            if (auto *tree = qobject_cast<QTreeView *>(widget)) {
                lines = 0;
                for (QModelIndex index = tree->model() ? tree->model()->index(0, 0) : QModelIndex();
                     index.isValid(); index = tree->indexBelow(index))
                    ++lines;
            }
            painted = true;
        }
        return QObject::eventFilter(object, event);
    }
    bool painted = false;
    QSize size;
    int scrolled = -1;
    // A text's lines or a tree's shown rows.
    int lines = -1;

private:
    const char *mClassName;
};

// Calls its function as the widget is about to paint (a grab paints it).
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> watch)
        : mWidget(widget)
        , mWatch(std::move(watch))
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        if (mWidget)
            mWidget->removeEventFilter(this);
    }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == mWidget && event->type() == QEvent::Paint)
            mWatch();
        return QObject::eventFilter(object, event);
    }

private:
    QPointer<QWidget> mWidget;
    std::function<void()> mWatch;
};

} // namespace

class tst_DialogScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void subjectsWhole_data();
    void subjectsWhole();
    void comparisonCalloutsOnTheirWidgets();
    void failingWelcomePage();
};

void tst_DialogScenesRun::initTestCase()
{
    // The remark kinds' and the advisor's pictures.
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_DialogScenesRun::subjectsWhole_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("subject");
    // The tool tips fitted: 21 pixels of window above and left, 5 below and
    // right of the whole tip.
    for (const char *scene : {"compilerRemarkTooltip", "workedExample_vectorization_without_opt1",
                              "workedExample_vectorization_without_opt2",
                              "workedExample_vectorization_without_opt3",
                              "workedExample_vectorization_with_opt1",
                              "workedExample_vectorization_with_opt2",
                              "workedExample_vectorization_with_opt3"}) {
        const QString name = QLatin1String(scene);
        QString file = profilerscenes::dialogScenePictures().value(
                profilerscenes::dialogScenes().indexOf(name)).second;
        QTest::newRow(scene) << name << file << QStringLiteral("OptimisationRemarkToolTip");
    }
    QTest::newRow("output") << "standardOutputAndError" << "lum_standard_input_output.png"
                            << "Viewer";
    QTest::newRow("fire stacks") << "commMatrixBaselineExamplePSV"
                                 << "lum_mpi_comm_matrix_fire_baseline_psv.png"
                                 << "LUMParallelStackView";
    QTest::newRow("nccl") << "ncclAllMetrics" << "lum_gpu_nccl_metrics.png" << "MetricView";
}

void tst_DialogScenesRun::subjectsWhole()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, subject);
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QByteArray className = subject.toLatin1();
    LastPaint painted(className.constData());
    QStringList messages;
    const int status = scenerun::runScenes(script, scene, &messages);
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    const QImage picture(work.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(painted.painted);
    if (subject == QLatin1String("OptimisationRemarkToolTip")) {
        QCOMPARE(picture.size(), painted.size + QSize(26, 26));
    } else if (subject == QLatin1String("Viewer")) {
        // All its lines, none scrolled out of sight.
        QCOMPARE(painted.scrolled, 0);
        QVERIFY2(painted.lines >= 6, qPrintable(QString::number(painted.lines)));
        QVERIFY(picture.height() > painted.size.height());
    } else if (subject == QLatin1String("LUMParallelStackView")) {
        // As high as its rows: none scrolled away. Scaled to the guide's
        // width where wider.
        QCOMPARE(painted.scrolled, 0);
        const double scale = std::min(1.0, double(Screenshots::pageWidth) / painted.size.width());
        QCOMPARE(picture.width(), qRound(painted.size.width() * scale));
        QVERIFY2(qAbs(picture.height() - painted.size.height() * scale) <= 1.0,
                 qPrintable(QStringLiteral("%1 high, its rows %2 scaled by %3")
                                    .arg(picture.height())
                                    .arg(painted.size.height())
                                    .arg(scale)));
        QVERIFY2(painted.lines > 12, qPrintable(QString::number(painted.lines)));
    } else {
        // The panel as high as its rows ask, so no empty space below them.
        MetricView *metrics = window.logic->metricView();
        QVERIFY(painted.size.height() <= metrics->sizeHint().height());
        QVERIFY(metrics->minimumHeight() < metrics->maximumHeight());
    }
}

void tst_DialogScenesRun::comparisonCalloutsOnTheirWidgets()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    // Compiler remarks on: their banner over the source moves the widgets.
    window.config->getLUMConfig()->setCompilerRemarksEnabled(true);
    QList<QPoint> centres;
    QList<QRect> marked;
    int detailsEnd = -1;
    const auto watch = [&] {
        if (main->size() != QSize(Screenshots::overviewReadableWidth, 960)
            || !window.logic->getActiveCodeEditor())
            return;
        centres = script.comparisonCallouts();
        MetricView *panel = window.logic->metricView();
        if (auto *details = dynamic_cast<MetricViewDetailsLabel *>(
                    panel->findChild<QWidget *>(QStringLiteral("MetricView::mDetailsLabel"))))
            detailsEnd = Screenshots::overviewPoint(
                                 main, details->mapTo(main, QPoint(details->shownTextEnd(), 0)))
                                 .x();
        QWidget *const widgets[] = {
                panel->findChild<QWidget *>(QStringLiteral("MetricView::mLumDiffPanel")),
                panel->findChild<QWidget *>(QStringLiteral("MetricView::mDetailsLabel")),
                window.logic->getActiveCodeEditor()->parentWidget(),
                static_cast<QTreeView *>(window.logic->mainThreadStacks())};
        marked.clear();
        const double scale = 800.0 / (main->width() + 2);
        const int title = Screenshots::decoratePixmap(QPixmap(main->size()), main->windowTitle())
                                  .height()
                - main->height() - 1;
        for (QWidget *widget : widgets) {
            const QRect inWindow(widget->mapTo(main, QPoint(0, 0)), widget->size());
            marked << QRect(QPoint(qRound((inWindow.left() + 1) * scale),
                                   qRound((inWindow.top() + title) * scale)),
                            QPoint(qRound((inWindow.right() + 1) * scale),
                                   qRound((inWindow.bottom() + title) * scale)));
        }
    };
    // Worked out as the window paints for its grab: too dear for every
    // turn of the loop while the profiles load.
    const PaintWatch paints(main, watch);
    QStringList messages;
    const int status = scenerun::runScenes(script, QStringLiteral("lumDiffMainWindow"), &messages);
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(centres.size(), 4);
    QCOMPARE(marked.size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(marked.at(i).contains(centres.at(i)), qPrintable(QString::number(i + 1)));
    // The selection's disc stands just after the details' text: beside it,
    // not over it nor over the empty room beyond.
    const int radius = Screenshots::overviewLabelRadius();
    QVERIFY(detailsEnd > 0);
    QVERIFY2(centres.at(1).x() - radius >= detailsEnd
                     && centres.at(1).x() - radius <= detailsEnd + radius,
             qPrintable(QStringLiteral("disc at %1, text ends at %2")
                                .arg(centres.at(1).x())
                                .arg(detailsEnd)));
}

void tst_DialogScenesRun::failingWelcomePage()
{
    // A window that does not show its welcome page (here, as while a load
    // shows its progress) is no picture of it.
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    QVERIFY(window.ready());
    window.logic->welcomeStack()->hide();
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int status = scenerun::runScenes(script, QStringLiteral("welcomePage"), &messages);
    QDir::setCurrent(previous);
    QCOMPARE(status, 1);
    QVERIFY2(messages.join(QLatin1Char('\n'))
                     .contains(QStringLiteral("the window does not show its welcome page")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("lum_welcome.png"))));
}

SCENE_TEST_MAIN(tst_DialogScenesRun)
#include "tst_dialogscenesrun.moc"
