// The MPI section of the run dialog: which job-size parameters show and
// are compulsory, the link between processes and nodes, the stored values
// and the one-line summary.
#include "debugger/session/morphable.h"
#include "common/portal/fileoperation.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/config/tests/paradigmfixture.h"
#include "common/utils/parseargs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

template<typename T>
T *child(const QWidget &widget, const char *name)
{
    return widget.findChild<T *>(QLatin1String(name));
}

// The button shows the picture of that resource (which must exist).
bool showsIcon(const QToolButton *button, const char *path)
{
    const QImage expected = QIcon(QLatin1String(path)).pixmap(12, 24).toImage();
    return !expected.isNull() && button->icon().pixmap(12, 24).toImage() == expected;
}

} // namespace

class tst_MPIConfigurationWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linkedCalculation();
    void untickingUnlinks();
    void implementationMustBeToldNodes();
    void templateMakesParameterCompulsory();
    void unreadableTemplateChangesNothing();
    void mpcTasksCapProcesses();
    void summary_data();
    void summary();
    void manualLaunch();
    void briskLaunch();
    void configRoundTrip();
    void typedArgumentsShowAsTyped_data();
    void typedArgumentsShowAsTyped();
    void gridRows();
    void labels();
    void properties();
};

void tst_MPIConfigurationWidget::init()
{
    Morphable::setSingleProcessMode(false);
    Morphable::setGroupMode(true);
}

void tst_MPIConfigurationWidget::cleanup()
{
    Morphable::setGroupMode(false);
}

void tst_MPIConfigurationWidget::linkedCalculation()
{
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false));
    MPIConfigurationWidget widget;
    widget.queueModeChanged(false);
    QVERIFY(widget.canCalculateOneOfTheJobSizeParameters());
    auto *link = child<QToolButton>(widget, "linkProcsAndNodesButton");
    QVERIFY(link->isEnabled());
    link->click();
    QVERIFY(widget.isProcsAndNodesLinked());
    QVERIFY(showsIcon(link, ":/24x24/chain.png"));

    QSignalSpy summary(&widget, &MPIConfigurationWidget::summaryTextNeedsUpdate);
    child<QSpinBox>(widget, "procsPerNode")->setValue(4);
    child<QSpinBox>(widget, "numProc")->setValue(10);
    QCOMPARE(widget.getNumNodes(), 3);
    // The user enters the nodes again.
    child<QSpinBox>(widget, "numNodes")->setValue(2);
    QCOMPARE(widget.getNumProcesses(), 8);
    child<QSpinBox>(widget, "numNodes")->setValue(3);
    QCOMPARE(widget.getNumProcesses(), 12);
    child<QSpinBox>(widget, "procsPerNode")->setValue(5);
    QCOMPARE(widget.getNumProcesses(), 15);
    QCOMPARE(widget.getNumNodes(), 3);
    QCOMPARE(widget.getProcsPerNode(), 5);
    QVERIFY(summary.count() >= 4);

    // The product is kept within the spin box's range.
    child<QSpinBox>(widget, "numNodes")->setValue(9999999);
    QCOMPARE(widget.getNumProcesses(), 9999999);
}

void tst_MPIConfigurationWidget::untickingUnlinks()
{
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false));
    MPIConfigurationWidget widget;
    widget.queueModeChanged(false);
    widget.setLinkProcsAndNodes(true);
    auto *link = child<QToolButton>(widget, "linkProcsAndNodesButton");
    auto *useNodes = child<QCheckBox>(widget, "useNumNodes");
    useNodes->setChecked(false);
    QVERIFY(!widget.isProcsAndNodesLinked());
    QVERIFY(!link->isEnabled());
    QVERIFY(showsIcon(link, ":/24x24/chain-broken.png"));
    QCOMPARE(widget.getNumNodes(), 0);
    QVERIFY(!child<QSpinBox>(widget, "numNodes")->isEnabled());
    useNodes->setChecked(true);
    QVERIFY(link->isEnabled());
    QVERIFY(!widget.isProcsAndNodesLinked());
}

void tst_MPIConfigurationWidget::implementationMustBeToldNodes()
{
    JobSizeFlags size;
    size.mustNodes = true;
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false, false, size));
    MPIConfigurationWidget widget;
    child<QCheckBox>(widget, "useNumNodes")->setChecked(false);
    widget.queueModeChanged(false);
    QVERIFY(child<QCheckBox>(widget, "useNumNodes")->isHidden());
    QVERIFY(!child<QLabel>(widget, "numNodesLbl")->isHidden());
    QCOMPARE(child<QLabel>(widget, "numNodesLbl")->text(), QStringLiteral("Number of Nodes:"));
    QVERIFY(widget.isNumNodesUsed());
    QVERIFY(widget.isNumNodesRequired());
}

