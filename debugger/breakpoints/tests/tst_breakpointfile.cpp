// The breakpoint XML of session files and ".kbf" files: what is written,
// what is read back, and what bad input does.

#include "debugger/breakpoints/breakpointmodel.h"

#include "common/config/kivconfig.h"
#include "common/startup/argparser.h"
#include "modelsession.h"
#include "debugger/session/vprocessgroup.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A command line that asks to ignore the last session's breakpoints.
class IgnoringArgParser : public ArgParser
{
public:
    // Platform::Other is a fixed choice here; the rows that use this parser depend only on its
    // overrides.
    IgnoringArgParser()
        : ArgParser(Platform::Other)
    {
    }
    // This answer makes the "command line ignores them" row of lastSessionGivesWay() keep the
    // model as it was.
    bool shouldIgnoreBreakpointsFromLastSession() const override { return true; }
    bool isInteractive() const override { return true; }
    int continueParsingInModule(const QStringList &, QString &) override { return 0; }
};

// Puts the elements under a breakpoints root, so that a data row lists only what it is about.
QString document(const QString &elements)
{
    // The elements go in unescaped. Rows rely on this to pass raw control characters and
    // references such as &#7; to the parser.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<breakpoints>") + elements
        + QStringLiteral("</breakpoints>\n");
}

// One line per breakpoint: kind, scope, file, line, function, condition,
// enabled and what only some kinds have.
QString describe(const Breakpoint *point)
{
    // All the strings go into a single arg() call, which fills the places in one pass. With
    // chained calls, a condition or path holding "%1" would itself be filled in. A loaded line
    // breakpoint reads "0 All /s/a.c:12 f= c= on p=1", where 0 is the kind (1 is a watchpoint, 2 a
    // tracepoint) and p=1 means pending.
    QString text = QStringLiteral("%1 %2 %3:%4 f=%5 c=%6 %7")
                       .arg(QString::number(point->getType()), point->getAppliesToText(false),
                            point->getFile(), QString::number(point->getLine()),
                            point->getFunction(), point->getCondition(),
                            point->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    // A watchpoint shows its type and scope where the other kinds show the pending flag, so no
    // test here sees whether a loaded watchpoint is pending.
    if (point->getType() == SimpleBreakpoint::WATCHPOINT)
        text += QStringLiteral(" w=%1 s=%2").arg(point->getWatchpointType()).arg(point->getScope());
    else
        text += QStringLiteral(" p=%1").arg(point->isPending() ? 1 : 0);
    // The bar keeps the variables apart where a comma could not: "a|f(x, y) |b" is plainly three
    // entries, one of them with a trailing space.
    if (point->getType() == SimpleBreakpoint::TRACEPOINT)
        text += QStringLiteral(" v=%1 n=%2").arg(point->getVariables().join(QLatin1Char('|')),
                                                  point->getBreakpointName());
    // The limits appear as start:trigger:stop and only when there is a limit, so a row without
    // "h=" also checks that none was set.
    if (point->isHitCountLimited())
        text += QStringLiteral(" h=%1:%2:%3")
                    .arg(point->startAfter())
                    .arg(point->triggerEvery())
                    .arg(point->stopAfter());
    // The automatic language is left out to keep the expected lines short. An unrecognised word is
    // not the same as automatic: "cobol" shows as "l=unknown".
    if (point->getLanguage() != LanguageAuto)
        text += QStringLiteral(" l=%1").arg(Language::languageToInternalString(point->getLanguage()));
    // The lines are compared as whole strings, so a change to this format means changing each
    // expected line in the tests below.
    return text;
}

} // namespace

// Checks that breakpoints survive the way to XML and back, and that refused input leaves the model
// alone. Each test gets a fresh session from init(), often fills it with addExisting(), then saves
// or loads and compares the text lines that describe() makes of the model's contents. QtTest runs
// a test once for each row of the slot with the same name plus "_data".
class tst_BreakpointFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void extractVariablesList_data();
    void extractVariablesList();
    void watchpointWords_data();
    void watchpointWords();
    void saveSessionForm();
    void saveFileForm();
    void load_data();
    void load();
    void roundTrip_data();
    void roundTrip();
    void loadedTwiceKeepsOne();
    void sessionFormKeepsOtherKinds();
    void countsElementsRead();
    void notXmlIsRefusedBeforeClearing_data();
    void notXmlIsRefusedBeforeClearing();
    void unsavableTextIsRefusedBeforeClearing_data();
    void unsavableTextIsRefusedBeforeClearing();
    void whitespaceInTextIsSavedAsRead();
    void lastSessionGivesWay_data();
    void lastSessionGivesWay();
    void sessionDocument();

private:
    // The model's contents as text, in the model's own order. The tests compare that order too.
    QStringList loaded() const;
    // Later tests depend on the order of insertion: the plain breakpoint is at index 0, the
    // watchpoint at 1 and the tracepoint at 2.
    void addExisting();

    // Owned by the fixture and valid only between init() and cleanup().
    std::unique_ptr<ModelSession> m;
};

void tst_BreakpointFile::init()
{
    // QtTest calls init() before each data row as well as each test, so breakpoints and the counts
    // of elements read do not carry over from one row to the next.
    m = std::make_unique<ModelSession>();
}

