/*
 * Exercises a stop answer through its whole life: built from short text outlines, written as XML,
 * read back, merged across ranks, copied, and filled from a C record. Most tests build their stops
 * with makeStop() and flatten the result to one line of text with content() or mergedSummary(), so
 * that a mismatch shows up as a readable string difference. Two readers are held against each
 * other: the document reader behind fromString(), which refuses incomplete stops, and the
 * streaming parser behind fromFactory(), which keeps whatever it finds. The merging table pins
 * down which differences between two ranks block a merge and which ones are blurred into a
 * placeholder.
 */
#include "common/protocol/vnoderecords.h"
#include "debugger/responses/stopresponse.h"
#include "responsetest.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace responsetest;

namespace {

// A stop from a compact text of "key=value" items joined by ";" over these
// defaults: state 3, signal SIGSEGV, reason "bad", signal address 4096,
// position main (a.c:12) in app at 0x40, thread 5, pid 101. "nopos",
// "nosig" and "nostatus" leave a nested answer out.
std::unique_ptr<StopResponse> makeStop(const QString &outline)
{
    // Outline items overwrite these entries by key, so a row names just what it changes. An empty
    // outline gives the plain signal stop.
    QMap<QString, QString> v{{"state", "3"}, {"signal", "SIGSEGV"}, {"reason", "bad"},
                             {"addr", "4096"}, {"file", "a.c"}, {"line", "12"},
                             {"fn", "main"}, {"obj", "app"}, {"isfn", "1"},
                             {"posaddr", "64"}, {"thread", "5"}, {"pids", "101"}};
    // Empty parts are skipped, so an empty outline or a trailing ";" adds no entry under an empty
    // key.
    for (const QString &item : outline.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The split is at the first "=", so a value may itself contain "=", but not ";". "state=5"
        // stores "5" under "state"; "signal=" stores an empty text in place of the default; a bare
        // "nosig" has no "=", gives eq -1 and stores "1" under the whole item.
        const int eq = item.indexOf(QLatin1Char('='));
        v.insert(item.left(eq < 0 ? item.size() : eq), eq < 0 ? QStringLiteral("1") : item.mid(eq + 1));
    }
    // "3,7" gives 3 and 7, and an empty or absent entry gives an empty list. Text that is no
    // number would silently become 0, as toInt() returns 0 on failure.
    const auto ints = [](const QString &text) {
        QList<int> list;
        for (const QString &n : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.append(n.toInt());
        return list;
    };

    auto stop = std::make_unique<StopResponse>();
    if (!v.contains("nostatus")) {
        // The nested answers are handed to the stop as raw pointers and not deleted here; the stop
        // keeps them alive from then on.
        auto *status = new StatusResponse;
        status->setContent(ints(v.value("bps")), v.value("signal"), v.value("state").toInt(), 0);
        status->addPids(ints(v.value("pids")));
        status->setStopThread(TypesafeIndex<ThreadUniqueIdTag>(v.value("thread").toInt()));
        status->setOldValue(v.value("old"));
        status->setNewValue(v.value("new"));
        status->setNewTarget(v.value("target"));
        stop->setContent(status);
    }
    if (!v.contains("nopos")) {
        auto *position = new PositionResponse;
        position->setContent(v.value("file"), v.value("line").toInt(), v.value("isfn") == "1",
                             v.value("fn"), v.value("obj"));
        // The address is read as an unsigned 64-bit number, so a row can use the full range up to
        // 18446744073709551615.
        position->address = v.value("posaddr").toULongLong();
        stop->setPosition(position);
    }
    if (!v.contains("nosig")) {
        auto *signal = new SignalResponse;
        signal->setContent(v.value("reason"), v.value("addr"));
        stop->setSignal(signal);
    }
    stop->addDeletedWatches(ints(v.value("watches")));
    // The language is set together with a status, so the stop gets its own status back, or null
    // under "nostatus". Without a "lang" item the language comes from an empty text.
    stop->setStatusAndLanguage(stop->getStatusResponse(),
                               Language::internalStringToLanguage(v.value("lang")));
    // Compared with "1", so "sym=1" and a bare "sym" both switch the flag on, and leaving it out
    // keeps it off.
    stop->setSymbolsChanged(v.value("sym") == "1");
    stop->setGpuContextEvent(v.value("gpu") == "1");
    return stop;
}

// What merging changes: pids, stop thread, old and new value, signal
// address, ranks.
QString mergedSummary(const StopResponse &stop)
{
    // The status is used without a null check, so callers must make sure there is one, as
    // merging() does.
    const StatusResponse *s = stop.getStatusResponse();
    // A missing signal answer shows as "-", which keeps it apart from one whose address is empty.
    // An unmerged default stop of rank 0 reads "101|5|||4096|0".
    return QStringList{StatusResponse::intListText(s->getPids()),
                       QString::number(s->getStopThread().value()), s->getOldValue(),
                       s->getNewValue(),
                       stop.getSignalResponse() ? stop.getSignalResponse()->getAddress() : "-",
                       stop.getNodeIds().toPaddedString(0)}
            .join(QLatin1Char('|'));
}

// Everything a stop holds, for round trips.
QString content(const StopResponse &stop)
{
    // Nested answers that are absent add no part at all, so a position lost on the way changes the
    // text. Ranks and the command uid are not included; roundTrip() compares them separately.
    QStringList parts;
    if (const PositionResponse *p = stop.getPositionResponse())
        parts << QStringLiteral("pos %1:%2 %3 %4 %5 %6")
                         .arg(p->file)
                         .arg(p->line)
                         .arg(p->function, p->object, PositionResponse::addressText(p->address))
                         .arg(p->is_function);
    if (const StatusResponse *s = stop.getStatusResponse())
        parts << QStringLiteral("status %1 %2 bps %3 pids %4 thread %5 old %6 new %7 target %8")
                         .arg(s->getState())
                         .arg(s->getSignal(), StatusResponse::intListText(s->getBreakpoints()),
                              StatusResponse::intListText(s->getPids()))
                         .arg(s->getStopThread().value())
                         .arg(s->getOldValue(), s->getNewValue(), s->getNewTarget());
    if (const SignalResponse *g = stop.getSignalResponse())
        parts << QStringLiteral("signal %1 %2").arg(g->getReason(), g->getAddress());
    // This part is present for any stop, even a fresh one. The flags print as 0 or 1 and the
    // language as its enum number.
    parts << QStringLiteral("watches %1 lang %2 sym %3 gpu %4")
                     .arg(StatusResponse::intListText(stop.getDeletedWatches()))
                     .arg(stop.getLanguage())
                     .arg(stop.getSymbolsChanged())
                     .arg(stop.getGpuContextEvent());
    return parts.join(QLatin1String("; "));
}

// The document reader requires this list even when it is empty, so rows about other parameters
// append it to keep the list from being the reason for a failure.
const QString noWatches = param(QStringLiteral("deleted_watches"), QStringLiteral("int list"), QString());
// The smallest status the document reader accepts here: a state and nothing else.
const QString goodStatus = param(QStringLiteral("status"), QStringLiteral("status"),
                                 answer(QStringLiteral("status"),
                                        param(QStringLiteral("state"), QStringLiteral("int"),
                                              QStringLiteral("2"))));

QString watchItem(const QString &index, const QString &value)
{
    // Index and value are texts rather than numbers so that rows can write malformed ones such as
    // "x". The item type is QString although the list around it is an "int list", which matches
    // what fullStopGolden() finds in written stops.
    return QStringLiteral("<item index=\"%1\" type=\"QString\">%2</item>").arg(index, value);
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in "_data" fills the
// table for the test of the same name, which then runs once for each row.
class TestStopResponse : public QObject
{
    Q_OBJECT

private slots:
    void freshStopWritesDefaults();
    void fullStopGolden();
    void roundTrip_data();
    void roundTrip();
    void documentReader_data();
    void documentReader();
    void streamReader_data();
    void streamReader();
    void merging_data();
    void merging();
    void mergeKeepsUncomparedValues();
    void mergeRefusesOtherAnswers();
    void cancelIsSilent();
    void copyIsDeep();
    void fromRecord();
    void setters();
};

void TestStopResponse::freshStopWritesDefaults()
{
    const StopResponse stop;
    QCOMPARE(stop.getResponseName(), QStringLiteral("stop"));
    // Position, status, signal and language are left out while unset, but the watch list and both
    // flags are written even at their defaults.
    QCOMPARE(parameters(stop), (QStringList{"deleted_watches:int list=", "symbols changed:bool=no",
                                            "gpu context event:bool=no"}));
    StopResponse back;
    // The stop's own output is refused here because it has no status, which the document reader
    // requires.
    QVERIFY(!readDataFromText(back, stop.toString()));
}

void TestStopResponse::fullStopGolden()
{
    const auto stop = makeStop(QStringLiteral("watches=4,9;lang=fortran;sym=1"));
    // The order of the parameters is part of the check. The list shows as "49" because the texts
    // of its two items, 4 and 9, run together; the element checks below tell them apart.
    QCOMPARE(parameters(*stop),
             (QStringList{"position:position=position", "status:status=status", "signal:signal=signal",
                          "deleted_watches:int list=49", "language:QString=fortran",
                          "symbols changed:bool=yes", "gpu context event:bool=no"}));
    QScopedPointer<QDomDocument> doc(stop->toDoc());
    // The watch list is the fourth parameter, after position, status and signal, hence one first
    // child and three steps to the next sibling. Leaving a nested answer out of the outline would
    // shift this walk.
    const QDomElement watches = doc->documentElement().firstChildElement().nextSiblingElement()
                                        .nextSiblingElement().nextSiblingElement();
    const QDomElement second = watches.firstChildElement().nextSiblingElement();
    QCOMPARE(second.tagName(), QStringLiteral("item"));
    QCOMPARE(second.attribute("index"), QStringLiteral("1"));
    QCOMPARE(second.attribute("type"), QStringLiteral("QString"));
    QCOMPARE(second.text(), QStringLiteral("9"));
    // The envelope goes on the outer element only.
    stop->setCommandUid(12);
    QCOMPARE(stop->toString().count(QLatin1String("uid=")), 1);
}

void TestStopResponse::roundTrip_data()
{
    QTest::addColumn<QString>("outline");
    QTest::newRow("signal stop") << "";
    // "signal=" empties the signal text inside the status, while "nosig" drops the separate signal
    // answer. They are two different places.
    QTest::newRow("breakpoint, no signal") << "state=2;signal=;bps=3,7;nosig;lang=c++";
    QTest::newRow("watchpoint") << "state=5;nosig;old=1;new=2;watches=8;gpu=1";
    QTest::newRow("fork") << "state=6;pids=101,102;nopos;nosig;sym=1";
    QTest::newRow("exec") << "state=7;target=/bin/next;nosig;lang=python";
    // The address is the largest unsigned 64-bit value, so a signed or narrower conversion in the
    // writer or a reader would show. Line -1 and an empty file must survive as well.
    QTest::newRow("address position") << "fn=0x40;isfn=0;file=;line=-1;posaddr=18446744073709551615";
    // A name that may not map to a known language has to give the same result after reading, and 0
    // and -1 must pass as ordinary watch numbers.
    QTest::newRow("unknown language") << "lang=cobol;watches=0,-1";
    // Angle brackets, quotes and the ampersand have to be escaped in both attributes and element
    // text, or the XML would not parse back to the same values.
    QTest::newRow("template function") << "fn=std::vector<int>::at;obj=\"lib\" & co;reason=a>b";
}

void TestStopResponse::roundTrip()
{
    QFETCH(QString, outline);
    const auto stop = makeStop(outline);
    // Ranks and uid must be set before toString(), since the text is what carries them to both
    // readers. The call covers ranks 0 to 7, with 8 not included.
    stop->setNodeIds(ranks(0, 8));
    stop->setCommandUid(21);
    const QString text = stop->toString();

    // The holder keeps the parsed answer; streamed points into it, so the holder has to live until
    // the last use of streamed.
    QScopedPointer<Response> holder;
    auto *streamed = fromFactory<StopResponse>(text, holder);
    QVERIFY(streamed);
    QVERIFY(!streamed->isNull());
    QCOMPARE(content(*streamed), content(*stop));
    QCOMPARE(streamed->getNodeIds().toPaddedString(0), QStringLiteral("0-7"));
    QCOMPARE(streamed->getCommandUid(), 21);

    StopResponse viaDocument;
    QVERIFY(viaDocument.fromString(text));
    QVERIFY(!viaDocument.isNull());
    QCOMPARE(content(viaDocument), content(*stop));
    // Writing the answer read from the document must reproduce the text exactly, which also
    // catches changes in order or formatting that content() cannot see.
    QCOMPARE(viaDocument.toString(), text);
}

void TestStopResponse::documentReader_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("watches");

    QTest::newRow("status and empty list") << goodStatus + noWatches << true << "";
    QTest::newRow("no status") << noWatches << false << "";
    QTest::newRow("no list") << goodStatus << false << "";
    // The index decides the place, not the document order: 30 at 2, 10 at 0 and 20 at 1 give
    // 10,20,30. The streaming parser differs, as streamReader_data() shows.
    QTest::newRow("items stored by index")
            << goodStatus
                    + param("deleted_watches", "int list",
                            watchItem("2", "30") + watchItem("0", "10") + watchItem("1", "20"))
            << true << "10,20,30";
    // Both items claim index 0, so the list ends up with the single entry 2 rather than two
    // entries.
    QTest::newRow("repeated index keeps the later")
            << goodStatus + param("deleted_watches", "int list", watchItem("0", "1") + watchItem("0", "2"))
            << true << "2";
    QTest::newRow("other children skipped")
            << goodStatus + param("deleted_watches", "int list", "<x/>" + watchItem("0", "5")) << true
            << "5";
    // One good item does not rescue the list: a single unreadable index makes the whole stop null.
    QTest::newRow("bad index fails the stop")
            << goodStatus + param("deleted_watches", "int list", watchItem("0", "1") + watchItem("x", "2"))
            << false << "";
    QTest::newRow("bad value fails the stop")
            << goodStatus + param("deleted_watches", "int list", watchItem("0", "y")) << false << "";
    // A status is required, so its failure counts for the stop. Position and signal are optional,
    // and the two rows after this one show that their failure leaves the stop valid.
    QTest::newRow("failing status fails the stop")
            << param("status", "status", answer("status", param("state", "int", "abc"))) + noWatches
            << false << "";
    QTest::newRow("failing position does not")
            << param("position", "position", "<response name=\"position\" line=\"x\"/>") + goodStatus
                    + noWatches
            << true << "";
    // The parameter is called signal but holds a stack answer, which cannot be read as a signal.
    QTest::newRow("failing signal does not")
            << param("signal", "signal", answer("stack", QString())) + goodStatus + noWatches << true << "";
    // Skipping the parameter leaves the stop with no status, so it fails just as the "no status"
    // row does.
    QTest::newRow("wrongly typed status skipped")
            << param("status", "QString", "x") + noWatches << false << "";
}

void TestStopResponse::documentReader()
{
    QFETCH(QString, body);
    QFETCH(bool, ok);
    QFETCH(QString, watches);
    StopResponse stop;
    LogCapture capture; // nested answers that fail log the base's warning
    // fromString() returns true in the failing rows as well, because their XML is well formed.
    // Whether the stop itself could be read shows in isNull().
    QVERIFY(stop.fromString(answer(QStringLiteral("stop"), body)));
    QCOMPARE(!stop.isNull(), ok);
    if (ok)
        QCOMPARE(StatusResponse::intListText(stop.getDeletedWatches()), watches);

    // The same body under another answer's name must be refused, even in the rows where it reads
    // well as a stop.
    StopResponse other;
    QVERIFY(!readDataFromText(other, answer(QStringLiteral("status"), body)));
}

// The streaming parser hands nested answers over by name and list items in
// document order, without the documents' checks.
void TestStopResponse::streamReader_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // Index 2 comes first in the text and so stays first, and the value "x" becomes 0. The
    // document reader would refuse this list.
    QTest::newRow("items in document order, bad ones 0")
            << param("deleted_watches", "int list", watchItem("2", "30") + watchItem("0", "x"))
            << "watches 30,0 lang 0 sym 0 gpu 0";
    // The language is recognised despite its capital letter. For the flags "yes" counts and "true"
    // does not, so sym is 1 and gpu stays 0.
    QTest::newRow("flags and language")
            << param("language", "QString", "Fortran") + param("symbols changed", "bool", "yes")
                    + param("gpu context event", "bool", "true")
            << "watches  lang 3 sym 1 gpu 0";
    // Nested answers are taken up directly below the stop, without a parameter around them. The
    // signal comes first in the text, but content() prints the status first. A status that names
    // no thread reports -1.
    QTest::newRow("nested without wrappers")
            << answer("signal", param("reason", "QString", "r") + param("address", "QString", "1"))
                    + answer("status", param("state", "int", "4"))
            << "status 4  bps  pids  thread -1 old  new  target ; signal r 1; watches  lang 0 sym 0 gpu 0";
    // An unreadable state turns into 0 and the status stays, where the document reader would fail
    // the stop.
    QTest::newRow("status that reads badly is kept")
            << param("status", "status", answer("status", param("state", "int", "abc")))
            << "status 0  bps  pids  thread -1 old  new  target ; watches  lang 0 sym 0 gpu 0";
}

void TestStopResponse::streamReader()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QScopedPointer<Response> holder;
    auto *stop = fromFactory<StopResponse>(answer(QStringLiteral("stop"), body), holder);
    QVERIFY(stop);
    // A stop without any status still counts as read here, unlike in documentReader().
    QVERIFY(!stop->isNull());
    QCOMPARE(content(*stop), expected);
}

