/*
 * Feeds couples of text to a configuration store and checks the settings or the text that come out
 * again. Couples are given to eat() as "block|key|value", and writeAll() returns the blocks as
 * they would be saved, so most codecs are judged by a full round trip. The table tests for
 * defaults, unknown keys and levels leave the work to shared checkers, which take the current row
 * by its column names. The other tests look at getters where the written text alone would not show
 * what was read. Each of those builds its own ScratchStore, so no setting passes from one test to
 * another.
 */
#include "configblocktest.h"

#include "common/launch/mpiversioninfo.h"

using namespace configblocktest;

// The blocks of how a job starts: each couple read, then every block written
// again, and the written text compared.
class TestJobStartupBlocks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its table by the suffix _data, so the two must be renamed
    // together.
    void defaultsAreWritten_data();
    void defaultsAreWritten();
    void codecs_data();
    void codecs();
    void unrecognisedKeys_data();
    void unrecognisedKeys();
    void environmentVariablesAreLines();
    void pluginsNotifyWhenRead();
    void templateVariablesKeepCase();
    void legacyMpiArguments();
    void mpiAutoDetect_data();
    void mpiAutoDetect();
    void mpiWrittenWithAutoDetect();
    void levels_data();
    void levels();
};

void TestJobStartupBlocks::defaultsAreWritten_data()
{
    // The column names are part of the contract with checkDefaultWritten(), which gets no
    // arguments and has to fetch the row by name. Nothing is read first in these rows: each gives
    // the text expected from an untouched store.
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");

    QTest::newRow("processes") << "startup"
                               << "default number of processes"
                               << "1";
    QTest::newRow("nodes") << "startup"
                           << "default number of nodes"
                           << "1";
    QTest::newRow("mpc tasks") << "startup"
                               << "default number of mpc tasks"
                               << "1";
    // The thread count is the one number here whose default is negative, so code that handles it
    // must not assume a count of at least 1.
    QTest::newRow("openmp threads") << "startup"
                                    << "default number of openmp threads"
                                    << "-1";
    QTest::newRow("debugger") << "startup"
                              << "default debugger"
                              << "default";
    // This default of yes matters to the codec rows further down: there a "no" for the same key
    // shows that the text was read and refused, not skipped.
    QTest::newRow("quick restart") << "startup"
                                   << "quick restart"
                                   << "yes";
    QTest::newRow("copy files") << "startup"
                                << "copy files"
                                << "no";
    QTest::newRow("session cookies") << "startup"
                                     << "use session cookies"
                                     << "yes";
    QTest::newRow("shared directory") << "startup"
                                      << "shared directory"
                                      << "~";
    QTest::newRow("max debuggers") << "startup"
                                   << "max debuggers per node"
                                   << "128";
    QTest::newRow("root workers") << "groups"
                                  << "create root and workers groups"
                                  << "no";
    QTest::newRow("forked children") << "attach"
                                     << "hide forked children"
                                     << "yes";
    QTest::newRow("specify procs") << "queue"
                                   << "specify num_procs"
                                   << "yes";
    QTest::newRow("specify nodes") << "queue"
                                   << "specify num_nodes"
                                   << "no";
    QTest::newRow("procs per node") << "queue"
                                    << "procs_per_node"
                                    << "1";
    QTest::newRow("checkpointing") << "checkpointing"
                                   << "provider"
                                   << "GDB";
    QTest::newRow("node os") << "node info"
                             << "node os"
                             << "unknown";
    QTest::newRow("debugger version") << "node info"
                                      << "kiv debugger version"
                                      << "unknown";
}

void TestJobStartupBlocks::defaultsAreWritten()
{
    // The checker is shared with other block tests; a new default needs only a new row above.
    checkDefaultWritten();
}