void tst_BreakpointFile::cleanup()
{
    // Without this reset two sessions would exist at once for a moment, because make_unique() in
    // the next init() builds the new one before the assignment destroys the old.
    m.reset();
}

QStringList tst_BreakpointFile::loaded() const
{
    QStringList lines;
    for (const Breakpoint *point : m->model->getBreakpoints())
        lines << describe(point);
    return lines;
}

// One of each kind, for "All".
void tst_BreakpointFile::addExisting()
{
    // These three are not pending and show "p=0", while the tests' loaded breakpoints show "p=1".
    // That is how a test can tell a kept breakpoint from one that was read in.
    m->model->addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("/src/old.c"), 1, QString(),
                                                       QString(), QStringLiteral("All"),
                                                       LanguageAuto, false, true),
                          false);
    m->model->addBreakpoint(Breakpoint::createWatchpoint(SimpleBreakpoint::READ_WRITE,
                                                       QStringLiteral("w"), QStringLiteral("All"),
                                                       QStringLiteral("main"), LanguageAuto, true),
                          false);
    m->model->addBreakpoint(Breakpoint::createTracepoint(QStringLiteral("/src/t.c"), 2, QString(),
                                                       {QStringLiteral("x")}, QStringLiteral("All"),
                                                       QString(), LanguageAuto, true),
                          false);
}

void tst_BreakpointFile::extractVariablesList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("variables");
    // A comma inside parentheses does not split. Spaces before an entry are dropped and those
    // after it stay, which is why the second entry is "f(x, y) " with a space at its end.
    QTest::newRow("spaces before and after") << " a,  f(x, y) , b" << QStringList {"a", "f(x, y) ", "b"};
    QTest::newRow("empty") << "" << QStringList {};
    // Entries that are empty once their leading spaces are gone are left out, so separators alone
    // give an empty list rather than empty strings.
    QTest::newRow("only commas") << " , ,," << QStringList {};
    QTest::newRow("nested") << "g(h(1, 2), 3),k" << QStringList {"g(h(1, 2), 3)", "k"};
    // A closing parenthesis with no partner must not stop later commas from splitting: "a), b"
    // still gives two entries.
    QTest::newRow("unbalanced close") << "a), b" << QStringList {"a)", "b"};
    // After an opening parenthesis that is never closed, the rest of the text stays one entry,
    // commas included.
    QTest::newRow("unbalanced open") << "f(a, b" << QStringList {"f(a, b"};
    // Only the space character is skipped at the start of an entry; a tab is kept as part of it.
    QTest::newRow("tab belongs") << "a,\tb" << QStringList {"a", "\tb"};
    QTest::newRow("inner spaces kept") << "a b ,c" << QStringList {"a b ", "c"};
}

void tst_BreakpointFile::extractVariablesList()
{
    QFETCH(QString, text);
    // QTEST compares with the named column of the current row, so "variables" has to match the
    // name given to addColumn().
    QTEST(BreakpointModel::extractVariablesList(text), "variables");
}

void tst_BreakpointFile::watchpointWords_data()
{
    // Each row goes both ways: the word is turned into a type, then the type into the word that a
    // save would write. For the three known words the two are the same.
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    QTest::newRow("read") << "read" << int(SimpleBreakpoint::READ_ONLY) << "read";
    QTest::newRow("acc is write only") << "acc" << int(SimpleBreakpoint::WRITE_ONLY) << "acc";
    QTest::newRow("hw is read and write") << "hw" << int(SimpleBreakpoint::READ_WRITE) << "hw";
    // An unknown word becomes read and write, and is therefore written back as "hw": "write" does
    // not survive a load and a save.
    QTest::newRow("unknown") << "write" << int(SimpleBreakpoint::READ_WRITE) << "hw";
    // The comparison is case sensitive, so "READ" counts as unknown and does not give the
    // read-only type.
    QTest::newRow("case counts") << "READ" << int(SimpleBreakpoint::READ_WRITE) << "hw";
}

void tst_BreakpointFile::watchpointWords()
{
    QFETCH(QString, word);
    QFETCH(int, type);
    QCOMPARE(int(m->model->stringToWatchpointType(word)), type);
    QTEST(m->model->watchpointTypeToString(SimpleBreakpoint::WatchpointType(type)), "written");
    // The value 7 is none of the three types that have a word, and gives an empty string instead
    // of falling back to "hw".
    QCOMPARE(m->model->watchpointTypeToString(SimpleBreakpoint::WatchpointType(7)), QString());
}