void TestStopResponse::merging_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("merges");
    QTest::addColumn<QString>("after"); // pids|thread|old|new|signal address|ranks

    const QString many = QStringLiteral("<multiple values>");
    // Merging drops the pids and sets the thread to -1 even when both sides agree, so a merged
    // stop no longer names one process or thread.
    QTest::newRow("same") << "" << "" << true << "|-1|||4096|0-1";
    QTest::newRow("thread differs") << "" << "thread=9" << true << "|-1|||4096|0-1";
    QTest::newRow("pids dropped unless forked") << "pids=1" << "pids=2" << true << "|-1|||4096|0-1";
    // State 6 is the exception for pids: both lists are joined instead of dropped.
    QTest::newRow("fork pids gathered") << "state=6;pids=101" << "state=6;pids=102" << true
                                        << "101,102|-1|||4096|0-1";
    QTest::newRow("old values differ") << "old=1" << "old=2" << true << "|-1|" + many + "||4096|0-1";
    // An empty value against a filled one counts as a difference and gives the placeholder, not
    // the filled value.
    QTest::newRow("new values differ") << "new=1" << "new=" << true << "|-1||" + many + "|4096|0-1";
    QTest::newRow("addresses differ") << "addr=4096" << "addr=8192" << true
                                      << "|-1|||<multiple addresses>|0-1";
    // The zero check does not recognise "0x0", so this pair merges like two different non-zero
    // addresses. Compare the "zero and non-zero address" row, where decimal "0" blocks the merge.
    QTest::newRow("hexadecimal zero is no zero") << "addr=0x0" << "addr=0x1000" << true
                                                 << "|-1|||<multiple addresses>|0-1";
    // The address inside the position is not compared; file, line, function, object and
    // is_function are, as rows further down show.
    QTest::newRow("position address differs") << "posaddr=1" << "posaddr=2" << true << "|-1|||4096|0-1";
    QTest::newRow("no positions") << "nopos" << "nopos" << true << "|-1|||4096|0-1";
    QTest::newRow("no signals") << "nosig" << "nosig" << true << "|-1|||-|0-1";

    // From here on the merge is refused, and the first stop must come out untouched: its own pids,
    // thread 5 and rank 0 alone.
    QTest::newRow("zero and non-zero address") << "addr=0" << "addr=4096" << false << "101|5|||0|0";
    QTest::newRow("empty and non-empty address") << "addr=" << "addr=1" << false << "101|5||||0";
    QTest::newRow("signal answer on one side") << "" << "nosig" << false << "101|5|||4096|0";
    QTest::newRow("reasons differ") << "" << "reason=other" << false << "101|5|||4096|0";
    QTest::newRow("signal texts differ") << "" << "signal=SIGBUS" << false << "101|5|||4096|0";
    QTest::newRow("states differ") << "" << "state=4" << false << "101|5|||4096|0";
    // The breakpoint lists are compared in order, so the same numbers in another sequence are
    // enough to refuse.
    QTest::newRow("breakpoints differ") << "bps=1,2" << "bps=2,1" << false << "101|5|||4096|0";
    QTest::newRow("new targets differ") << "target=a" << "target=b" << false << "101|5|||4096|0";
    QTest::newRow("position on one side") << "" << "nopos" << false << "101|5|||4096|0";
    QTest::newRow("files differ") << "" << "file=b.c" << false << "101|5|||4096|0";
    QTest::newRow("lines differ") << "" << "line=13" << false << "101|5|||4096|0";
    QTest::newRow("functions differ") << "" << "fn=f" << false << "101|5|||4096|0";
    QTest::newRow("objects differ") << "" << "obj=lib" << false << "101|5|||4096|0";
    QTest::newRow("is_function differs") << "" << "isfn=0" << false << "101|5|||4096|0";
    QTest::newRow("deleted watches differ") << "watches=1" << "watches=2" << false << "101|5|||4096|0";
    QTest::newRow("languages differ") << "lang=c" << "lang=fortran" << false << "101|5|||4096|0";
    QTest::newRow("symbols changed differs") << "" << "sym=1" << false << "101|5|||4096|0";
    QTest::newRow("gpu context event differs") << "" << "gpu=1" << false << "101|5|||4096|0";
    // Two stops without a status do not merge even though they agree. The last column is empty
    // because merging() skips the summary here.
    QTest::newRow("no status") << "nostatus" << "nostatus" << false << "";
}