void tst_MPIConfigurationWidget::templateMakesParameterCompulsory()
{
    JobSizeFlags size;
    size.canPerNode = false;
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false, false, size));
    // The template is read on the host that starts jobs.
    c.config->queueTemplateFile = QStringLiteral("/templates/job.qtf");
    c.host.answer(QStringLiteral("readFile"),
                  QVariant::fromValue(FileOperation(QStringLiteral(
                      "#!/bin/sh\n#SBATCH --ntasks-per-node=PROCS_PER_NODE_TAG\nsrun PROGRAM_TAG\n"))));

    MPIConfigurationWidget widget;
    widget.queueModeChanged(false);
    QVERIFY(!widget.isProcsPerNodeAvailable());
    QVERIFY(child<QSpinBox>(widget, "procsPerNode")->isHidden());
    QVERIFY(child<QToolButton>(widget, "linkProcsAndNodesButton")->isHidden());

    widget.queueModeChanged(true);
    QVERIFY(widget.isProcsPerNodeRequired());
    QVERIFY(widget.isProcsPerNodeUsed());
    QVERIFY(!widget.isNumProcsRequired());
    QVERIFY(!child<QSpinBox>(widget, "procsPerNode")->isHidden());
    QVERIFY(child<QCheckBox>(widget, "useProcsPerNode")->isHidden());
    QVERIFY(!child<QLabel>(widget, "procsPerNodeLbl")->isHidden());
    QVERIFY(!child<QToolButton>(widget, "linkProcsAndNodesButton")->isHidden());

    widget.queueModeChanged(false);
    QVERIFY(!widget.isProcsPerNodeAvailable());
    QVERIFY(child<QSpinBox>(widget, "procsPerNode")->isHidden());
    QVERIFY(child<QLabel>(widget, "procsPerNodeLbl")->isHidden());
}

void tst_MPIConfigurationWidget::unreadableTemplateChangesNothing()
{
    JobSizeFlags size;
    size.canPerNode = false;
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false, false, size));
    c.config->queueTemplateFile = QStringLiteral("/templates/missing.qtf");
    c.host.refuse(QStringLiteral("readFile"));
    c.host.refuse(QStringLiteral("readFile"));
    MPIConfigurationWidget widget;
    QVERIFY(!widget.readTemplateFile());
    widget.queueModeChanged(true);
    QCOMPARE(c.host.callCount(QStringLiteral("readFile")), 2);
    QVERIFY(!widget.isProcsPerNodeAvailable());
}

void tst_MPIConfigurationWidget::mpcTasksCapProcesses()
{
    Configured c(paradigmInfo(QStringLiteral("mpc"), true, false, false, true));
    MPIConfigurationWidget widget;
    widget.queueModeChanged(false);
    QVERIFY(!child<QSpinBox>(widget, "numMpcTasks")->isHidden());
    child<QSpinBox>(widget, "numMpcTasks")->setValue(4);
    auto *processes = child<QSpinBox>(widget, "numProc");
    processes->setValue(10);
    QCOMPARE(processes->value(), 4);
    QCOMPARE(widget.getNumMpcTasks(), 4);

    c.config->setMPIName(QStringLiteral("plain"));
    c.host.answer(QStringLiteral("getMPIVersionInfo"),
                  QVariant::fromValue(paradigmInfo(QStringLiteral("plain"), true, false, false)));
    widget.configChanged();
    processes->setValue(10);
    QCOMPARE(processes->value(), 10);
    QCOMPARE(processes->maximum(), 9999999);
    QCOMPARE(widget.getNumMpcTasks(), 0);
}

void tst_MPIConfigurationWidget::summary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("useNodes");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("nameOnly");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every parameter") << "openmpi" << true << true << false
                                     << "<b>MPI</b>: 8 processes, 2 nodes, 4 ppn, Open MPI";
    QTest::newRow("nodes unused") << "openmpi" << false << true << false
                                  << "<b>MPI</b>: 8 processes, 4 ppn, Open MPI";
    QTest::newRow("name only") << "openmpi" << true << true << true << "<b>MPI</b>";
    QTest::newRow("outside group mode") << "openmpi" << true << false << false
                                        << "<b>Runtime</b>: Open MPI";
    QTest::newRow("no MPI") << "none" << true << true << false << "<b>Runtime</b>: no MPI";
}