void TestJobStartupBlocks::codecs_data()
{
    // "read" holds the couples in the order they are fed in. "block" and "key" say where the
    // result is expected, which can differ from where it was read, as with the keys of older
    // files.
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");

    // Flags: only "yes" and "true", exactly.
    QTest::newRow("flag yes") << QStringList {"startup|mpi enabled|yes"} << "startup"
                              << "mpi enabled"
                              << "yes";
    QTest::newRow("flag true") << QStringList {"startup|mpi enabled|true"} << "startup"
                               << "mpi enabled"
                               << "yes";
    // The default is yes, so the "no" proves that "Yes" was taken as false. A reader that ignored
    // unknown spellings would have left yes in place.
    QTest::newRow("flag Yes") << QStringList {"startup|quick restart|Yes"} << "startup"
                              << "quick restart"
                              << "no";
    QTest::newRow("flag TRUE") << QStringList {"startup|quick restart|TRUE"} << "startup"
                               << "quick restart"
                               << "no";
    QTest::newRow("flag 1") << QStringList {"startup|quick restart|1"} << "startup"
                            << "quick restart"
                            << "no";
    // The couple has no value part. For a flag that means no, and not "keep the default", which
    // would be yes.
    QTest::newRow("flag absent") << QStringList {"startup|quick restart"} << "startup"
                                 << "quick restart"
                                 << "no";
    QTest::newRow("groups flag") << QStringList {"groups|create root and workers groups|yes"}
                                 << "groups"
                                 << "create root and workers groups"
                                 << "yes";
    QTest::newRow("queue flag") << QStringList {"queue|submit scalar|yes"} << "queue"
                                << "submit scalar"
                                << "yes";
    QTest::newRow("attach flag") << QStringList {"attach|hide forked children|no"} << "attach"
                                 << "hide forked children"
                                 << "no";

    // Integers: decimal; anything else reads as 0.
    QTest::newRow("int") << QStringList {"startup|default number of processes|16"} << "startup"
                         << "default number of processes"
                         << "16";
    QTest::newRow("int negative") << QStringList {"startup|default number of openmp threads|-1"}
                                  << "startup"
                                  << "default number of openmp threads"
                                  << "-1";
    // The default is 1, so the 0 comes from the failed conversion. Text that is not a number
    // replaces the old value instead of leaving it alone.
    QTest::newRow("int text") << QStringList {"startup|default number of nodes|four"} << "startup"
                              << "default number of nodes"
                              << "0";
    // A missing value is treated like text that is not a number: the default of 1 becomes 0.
    QTest::newRow("int absent") << QStringList {"queue|procs_per_node"} << "queue"
                                << "procs_per_node"
                                << "0";
    QTest::newRow("int max debuggers")
        << QStringList {"startup|max debuggers per node|64"} << "startup"
        << "max debuggers per node"
        << "64";

    // Texts are kept as they are.
    QTest::newRow("text") << QStringList {"startup|application name|/home/me/My App"} << "startup"
                          << "application name"
                          << "/home/me/My App";
    // The equals signs and the leading dash are part of the value and come back without quotes or
    // escapes.
    QTest::newRow("text with equals") << QStringList {"startup|arguments|-x=1 = 2"} << "startup"
                                      << "arguments"
                                      << "-x=1 = 2";
    QTest::newRow("groups file") << QStringList {"groups|filename|/tmp/g.xml"} << "groups"
                                 << "filename"
                                 << "/tmp/g.xml";
    QTest::newRow("queue submit") << QStringList {"queue|submit|qsub"} << "queue"
                                  << "submit"
                                  << "qsub";
    QTest::newRow("node os") << QStringList {"node info|node os|Linux"} << "node info"
                             << "node os"
                             << "Linux";
    QTest::newRow("provider") << QStringList {"checkpointing|provider|CRIU"} << "checkpointing"
                              << "provider"
                              << "CRIU";

    // One command line of MPI arguments, quoted so that it splits back.
    QTest::newRow("mpi arguments")
        << QStringList {"startup|mpi arguments|-n 4 \"a b\""} << "startup"
        << "mpi arguments"
        << "-n 4 \"a b\"";
    // The line is split into arguments and joined again, so the quoting may change while the
    // arguments do not: 'a b' is one argument on reading and is written as "a b".
    QTest::newRow("mpi arguments single quotes")
        << QStringList {"startup|mpi arguments|-x 'a b'"} << "startup"
        << "mpi arguments"
        << "-x \"a b\"";
    // Within single quotes the dollar is a plain character. The writer uses double quotes, so it
    // puts a backslash before the dollar to keep the argument the literal text $HOME on the next
    // reading.
    QTest::newRow("mpi arguments dollar")
        << QStringList {"startup|mpi arguments|'$HOME'"} << "startup"
        << "mpi arguments"
        << "\"\\$HOME\"";

    // Lists: commas, empty parts dropped.
    QTest::newRow("plugins") << QStringList {"startup|plugins|a,,b,"} << "startup"
                             << "plugins"
                             << "a,b";
    // An empty list still writes its key, with an empty value, and codecs() checks that the key is
    // there.
    QTest::newRow("plugins empty") << QStringList {"startup|plugins"} << "startup"
                                   << "plugins"
                                   << "";

    // Keys of older files.
    QTest::newRow("cuda disabled") << QStringList {"startup|cuda disabled|yes"} << "startup"
                                   << "cuda enabled"
                                   << "no";
    // Old and new names set the same value, and the couple read last wins. Here "cuda disabled"
    // first gives no, then "cuda enabled" turns it to yes.
    QTest::newRow("cuda both") << QStringList {"startup|cuda disabled|yes",
                                               "startup|cuda enabled|yes"}
                               << "startup"
                               << "cuda enabled"
                               << "yes";
    // The old key has the opposite sense, so its value is inverted: disabled "no" is written as
    // enabled "yes".
    QTest::newRow("mpi disabled no") << QStringList {"startup|mpi disabled|no"} << "startup"
                                     << "mpi enabled"
                                     << "yes";
    // The reverse order of the CUDA case: the new name comes first and the old one last, so the
    // old one decides and the result is no.
    QTest::newRow("rocm disabled")
        << QStringList {"startup|rocm enabled|yes", "startup|rocm disabled|yes"} << "startup"
        << "rocm enabled"
        << "no";
    QTest::newRow("xe disabled") << QStringList {"startup|xe disabled|no"} << "startup"
                                 << "xe enabled"
                                 << "yes";
    // A plain change of name, with the value carried over as it is.
    QTest::newRow("sys-root") << QStringList {"startup|sys-root|/opt/root"} << "startup"
                              << "sys root"
                              << "/opt/root";
    // Some old couples move to another block as well as keeping or changing their key, so this one
    // is looked up under "default breakpoints" and not under "startup".
    QTest::newRow("stop at exit") << QStringList {"startup|stop at exit|yes"}
                                  << "default breakpoints"
                                  << "exit"
                                  << "yes";
    QTest::newRow("stop at abort")
        << QStringList {"startup|stop at abort|no"} << "default breakpoints"
        << "abort"
        << "no";
    // The signals flag is first set to yes under its present name. The old key from "startup"
    // follows and overwrites it, which shows that both reach the same setting.
    QTest::newRow("show signal messages")
        << QStringList {"messages|signals|yes", "startup|show signal messages|no"} << "messages"
        << "signals"
        << "no";
    QTest::newRow("show cppcheck timeout")
        << QStringList {"startup|show cppcheck timeout|no"} << "messages"
        << "show cppcheck timeout"
        << "no";
    // Unlike the "disabled" keys, the "use" keys of the queue keep their sense, so no stays no.
    QTest::newRow("use num_procs") << QStringList {"queue|use num_procs|no"} << "queue"
                                   << "specify num_procs"
                                   << "no";
    QTest::newRow("use num_nodes") << QStringList {"queue|use num_nodes|yes"} << "queue"
                                   << "specify num_nodes"
                                   << "yes";
    QTest::newRow("use procs_per_node") << QStringList {"queue|use procs_per_node|yes"} << "queue"
                                        << "specify procs_per_node"
                                        << "yes";
    // The node details were once read from "attach". They are accepted there but written to "node
    // info", so the next save moves them.
    QTest::newRow("attach node os") << QStringList {"attach|node os|AIX"} << "node info"
                                    << "node os"
                                    << "AIX";
    QTest::newRow("attach debugger version")
        << QStringList {"attach|kiv debugger version|9.1"} << "node info"
        << "kiv debugger version"
        << "9.1";
}

