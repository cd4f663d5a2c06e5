/*
 * Checks how the blocks for memory debugging, messages, breakpoints, signals and threads are read
 * into a KIVConfig, kept and written again. Tables of rows go to the shared checks of
 * configblocktest, and the remaining tests feed couples to a ScratchStore and compare its getters
 * or its written text. The hidden threads mode is the exception: it lives in static state of
 * Morphable, which the store reaches through hooks set once before all tests. As that state
 * outlives each store, it is put back around every test.
 */
#include "configblocktest.h"

#include "common/config/confighooks.h"
#include "debugger/session/morphable.h"
#include "common/startup/zorvanetool.h"

using namespace configblocktest;

// The blocks of how the debugger behaves: each couple read, every block
// written again and the written text compared, with the warnings logged.
class TestBehaviourBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test and each row, with cleanup() after it. The mode is the one
    // defaultsAreWritten_data() expects for "hide threads", so a row that leaves HideSystem behind
    // cannot spoil the next.
    void init() { Morphable::setThreadsHidden(HideOpenMpControl); }
    void cleanup() { Morphable::setThreadsHidden(HideOpenMpControl); }
    void defaultsAreWritten_data();
    void defaultsAreWritten();
    void codecs_data();
    void codecs();
    void unrecognisedKeys_data();
    void unrecognisedKeys();
    void subsetReadsBack_data();
    void subsetReadsBack();
    void hideThreadsReachesViews();
    void signalDispositionsKeepCase();
    void micOffloadIsKept();
    void levels_data();
    void levels();
};

// The session modes hold the hidden threads, as start-up makes them.
void TestBehaviourBlocks::initTestCase()
{
    // The store gets a getter and a setter instead of a value of its own. Reading "hide threads"
    // calls the setter and writing calls the getter, so the hooks have to be set before any store
    // handles that block.
    ConfigHooks::setThreadsHiddenAccess(
        {&Morphable::getThreadsHidden, &Morphable::setThreadsHidden});
}

// The rows give the text a store writes before it has read anything.
void TestBehaviourBlocks::defaultsAreWritten_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");

    QTest::newRow("enabled") << "memory debugging"
                             << "enabled"
                             << "no";
    QTest::newRow("setting") << "memory debugging"
                             << "setting"
                             << "none";
    QTest::newRow("interval") << "memory debugging"
                              << "interval"
                              << "-1";
    QTest::newRow("preload") << "memory debugging"
                             << "preload"
                             << "dmallocthcxx";
    QTest::newRow("guard pages") << "memory debugging"
                                 << "guard pages"
                                 << "";
    QTest::newRow("backtraces") << "memory debugging"
                                << "backtraces"
                                << "yes";
    // The star stands for all ranks and is different from an empty subset, as
    // subsetReadsBack_data() shows.
    QTest::newRow("subset") << "memory debugging"
                            << "subset"
                            << "*";
    // The plain and the advanced threshold are two separate values that happen to start with the
    // same number.
    QTest::newRow("threshold") << "memory debugging"
                               << "threshold"
                               << "90";
    QTest::newRow("threshold advanced") << "memory debugging"
                                        << "threshold advanced"
                                        << "90";
    QTest::newRow("threshold enabled") << "memory debugging"
                                       << "threshold enabled"
                                       << "no";
    QTest::newRow("signals") << "messages"
                             << "signals"
                             << "yes";
    QTest::newRow("cppcheck") << "messages"
                              << "show cppcheck timeout"
                              << "yes";
    QTest::newRow("abort") << "default breakpoints"
                           << "abort"
                           << "yes";
    QTest::newRow("exit") << "default breakpoints"
                          << "exit"
                          << "no";
    QTest::newRow("unhandled") << "default breakpoints"
                               << "unhandled"
                               << "yes";
    QTest::newRow("fork") << "default breakpoints"
                          << "fork"
                          << "no";
    QTest::newRow("cuda kernel launch") << "default breakpoints"
                                        << "cuda kernel launch"
                                        << "yes";
    QTest::newRow("preferred mode") << "parallel stack view"
                                    << "preferred mode"
                                    << "1";
    QTest::newRow("align") << "cpc"
                           << "align stack frames"
                           << "yes";
    // This default does not come from the store but from the mode that init() sets in Morphable.
    QTest::newRow("hide threads") << "thread manager"
                                  << "hide threads"
                                  << "HideOpenMpControl";
    QTest::newRow("sort") << "variables"
                          << "sort members alphabetically"
                          << "no";
}