void tst_BreakpointFile::saveSessionForm()
{
    Breakpoint *line = Breakpoint::createBreakpoint(QStringLiteral("/src/solver.c"), 42, QString(),
                                                    QStringLiteral("i<3"), QStringLiteral("Workers"),
                                                    LanguageC, true, false);
    line->setEditedSourceLine(44);
    line->notifyFileSaved();
    Breakpoint *address = Breakpoint::createBreakpoint(QString(), 0, QStringLiteral("*0x4005d0"),
                                                       QString(), QStringLiteral("process 2"),
                                                       LanguageAuto, false, true);
    // The watched expression is written in the condition attribute, and the function "solve" as
    // the scope.
    Breakpoint *watch = Breakpoint::createWatchpoint(SimpleBreakpoint::WRITE_ONLY,
                                                     QStringLiteral("a[i]"),
                                                     QStringLiteral("thread 1.2"),
                                                     QStringLiteral("solve"), LanguageFortran, true);
    // The expected text has no limit attributes for this watchpoint, although limits are set here:
    // the saved form of a watchpoint leaves them out.
    watch->setHitCountLimit(2, 3, 4);
    Breakpoint *trace = Breakpoint::createTracepoint(QStringLiteral("/src/io.c"), 7, QString(),
                                                     {QStringLiteral("a"), QStringLiteral("f(x, y)")},
                                                     QStringLiteral("All"), QString(), LanguageAuto,
                                                     true);
    // Start 0, trigger 1 and stop 0 amount to no limit, so the three attributes are not written.
    // Compare saveFileForm(), where a start of 5 brings out all three.
    trace->setHitCountLimit(0, 1, 0);
    trace->setBreakpointName(QStringLiteral("io"));
    for (Breakpoint *point : {line, address, watch, trace})
        m->model->addBreakpoint(point, false);

    // The comparison is exact, so indentation, attribute order and the final newline are all part
    // of the format. Note that "<" is escaped in the condition, that filename is the last part of
    // fullpath, and that variables are joined with a comma and a space, which
    // extractVariablesList() takes apart again.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<breakpoints>\n"
        "    <breakpoint type=\"breakpoint\" enabled=\"no\" appliesto=\"Workers\" condition=\"i&lt;3\""
        " language=\"c\" filename=\"solver.c\" line=\"44\" function=\"\" fullpath=\"/src/solver.c\""
        " pending=\"yes\"/>\n"
        "    <breakpoint type=\"breakpoint\" enabled=\"yes\" appliesto=\"process 2\" condition=\"\""
        " language=\"auto\" filename=\"\" line=\"0\" function=\"*0x4005d0\" fullpath=\"\""
        " pending=\"no\"/>\n"
        "    <breakpoint type=\"watchpoint\" enabled=\"yes\" appliesto=\"thread 1.2\""
        " condition=\"a[i]\" language=\"fortran\" scope=\"solve\" watchpoint_type=\"acc\"/>\n"
        "    <breakpoint type=\"tracepoint\" enabled=\"yes\" appliesto=\"All\" condition=\"\""
        " language=\"auto\" filename=\"io.c\" line=\"7\" function=\"\" fullpath=\"/src/io.c\""
        " pending=\"no\" variables=\"a, f(x, y)\" displayname=\"io\"/>\n"
        "</breakpoints>\n");
    QCOMPARE(m->model->save(BreakpointModel::SESSION, SimpleBreakpoint::ALL), expected);
}

void tst_BreakpointFile::saveFileForm()
{
    // Only the tracepoint of these three may appear in the output; the plain breakpoint and the
    // watchpoint are there to be filtered out.
    addExisting();
    Breakpoint *limited = Breakpoint::createTracepoint(QStringLiteral("/src/t.c"), 9, QString(),
                                                       {QStringLiteral("y")}, QStringLiteral("All"),
                                                       QString(), LanguageAuto, true);
    // One value that differs from the default is enough for all three limits to be written, here
    // 5, 1 and 0.
    limited->setHitCountLimit(5, 1, 0);
    m->model->addBreakpoint(limited, false);
    // In this form the element's name gives the kind, so there is no type attribute.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<breakpoints>\n"
        "    <tracepoint enabled=\"yes\" appliesto=\"All\" condition=\"\" language=\"auto\""
        " filename=\"t.c\" line=\"2\" function=\"\" fullpath=\"/src/t.c\" pending=\"no\""
        " variables=\"x\" displayname=\"\"/>\n"
        "    <tracepoint enabled=\"yes\" appliesto=\"All\" condition=\"\" language=\"auto\""
        " filename=\"t.c\" line=\"9\" function=\"\" fullpath=\"/src/t.c\" pending=\"no\""
        " startafter=\"5\" triggerevery=\"1\" stopafter=\"0\" variables=\"y\" displayname=\"\"/>\n"
        "</breakpoints>\n");
    QCOMPARE(m->model->save(BreakpointModel::FILE, SimpleBreakpoint::TRACEPOINT), expected);
    // The form is back to the session form afterwards.
    QVERIFY(m->model->save(BreakpointModel::SESSION, SimpleBreakpoint::BREAKPOINT)
                .contains(QStringLiteral("type=\"watchpoint\"")));
    // The kind does not filter a session save: the check above asks for plain breakpoints and
    // still finds the watchpoint. The save() without arguments, inherited from Saveable, has to
    // give this form as well, even after a file was written.
    QVERIFY(m->model->Saveable::save().contains(QStringLiteral("type=\"watchpoint\"")));
}