void TestJobStartupBlocks::codecs()
{
    QFETCH(QStringList, read);
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, written);

    ScratchStore store;
    WarningLog warnings;
    eat(*store.config, read);
    // Keys of older files must be taken in silence. A warning here would mean that the reader did
    // not know the key, even if the written value happened to match.
    QCOMPARE(warnings.take(), QStringList());
    const ConfigMap map = writeAll(*store.config);
    // Looking up a missing key gives an empty string, so without this check the row for empty
    // plugins would pass even if the key were never written.
    QVERIFY2(map.value(block).contains(key), qPrintable(key));
    QCOMPARE(map.value(block).value(key), written);
}

void TestJobStartupBlocks::unrecognisedKeys_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    // True means that the key must lead to a warning, false that it must be accepted quietly.
    QTest::addColumn<bool>("reported");

    QTest::newRow("startup unknown") << "startup"
                                     << "bogus" << true;
    // Keys are matched with their case: "application name" is known, but this spelling is not.
    QTest::newRow("startup case") << "startup"
                                  << "Application Name" << true;
    QTest::newRow("startup set advanceoff") << "startup"
                                            << "set advanceoff" << true;
    // This key and the others marked false are tolerated, so a file that holds them does not fill
    // the log with warnings.
    QTest::newRow("startup solib") << "startup"
                                   << "solib-search-path" << false;
    QTest::newRow("startup gdbserver port") << "startup"
                                            << "gdbserver port" << false;
    QTest::newRow("startup cuda step") << "startup"
                                       << "show cuda step time warning" << false;
    QTest::newRow("groups unknown") << "groups"
                                    << "bogus" << true;
    QTest::newRow("mpi unknown") << "mpi"
                                 << "bogus" << true;
    // In this block only the numbered MPI entries have a meaning, so "program" is reported while
    // "mpi1" in the next row is not.
    QTest::newRow("arguments not mpi") << "arguments"
                                       << "program" << true;
    QTest::newRow("arguments mpi") << "arguments"
                                   << "mpi1" << false;
    QTest::newRow("queue unknown") << "queue"
                                   << "bogus" << true;
    QTest::newRow("queue show num_procs") << "queue"
                                          << "show num_procs" << false;
    QTest::newRow("queue calculate") << "queue"
                                     << "calculate procs_per_node" << false;
    QTest::newRow("attach unknown") << "attach"
                                    << "bogus" << true;
    QTest::newRow("attach launchmon") << "attach"
                                      << "use launchmon if detected" << false;
    QTest::newRow("node info unknown") << "node info"
                                       << "bogus" << true;
    QTest::newRow("checkpointing unknown") << "checkpointing"
                                           << "bogus" << true;
    // The names in this block are chosen by the queue template, so no fixed list exists to check
    // them against.
    QTest::newRow("template variables anything") << "template variables"
                                                 << "Anything" << false;
}

