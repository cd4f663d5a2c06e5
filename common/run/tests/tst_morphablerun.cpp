// The run dialog that follows the GUI's modes: presetting the sections from
// a probe of the chosen program, the standard-input rules and filling the
// dialog from named properties.
#include "debugger/session/morphable.h"
#include "common/run/tests/runfixture.h"
#include "debugger/breakpoints/plugin.h"
#include "gui-util/detailswidget.h"

#include <QListWidget>
#include <QPlainTextEdit>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

namespace {

// The "testmpi" description used by all tests but one. It has the same three flags as
// mpcImplementation() and leaves out the fifth argument.
MPIVersionInfo mpiImplementation()
{
    return paradigmInfo(QStringLiteral("testmpi"), true, false, false);
}

// Differs from mpiImplementation() in its name and in the fifth argument.
// mpcIgnoresOpenmpProperty() depends on that contrast.
MPIVersionInfo mpcImplementation()
{
    return paradigmInfo(QStringLiteral("testmpc"), true, false, false, true);
}

} // namespace

// Qt Test calls the private slots by name: a slot with a matching _data() slot runs once per row,
// and init() and cleanup() surround each of those runs. State therefore has to be set up per row,
// not per test function.
class tst_MorphableRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void detection_data();
    void detection();
    void notDetected_data();
    void notDetected();
    void linkedMemoryDebuggingWithDetectionOff();
    void standardInput_data();
    void standardInput();
    void singleProcessHidesMpi();
    void forceMpi_data();
    void forceMpi();
    void properties();
    void openmpProperty_data();
    void openmpProperty();
    void mpcIgnoresOpenmpProperty();
    void propertiesOfWrongTypes();
    void pluginsProperty();
    void noPluginsHint();

private:
    // Replaced in init() for each row, so files written or built by one row are not reached
    // through the next row's object.
    std::unique_ptr<Programs> mPrograms;
};

// The modes are static state of Morphable, shared by every dialog in the process, so each row
// starts by putting all three into a known state: group mode on, the other two off.
void tst_MorphableRun::init()
{
    Morphable::setSingleProcessMode(false);
    Morphable::setCoreMode(false);
    Morphable::setGroupMode(true);
    mPrograms = std::make_unique<Programs>();
}

// A failing QVERIFY or QCOMPARE returns from the test function at once, so modes are put back
// here, where Qt Test still calls in after a failure, and not at the end of a test such as
// standardInput().
void tst_MorphableRun::cleanup()
{
    mPrograms.reset();
    Morphable::setGroupMode(false);
    Morphable::setCoreMode(false);
    Morphable::setSingleProcessMode(false);
}

void tst_MorphableRun::detection_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<bool>("openmp");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<bool>("rocm");
    QTest::newRow("plain") << "plain" << false << false << false << false;
    QTest::newRow("mpi") << "mpi" << true << false << false << false;
    QTest::newRow("openmp") << "openmp" << false << true << false << false;
    QTest::newRow("cuda") << "cuda" << false << false << true << false;
    // Both GPU columns are false here: a program showing signs of both kinds must end with neither
    // section on, although detection() ticks both beforehand.
    QTest::newRow("cuda and rocm") << "cudarocm" << false << false << false << false;
}