void TestBehaviourBlocks::defaultsAreWritten()
{
    checkDefaultWritten();
}

// Each threshold has its own text, so a row also shows which of the two readers refused the value.
static const char memoryWarning[] = "invalid memory threshold value in system.config file";
static const char advancedWarning[]
    = "invalid advanced memory threshold value in system.config file";

// The couples in "read" are applied in order to one store, so a later couple can show what it does
// to an earlier one. "warnings" lists the full log expected.
void TestBehaviourBlocks::codecs_data()
{
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("enabled yes") << QStringList {"memory debugging|enabled|yes"}
                                 << "memory debugging"
                                 << "enabled"
                                 << "yes" << none;
    // "enabled" is matched with its case, so "Yes" does not switch it on and nothing is reported.
    // The default is also no, so the row proves no more than that.
    QTest::newRow("enabled Yes") << QStringList {"memory debugging|enabled|Yes"}
                                 << "memory debugging"
                                 << "enabled"
                                 << "no" << none;
    // The setting, the preload name and the guard pages are put in lower case when read. The
    // capitals of the file are lost on the next writing.
    QTest::newRow("setting lowered")
        << QStringList {"memory debugging|setting|High"} << "memory debugging"
        << "setting"
        << "high" << none;
    QTest::newRow("preload lowered")
        << QStringList {"memory debugging|preload|DMalloc"} << "memory debugging"
        << "preload"
        << "dmalloc" << none;
    QTest::newRow("guard pages lowered")
        << QStringList {"memory debugging|guard pages|Above,2"} << "memory debugging"
        << "guard pages"
        << "above,2" << none;
    QTest::newRow("interval") << QStringList {"memory debugging|interval|100"} << "memory debugging"
                              << "interval"
                              << "100" << none;
    // A failed conversion gives 0, not the default of -1, and no warning is logged.
    QTest::newRow("interval text")
        << QStringList {"memory debugging|interval|often"} << "memory debugging"
        << "interval"
        << "0" << none;
    QTest::newRow("cuda memcheck")
        << QStringList {"memory debugging|cuda memcheck|true"} << "memory debugging"
        << "cuda memcheck"
        << "yes" << none;
    // The list is split at commas and empty parts are dropped: ",my_alloc,,pool," has five parts,
    // of which "my_alloc" and "pool" remain.
    QTest::newRow("allocators")
        << QStringList {"memory debugging|custom allocators|,my_alloc,,pool,"} << "memory debugging"
        << "custom allocators"
        << "my_alloc,pool" << none;

    // "threshold": a percentage from 1 to 99; anything else gives 90 and a warning.
    QTest::newRow("threshold 1") << QStringList {"memory debugging|threshold|1"}
                                 << "memory debugging"
                                 << "threshold"
                                 << "1" << none;
    QTest::newRow("threshold 99") << QStringList {"memory debugging|threshold|99"}
                                  << "memory debugging"
                                  << "threshold"
                                  << "99" << none;
    // 0 and 100 are the first values outside the range on either side, as 1 and 99 above are the
    // last inside it. The default is 90 too, so it is the warning that proves the value was
    // refused.
    QTest::newRow("threshold 0") << QStringList {"memory debugging|threshold|0"}
                                 << "memory debugging"
                                 << "threshold"
                                 << "90" << QStringList {memoryWarning};
    QTest::newRow("threshold 100")
        << QStringList {"memory debugging|threshold|100"} << "memory debugging"
        << "threshold"
        << "90" << QStringList {memoryWarning};
    QTest::newRow("threshold -5") << QStringList {"memory debugging|threshold|-5"}
                                  << "memory debugging"
                                  << "threshold"
                                  << "90" << QStringList {memoryWarning};
    // Text that is not a number ends the same way as a number out of range, with one warning and
    // not a separate one for the failed conversion.
    QTest::newRow("threshold text")
        << QStringList {"memory debugging|threshold|half"} << "memory debugging"
        << "threshold"
        << "90" << QStringList {memoryWarning};
    // The advanced value is set first, then the plain one. It has to survive, so reading
    // "threshold" must not touch the advanced value.
    QTest::newRow("threshold keeps advanced")
        << QStringList {"memory debugging|threshold advanced|2000000",
                        "memory debugging|threshold|50"}
        << "memory debugging"
        << "threshold advanced"
        << "2000000" << none;

    // "threshold advanced": a percentage below 100 or a size of 1000000 up
    // to 999999999000000000.
    QTest::newRow("advanced 99") << QStringList {"memory debugging|threshold advanced|99"}
                                 << "memory debugging"
                                 << "threshold advanced"
                                 << "99" << none;
    QTest::newRow("advanced 1000000")
        << QStringList {"memory debugging|threshold advanced|1000000"} << "memory debugging"
        << "threshold advanced"
        << "1000000" << none;
    // 100 is too large for a percentage and far too small for a size. The gap between the two
    // ranges runs from 100 to 999999, and both of its ends are tested.
    QTest::newRow("advanced 100") << QStringList {"memory debugging|threshold advanced|100"}
                                  << "memory debugging"
                                  << "threshold advanced"
                                  << "90" << QStringList {advancedWarning};
    QTest::newRow("advanced 999999")
        << QStringList {"memory debugging|threshold advanced|999999"} << "memory debugging"
        << "threshold advanced"
        << "90" << QStringList {advancedWarning};
    // Zero is below 100 but still refused, so the percentages begin above it.
    QTest::newRow("advanced 0") << QStringList {"memory debugging|threshold advanced|0"}
                                << "memory debugging"
                                << "threshold advanced"
                                << "90" << QStringList {advancedWarning};
    QTest::newRow("advanced text")
        << QStringList {"memory debugging|threshold advanced|big"} << "memory debugging"
        << "threshold advanced"
        << "90" << QStringList {advancedWarning};
    // The largest size needs more than 32 bits but fits a signed 64-bit number, whose limit is a
    // little over nine times as high. One more, in the next row, is refused.
    QTest::newRow("advanced largest")
        << QStringList {"memory debugging|threshold advanced|999999999000000000"}
        << "memory debugging"
        << "threshold advanced"
        << "999999999000000000" << none;
    QTest::newRow("advanced above largest")
        << QStringList {"memory debugging|threshold advanced|999999999000000001"}
        << "memory debugging"
        << "threshold advanced"
        << "90" << QStringList {advancedWarning};
    // This number of twenty digits is above even the unsigned 64-bit limit of about 18.4 times ten
    // to the eighteenth. It has to be refused with the usual warning and not wrap round to some
    // smaller number that might pass the range test.
    QTest::newRow("advanced beyond 64 bits")
        << QStringList {"memory debugging|threshold advanced|99999999999999999999"}
        << "memory debugging"
        << "threshold advanced"
        << "90" << QStringList {advancedWarning};
    // The counterpart of "threshold keeps advanced": with the order reversed, the plain value of
    // 40 has to survive the advanced one.
    QTest::newRow("advanced keeps threshold")
        << QStringList {"memory debugging|threshold|40",
                        "memory debugging|threshold advanced|5000000"}
        << "memory debugging"
        << "threshold"
        << "40" << none;

    QTest::newRow("messages flag") << QStringList {"messages|watchpoints|no"} << "messages"
                                   << "watchpoints"
                                   << "no" << none;
    // The first couple turns the flag off, so the "yes" at the end can only come from reading
    // "true".
    QTest::newRow("messages true")
        << QStringList {"messages|outdated source file|no", "messages|outdated source file|true"}
        << "messages"
        << "outdated source file"
        << "yes" << none;
    QTest::newRow("stops") << QStringList {"default breakpoints|throw|yes"} << "default breakpoints"
                           << "throw"
                           << "yes" << none;
    // "abort" starts as yes, so the written "no" shows that the capital spelling did take effect.
    QTest::newRow("stops capital")
        << QStringList {"default breakpoints|abort|NO"} << "default breakpoints"
        << "abort"
        << "no" << none;

    QTest::newRow("show threads") << QStringList {"parallel stack view|show threads|yes"}
                                  << "parallel stack view"
                                  << "show threads"
                                  << "yes" << none;
    QTest::newRow("preferred mode")
        << QStringList {"parallel stack view|preferred mode|3"} << "parallel stack view"
        << "preferred mode"
        << "3" << none;
    // The number is kept as read, without a range check or a warning. Code that uses the preferred
    // mode cannot rely on the store to have limited it.
    QTest::newRow("preferred mode unchecked")
        << QStringList {"parallel stack view|preferred mode|7"} << "parallel stack view"
        << "preferred mode"
        << "7" << none;
    QTest::newRow("align") << QStringList {"cpc|align stack frames|no"} << "cpc"
                           << "align stack frames"
                           << "no" << none;
    QTest::newRow("variables")
        << QStringList {"variables|show control flow statement variables|yes"} << "variables"
        << "show control flow statement variables"
        << "yes" << none;

    // "hide threads": the beginning decides, in any case.
    QTest::newRow("hide system") << QStringList {"thread manager|hide threads|HideSystem"}
                                 << "thread manager"
                                 << "hide threads"
                                 << "HideSystem" << none;
    QTest::newRow("hide lower") << QStringList {"thread manager|hide threads|hidesystem"}
                                << "thread manager"
                                << "hide threads"
                                << "HideSystem" << none;
    // The value only has to begin with a known name. What follows is ignored and not kept, so
    // "HideSystemThreads" is written back as "HideSystem".
    QTest::newRow("hide longer") << QStringList {"thread manager|hide threads|HideSystemThreads"}
                                 << "thread manager"
                                 << "hide threads"
                                 << "HideSystem" << none;
    QTest::newRow("hide none") << QStringList {"thread manager|hide threads|HIDENONE"}
                               << "thread manager"
                               << "hide threads"
                               << "HideNone" << none;
    QTest::newRow("hide openmp") << QStringList {"thread manager|hide threads|hideopenmpcontrol"}
                                 << "thread manager"
                                 << "hide threads"
                                 << "HideOpenMpControl" << none;
    // The comparison works in one direction: "Hide" is the beginning of the names but does not
    // begin with any of them. It therefore gives HideNone, not the default HideOpenMpControl, and
    // no warning.
    QTest::newRow("hide prefix only")
        << QStringList {"thread manager|hide threads|Hide"} << "thread manager"
        << "hide threads"
        << "HideNone" << none;
    // This couple has no third part, so the value is empty. It matches no name and ends as
    // HideNone like any other unknown text.
    QTest::newRow("hide empty") << QStringList {"thread manager|hide threads"} << "thread manager"
                                << "hide threads"
                                << "HideNone" << none;
}