void TestJobStartupBlocks::unrecognisedKeys()
{
    checkUnrecognised();
}

void TestJobStartupBlocks::environmentVariablesAreLines()
{
    ScratchStore store;
    // In the file the break is two characters, a backslash and an n, which keeps the couple on one
    // line. The getter returns a real line break, so A=1 and B=2 become separate lines.
    eat(*store.config, {"startup|mpi environment variables|A=1\\nB=2"});
    QCOMPARE(store.config->getMPIEnvironmentVariables(), QStringLiteral("A=1\nB=2"));
    QCOMPARE(writeAll(*store.config)["startup"]["mpi environment variables"],
             QStringLiteral("A=1\\nB=2"));

    // A value's own backslash-n splits the line when read back.
    store.config->setMPIEnvironmentVariables(QStringLiteral("P=C:\\new"));
    const QString written = writeAll(*store.config)["startup"]["mpi environment variables"];
    QCOMPARE(written, QStringLiteral("P=C:\\new"));
    eat(*store.config, {"startup|mpi environment variables|" + written});
    // The \n in this literal is a real line break: the value now has two lines, "P=C:" and "ew".
    QCOMPARE(store.config->getMPIEnvironmentVariables(), QStringLiteral("P=C:\new"));
}

void TestJobStartupBlocks::pluginsNotifyWhenRead()
{
    ScratchStore store;
    eat(*store.config, {"startup|plugins|,one,,two,"});
    // The text ",one,,two," has five parts between its commas, three of them empty. Only the two
    // names are left, in their order.
    QCOMPARE(store.config->getSelectedPlugins(), (QStringList {"one", "two"}));
}