// Builds a small program per row, points the dialog at it and checks which sections checkParams()
// leaves switched on.
void tst_MorphableRun::detection()
{
    QFETCH(QString, program);
    QFETCH(bool, mpi);
    QFETCH(bool, openmp);
    QFETCH(bool, cuda);
    QFETCH(bool, rocm);
    STRIX_REQUIRE_C_COMPILER();
    QByteArray source = Programs::plainSource();
    QStringList flags;
    // "plain" has no branch and keeps the default source. The OpenMP branch uses the comma
    // operator to set the source and add its compiler flag in one statement, so both belong to the
    // condition.
    if (program == QLatin1String("mpi"))
        source = Programs::mpiSource();
    else if (program == QLatin1String("openmp"))
        source = Programs::openmpSource(), flags << QStringLiteral("-fopenmp");
    else if (program == QLatin1String("cuda"))
        source = Programs::cudaSource();
    else if (program == QLatin1String("cudarocm"))
        source = Programs::cudaRocmSource();
    const QString path = mPrograms->build(program, source, flags);
    QVERIFY2(!path.isEmpty(), qPrintable(mPrograms->error()));

    // Declared before the dialog, as in the other tests; locals are destroyed in reverse order, so
    // the store outlives the dialog.
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    // MPI and OpenMP start as the opposite of the expected result, so a probe that changes nothing
    // fails. In the "openmp" row, for example, MPI starts on and OpenMP off, and both have to
    // flip.
    dialog.setMPIEnabled(!mpi);
    dialog.openmpDetailsWidget->setChecked(!openmp);
    // The GPU sections start ticked in every row, so the probe must actively clear them. Only the
    // "cuda" row expects one of them to stay on.
    dialog.cudaDetailsWidget->setChecked(true);
    dialog.rocmDetailsWidget->setChecked(true);
    dialog.appName->setEditText(path);
    QVERIFY(dialog.checkParams());
    QCOMPARE(dialog.isMPIEnabled(), mpi);
    QCOMPARE(dialog.openmpDetailsWidget->isChecked(), openmp);
    QCOMPARE(dialog.cudaDetailsWidget->isChecked(), cuda);
    QCOMPARE(dialog.rocmDetailsWidget->isChecked(), rocm);
    QVERIFY(dialog.questions.isEmpty());
}

void tst_MorphableRun::notDetected_data()
{
    QTest::addColumn<QString>("program");
    // The empty string matches no branch in notDetected(), so the path stays empty.
    QTest::newRow("empty") << "";
    QTest::newRow("missing") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("not executable") << "data";
    QTest::newRow("script") << "script";
    QTest::newRow("numactl") << "numactl";
}

// An unusable program must make checkParams() fail without touching the MPI setting, which starts
// on and would be cleared by a successful probe of a plain program.
void tst_MorphableRun::notDetected()
{
    QFETCH(QString, program);
    QString path;
    // The last argument of write() separates the "not executable" row from the script and numactl
    // rows. The numactl content is split into two literals because E is a hex digit: written as
    // one, the escape would read as \x7fE instead of byte 0x7f followed by "ELF".
    if (program == QLatin1String("missing"))
        path = mPrograms->path(QStringLiteral("missing"));
    else if (program == QLatin1String("directory"))
        path = mPrograms->dir();
    else if (program == QLatin1String("data"))
        path = mPrograms->write(QStringLiteral("data"), "data", false);
    else if (program == QLatin1String("script"))
        path = mPrograms->write(QStringLiteral("s.sh"), "#!/bin/sh\n", true);
    else if (program == QLatin1String("numactl"))
        path = mPrograms->write(QStringLiteral("numactl"), "\x7f" "ELF not really", true);
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.setMPIEnabled(true);
    dialog.appName->setEditText(path);
    QVERIFY(!dialog.checkParams());
    QVERIFY(dialog.isMPIEnabled());
    QVERIFY(!dialog.applicationProperties()->isValid());
}

void tst_MorphableRun::linkedMemoryDebuggingWithDetectionOff()
{
    STRIX_REQUIRE_C_COMPILER();
    // The program defines dmalloc_malloc() itself, so the symbol is present without the library
    // being installed on the test machine.
    const QString linked = mPrograms->build(
        QStringLiteral("linked"), "void *dmalloc_malloc(void) { return 0; }\n"
                                  "int main(void) { return dmalloc_malloc() != 0; }\n");
    const QString plain = mPrograms->build(QStringLiteral("plain"), Programs::plainSource());
    QVERIFY2(!linked.isEmpty() && !plain.isEmpty(), qPrintable(mPrograms->error()));
    // The setting is in place before the store and dialog are created, and as a local it lasts
    // until both are gone.
    EnvSetting off("STRIX_NO_MEMDEBUG_AUTODETECT", "1");
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.memoryDebuggingDetailsWidget->setChecked(false);
    dialog.appName->setEditText(linked);
    QVERIFY(dialog.checkParams());
    QVERIFY(dialog.memoryDebuggingDetailsWidget->isChecked());
    // The order matters: the linked program has just ticked the section, and with detection off
    // the plain one must leave it ticked. Starting with the plain program would show nothing of
    // this.
    dialog.appName->setEditText(plain);
    QVERIFY(dialog.checkParams());
    QVERIFY(dialog.memoryDebuggingDetailsWidget->isChecked());
}

