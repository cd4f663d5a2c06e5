/*
 * Checks the sentences that a stop response produces for the user. makeStop turns a small set of
 * fields into a response with a status and, if asked, a position and a signal; the tests then
 * compare the whole resulting text. The status state picks the sentence, and the other parts add
 * the place, the signal, the reason or the changed values. The subject is either the placeholder
 * "<what>" or the stopped thread, depending on an argument of the call.
 */
#include "debugger/responses/stopresponse.h"

#include <QtTest>

namespace {

// How the position from makeStop appears inside a sentence: the directory of /src/a.c is dropped
// and the line follows the file name.
const QString mainAt12 = QStringLiteral("main (a.c:12)");
// Follows the null pointer text when the guard page argument is 0, and is absent when it is 1.
const QString note = QStringLiteral(
        "Note: the latter may sometimes occur spuriously if guard pages are enabled.");

// The signal name and description go into the status, while the reason goes into a separate signal
// response. The reason therefore has no effect unless withSignal is set.
struct StopFields
{
    int state = 0;
    QString signal;
    QString description;
    bool withSignal = false;
    QString reason;
    bool withPosition = true;
    QString oldValue;
    QString newValue;
    QString kernel;
};

// A stop at main (/src/a.c:12) unless the fields say otherwise.
std::unique_ptr<StopResponse> makeStop(const StopFields &fields)
{
    auto stop = std::make_unique<StopResponse>();
    // The parts are created with new and handed to the stop without being deleted here. Do not put
    // them in an owning pointer of this function as well.
    auto *status = new StatusResponse;
    status->setState(fields.state);
    status->setSignal(fields.signal);
    status->setSignalDescription(fields.description);
    status->setOldValue(fields.oldValue);
    status->setNewValue(fields.newValue);
    status->setCudaKernelName(fields.kernel);
    // A fixed index, which shows up as "Thread 7" when no placeholder is wanted.
    status->setStopThread(TypesafeIndex<ThreadUniqueIdTag>(7));
    stop->setContent(status);
    if (fields.withPosition)
        stop->setPosition(new PositionResponse(QStringLiteral("/src/a.c"), 12, QStringLiteral("main")));
    // Without this object the stop has no reason to show, even if the status names a signal.
    if (fields.withSignal) {
        auto *signal = new SignalResponse;
        signal->setReason(fields.reason);
        stop->setSignal(signal);
    }
    return stop;
}

// A stop with a position and nothing else but its state, for rows that need no further fields.
StopFields state(int s)
{
    StopFields fields;
    fields.state = s;
    return fields;
}

} // namespace

// Lets the struct be a column of a test table and be fetched again by QFETCH. The macro has to
// stand outside any namespace and after the full definition of the type.
Q_DECLARE_METATYPE(StopFields)

class TestStopDescriptions : public QObject
{
    Q_OBJECT

private slots:
    void place_data();
    void place();
    void fullDescription_data();
    void fullDescription();
    void threadAsSubject();
    void shortForm();
};

void TestStopDescriptions::place_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("isFunction");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("expected");

    QTest::newRow("function") << "main" << true << "/src/a.c" << "/bin/app"
                              << " in main (a.c:12) from /bin/app";
    QTest::newRow("address text") << "0x40" << false << "" << "/bin/app" << " at 0x40 from /bin/app";
    // With neither a usable name nor a file, the object itself becomes the place and follows "in"
    // instead of "from".
    QTest::newRow("object only") << "??" << true << "" << "libc.so" << " in libc.so";
    QTest::newRow("file only") << "" << true << "/src/a.c" << "" << " at a.c:12";
    QTest::newRow("file and object") << "??" << false << "a.c" << "app" << " at a.c:12 from app";
    QTest::newRow("nothing") << "??" << true << "" << "" << "";
}

void TestStopDescriptions::place()
{
    QFETCH(QString, function);
    QFETCH(bool, isFunction);
    QFETCH(QString, file);
    QFETCH(QString, object);
    QFETCH(QString, expected);
    StopResponse stop;
    // Starting from "x" shows that a stop without a position leaves the given text alone and does
    // not clear it.
    QString text = QStringLiteral("x");
    stop.appendPositionString(text);
    QCOMPARE(text, QStringLiteral("x"));

    auto *position = new PositionResponse;
    position->setContent(file, 12, isFunction, function, object);
    stop.setPosition(position);
    // The text is appended with its own leading space, so callers add none. It is emptied here to
    // compare that part alone.
    text.clear();
    stop.appendPositionString(text);
    QCOMPARE(text, expected);
}