void TestJobStartupBlocks::templateVariablesKeepCase()
{
    ScratchStore store;
    // The names are free text, so their case is significant and must survive reading and writing,
    // unlike a fixed key that the program knows.
    eat(*store.config,
        {"template variables|WALL_TIME|01:00", "template variables|Queue|debug",
         "template variables|account|abc"});
    const ConfigCouples written = writeAll(*store.config).value("template variables");
    // The keys come out in character order, where capitals sort before small letters. That puts
    // "account" last, although it is first in the alphabet.
    QCOMPARE(written.keys(), (QStringList {"Queue", "WALL_TIME", "account"}));
    QCOMPARE(written.value("WALL_TIME"), QStringLiteral("01:00"));
    QCOMPARE(store.config->queueTemplateVariables.value("Queue"), QStringLiteral("debug"));
}

void TestJobStartupBlocks::legacyMpiArguments()
{
    ScratchStore store;
    eat(*store.config, {"arguments|mpi1|-n 2", "arguments|mpi10|-n 10", "arguments|mpi2|-n 3"});
    // The arguments stay in the order mpi1, mpi10, mpi2. Sorting by number would put "-n 3"
    // second.
    QCOMPARE(store.config->getLegacyMpiArguments(), (QStringList {"-n 2", "-n 10", "-n 3"}));
    // These entries are read but not written back, so they are gone from the file after the next
    // save.
    QVERIFY(!writeAll(*store.config).contains("arguments"));
}

void TestJobStartupBlocks::mpiAutoDetect_data()
{
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QString>("name");

    // The store drops "type" when "auto detect" is true; the reader itself
    // turns a true "auto detect" into the name "auto".
    QTest::newRow("auto detect yes") << QStringList {"mpi|auto detect|yes"} << "auto";
    // With no type given, the name stays at "generic", the value it had before reading.
    QTest::newRow("auto detect no keeps name") << QStringList {"mpi|auto detect|no"} << "generic";
    QTest::newRow("type with no") << QStringList {"mpi|auto detect|no", "mpi|type|openmpi"}
                                  << "openmpi";
    // The type is read first and set to openmpi, then the true flag replaces it with "auto". A
    // named type therefore lasts only if no true flag follows it.
    QTest::newRow("auto detect after type")
        << QStringList {"mpi|type|openmpi", "mpi|auto detect|true"} << "auto";
}

void TestJobStartupBlocks::mpiAutoDetect()
{
    QFETCH(QStringList, read);
    QFETCH(QString, name);

    ScratchStore store;
    eat(*store.config, read);
    QCOMPARE(store.config->getMPIName(), name);
}

