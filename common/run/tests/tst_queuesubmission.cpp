// Run in queue-submission mode from the button to a queued job: the run
// dialog checks the program and the queue template and writes its settings;
// the launch system of a scripted host fills the template, submits the job
// script with the template's submit command and reports the job id that the
// template's job regexp finds.
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/run/templateparser.h"
#include "common/run/tests/runfixture.h"
#include "gui-util/detailswidget.h"
#include "testing/scriptedlaunchhost.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A site template in the style of a batch system: directives, a custom
// tag with a default, the commands and the job id pattern. %1 is the
// directory of the queue's stand-in scripts.
const char SiteTemplate[] = "#!/bin/sh\n"
                            "## JOB_CLASS_TAG names the partition\n"
                            "# submit: sh %1/submit.sh\n"
                            "# display: sh %1/display.sh\n"
                            "# cancel: sh %1/cancel.sh JOB_ID_TAG\n"
                            "# job regexp: Submitted batch job (\\d+)\n"
                            "# JOB_CLASS_TAG: {type=text,label=Job class,default=general}\n"
                            "#SBATCH --ntasks=NUM_PROCS_TAG\n"
                            "#SBATCH --nodes=NUM_NODES_TAG\n"
                            "#SBATCH --partition=JOB_CLASS_TAG\n"
                            "cd WORKING_DIRECTORY_TAG\n"
                            "AUTO_LAUNCH_TAG\n";

const char Listing[] = "#!/bin/sh\necho \"JOBID PARTITION NAME ST\"\n"
                       "echo \"4242 general job-0.sh PD\"\n";

} // namespace

class tst_QueueSubmission : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void submitFromTheRunDialog_data();
    void submitFromTheRunDialog();
    void templateFilling_data();
    void templateFilling();

private:
    std::unique_ptr<Programs> mPrograms;
};

void tst_QueueSubmission::init()
{
    Morphable::setSingleProcessMode(false);
    Morphable::setCoreMode(false);
    Morphable::setGroupMode(true);
    mPrograms = std::make_unique<Programs>();
}

void tst_QueueSubmission::cleanup()
{
    mPrograms.reset();
    Morphable::setGroupMode(false);
}

void tst_QueueSubmission::submitFromTheRunDialog_data()
{
    QTest::addColumn<QByteArray>("submitScript");
    QTest::addColumn<QString>("storedClass");
    QTest::addColumn<QString>("partition");
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("message");

    const QByteArray accepts = "#!/bin/sh\ntest -r \"$1\" || exit 3\n"
                               "echo \"Submitted batch job 4242\"\n";
    QTest::newRow("queued with the template's default")
        << accepts << QString() << "general" << "4242" << QString();
    QTest::newRow("queued with the stored parameter")
        << accepts << "debug" << "debug" << "4242" << QString();
    QTest::newRow("refused by the queue")
        << QByteArray("#!/bin/sh\necho 'sbatch: error: invalid partition' >&2\nexit 1\n")
        << QString() << "general" << QString()
        << "Job submission failed: sbatch: error: invalid partition";
    QTest::newRow("no job id in the answer")
        << QByteArray("#!/bin/sh\necho 'queue is busy'\n") << QString() << "general" << QString()
        << "The job id was not found in the output of the submit command: queue is busy";
}