void TestStopResponse::merging()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, merges);
    QFETCH(QString, after);

    auto a = makeStop(first);
    auto b = makeStop(second);
    // Each side gets one rank, so a successful merge reads "0-1" and a refused one leaves "0".
    a->setNodeId(0);
    b->setNodeId(1);
    QCOMPARE(a->merge(nullptr, b.get()), merges);
    if (a->getStatusResponse())
        QCOMPARE(mergedSummary(*a), after);
}

void TestStopResponse::mergeKeepsUncomparedValues()
{
    // The sides differ in position address, signal description and kernel name. None of these
    // blocks the merge, and the first side's values must win.
    auto a = makeStop(QStringLiteral("state=15;posaddr=1"));
    auto b = makeStop(QStringLiteral("state=15;posaddr=2"));
    a->getStatusResponse()->setSignalDescription(QStringLiteral("mine"));
    a->getStatusResponse()->setCudaKernelName(QStringLiteral("k1"));
    b->getStatusResponse()->setSignalDescription(QStringLiteral("theirs"));
    b->getStatusResponse()->setCudaKernelName(QStringLiteral("k2"));
    // Each round merges a fresh copy of b with a rank of its own: 1, 2, then 3. The second and
    // third rounds also check that a stop which has already been merged accepts further ones. No
    // rank is set on a itself, so the result is 1-3.
    for (int rank = 0; rank < 3; ++rank) {
        StopResponse other(*b);
        other.setNodeId(rank + 1);
        QVERIFY(a->merge(nullptr, &other));
    }
    QCOMPARE(a->getStatusResponse()->getSignalDescription(), QStringLiteral("mine"));
    QCOMPARE(a->getStatusResponse()->getCudaKernelName(), QStringLiteral("k1"));
    QCOMPARE(a->getPositionResponse()->address, quint64(1));
    QCOMPARE(a->getNodeIds().toPaddedString(0), QStringLiteral("1-3"));
}