void tst_BreakpointFile::load_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("elements");
    QTest::addColumn<QStringList>("expected");
    // QtTest requires a streamed value to have exactly the type of its column. The enum values are
    // therefore turned into int here and cast back in load().
    const int session = BreakpointModel::SESSION;
    const int file = BreakpointModel::FILE;
    const int breakpoint = SimpleBreakpoint::BREAKPOINT;
    const int watchpoint = SimpleBreakpoint::WATCHPOINT;
    const int tracepoint = SimpleBreakpoint::TRACEPOINT;
    // The word "null" as a function counts as no function, so file and line stay in use.
    QTest::newRow("function null is a line breakpoint")
        << session << breakpoint
        << "<breakpoint appliesto=\"All\" fullpath=\"/s/a.c\" line=\"12\" function=\"null\"/>"
        << QStringList {"0 All /s/a.c:12 f= c= on p=1"};
    // The function is trimmed, " solve " to "solve", and wins over the file and line, which come
    // back empty and 0.
    QTest::newRow("a function drops file and line")
        << session << breakpoint
        << "<breakpoint appliesto=\"All\" fullpath=\"/s/a.c\" line=\"12\" function=\" solve \"/>"
        << QStringList {"0 All :0 f=solve c= on p=1"};
    // With both attributes present the scope comes from group, here "Workers" and not "All".
    QTest::newRow("group beats appliesto")
        << session << breakpoint
        << "<breakpoint group=\"Workers\" appliesto=\"All\" fullpath=\"a.c\" line=\"1\"/>"
        << QStringList {"0 Workers a.c:1 f= c= on p=1"};
    // A missing attribute means enabled, as other rows show, but a word that is present must match
    // exactly: "Yes" with a capital gives a disabled breakpoint.
    QTest::newRow("enabled words")
        << session << breakpoint
        << "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\" enabled=\"true\"/>"
           "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"2\" enabled=\"no\"/>"
           "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"3\" enabled=\"Yes\"/>"
        << QStringList {"0 All a.c:1 f= c= on p=1", "0 All a.c:2 f= c= off p=1",
                        "0 All a.c:3 f= c= off p=1"};
    // The second element equals the first apart from its enabled state. The two are merged, and
    // the result is on because one of them is.
    QTest::newRow("two equal elements give one, enabled")
        << file << breakpoint
        << "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\"/>"
           "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\" enabled=\"no\"/>"
        << QStringList {"0 All a.c:1 f= c= on p=1"};
    QTest::newRow("acc is write only")
        << file << watchpoint
        << "<watchpoint appliesto=\"All\" condition=\"x\" scope=\"main\" watchpoint_type=\"acc\"/>"
        << QStringList {"1 All :0 f=main c=x on w=1 s=main"};
    // A missing type and the unknown word "rw" both end as read and write (w=2). Only "read" in
    // this row gives w=0.
    QTest::newRow("other words read and write")
        << file << watchpoint
        << "<watchpoint appliesto=\"All\" condition=\"x\" watchpoint_type=\"hw\"/>"
           "<watchpoint appliesto=\"All\" condition=\"y\" watchpoint_type=\"rw\"/>"
           "<watchpoint appliesto=\"All\" condition=\"z\"/>"
           "<watchpoint appliesto=\"All\" condition=\"r\" watchpoint_type=\"read\"/>"
        << QStringList {"1 All :0 f= c=x on w=2 s=", "1 All :0 f= c=y on w=2 s=",
                        "1 All :0 f= c=z on w=2 s=", "1 All :0 f= c=r on w=0 s="};
    // Limits that are not given take their defaults: with start 2 and stop 9 the trigger becomes
    // 1, shown as "h=2:1:9".
    QTest::newRow("a watchpoint element gets its limits")
        << file << watchpoint
        << "<watchpoint appliesto=\"All\" condition=\"x\" startafter=\"2\" stopafter=\"9\"/>"
        << QStringList {"1 All :0 f= c=x on w=2 s= h=2:1:9"};
    // The type attribute decides the kind even when the file is loaded as plain breakpoints, so
    // this element becomes a tracepoint. Its variables are split as in extractVariablesList().
    QTest::newRow("type tracepoint in a breakpoint file")
        << file << breakpoint
        << "<breakpoint type=\"tracepoint\" appliesto=\"All\" fullpath=\"a.c\" line=\"4\""
           " variables=\" a,  f(x, y) , b\" displayname=\"trace\"/>"
        << QStringList {"2 All a.c:4 f= c= on p=1 v=a|f(x, y) |b n=trace"};
    // "TracePoint" matches whatever its case, while the breakpoint element is passed over because
    // a file load reads only elements named after the kind asked for.
    QTest::newRow("names compared in lower case")
        << file << tracepoint
        << "<TracePoint appliesto=\"All\" fullpath=\"a.c\" line=\"4\" variables=\"v\"/>"
           "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"5\"/>"
        << QStringList {"2 All a.c:4 f= c= on p=1 v=v n="};
    // A single limit attribute is enough to set a limit; the other two stay at 0.
    QTest::newRow("limits one by one")
        << session << breakpoint
        << "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\" triggerevery=\"3\"/>"
        << QStringList {"0 All a.c:1 f= c= on p=1 h=0:3:0"};
    // Bad values do not refuse the document. The line "twelve" becomes 0, the type "gadget" gives
    // a plain breakpoint, and the unknown attribute, the child element and the note are ignored.
    QTest::newRow("unknown words and numbers")
        << session << breakpoint
        << "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"twelve\" language=\"cobol\""
           " colour=\"red\" type=\"gadget\"><extra/></breakpoint><note line=\"3\"/>"
        << QStringList {"0 All a.c:0 f= c= on p=1 l=unknown"};
    QTest::newRow("language and condition")
        << session << breakpoint
        << "<breakpoint appliesto=\"process 2\" fullpath=\"a.f90\" line=\"7\" language=\"fortran\""
           " condition=\"i .gt. 3\"/>"
        << QStringList {"0 process 2 a.f90:7 f= c=i .gt. 3 on p=1 l=fortran"};
    // The first three elements name a group and a process that the session lacks, or no scope at
    // all, and are dropped one by one. The fourth is still added, so one bad scope does not end
    // the load.
    QTest::newRow("scopes that no longer exist are dropped")
        << session << breakpoint
        << "<breakpoint appliesto=\"Gone\" fullpath=\"a.c\" line=\"1\"/>"
           "<breakpoint appliesto=\"process 9\" fullpath=\"a.c\" line=\"2\"/>"
           "<breakpoint fullpath=\"a.c\" line=\"3\"/>"
           "<breakpoint appliesto=\"thread 2.1\" fullpath=\"a.c\" line=\"4\"/>"
        << QStringList {"0 thread 2.1 a.c:4 f= c= on p=1"};
    // A document without a matching element still loads successfully and leaves the model empty.
    QTest::newRow("no element of the name") << file << watchpoint
                                            << "<breakpoint appliesto=\"All\" fullpath=\"a.c\"/>"
                                            << QStringList {};
}