void TestBehaviourBlocks::codecs()
{
    checkCodec();
}

// Keys marked false must be read without a warning, either because they are known by name or
// because the block takes any key.
void TestBehaviourBlocks::unrecognisedKeys_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("reported");

    QTest::newRow("memory debugging") << "memory debugging"
                                      << "bogus" << true;
    QTest::newRow("messages") << "messages"
                              << "bogus" << true;
    // This key and the two "spe" keys below are accepted quietly, while "bogus" in the same blocks
    // is reported. They are recognised one by one, not as part of a rule for the block.
    QTest::newRow("messages cuda step") << "messages"
                                        << "show cuda step time warning" << false;
    QTest::newRow("default breakpoints") << "default breakpoints"
                                         << "bogus" << true;
    QTest::newRow("spe program start") << "default breakpoints"
                                       << "spe program start" << false;
    QTest::newRow("spe send signal") << "default breakpoints"
                                     << "spe send signal" << false;
    QTest::newRow("parallel stack view") << "parallel stack view"
                                         << "bogus" << true;
    QTest::newRow("cpc") << "cpc"
                         << "bogus" << true;
    QTest::newRow("thread manager") << "thread manager"
                                    << "bogus" << true;
    QTest::newRow("variables") << "variables"
                               << "bogus" << true;
    // Two "visit" keys pass without a warning although levels_data() expects the block at no
    // level. The third row shows that this does not extend to the whole block.
    QTest::newRow("visit known") << "visit"
                                 << "visit launch command" << false;
    QTest::newRow("visit plot") << "visit"
                                << "visit automatically plot" << false;
    QTest::newRow("visit unknown") << "visit"
                                   << "visit something" << true;
    // The key is the name of a signal and is not checked against a list.
    QTest::newRow("signal dispositions any") << "signal dispositions"
                                             << "SIGUSR1" << false;
}