void TestStopDescriptions::fullDescription_data()
{
    QTest::addColumn<StopFields>("fields");
    QTest::addColumn<int>("guardPages");
    QTest::addColumn<QString>("forkMessage");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");

    // s is reused and copied into each row as it stands at that moment. Fields keep their values
    // from row to row until s is assigned a new state, so moving a row or an assignment changes
    // what later rows test.
    StopFields s = state(2);
    QTest::newRow("breakpoint") << s << 1 << "" << "" << "<what> stopped at breakpoint in " + mainAt12 + ".";

    s = state(3);
    s.signal = "SIGSEGV";
    s.description = "Segmentation fault";
    s.withSignal = true;
    s.reason = "address not valid";
    QTest::newRow("signal with reason")
            << s << 1 << "" << ""
            << "<what> stopped in " + mainAt12
                       + " with signal SIGSEGV (Segmentation fault).\n\nReason/Origin: address not valid";

    // "<unknown>" as a name turns into "an unknown signal", and as a reason it is dropped together
    // with its heading.
    s = state(3);
    s.signal = "<unknown>";
    s.withSignal = true;
    s.reason = "<unknown>";
    QTest::newRow("unknown signal, unusable reason")
            << s << 1 << "" << "" << "<what> stopped in " + mainAt12 + " with an unknown signal.";

    // State 1 gives two sentences: with a signal name the subject was terminated, and without one,
    // as in the next row, it exited.
    s = state(1);
    s.signal = "SIGKILL";
    s.withPosition = false;
    QTest::newRow("terminated") << s << 1 << "" << "" << "<what> terminated with signal SIGKILL.";
    s = state(1);
    s.withPosition = false;
    QTest::newRow("exited") << s << 1 << "" << "" << "<what> exited.";

    // Memory errors have their own opening without a subject. The signal name stays set through
    // the following rows but does not appear in the texts.
    s = state(9);
    s.withSignal = true;
    s.reason = "null pointer";
    s.signal = "SIGSEGV";
    QTest::newRow("null pointer with guard pages")
            << s << 0 << "" << ""
            << "Memory error detected in " + mainAt12
                       + ":\n\nnull pointer dereference or unaligned memory access.\n\n" + note;
    QTest::newRow("null pointer without guard pages")
            << s << 1 << "" << ""
            << "Memory error detected in " + mainAt12
                       + ":\n\nnull pointer dereference or unaligned memory access.";
    // "(null)" counts as no reason. The sentence then ends with a full stop instead of a colon and
    // an explanation.
    s.reason = "(null)";
    QTest::newRow("memory error without reason")
            << s << 0 << "" << "" << "Memory error detected in " + mainAt12 + ".";
    // Some reasons are replaced by a clearer wording: "free reuse" becomes "read/write of freed
    // memory". One that is not known, such as "double free" below, is shown as it is.
    s.reason = "free reuse";
    QTest::newRow("free reuse") << s << 0 << "" << ""
                                << "Memory error detected in " + mainAt12 + ":\n\nread/write of freed memory";
    s.reason = "buffer overflow";
    QTest::newRow("overflow") << s << 0 << "" << ""
                              << "Memory error detected in " + mainAt12
                                         + ":\n\nread/write beyond end of allocation";
    s.reason = "buffer underrun";
    QTest::newRow("underrun") << s << 0 << "" << ""
                              << "Memory error detected in " + mainAt12
                                         + ":\n\nread/write before start of allocation";
    s.reason = "double free";
    QTest::newRow("other reason as it is")
            << s << 0 << "" << "" << "Memory error detected in " + mainAt12 + ":\n\ndouble free";

    // The target argument is the watched expression here and is put in quotes; when it is empty,
    // the quotes go as well.
    s = state(5);
    s.oldValue = "1";
    s.newValue = "2";
    QTest::newRow("watchpoint") << s << 1 << "" << "x"
                                << "<what> stopped at watchpoint \"x\" in " + mainAt12
                                           + ".\n\nOld value: 1\nNew value: 2";
    // A missing old value drops its line, and the new value moves up to follow the blank line.
    s.oldValue.clear();
    QTest::newRow("watchpoint, new value only")
            << s << 1 << "" << "" << "<what> stopped at watchpoint in " + mainAt12 + ".\n\nNew value: 2";
    // The reason comes before the values. Just the first extra line is set off by a blank line,
    // and the next one follows directly.
    s.withSignal = true;
    s.reason = "hw";
    QTest::newRow("watchpoint with reason")
            << s << 1 << "" << ""
            << "<what> stopped at watchpoint in " + mainAt12 + ".\n\nReason/Origin: hw\nNew value: 2";

    s = state(15);
    s.kernel = "k";
    s.withPosition = false;
    QTest::newRow("kernel") << s << 1 << "" << "" << "<what> launched a CUDA kernel.\n\nKernel Name: k";
    s.kernel.clear();
    QTest::newRow("kernel without name") << s << 1 << "" << "" << "<what> launched a CUDA kernel.";

    QTest::newRow("fork") << state(6) << 1 << "" << "" << "Process forked.";
    // A given fork message replaces the standard sentence. The "%1" in it has to survive, so the
    // message must not be used as a pattern for arg.
    QTest::newRow("fork message") << state(6) << 1 << "Forked: %1 & more" << ""
                                  << "Forked: %1 & more";
    // For state 7 the target argument is the path of the new program and not a watched expression.
    QTest::newRow("exec") << state(7) << 1 << "" << "/bin/b"
                          << "Process executed a new program: /bin/b";
    // The stop has a position, but an exit sentence does not mention it.
    QTest::newRow("short exit") << state(8) << 1 << "" << "" << "<what> exited.";
    QTest::newRow("tracepoint") << state(10) << 1 << "" << ""
                                << "<what> stopped at a tracepoint when stepping in " + mainAt12 + ".";
    QTest::newRow("unhandled python")
            << state(11) << 1 << "" << ""
            << "<what> raised an unhandled Python exception in " + mainAt12 + ".";
    QTest::newRow("python") << state(12) << 1 << "" << ""
                            << "<what> raised a Python exception in " + mainAt12 + ".";
    QTest::newRow("internal error")
            << state(13) << 1 << "" << ""
            << "<what> can no longer be debugged due to an internal Strix error in " + mainAt12 + ".";
    QTest::newRow("breakpoints not inserted")
            << state(16) << 1 << "" << ""
            << "One or more breakpoints could not be inserted into the target process. in " + mainAt12
                       + ".";
    QTest::newRow("requested") << state(4) << 1 << "" << "" << "<what> stopped in " + mainAt12 + ".";
    // A state without a sentence of its own falls back to the plain one that state 4 uses in the
    // row above.
    QTest::newRow("unknown state") << state(42) << 1 << "" << "" << "<what> stopped in " + mainAt12 + ".";
}