void TestJobStartupBlocks::mpiWrittenWithAutoDetect()
{
    ScratchStore store;
    ConfigMap map;
    // Sets the name directly and calls the writer for this block alone, so the map holds nothing
    // from the other blocks.
    store.config->mpiName = QStringLiteral("openmpi");
    store.config->writeMPIKeys(map);
    QCOMPARE(map["mpi"]["type"], QStringLiteral("openmpi"));
    // A named type must be saved with "no", since a "yes" would turn the name into "auto" on the
    // next reading.
    QCOMPARE(map["mpi"]["auto detect"], QStringLiteral("no"));
    QVERIFY(!map["mpi"].contains("mpi_comm_world"));

    // Written by the name, the file reads back to the same name.
    ScratchStore reader;
    // A second store is used so that the name can come only from the text. The flag is fed before
    // the type, and as it is "no" the type that follows stands.
    eat(*reader.config,
        {"mpi|auto detect|" + map["mpi"]["auto detect"], "mpi|type|" + map["mpi"]["type"]});
    QCOMPARE(reader.config->getMPIName(), QStringLiteral("openmpi"));
}

void TestJobStartupBlocks::levels_data()
{
    // The shared helper declares the columns so that they agree with checkLevels(). Each row gives
    // a block, a key and whether it is expected at the session, user and system levels. An empty
    // key stands for the block as a whole.
    addLevelColumns();
    //                                                      session user  system
    QTest::newRow("groups") << "groups"
                            << "" << false << false << true;
    QTest::newRow("mpi") << "mpi"
                         << "" << false << false << true;
    QTest::newRow("attach") << "attach"
                            << "" << false << false << true;
    QTest::newRow("node info") << "node info"
                               << "" << false << false << true;
    // Matches legacyMpiArguments(): the block is read for old files but written at no level.
    QTest::newRow("arguments never") << "arguments"
                                     << "" << false << false << false;
    // A setting that belongs to a single job is saved with the session as well as in the system
    // file.
    QTest::newRow("queue") << "queue"
                           << "use queue" << true << false << true;
    QTest::newRow("checkpointing") << "checkpointing"
                                   << "provider" << true << false << true;
    QTest::newRow("template variables") << "template variables"
                                        << "" << true << false << true;
    QTest::newRow("processes") << "startup"
                               << "default number of processes" << true << false << true;
    QTest::newRow("openmp threads") << "startup"
                                    << "default number of openmp threads" << true << false << true;
    QTest::newRow("application") << "startup"
                                 << "application name" << true << false << true;
    QTest::newRow("xe enabled") << "startup"
                                << "xe enabled" << true << false << true;
    QTest::newRow("working directory") << "startup"
                                       << "working directory" << true << false << true;
    QTest::newRow("openmp enabled") << "startup"
                                    << "openmp enabled" << true << false << true;
    // From here the keys describe the installation and not one job. They go to the system file
    // only, so a saved session does not carry them to another place.
    QTest::newRow("shared directory") << "startup"
                                      << "shared directory" << false << false << true;
    QTest::newRow("session cookies") << "startup"
                                     << "use session cookies" << false << false << true;
    QTest::newRow("symbol cache") << "startup"
                                  << "use shared symbol cache" << false << false << true;
    QTest::newRow("copy files") << "startup"
                                << "copy files" << false << false << true;
    QTest::newRow("findarch") << "startup"
                              << "use findarch" << false << false << true;
    QTest::newRow("sys root") << "startup"
                              << "sys root" << false << false << true;
    QTest::newRow("max debuggers") << "startup"
                                   << "max debuggers per node" << false << false << true;
    // The block as a whole is present for the session and the system but absent for the user. No
    // row in this table expects anything at the user level.
    QTest::newRow("startup not at user") << "startup"
                                         << "" << true << false << true;
}

void TestJobStartupBlocks::levels()
{
    ScratchStore store;
    // The template block has no couples until one is set. Without this line there would be nothing
    // to write for its row, which expects it at the session and system levels.
    store.config->setQueueTemplateVariables({{"Queue", "debug"}});
    checkLevels(*store.config);
}

// These tests read and write settings without fonts or windows, so a core application is enough
// and no display is needed.
QTEST_GUILESS_MAIN(TestJobStartupBlocks)
#include "tst_jobstartupblocks.moc"