void TestStopResponse::mergeRefusesOtherAnswers()
{
    auto a = makeStop(QString());
    StatusResponse status;
    // Another kind of answer, a null pointer and the stop itself must all be refused, without a
    // crash.
    QVERIFY(!a->merge(nullptr, &status));
    QVERIFY(!a->merge(nullptr, nullptr));
    QVERIFY(!a->merge(nullptr, a.get()));
}

void TestStopResponse::cancelIsSilent()
{
    auto a = makeStop(QString());
    a->setNodeIds(ranks(0, 3));
    LogCapture capture;
    CompactSet<int> cancelled;
    // The range excludes its end, so ranks 0 and 1 are cancelled out of 0 to 2, and rank 2
    // remains.
    cancelled.insertRange(Range<int>(0, 2), false);
    a->cancel(cancelled);
    QCOMPARE(a->getNodeIds().toPaddedString(0), QStringLiteral("2"));
    QVERIFY(LogCapture::messages().isEmpty());
}

void TestStopResponse::copyIsDeep()
{
    auto a = makeStop(QStringLiteral("watches=3;lang=c;gpu=1"));
    a->setCommandUid(8);
    const StopResponse copy(*a);
    QVERIFY(copy.getStatusResponse() != a->getStatusResponse());
    QVERIFY(copy.getPositionResponse() != a->getPositionResponse());
    QVERIFY(copy.getSignalResponse() != a->getSignalResponse());
    QCOMPARE(content(copy), content(*a));
    // Changing and then destroying the original shows that the copy shares no nested answer with
    // it: its state is still 3.
    a->getStatusResponse()->setState(1);
    a.reset();
    QCOMPARE(copy.getStatusResponse()->getState(), 3);
    QCOMPARE(copy.getCommandUid(), 8);
    // The reference counter must not be copied. A copy starts with no holders, whatever the count
    // of its source.
    QCOMPARE(int(copy.ref.loadRelaxed()), 0);
}