void TestBehaviourBlocks::unrecognisedKeys()
{
    checkUnrecognised();
}

// "written" is the text expected after one reading and writing, and "allRanks" tells whether the
// subset equals the special value for all ranks.
void TestBehaviourBlocks::subsetReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("allRanks");

    QTest::newRow("all") << "*"
                         << "*" << true;
    // Single ranks that follow one another are joined on writing: 0, 1 and 2 become "0-2", and 5
    // stays alone. The next row reads the joined form and must get the same text.
    QTest::newRow("ranges") << "0,1,2,5"
                            << "0-2,5" << false;
    QTest::newRow("range text") << "0-2,5"
                                << "0-2,5" << false;
    QTest::newRow("one") << "7"
                         << "7" << false;
    // Reading stops at the first part that is not a rank. 3 is kept, but 7 is lost although it is
    // valid, and no warning is logged.
    QTest::newRow("bad item keeps ranks before") << "3,x,7"
                                                 << "3" << false;
    // Empty text means no ranks at all, so it must not turn into the star.
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestBehaviourBlocks::subsetReadsBack()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QFETCH(bool, allRanks);

    ScratchStore store;
    WarningLog warnings;
    eat(*store.config, {"memory debugging|subset|" + value});
    QCOMPARE(warnings.take(), QStringList());
    QCOMPARE(store.config->getMemoryDebuggingSubset() == KIVConfig::AllRanks, allRanks);
    const QString text = writeAll(*store.config)["memory debugging"]["subset"];
    QCOMPARE(text, written);

    // The text may differ from the one first read, but a new store has to get the same ranks from
    // it. For "3,x,7" the text is "3", and both stores then hold rank 3 alone.
    ScratchStore again;
    eat(*again.config, {"memory debugging|subset|" + text});
    QVERIFY(again.config->getMemoryDebuggingSubset() == store.config->getMemoryDebuggingSubset());
}