void tst_BreakpointFile::load()
{
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(QString, elements);
    // Success means that the document could be read, not that something was added: rows whose
    // elements are all dropped or skipped also expect true.
    QVERIFY(m->model->loadWithoutCheckingKey(document(elements), BreakpointModel::SaveMode(mode),
                                           SimpleBreakpoint::Type(type)));
    QTEST(loaded(), "expected");
    // Breakpoints loaded on request report their failures. lastSessionGivesWay() covers the load
    // that sets this flag.
    for (const Breakpoint *point : m->model->getBreakpoints())
        QVERIFY(!point->isFailSilently());
}

void tst_BreakpointFile::roundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::newRow("session") << int(BreakpointModel::SESSION) << int(SimpleBreakpoint::ALL);
    QTest::newRow("breakpoint file") << int(BreakpointModel::FILE) << int(SimpleBreakpoint::BREAKPOINT);
    QTest::newRow("watchpoint file") << int(BreakpointModel::FILE) << int(SimpleBreakpoint::WATCHPOINT);
    QTest::newRow("tracepoint file") << int(BreakpointModel::FILE) << int(SimpleBreakpoint::TRACEPOINT);
}

// What is saved reads back as the same breakpoints (loaded ones pending).
void tst_BreakpointFile::roundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, type);
    const auto saveMode = BreakpointModel::SaveMode(mode);
    const auto kind = SimpleBreakpoint::Type(type);
    // Between them the elements cover a group, a process, a thread and "All", an escaped
    // condition, an address, limits, a language and a variable with a comma inside parentheses.
    const QString text = QStringLiteral(
        "<breakpoint type=\"breakpoint\" appliesto=\"Workers\" fullpath=\"/s/a.c\" line=\"3\""
        " condition=\"i&lt;3\" enabled=\"no\" startafter=\"1\" triggerevery=\"2\" stopafter=\"3\"/>"
        "<breakpoint type=\"breakpoint\" appliesto=\"process 1\" function=\"*0x400\"/>"
        "<breakpoint type=\"watchpoint\" appliesto=\"thread 2.1\" condition=\"p-&gt;x\""
        " scope=\"f\" watchpoint_type=\"read\" language=\"c++\"/>"
        "<breakpoint type=\"tracepoint\" appliesto=\"All\" fullpath=\"/s/b.c\" line=\"8\""
        " variables=\"a, g(b, c)\" displayname=\"t\"/>");
    QVERIFY(m->model->loadWithoutCheckingKey(document(text), BreakpointModel::SESSION,
                                           SimpleBreakpoint::BREAKPOINT));
    const QStringList all = loaded();
    // Makes sure that no element was dropped on the way in. Otherwise the expected list would
    // shrink as well, and the comparison at the end could pass with breakpoints missing.
    QCOMPARE(all.size(), 4);
    QStringList expected;
    for (const Breakpoint *point : m->model->getBreakpoints()) {
        // A session save keeps all four, a file save only its own kind: two for the breakpoint
        // file and one each for the other two.
        if (saveMode == BreakpointModel::SESSION || point->getType() == kind)
            expected << describe(point);
    }
    const QString saved = m->model->save(saveMode, kind);
    // Emptying the model makes sure that what is found afterwards came from the saved text and was
    // not simply left in place.
    m->model->clear(false, true, SimpleBreakpoint::ALL);
    // ALL is used only for saving. A session is loaded with BREAKPOINT, as in the other tests, and
    // still brings back the other kinds.
    QVERIFY(m->model->loadWithoutCheckingKey(saved, saveMode,
                                           saveMode == BreakpointModel::SESSION
                                               ? SimpleBreakpoint::BREAKPOINT
                                               : kind));
    QCOMPARE(loaded(), expected);
}

