/*
 * Checks a LineInformationWidget dock on its own, then with a generated profile, and finally
 * checks the nomenclature that the profiler's main logic offers to editors. The dock starts
 * disabled; choosing lines that have samples enables and shows it, while its title follows the
 * chosen lines even without a profile. One configuration in a temporary directory serves the whole
 * run and is released after the shared main window.
 */
#include "profiler/mainwindow/lineinformationwidget.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/lineinformationpanel.h"
#include "profiler/views/lumeditorhost.h"
#include "testing/profilegenerator.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Smallest interactive command line that LUMMainGUI can be given: a program name and no arguments.
class Parser : public InteractiveToolArgParser
{
public:
    Parser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        // Called from this constructor's body, where virtual calls already reach this class's
        // isInteractive().
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

} // namespace

class tst_LineInformationWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dockStartsDisabled();
    void showsAndEnablesOnceLinesHaveData();
    void titleNamesTheLines();
    void profilerWindowGivesItsWords();

private:
    // Declared before mConfig so that the directory is destroyed after the configuration that was
    // given paths in it.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    LUMNomenclature mNomenclature;
};

void tst_LineInformationWidget::initTestCase()
{
    QVERIFY(mDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
}

void tst_LineInformationWidget::cleanupTestCase()
{
    // The shared window goes first, while the configuration still exists.
    MainWindow::destroyWindow();
    mConfig.reset();
}

void tst_LineInformationWidget::dockStartsDisabled()
{
    QMainWindow window;
    LineInformationWidget dock(&window);
    QCOMPARE(dock.objectName(), QStringLiteral("LineInformationWidget"));
    QCOMPARE(dock.windowTitle(), QStringLiteral("Time spent on selected lines"));
    // 7 is 1 + 2 + 4 in QDockWidget's feature flags: closable, movable and floatable.
    QCOMPARE(int(dock.features()), 7);
    QCOMPARE(dock.minimumWidth(), 250);
    QVERIFY(!dock.isEnabled());
    QCOMPARE(dock.widget(), dock.scrollArea());
    QCOMPARE(dock.scrollArea()->widget(), dock.panel());
    QCOMPARE(dock.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(dock.scrollArea()->widgetResizable());
    QCOMPARE(dock.scrollArea()->frameShape(), QFrame::StyledPanel);
    QCOMPARE(dock.scrollArea()->frameShadow(), QFrame::Sunken);
    QVERIFY(dock.panel()->findChild<InstructionsPerLineDataModel *>(
        QStringLiteral("mInstructionsModel")));
    QVERIFY(dock.panel()->findChild<QWidget *>(QStringLiteral("mCudaStallsWidget")));
}

void tst_LineInformationWidget::showsAndEnablesOnceLinesHaveData()
{
    ProfileGenerator::Options options;
    options.samples = 4;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@/src/a.c:10;solve@/src/a.c:11")};
    auto profile = ProfileGenerator::profile(options);
    // The selection receives a bare pointer to the profile, so the profile is declared first. The
    // window comes later still and takes the dock down with it before the selection goes.
    ProfilerDataSelection selection(nullptr, nullptr, &mNomenclature);
    QVERIFY(selection.setProfilerData(profile.get()));
    QMainWindow window;
    auto *dock = new LineInformationWidget(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Hidden explicitly, because showing the window would otherwise show the dock too. isHidden()
    // below reports this explicit state.
    dock->hide();
    window.show();
    dock->setProfile(&selection);
    dock->setLines(QStringLiteral("/src/a.c"), 40, 40);
    QVERIFY(!dock->isEnabled());
    QVERIFY(dock->isHidden());
    dock->setLines(QStringLiteral("/src/a.c"), 10, 11);
    QVERIFY(dock->isEnabled());
    QVERIFY(!dock->isHidden());
    QVERIFY(!dock->isSingleLineSelected());
    // Lines without data later leave it as it is.
    dock->setLines(QStringLiteral("/src/a.c"), 40, 40);
    QVERIFY(dock->isEnabled());
    QVERIFY(!dock->isHidden());
}

void tst_LineInformationWidget::titleNamesTheLines()
{
    QMainWindow window;
    LineInformationWidget dock(&window);
    dock.setLines(QStringLiteral("/src/a.c"), 10, 12);
    QCOMPARE(dock.windowTitle(), QStringLiteral("Time spent on lines 10-12"));
    // These three calls arrive while no profile is set; the next title has to come out right all
    // the same.
    dock.setTimeDisplayMode(TimeDisplayMode::Enum(6));
    dock.setRegionsNotIncludedMessageVisible(true);
    dock.onProfilerDataSet();
    dock.setLines(QStringLiteral("/src/a.c"), 3, 3);
    // Equal first and last lines give the singular form without a range.
    QCOMPARE(dock.windowTitle(), QStringLiteral("Time spent on line 3"));
    QVERIFY(dock.isSingleLineSelected());
}

void tst_LineInformationWidget::profilerWindowGivesItsWords()
{
    Parser parser;
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    logic.init();
    // The qobject_cast starts from an EditorHost pointer, so this shows that code holding just
    // that base can reach the LUMEditorHost at run time.
    const auto *host = qobject_cast<LUMEditorHost *>(static_cast<EditorHost *>(&logic));
    QVERIFY(host);
    QVERIFY(logic.lumNomenclature());
    QCOMPARE(host->lumNomenclature(), logic.lumNomenclature());
}

QTEST_MAIN(tst_LineInformationWidget)
#include "tst_lineinformationwidget.moc"