void TestStopDescriptions::fullDescription()
{
    QFETCH(StopFields, fields);
    QFETCH(int, guardPages);
    QFETCH(QString, forkMessage);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    const auto stop = makeStop(fields);
    // The guard page column is a plain int, which test tables can hold without a further
    // declaration, and is turned into the enum here.
    QCOMPARE(stop->toFriendlyString(StopResponse::UsePlaceholder, QStringLiteral("Strix"),
                                    StopResponse::MemDebugGuardPageStatus(guardPages), forkMessage,
                                    target),
             expected);
}

// Without the placeholder the subject is built from the stop thread of the status.
void TestStopDescriptions::threadAsSubject()
{
    const auto stop = makeStop(state(4));
    QCOMPARE(stop->toFriendlyString(StopResponse::NoPlaceholder, QString(),
                                    StopResponse::GuardPagesDisabled, QString(), QString()),
             "Thread 7 stopped in " + mainAt12 + ".");
}

void TestStopDescriptions::shortForm()
{
    const auto stop = makeStop(state(4));
    // The short form has the same subject and place but no full stop, so it can be used inside a
    // longer text.
    QCOMPARE(stop->toLocationString(StopResponse::UsePlaceholder), "<what> stopped in " + mainAt12);
    QCOMPARE(stop->toLocationString(StopResponse::NoPlaceholder), "Thread 7 stopped in " + mainAt12);
    // A response with neither status nor position still gives a usable text, reduced to the
    // subject and the verb.
    QCOMPARE(StopResponse().toLocationString(StopResponse::UsePlaceholder), QStringLiteral("<what> stopped"));
}

QTEST_GUILESS_MAIN(TestStopDescriptions)
#include "tst_stopdescriptions.moc"