// The second load of a file first clears the file's kind.
void tst_BreakpointFile::loadedTwiceKeepsOne()
{
    addExisting();
    const QString file = document(QStringLiteral(
        "<watchpoint appliesto=\"All\" condition=\"a\"/><watchpoint appliesto=\"Workers\" condition=\"b\"/>"));
    QVERIFY(m->model->loadWithoutCheckingKey(file, BreakpointModel::FILE, SimpleBreakpoint::WATCHPOINT));
    QVERIFY(m->model->loadWithoutCheckingKey(file, BreakpointModel::FILE, SimpleBreakpoint::WATCHPOINT));
    // The watchpoint "w" from addExisting() went with the first load, and the second replaced "a"
    // and "b" instead of doubling them. The other two kinds are untouched and still show p=0.
    QCOMPARE(loaded(), (QStringList {"0 All /src/old.c:1 f= c= on p=0",
                                     "2 All /src/t.c:2 f= c= on p=0 v=x n=",
                                     "1 All :0 f= c=a on w=2 s=", "1 Workers :0 f= c=b on w=2 s="}));
}

// The session form replaces plain breakpoints; watchpoints and tracepoints
// stay and absorb matching loaded ones.
void tst_BreakpointFile::sessionFormKeepsOtherKinds()
{
    addExisting();
    // Index 1 is the watchpoint. It is switched off so that the test can see what a matching
    // element does to it.
    m->model->getBreakpoints().at(1)->setEnabled(false);
    const QString session = document(QStringLiteral(
        "<breakpoint type=\"watchpoint\" appliesto=\"All\" condition=\"w\" scope=\"main\"/>"
        "<breakpoint type=\"tracepoint\" appliesto=\"All\" fullpath=\"/src/t.c\" line=\"2\" variables=\"x\"/>"
        "<breakpoint appliesto=\"All\" fullpath=\"/src/new.c\" line=\"5\"/>"));
    QVERIFY(m->model->loadWithoutCheckingKey(session, BreakpointModel::SESSION,
                                           SimpleBreakpoint::BREAKPOINT));
    // The watchpoint is on again because the matching element is enabled. The tracepoint keeps
    // p=0, so it is the old object and not a new pending one. The plain breakpoint is gone, and
    // its replacement comes last.
    QCOMPARE(loaded(), (QStringList {"1 All :0 f=main c=w on w=2 s=main",
                                     "2 All /src/t.c:2 f= c= on p=0 v=x n=",
                                     "0 All /src/new.c:5 f= c= on p=1"}));
}

void tst_BreakpointFile::countsElementsRead()
{
    const QString session = document(QStringLiteral(
        "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\"/>"
        "<breakpoint appliesto=\"Gone\" fullpath=\"a.c\" line=\"2\"/>"
        "<breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\"/>"
        "<breakpoint type=\"watchpoint\" appliesto=\"All\" condition=\"x\"/>"
        "<breakpoint type=\"tracepoint\" appliesto=\"All\" fullpath=\"a.c\" line=\"1\"/>"));
    QVERIFY(m->model->loadWithoutCheckingKey(session, BreakpointModel::SESSION,
                                           SimpleBreakpoint::BREAKPOINT));
    // Three remain of five elements: one scope does not exist and one element repeats the first.
    // The tracepoint at the same place stays separate, since it is of another kind.
    QCOMPARE(m->model->getBreakpoints().size(), 3);
    // This counts the plain elements read, including the dropped and the repeated one. That it
    // equals the size of the model is a coincidence.
    QCOMPARE(m->model->numBreakpointsAddedFromSessionFile(), 3);
    QCOMPARE(m->model->numWatchpointsAddedFromSessionFile(), 1);
    QCOMPARE(m->model->numTracepointsAddedFromSessionFile(), 1);
    // Loading the session form again clears plain breakpoints and their count.
    QVERIFY(m->model->loadWithoutCheckingKey(document(QString()), BreakpointModel::SESSION,
                                           SimpleBreakpoint::BREAKPOINT));
    QCOMPARE(m->model->numBreakpointsAddedFromSessionFile(), 0);
    // The session load cleared only plain breakpoints, so the watchpoint and its count stay until
    // the clear() of all kinds below.
    QCOMPARE(m->model->numWatchpointsAddedFromSessionFile(), 1);
    m->model->clear(false, true, SimpleBreakpoint::ALL);
    QCOMPARE(m->model->numWatchpointsAddedFromSessionFile(), 0);
    QCOMPARE(m->model->numTracepointsAddedFromSessionFile(), 0);
}