void tst_QueueSubmission::submitFromTheRunDialog()
{
    QFETCH(QByteArray, submitScript);
    QFETCH(QString, storedClass);
    QFETCH(QString, partition);
    QFETCH(QString, jobId);
    QFETCH(QString, message);
    STRIX_REQUIRE_C_COMPILER();
    const QString program = mPrograms->build(QStringLiteral("solver"), Programs::mpiSource());
    QVERIFY(!program.isEmpty());
    QVERIFY(!mPrograms->write(QStringLiteral("submit.sh"), submitScript, true).isEmpty());
    QVERIFY(!mPrograms->write(QStringLiteral("display.sh"), Listing, true).isEmpty());
    const QString templateFile = mPrograms->write(
        QStringLiteral("site.qtf"), QString::fromLatin1(SiteTemplate).arg(mPrograms->dir()).toUtf8(),
        false);

    ScriptedLaunchHost host;
    QTemporaryDir configDir;
    KIVConfig config(configDir.filePath(QStringLiteral("system.config")),
                     configDir.filePath(QStringLiteral("user.config")));
    config.setMPIName(MPIVersionInfo::OPEN_MPI_NAME);
    config.setMPIEnabled(true);
    config.setWorkingDirectory(mPrograms->dir());
    // The queue commands as the options dialog takes them from the template.
    TemplateParser parser;
    QVERIFY(parser.load(templateFile));
    config.setQueueTemplateFile(templateFile);
    config.setQueueSubmitCommand(parser.getAttribute(QStringLiteral("submit")));
    config.setQueueDisplayCommand(parser.getAttribute(QStringLiteral("display")));
    config.setQueueCancelCommand(parser.getAttribute(QStringLiteral("cancel")));
    config.setQueueJobRegExp(parser.getAttribute(QStringLiteral("job regexp")));
    if (!storedClass.isEmpty())
        config.setQueueTemplateVariables({{QStringLiteral("JOB_CLASS_TAG"), storedClass}});
    config.setQueueUsed(true);

    AnsweredRun dialog;
    dialog.answer = QMessageBox::Yes;
    dialog.readConfig();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Run (queue submission mode)"));
    dialog.appName->setEditText(program);
    dialog.setNumProcesses(8);
    dialog.openmpDetailsWidget->setChecked(false);

    // What the shell does with run(): a session whose launch system gets the
    // written configuration and the dialog's counts.
    LaunchContext context(&host, nullptr);
    LSystem2 system(&host, nullptr);
    QSignalSpy queued(&context, &LaunchContext::queueJobSubmitted);
    QSignalSpy jobIds(&context, &LaunchContext::queueSetJobId);
    QSignalSpy messages(&context, &LaunchContext::startupMessage);
    bool launched = false;
    connect(&dialog, &KIVRun::run, this, [&] {
        launched = context.init(config) && system.init(context.objectId())
            && system.launch(dialog.launchParams(), QStringList());
    });

    QTest::mouseClick(dialog.runButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(launched, 5000);
    QVERIFY2(dialog.questions.isEmpty(), qPrintable(dialog.questions.join(QLatin1Char('\n'))));
    QCOMPARE(dialog.templateDialogs, 0);
    QCOMPARE(config.queueTemplateVariables.value(QStringLiteral("JOB_CLASS_TAG")), partition);

    QTRY_VERIFY_WITH_TIMEOUT(!host.submissions().isEmpty()
                                 && (!jobIds.isEmpty() || !messages.isEmpty()),
                             5000);
    const ScriptedLaunchHost::Submission submission = host.submissions().first();
    const QStringList lines = submission.script.split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("#SBATCH --ntasks=8")));
    QVERIFY(lines.contains(QStringLiteral("#SBATCH --nodes=%1").arg(dialog.getNumNodes())));
    QVERIFY(lines.contains(QStringLiteral("#SBATCH --partition=") + partition));
    QVERIFY(lines.contains(QStringLiteral("cd ") + mPrograms->dir()));
    QVERIFY(lines.contains(QStringLiteral("mpirun -np 8 ") + program));
    // The cancel command keeps its job id tag for when the id is known.
    QVERIFY(lines.contains(QStringLiteral("# cancel: sh %1/cancel.sh JOB_ID_TAG")
                               .arg(mPrograms->dir())));

    if (jobId.isEmpty()) {
        QVERIFY(queued.isEmpty());
        QVERIFY(jobIds.isEmpty());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), message);
    } else {
        QCOMPARE(queued.size(), 1);
        QCOMPARE(jobIds.size(), 1);
        QCOMPARE(jobIds.first().first().toString(), jobId);
        QVERIFY(messages.isEmpty());
        QVERIFY(host.submissions().first().queued);
    }
}

void tst_QueueSubmission::templateFilling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    QTest::newRow("tags") << "srun -n NUM_PROCS_TAG PROGRAM_TAG"
                          << "srun -n 16 /opt/app";
    QTest::newRow("unknown tag stays") << "echo SITE_TAG" << "echo SITE_TAG";
    QTest::newRow("part of a word is no tag") << "NUM_PROCS_TAGS x_NUM_PROCS_TAG"
                                              << "NUM_PROCS_TAGS x_NUM_PROCS_TAG";
    QTest::newRow("product word") << "-N NUM_NODES_TAGxPROCS_PER_NODE_TAG" << "-N 8";
    QTest::newRow("custom value") << "--qos=QOS_TAG" << "--qos=high";
    QTest::newRow("value with a tag is not filled again") << "ARGS_TAG" << "PROGRAM_TAG";
    QTest::newRow("empty") << "" << "";
}

void tst_QueueSubmission::templateFilling()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    ScriptedLaunchHost host;
    LaunchConfig config;
    config.application = QStringLiteral("/opt/app");
    config.procsPerNode = 4;
    config.queueTemplateVariables = {{QStringLiteral("QOS_TAG"), QStringLiteral("high")},
                                     {QStringLiteral("ARGS_TAG"), QStringLiteral("PROGRAM_TAG")}};
    LaunchParams params;
    params.numProcesses = 16;
    params.numNodes = 2;
    QCOMPARE(ScriptedLaunchHost::fillTemplate(text, host.tagValues(config, params)), filled);
}

QTEST_MAIN(tst_QueueSubmission)
#include "tst_queuesubmission.moc"