void TestStopResponse::fromRecord()
{
    StopResponse none;
    // The cast selects the record overload among the setContent() variants. A null record must
    // leave the stop as it was built.
    none.setContent(static_cast<const VNodeStop *>(nullptr));
    QCOMPARE(content(none), content(StopResponse()));

    // calloc() zeroes the record, so each pointer and count not set below is null or 0.
    auto *record = static_cast<VNodeStop *>(calloc(1, sizeof(VNodeStop)));
    record->status = v_new_status();
    record->status->state = 2;
    record->status->breakpoints->append(6);
    record->deletedWatches = static_cast<int *>(calloc(2, sizeof(int)));
    record->deletedWatches[0] = 11;
    record->deletedWatches[1] = 12;
    record->deletedWatchCount = 2;
    record->symbolsChanged = 1;
    StopResponse stop;
    // Added beforehand to show that the record's watches are appended to those already there,
    // giving 10,11,12.
    stop.addDeletedWatch(10);
    stop.setContent(record);
    // The record is released before the comparison, so the stop must have taken copies of the
    // status and the watch list.
    v_free_stop(record);
    QCOMPARE(content(stop), QStringLiteral("status 2  bps 6 pids  thread 0 old  new  target ; "
                                           "watches 10,11,12 lang 0 sym 1 gpu 0"));
}