void tst_MPIConfigurationWidget::summary()
{
    QFETCH(QString, name);
    QFETCH(bool, useNodes);
    QFETCH(bool, group);
    QFETCH(bool, nameOnly);
    QFETCH(QString, expected);

    Configured c(paradigmInfo(name, true, false, false, false, {}, QStringLiteral("Open MPI")));
    Morphable::setGroupMode(group);
    MPIConfigurationWidget widget;
    widget.queueModeChanged(false);
    child<QSpinBox>(widget, "numProc")->setValue(8);
    child<QSpinBox>(widget, "numNodes")->setValue(2);
    child<QSpinBox>(widget, "procsPerNode")->setValue(4);
    child<QCheckBox>(widget, "useNumNodes")->setChecked(useNodes);
    QCOMPARE(widget.getSummaryText(nameOnly), expected);
}

void tst_MPIConfigurationWidget::manualLaunch()
{
    JobSizeFlags size;
    size.canProcs = size.canNodes = size.canPerNode = false;
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false, false, size));
    c.config->manualLaunchModeEnabled = true;
    MPIConfigurationWidget widget;
    widget.queueModeChanged(false);
    QVERIFY(widget.isNumProcsAvailable());
    QVERIFY(widget.isNumNodesAvailable());
    QVERIFY(widget.isProcsPerNodeAvailable());
    QVERIFY(child<QWidget>(widget, "mpiImplWidget")->isHidden());
    QVERIFY(child<QWidget>(widget, "mpirunArgsWidget")->isHidden());
    QVERIFY(!child<QWidget>(widget, "numProcsWidget")->isHidden());
    QCOMPARE(child<QLabel>(widget, "mpiName")->text(), QStringLiteral("impl display, manual launch"));
    QCOMPARE(widget.getSummaryText(false), QStringLiteral("<b>Runtime</b>: manual launch"));
}

void tst_MPIConfigurationWidget::briskLaunch()
{
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false, true));
    c.config->briskLaunchMode = true;
    c.config->briskLaunchMpiRun = QStringLiteral("mpirun");
    c.config->briskLaunchMpiArguments = QStringList {"-n", "4", "./my prog"};
    c.config->setNumProcesses(3);
    c.config->setSpecifyNumProcs(true);
    MPIConfigurationWidget widget;
    widget.readConfig();
    widget.queueModeChanged(false);
    QVERIFY(!child<QWidget>(widget, "mpirunWidget")->isHidden());
    QVERIFY(child<QWidget>(widget, "numProcsWidget")->isHidden());
    QVERIFY(child<QWidget>(widget, "mpiImplWidget")->isHidden());
    QVERIFY(child<QWidget>(widget, "mpirunArgsWidget")->isHidden());
    const QString command = widget.getMpirunCommand();
    QVERIFY2(command.startsWith(QLatin1String("mpirun -n 4 ")), qPrintable(command));
    // The summary is rich text: the command in it is escaped.
    QCOMPARE(widget.getSummaryText(false), QStringLiteral("<b>Run:</b> ") + command.toHtmlEscaped());

    // Only the MPC task count is stored.
    child<QSpinBox>(widget, "numMpcTasks")->setValue(6);
    child<QSpinBox>(widget, "numProc")->setValue(5);
    child<QCheckBox>(widget, "useNumProcs")->setChecked(false);
    widget.updateConfig();
    QCOMPARE(c.config->getNumMpcTasks(), 6);
    QVERIFY(c.config->specifyNumProcs);
}