void tst_MorphableRun::standardInput_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("plain") << "-x 1" << "group" << QByteArray() << true;
    // The option counts only after a blank: "-x -stdin in" disables the input file, while "-stdin
    // in" at the very start does not.
    QTest::newRow("blank -stdin") << "-x -stdin in" << "group" << QByteArray() << false;
    QTest::newRow("leading -stdin") << "-stdin in" << "group" << QByteArray() << true;
    // Unbalanced quotes must not hide the option, so the match cannot depend on the arguments
    // splitting cleanly.
    QTest::newRow("odd quoting") << "\"-x ' -stdin" << "group" << QByteArray() << false;
    QTest::newRow("never") << "" << "group" << QByteArray("STRIX_NEVER_USE_OWN_STDIN") << false;
    // The arguments alone would disable input, as in the "blank -stdin" row; the environment
    // setting overrides them.
    QTest::newRow("always") << " -stdin" << "group" << QByteArray("STRIX_ALWAYS_USE_OWN_STDIN")
                            << true;
    QTest::newRow("core mode") << "" << "core" << QByteArray() << false;
    // Same arguments as the "always" row but no setting: in single process mode the MPI arguments
    // have no say.
    QTest::newRow("single process") << " -stdin" << "single" << QByteArray() << true;
}

void tst_MorphableRun::standardInput()
{
    QFETCH(QString, arguments);
    QFETCH(QString, mode);
    QFETCH(QByteArray, setting);
    QFETCH(bool, enabled);
    // Held by pointer so that rows without a setting leave the environment alone, while a setting
    // that is made lasts beyond the if statement to the end of the test.
    std::unique_ptr<EnvSetting> env;
    if (!setting.isEmpty())
        env = std::make_unique<EnvSetting>(setting.constData(), QByteArray("1"));
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    // The modes change after the dialog was built, so the result has to reflect the mode at the
    // time of the scan. "group" matches neither comparison and leaves both modes off.
    Morphable::setCoreMode(mode == QLatin1String("core"));
    Morphable::setSingleProcessMode(mode == QLatin1String("single"));
    // Ticked first, so that the file field can be compared with the same expected value as the
    // check box.
    dialog.inputFileCheckBox->setChecked(true);
    dialog.scanMPIArguments(arguments);
    QCOMPARE(dialog.isInputEnabled(), enabled);
    QCOMPARE(dialog.inputFileCheckBox->isEnabled(), enabled);
    QCOMPARE(dialog.inputFile->isEnabled(), enabled);
}

void tst_MorphableRun::singleProcessHidesMpi()
{
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.morphToSingleProcess(true);
    // isHidden() is used because the dialog is not shown here: isVisible() would be false in both
    // cases, whereas isHidden() tells whether the widget itself was hidden.
    QVERIFY(dialog.mpiDetailsWidget->isHidden());
    dialog.morphToSingleProcess(false);
    QVERIFY(!dialog.mpiDetailsWidget->isHidden());
}

void tst_MorphableRun::forceMpi_data()
{
    QTest::addColumn<QByteArray>("force");
    QTest::addColumn<QVariant>("property");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("expected");
    // Where the variable or the property decides, "before" is the opposite of "expected", so doing
    // nothing fails. In the two rows with neither, the values are equal because the setting must
    // stay.
    QTest::newRow("0 beats mpi true") << QByteArray("0") << QVariant(true) << true << false;
    QTest::newRow("off beats mpi true") << QByteArray("OFF") << QVariant(true) << true << false;
    QTest::newRow("yes beats mpi false") << QByteArray("yes") << QVariant(false) << false << true;
    QTest::newRow("unset follows mpi") << QByteArray() << QVariant(true) << false << true;
    QTest::newRow("unset, no property, stays on") << QByteArray() << QVariant() << true << true;
    QTest::newRow("unset, no property, stays off") << QByteArray() << QVariant() << false << false;
    // QVariant turns the text "false" into the boolean false, while most other non-empty text
    // would become true.
    QTest::newRow("text converts") << QByteArray() << QVariant(QStringLiteral("false")) << true
                                   << false;
}