void tst_BreakpointFile::notXmlIsRefusedBeforeClearing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not XML") << "breakpoint at a.c:3";
    QTest::newRow("empty") << "";
    // The text ends in the middle of an attribute name, like a file that was only partly written.
    QTest::newRow("truncated")
        << "<?xml version=\"1.0\"?>\n<breakpoints>\n    <breakpoint appliesto=\"All\" fullpa";
    // The element itself is complete; only the root's closing tag is missing. Elements read before
    // the error must not reach the model.
    QTest::newRow("unclosed root")
        << "<breakpoints><breakpoint appliesto=\"All\" fullpath=\"a.c\" line=\"1\"/>";
    QTest::newRow("binary") << QString::fromLatin1("\x01\x02<<>>\xff");
}

void tst_BreakpointFile::notXmlIsRefusedBeforeClearing()
{
    QFETCH(QString, text);
    addExisting();
    const QStringList before = loaded();
    // Comparing the contents would not notice breakpoints that were removed and added again. The
    // signal does, so both are checked.
    QSignalSpy removed(m->model.get(), &BreakpointModel::breakpointRemoved);
    // Both forms are tried, since each would clear a different kind: the tracepoint here, the
    // plain breakpoint in the next call.
    QVERIFY(!m->model->loadWithoutCheckingKey(text, BreakpointModel::FILE, SimpleBreakpoint::TRACEPOINT));
    QVERIFY(!m->model->loadWithoutCheckingKey(text, BreakpointModel::SESSION,
                                            SimpleBreakpoint::BREAKPOINT));
    QCOMPARE(removed.size(), 0);
    QCOMPARE(loaded(), before);
    // A well-formed document of another root is read all the same.
    QVERIFY(m->model->loadWithoutCheckingKey(QStringLiteral("<other/>"), BreakpointModel::FILE,
                                           SimpleBreakpoint::TRACEPOINT));
    // The tracepoint, at index 2, is cleared and nothing replaces it, so the first two lines
    // remain.
    QCOMPARE(loaded(), before.mid(0, 2));
}

void tst_BreakpointFile::unsavableTextIsRefusedBeforeClearing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("elements");
    const int file = BreakpointModel::FILE;
    const int session = BreakpointModel::SESSION;
    // The literal is split after \x01 because a hexadecimal escape takes in as many digits as
    // follow, and "b" is one: "\x01b" would be a single character.
    QTest::newRow("control character in a condition")
        << file << int(SimpleBreakpoint::TRACEPOINT)
        << QStringLiteral("<tracepoint appliesto=\"All\" fullpath=\"/s/t.c\" line=\"2\""
                          " condition=\"a\x01" "b\"/>");
    // Here the text has no control character of its own; it appears only when the reference is
    // resolved. XML 1.0 does not allow this character even as a reference.
    QTest::newRow("character reference in a condition")
        << session << int(SimpleBreakpoint::BREAKPOINT)
        << QStringLiteral("<breakpoint appliesto=\"All\" fullpath=\"/s/a.c\" line=\"3\""
                          " condition=\"i&#7;\"/>");
    QTest::newRow("zero in a path")
        << file << int(SimpleBreakpoint::BREAKPOINT)
        << QStringLiteral("<breakpoint appliesto=\"All\" fullpath=\"/s/") + QChar(0)
            + QStringLiteral("a.c\" line=\"3\"/>");
    // U+FFFE is not a control character, but XML 1.0 excludes it as well.
    QTest::newRow("non-character in a watched expression")
        << file << int(SimpleBreakpoint::WATCHPOINT)
        << QStringLiteral("<watchpoint appliesto=\"All\" condition=\"p") + QChar(0xfffe)
            + QStringLiteral("\"/>");
    // The first element is valid, yet it must not be added: the whole document is checked before
    // the model changes. The capital in the second name and its type attribute must not let it
    // slip past that check.
    QTest::newRow("escape in a tracepoint's name, second element")
        << session << int(SimpleBreakpoint::BREAKPOINT)
        << QStringLiteral("<breakpoint appliesto=\"All\" fullpath=\"/s/a.c\" line=\"3\"/>"
                          "<Breakpoint type=\"tracepoint\" appliesto=\"All\" fullpath=\"/s/b.c\""
                          " line=\"4\" displayname=\"t\x1b[0m\"/>");
}

// A save would leave the character out: the file is refused, as one that
// is no XML, and the model keeps what it had.
void tst_BreakpointFile::unsavableTextIsRefusedBeforeClearing()
{
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(QString, elements);
    addExisting();
    const QStringList before = loaded();
    QSignalSpy removed(m->model.get(), &BreakpointModel::breakpointRemoved);
    QVERIFY(!m->model->loadWithoutCheckingKey(document(elements), BreakpointModel::SaveMode(mode),
                                            SimpleBreakpoint::Type(type)));
    // No removal may be signalled, which shows that the refusal comes before the clearing and is
    // not a clearing that was undone.
    QCOMPARE(removed.size(), 0);
    QCOMPARE(loaded(), before);
}