void TestStopResponse::setters()
{
    StopResponse stop;
    auto *position = new PositionResponse(QStringLiteral("a.c"), 1, QStringLiteral("f"));
    auto *status = new StatusResponse;
    stop.setContent(position, status, QList<int>{1, 2});
    QCOMPARE(stop.getPositionResponse(), position);
    QCOMPARE(stop.getStatusResponse(), status);
    QCOMPARE(stop.getDeletedWatches(), (QList<int>{1, 2}));
    // The null position removes the earlier one. The status passed is the one the stop already
    // holds and must survive being set again; the watches 1 and 2 also stay, as the list further
    // down shows.
    stop.setContent(nullptr, status, LanguageFortran);
    QVERIFY(!stop.getPositionResponse());
    QCOMPARE(stop.getStatusResponse(), status);
    QCOMPARE(stop.getLanguage(), LanguageFortran);
    stop.addDeletedWatch(3);
    stop.addDeletedWatches({4});
    QCOMPARE(stop.getDeletedWatches(), (QList<int>{1, 2, 3, 4}));
    // An answer held elsewhere too stays alive for its other holder.
    QExplicitlySharedDataPointer<StatusResponse> shared(new StatusResponse);
    stop.setContent(shared.data());
    // Dropping the status releases just the stop's hold on it. Reading the state afterwards would
    // touch freed memory if the stop had deleted it; 1 is the state a new status starts with.
    stop.setContent(static_cast<StatusResponse *>(nullptr));
    QCOMPARE(shared->getState(), 1);
}

// The guiless main creates a core application, so the tests run without a display. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStopResponse)
#include "tst_stopresponse.moc"