void tst_MorphableRun::forceMpi()
{
    QFETCH(QByteArray, force);
    QFETCH(QVariant, property);
    QFETCH(bool, before);
    QFETCH(bool, expected);
    std::unique_ptr<EnvSetting> env;
    if (!force.isEmpty())
        env = std::make_unique<EnvSetting>("STRIX_FORCE_MPI", force);
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.setMPIEnabled(before);
    QMap<QString, QVariant> properties;
    // An invalid QVariant stands for an absent property: the key is left out altogether, not
    // inserted with an empty value.
    if (property.isValid())
        properties.insert(QStringLiteral("mpi"), property);
    dialog.initFromProperties(properties);
    QCOMPARE(dialog.isMPIEnabled(), expected);
}

void tst_MorphableRun::properties()
{
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    QMap<QString, QVariant> properties;
    properties.insert(QStringLiteral("applicationName"), QStringLiteral("/opt/solver"));
    // The unclosed quote must reach the arguments field unchanged, with no splitting or repair on
    // the way.
    properties.insert(QStringLiteral("arguments"), QStringLiteral("-n \"x y"));
    properties.insert(QStringLiteral("env"), QStringLiteral("A=1\nB=2"));
    properties.insert(QStringLiteral("cwd"), QStringLiteral("/scratch"));
    properties.insert(QStringLiteral("np"), 6);
    dialog.initFromProperties(properties);
    QCOMPARE(dialog.appName->currentText(), QStringLiteral("/opt/solver"));
    QCOMPARE(dialog.arguments->currentText(), QStringLiteral("-n \"x y"));
    QCOMPARE(dialog.environmentVariables->toPlainText(), QStringLiteral("A=1\nB=2"));
    QCOMPARE(dialog.getWorkingDirectory(), QStringLiteral("/scratch"));
    QCOMPARE(dialog.getNumProcesses(), 6);
}

void tst_MorphableRun::openmpProperty_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("threads");
    QTest::newRow("eight") << QVariant(8) << true << 8;
    // Expects exactly the state that openmpProperty() sets beforehand, unticked with 3 threads.
    QTest::newRow("minus one changes nothing") << QVariant(-1) << false << 3;
    // QVariant::toInt() gives 0 for this text, yet the section must switch on and the thread count
    // must end at 1.
    QTest::newRow("text that is not a number") << QVariant(QStringLiteral("many")) << true << 1;
    QTest::newRow("number as text") << QVariant(QStringLiteral("12")) << true << 12;
}

void tst_MorphableRun::openmpProperty()
{
    QFETCH(QVariant, value);
    QFETCH(bool, checked);
    QFETCH(int, threads);
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    dialog.openmpDetailsWidget->setChecked(false);
    // 3 is not the expected count of any other row, so a value that was left alone can be told
    // from one that was set.
    dialog.numOpenMPThreads->setValue(3);
    QMap<QString, QVariant> properties;
    properties.insert(QStringLiteral("openmp"), value);
    dialog.initFromProperties(properties);
    QCOMPARE(dialog.openmpDetailsWidget->isChecked(), checked);
    QCOMPARE(dialog.numOpenMPThreads->value(), threads);
}

void tst_MorphableRun::mpcIgnoresOpenmpProperty()
{
    RunStore store(mpcImplementation());
    AnsweredRun dialog;
    dialog.openmpDetailsWidget->setChecked(false);
    // The same value switches the section on in the "eight" row of openmpProperty(); here only the
    // implementation differs.
    dialog.initFromProperties({{QStringLiteral("openmp"), 8}});
    QVERIFY(!dialog.openmpDetailsWidget->isChecked());
}