// Tabs, line ends and characters beyond the basic plane come back as they
// were loaded.
void tst_BreakpointFile::whitespaceInTextIsSavedAsRead()
{
    // The tab and line ends are written as references because an XML parser turns literal ones in
    // an attribute into spaces. A save has to write references too, or the second load would
    // differ. The four bytes in the path are one character, which QString holds as two units.
    const QString text = document(QString::fromUtf8(
        "<breakpoint appliesto=\"All\" fullpath=\"/s/\xF0\x9F\x98\x80.c\" line=\"3\""
        " condition=\"a&#9;&lt;&#10;b&#13;\"/>"));
    QVERIFY(m->model->loadWithoutCheckingKey(text, BreakpointModel::FILE, SimpleBreakpoint::BREAKPOINT));
    const QStringList first = loaded();
    QCOMPARE(first.size(), 1);
    // Checked against the literal text, because a character lost in the first load would be
    // missing on both sides of the last comparison.
    QCOMPARE(m->model->getBreakpoints().at(0)->getCondition(), QStringLiteral("a\t<\nb\r"));
    const QString saved = m->model->save(BreakpointModel::FILE, SimpleBreakpoint::BREAKPOINT);
    // This load clears the breakpoint from the first one, so the single line found afterwards
    // comes from the saved text.
    QVERIFY(m->model->loadWithoutCheckingKey(saved, BreakpointModel::FILE, SimpleBreakpoint::BREAKPOINT));
    QCOMPARE(loaded(), first);
}

void tst_BreakpointFile::lastSessionGivesWay_data()
{
    QTest::addColumn<bool>("configBreakpoints");
    QTest::addColumn<bool>("ignoringCommandLine");
    QTest::addColumn<bool>("loads");
    // Each of the other two rows changes one condition only, so either of them alone must be
    // enough to stop the load.
    QTest::newRow("nothing in the way") << false << false << true;
    QTest::newRow("configured breakpoints") << true << false << false;
    QTest::newRow("command line ignores them") << false << true << false;
}

// The automatically saved session gives way to breakpoints the
// configuration or the command line brings; what it loads fails silently.
void tst_BreakpointFile::lastSessionGivesWay()
{
    QFETCH(bool, configBreakpoints);
    QFETCH(bool, ignoringCommandLine);
    QFETCH(bool, loads);
    // Declared before the configuration, so that the directory is removed only after the
    // configuration object is destroyed.
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    if (configBreakpoints)
        config.addBreakpoint(QStringLiteral("main.c:3"), SimpleBreakpoint::BREAKPOINT);
    if (ignoringCommandLine)
        ArgParser::setCommandLineArgParser(new IgnoringArgParser);
    addExisting();
    const QString session = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<session><breakpoints>"
        "<breakpoint appliesto=\"All\" fullpath=\"/s/last.c\" line=\"9\"/>"
        "</breakpoints></session>");
    // Succeeds in all three rows: passing over the breakpoints is not an error. The final argument
    // is true here and false in sessionDocument().
    QVERIFY(Saveable::loadSettings(session, Saveable::LoadLate, QString(), true));
    // The parser is set through a static function and would outlast this row. It is taken back
    // before the checks below, because a failing check returns from the test at once.
    ArgParser::setCommandLineArgParser(nullptr);
    const QStringList lines = loaded();
    // Three in each row, for different reasons. When the session loads, its breakpoint replaces
    // the plain one and goes to the end; when it gives way, the three existing ones stay. The size
    // therefore proves nothing alone, and the next check looks at the last line.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.last().startsWith(QStringLiteral("0 All /s/last.c:9")), loads);
    // When nothing was loaded, the last breakpoint is the tracepoint from addExisting(), which
    // does not fail silently.
    QCOMPARE(m->model->getBreakpoints().last()->isFailSilently(), loads);
}

// The session document holds the session form under "breakpoints"; the old
// layout hands over a whole breakpoint document as text.
void tst_BreakpointFile::sessionDocument()
{
    addExisting();
    const QString saved = Saveable::saveSettings(true);
    QVERIFY(saved.contains(QStringLiteral("<breakpoints>")));
    QVERIFY(saved.contains(QStringLiteral("<breakpoint type=\"watchpoint\"")));
    m->model->clear(false, true, SimpleBreakpoint::ALL);
    // The early pass accepts the document but must leave breakpoints to the late pass, so the
    // model is still empty after it.
    QVERIFY(Saveable::loadSettings(saved, Saveable::LoadEarly, QString(), false));
    QVERIFY(m->model->getBreakpoints().isEmpty());
    QVERIFY(Saveable::loadSettings(saved, Saveable::LoadLate, QString(), false));
    // All three kinds return from the one document, as the session form holds them together.
    QCOMPARE(m->model->getBreakpoints().size(), 3);

    m->model->clear(false, true, SimpleBreakpoint::ALL);
    const QString inner = document(QStringLiteral(
        "<breakpoint appliesto=\"All\" fullpath=\"/s/o.c\" line=\"4\"/>"));
    // The inner document is escaped so that it counts as the text of the element and not as child
    // elements. The reader has to parse it a second time to reach the breakpoint.
    QString old = QStringLiteral("<KIVSettingsFile><Breakpoints>");
    old += inner.toHtmlEscaped() + QStringLiteral("</Breakpoints></KIVSettingsFile>");
    Saveable::loadOldSettings(old);
    QCOMPARE(loaded(), QStringList {"0 All /s/o.c:4 f= c= on p=1"});
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_BreakpointFile)
#include "tst_breakpointfile.moc"