void tst_MPIConfigurationWidget::configRoundTrip()
{
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false));
    c.config->setMPIEnabled(true);
    {
        MPIConfigurationWidget widget;
        widget.queueModeChanged(false);
        child<QSpinBox>(widget, "procsPerNode")->setValue(4);
        child<QSpinBox>(widget, "numNodes")->setValue(3);
        widget.setLinkProcsAndNodes(true);
        QCOMPARE(widget.getNumProcesses(), 12);
        widget.setMpiArguments(QStringLiteral("--bind-to core -x 'A B'"));
        widget.updateConfig();
    }
    QVERIFY(c.config->isLinkProcsAndNodesInTheMPIConfigurationWidget());
    QCOMPARE(c.config->getNumNodes(), 3);
    QCOMPARE(c.config->procsPerNode, 4);
    QCOMPARE(c.config->getMpiArguments(LaunchConfig::Current),
             (QStringList {"--bind-to", "core", "-x", "A B"}));

    MPIConfigurationWidget again;
    again.queueModeChanged(false);
    again.readConfig();
    QVERIFY(again.isProcsAndNodesLinked());
    QVERIFY(showsIcon(child<QToolButton>(again, "linkProcsAndNodesButton"), ":/24x24/chain.png"));
    QCOMPARE(again.getNumNodes(), 3);
    QCOMPARE(again.getProcsPerNode(), 4);
    QCOMPARE(parseArgs(again.getMpirunArguments()),
             (QStringList {"--bind-to", "core", "-x", "A B"}));
}

void tst_MPIConfigurationWidget::typedArgumentsShowAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("redirection") << "-n 4 > out.txt";
    QTest::newRow("variable and pattern") << "-x A=$HOME --map-by ppr:*:node";
    QTest::newRow("blank in quotes") << "-x \"A B\" <in";
}

// The launcher's arguments, stored and read again, show as the user typed
// them: nothing that needs no quotes comes back quoted.
void tst_MPIConfigurationWidget::typedArgumentsShowAsTyped()
{
    QFETCH(QString, typed);
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false));
    c.config->setMPIEnabled(true);
    {
        MPIConfigurationWidget widget;
        widget.queueModeChanged(false);
        widget.setMpiArguments(typed);
        widget.updateConfig();
    }
    QCOMPARE(c.config->getMpiArguments(LaunchConfig::Current), parseArgs(typed));
    MPIConfigurationWidget again;
    again.queueModeChanged(false);
    again.readConfig();
    QCOMPARE(again.getMpirunArguments(), typed);
}

void tst_MPIConfigurationWidget::gridRows()
{
    const auto rowOf = [](const MPIConfigurationWidget &widget, const char *name) {
        auto *grid = child<QGridLayout>(widget, "jobSizeTableLayout");
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        const int index = grid->indexOf(child<QWidget>(widget, name));
        if (index < 0)
            return -1;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return row;
    };
    {
        Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false));
        MPIConfigurationWidget widget;
        widget.queueModeChanged(false);
        QCOMPARE(rowOf(widget, "numProc"), 0);
        QCOMPARE(rowOf(widget, "linkProcsAndNodesButton"), -1); // inside its own layout
        QCOMPARE(rowOf(widget, "numNodes"), 1);
        QCOMPARE(rowOf(widget, "numMpcTasks"), -1);
    }
    {
        Configured c(paradigmInfo(QStringLiteral("mpc"), true, false, false, true));
        MPIConfigurationWidget widget;
        widget.queueModeChanged(false);
        QCOMPARE(rowOf(widget, "numMpcTasks"), 0);
        QCOMPARE(rowOf(widget, "numProc"), 1);
        QCOMPARE(rowOf(widget, "procsPerNode"), 3);
    }
}

void tst_MPIConfigurationWidget::labels()
{
    Configured c(paradigmInfo(QStringLiteral("impl"), false, true, false, false, {}, QString(),
                              QStringLiteral("/opt/upc/bin/upcrun")));
    MPIConfigurationWidget widget;
    widget.configChanged();
    QCOMPARE(child<QLabel>(widget, "numProcsLbl")->text(),
             QStringLiteral("&Number of UPC Threads:"));
    QCOMPARE(widget.getMpiArgumentsLabelText(), QStringLiteral("upcrun arguments"));
}

void tst_MPIConfigurationWidget::properties()
{
    Configured c(paradigmInfo(QStringLiteral("mpc"), true, false, false, true));
    MPIConfigurationWidget widget;
    widget.initFromProperties({{QStringLiteral("np"), 6}, {QStringLiteral("ppn"), "3"},
                               {QStringLiteral("other"), 1}});
    QCOMPARE(widget.getUnconstrainedNumProcs(), 6);
    QCOMPARE(widget.getNumMpcTasks(), 6);
    QCOMPARE(child<QSpinBox>(widget, "procsPerNode")->value(), 3);
    widget.initFromProperties({{QStringLiteral("np"), -5}});
    QCOMPARE(widget.getUnconstrainedNumProcs(), 1);
}

QTEST_MAIN(tst_MPIConfigurationWidget)
#include "tst_mpiconfigurationwidget.moc"