// Values of unsuitable types go through QVariant's conversions: a list becomes empty text, the
// number 42 becomes "42", and a list read as a boolean gives false. For the properties not
// compared below, the test only requires that the call returns.
void tst_MorphableRun::propertiesOfWrongTypes()
{
    RunStore store(mpiImplementation());
    AnsweredRun dialog;
    QMap<QString, QVariant> properties;
    properties.insert(QStringLiteral("applicationName"), QVariantList {1, 2});
    properties.insert(QStringLiteral("arguments"), QVariantMap());
    properties.insert(QStringLiteral("env"), 42);
    properties.insert(QStringLiteral("cwd"), QVariant());
    properties.insert(QStringLiteral("mpi"), QVariantList());
    properties.insert(QStringLiteral("np"), QStringLiteral("lots"));
    properties.insert(QStringLiteral("plugins"), 7);
    dialog.initFromProperties(properties);
    QCOMPARE(dialog.appName->currentText(), QString());
    QCOMPARE(dialog.environmentVariables->toPlainText(), QStringLiteral("42"));
    QVERIFY(!dialog.isMPIEnabled());
}

void tst_MorphableRun::pluginsProperty()
{
    RunStore store(mpiImplementation());
    // The install path and the plugin files are prepared before the dialog is constructed, so it
    // finds them from the start.
    store.host->installPath = mPrograms->dir();
    QDir().mkpath(mPrograms->path(QStringLiteral("plugins")));
    mPrograms->write(QStringLiteral("plugins/a.xml"),
                     "<plugin name=\"alpha\" description=\"first\"><preload name=\"liba.so\"/>"
                     "</plugin>",
                     false);
    mPrograms->write(QStringLiteral("plugins/b.xml"),
                     "<plugin name=\"beta\"><preload name=\"libb.so\"/></plugin>", false);
    // Two files that must not yield a plugin: one is not well-formed XML, the other has no name.
    // Neither may disturb the loading of alpha and beta.
    mPrograms->write(QStringLiteral("plugins/broken.xml"), "<plugin", false);
    mPrograms->write(QStringLiteral("plugins/nameless.xml"), "<plugin description=\"x\"/>", false);
    AnsweredRun dialog;
    QVERIFY(dialog.getSelectedPlugins().isEmpty());
    // The doubled comma leaves an empty entry between the names, which must be skipped without
    // dropping "alpha" after it.
    dialog.initFromProperties({{QStringLiteral("plugins"), QStringLiteral("beta,,alpha")}});
    QStringList names;
    for (const Plugin *plugin : dialog.getSelectedPlugins())
        names << plugin->getName();
    // Sorted because the order of the selection is not part of what is tested; the property names
    // beta first.
    names.sort();
    QCOMPARE(names, (QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}));
    // The preloads come as one blank-separated string, here with one library for each of the two
    // plugins.
    QCOMPARE(dialog.getPluginPreloads().split(QLatin1Char(' ')).size(), 2);
    QVERIFY(dialog.getPluginPreloads().contains(QStringLiteral("liba.so")));
    QVERIFY(dialog.pluginsDetailsWidget->summaryText().startsWith(
        QStringLiteral("<b>Plugins:</b> ")));
    QVERIFY(dialog.pluginsDetailsWidget->summaryText().contains(QStringLiteral("alpha")));
    QVERIFY(dialog.pluginsDetailsWidget->summaryText().contains(QStringLiteral("beta")));
    // The selection is checked in the stored configuration only after this call, which carries it
    // over from the dialog.
    dialog.updateConfig();
    QCOMPARE(store.config->getSelectedPlugins().size(), 2);
}

void tst_MorphableRun::noPluginsHint()
{
    RunStore store(mpiImplementation());
    // The directory is new for this test and has no "plugins" subdirectory, so there is nothing to
    // list and the hint must name the place that was searched.
    store.host->installPath = mPrograms->dir();
    AnsweredRun dialog;
    QVERIFY(dialog.noPluginsText->toPlainText().contains(mPrograms->dir()
                                                         + QStringLiteral("/plugins")));
    QVERIFY(!dialog.noPluginsText->isHidden());
    QVERIFY(dialog.pluginView->isHidden());
    QCOMPARE(dialog.pluginsDetailsWidget->summaryText(), QStringLiteral("<b>Plugins:</b> none"));
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_MorphableRun)
#include "tst_morphablerun.moc"