namespace {
// Keeps every mode it is told, in order, so the test can see how often it was told as well as what
// it heard last.
class View : public Morphable
{
public:
    QList<ThreadsHidden> heard;

protected:
    void morphToThreadsHidden(ThreadsHidden mode) override { heard.append(mode); }
};

// Views hear the modes only while a tool's logic is up.
class ReadyTool : public ZorvaneTool
{
public:
    bool isLogicInitialised() const override { return true; }
};
} // namespace

void TestBehaviourBlocks::hideThreadsReachesViews()
{
    ScratchStore store;
    ReadyTool tool;
    // The tool has to be in place before the mode changes, or the view would hear nothing. The
    // pointer refers to a local object, which is why the test puts null back at its end.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    View view;
    // The mode starts as HideOpenMpControl from init(), so this is a real change that views have
    // to hear about.
    eat(*store.config, {"thread manager|hide threads|HideSystem"});
    // The test does not go back to an event loop, so the update is asked for by hand before the
    // results are compared.
    Morphable::updateNow();
    QCOMPARE(Morphable::getThreadsHidden(), HideSystem);
    QCOMPARE(view.heard, QList<ThreadsHidden> {HideSystem});
    // Another spelling of the mode that is already set. The view's list must keep its one entry,
    // so setting the same mode again does not trouble the views.
    eat(*store.config, {"thread manager|hide threads|hidesystem"});
    Morphable::updateNow();
    QCOMPARE(view.heard.size(), 1);
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

void TestBehaviourBlocks::signalDispositionsKeepCase()
{
    ScratchStore store;
    // "sigchld" is given in lower case on purpose. Neither the names nor the actions are changed,
    // unlike the memory debugging texts, which are put in lower case.
    eat(*store.config,
        {"signal dispositions|SIGSEGV|stop", "signal dispositions|SIGUSR1|pass",
         "signal dispositions|sigchld|ignore"});
    // The map sorts by character code, where capitals come before small letters, so "sigchld" is
    // last here and in the list of written keys.
    const QMap<QString, QString> expected {
        {"SIGSEGV", "stop"}, {"SIGUSR1", "pass"}, {"sigchld", "ignore"}};
    QCOMPARE(store.config->getSignalDispositions(), expected);
    const ConfigCouples written = writeAll(*store.config).value("signal dispositions");
    QCOMPARE(written.keys(), (QStringList {"SIGSEGV", "SIGUSR1", "sigchld"}));
    QCOMPARE(written.value("SIGSEGV"), QStringLiteral("stop"));
}

void TestBehaviourBlocks::micOffloadIsKept()
{
    ScratchStore store;
    WarningLog warnings;
    // Both couples are read at the user level. They have different values, so a mix-up between the
    // two blocks would show.
    eat(*store.config, {"messages|mic offload|yes", "default breakpoints|mic offload|no"},
        KIVConfig::Level::User);
    QCOMPARE(warnings.take(), QStringList());

    KIVConfig::Level user;
    // The type has to be set before updateConfigMap() is called, since it decides which couples
    // are put into the level.
    user.type = KIVConfig::Level::User;
    store.config->updateConfigMap(user);
    // Other couples of these blocks are expected at the session and system levels, as
    // levels_data() shows. This one stays at the level where it was read.
    QCOMPARE(user.couples["messages"]["mic offload"], QStringLiteral("yes"));
    QCOMPARE(user.couples["default breakpoints"]["mic offload"], QStringLiteral("no"));

    KIVConfig::Level system;
    system.type = KIVConfig::Level::System;
    store.config->updateConfigMap(system);
    // A couple that came from the user's file must not spread to the system file.
    QVERIFY(!system.couples["messages"].contains("mic offload"));
}

// Settings that describe a debugging run go to the session and the system level, while those that
// describe how things are shown go to the user level. A couple added to one of these blocks is
// expected to follow its block.
void TestBehaviourBlocks::levels_data()
{
    addLevelColumns();
    //                                                            session user  system
    QTest::newRow("memory debugging") << "memory debugging"
                                      << "" << true << false << true;
    QTest::newRow("messages") << "messages"
                              << "signals" << true << false << true;
    QTest::newRow("default breakpoints") << "default breakpoints"
                                         << "exit" << true << false << true;
    // The block has no fixed keys, so levels() stores this one first.
    QTest::newRow("signal dispositions") << "signal dispositions"
                                         << "SIGSEGV" << true << false << true;
    QTest::newRow("parallel stack view") << "parallel stack view"
                                         << "" << false << true << false;
    QTest::newRow("cpc") << "cpc"
                         << "" << false << true << false;
    QTest::newRow("thread manager") << "thread manager"
                                    << "" << false << true << false;
    QTest::newRow("variables") << "variables"
                               << "" << false << true << false;
    // "visit" can be read but is not written at any level, so its couples disappear from a file
    // when it is written anew.
    QTest::newRow("visit never") << "visit"
                                 << "" << false << false << false;
}

void TestBehaviourBlocks::levels()
{
    ScratchStore store;
    // One signal is enough to give the row for "signal dispositions" the key it looks for.
    store.config->setSignalDispositions({{"SIGSEGV", "stop"}});
    checkLevels(*store.config);
}

// No GUI application is started. The View above is a plain Morphable and not a widget, so the test
// can do without one.
QTEST_GUILESS_MAIN(TestBehaviourBlocks)
#include "tst_behaviourblocks.moc"
