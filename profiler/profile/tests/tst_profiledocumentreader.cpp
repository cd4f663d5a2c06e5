/*
 * Loads the same generated profile document in two ways, whole through one stream reader
 * (wholeRead) and cut across workers by ProfileDocumentReader (cutRead), and compares what the two
 * profiles give when written out again. Where the cut read has to give a document up, the tests
 * expect Outcome::Failed from it. Further tests go through ProfilerData's file loading, on the
 * calling thread and in the background, for progress, cancelling and error texts, and check
 * grouped writing and the CRC. The cancel callbacks take no arguments, so they are steered by
 * atomics at namespace scope, which a test must set before it starts a load.
 */
#include "common/portal/portal.h"
#include "common/tasks/progressobject.h"
#include "profiler/profile/gzip.h"
#include "profiler/profile/profiledocumentreader.h"
#include "profiler/profile/profilerdata.h"
#include "testing/fulldevice.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QtTest>

#include <zlib.h>

#include <atomic>
#include <memory>

namespace {

using ProfileDocumentReader::Outcome;

// Number of times countedCancel answers no before it answers yes; a negative value turns
// cancelling off. Atomic because the loader may ask from a worker while the test thread owns the
// setting.
std::atomic<int> cancelAfter {-1};
std::atomic<int> cancelAsked {0};
bool countedCancel()
{
    // With cancelAfter at 12, the calls numbered 1 to 12 return false, and the 13th and later ones
    // return true. While cancelAfter is negative the && stops early, so cancelAsked does not move.
    return cancelAfter >= 0 && ++cancelAsked > cancelAfter;
}

// Holds the load on its worker, before its first report, until the
// progress object is gone; never cancels.
std::atomic<bool> progressGone {false};
bool neverOnceProgressGone()
{
    // The test has to set progressGone once the load has been started, or the worker stays in this
    // loop for good. After that, further calls return at once.
    while (!progressGone)
        QThread::msleep(1);
    return false;
}

ProfileGenerator::Options options(int samples)
{
    ProfileGenerator::Options result = ProfileGenerator::realisticRun(samples, 20, 12);
    // Names beyond ASCII, one outside the basic plane.
    result.stacks.append(
        QStringLiteral("main@/src/main.c:12;Größe€@/src/ü.c:4;\U0001D11E@/src/n.c:9"));
    return result;
}

// Plain XML text, not packed. wholeRead tells the two forms apart by the leading "<?xml", so edits
// made to this text must leave its start alone.
QByteArray document(int samples)
{
    return ProfileGenerator::profile(options(samples))->toXml(ProfilerData::WriteAllRemarks);
}

// What adding the samples gathered from their trees, beside the document:
// files, lines asked for and flags.
QByteArray treeFacts(const ProfilerData &profile)
{
    QStringList files = profile.profileFileSet().values();
    // Sorted so that two profiles holding the same files give the same text whatever order the set
    // hands them out in. The line numbers below are sorted for the same reason; the map's keys
    // already come in order.
    files.sort();
    QByteArray facts = files.join(QLatin1Char(',')).toUtf8();
    facts += QStringLiteral("\nflags %1%2%3%4%5\n")
                 .arg(profile.hasLineMetrics())
                 .arg(profile.hasEnergyLineMetrics())
                 .arg(profile.hasPowerLineMetrics())
                 .arg(profile.hasOmpRegions())
                 .arg(profile.hasMultipleThreads())
                 .toUtf8();
    const QVariantMap lines = profile.sourceLinesTaskParameters(nullptr);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        QStringList values;
        for (const QVariant &value : it.value().toList())
            values << value.toString();
        values.sort();
        facts += (it.key() + QLatin1Char(' ') + values.join(QLatin1Char(',')) + QLatin1Char('\n'))
                     .toUtf8();
    }
    return facts;
}

// The profile the whole document gives with one reader, written again; null
// when that read fails.
QByteArray wholeRead(const QByteArray &file, QString *error = nullptr, QByteArray *facts = nullptr)
{
    const QByteArray text = file.startsWith("<?xml") ? file : gzip::ungzip(file);
    // Empty text stands for a member that could not be unpacked as well as for one without
    // content. In both cases the error string is left untouched, since only a failed parse fills
    // it.
    if (text.isEmpty())
        return QByteArray();
    ProfilerData profile;
    QXmlStreamReader reader(text);
    QString readError;
    if (!profile.readXml(reader, &readError, nullptr)) {
        if (error)
            *error = readError;
        return QByteArray();
    }
    if (facts)
        *facts = treeFacts(profile);
    return profile.toXml(ProfilerData::WriteAllRemarks);
}

// Writes the profile out again only when the outcome is Read, so an empty result means the cut
// read did not take the document. The facts are filled in either case and count only after a look
// at the outcome.
QByteArray cutRead(const QByteArray &file, int workers, Outcome *outcome,
                   QList<int> *percents = nullptr, QByteArray *facts = nullptr)
{
    ProfilerData profile;
    *outcome = ProfileDocumentReader::read(file, &profile, nullptr, workers,
                                           [percents](int percent, const QString &) {
                                               if (percents)
                                                   percents->append(percent);
                                           });
    if (facts)
        *facts = treeFacts(profile);
    return *outcome == Outcome::Read ? profile.toXml(ProfilerData::WriteAllRemarks) : QByteArray();
}

// The gzip format lets members follow one another. The second one holds a complete document of its
// own, and since XML allows a single root, running the two contents together would not be well
// formed.
QByteArray withSecondMember(const QByteArray &packed)
{
    return packed + gzip::gzip("<?xml version=\"1.0\"?><other/>");
}

// A gzip member ends in eight bytes, four of CRC and then four of length, so the sixth byte from
// the end lies inside the CRC. The XOR with a nonzero value is certain to change it. The array is
// taken by value, so the caller's bytes stay as they were.
QByteArray badCrc(QByteArray packed)
{
    packed[packed.size() - 6] = char(packed.at(packed.size() - 6) ^ 0x55);
    return packed;
}

// The trailer's length of the content one more than it is: zlib checks it
// only while it checks the content.
QByteArray badLength(QByteArray packed)
{
    const int at = packed.size() - 4;
    quint32 length = 0;
    // The length is stored with its lowest byte first, so it is gathered from the last byte down.
    // The bytes 2C 01 00 00 give 300, which goes back as 301, 2D 01 00 00. The uchar cast keeps
    // bytes from 80 up from spreading their sign over the higher bits.
    for (int i = 3; i >= 0; --i)
        length = length << 8 | uchar(packed.at(at + i));
    ++length;
    for (int i = 0; i < 4; ++i)
        packed[at + i] = char(length >> (8 * i));
    return packed;
}

// Returns a null string when the file can't be opened or is written short. The file is closed when
// the function returns, so its bytes are out before a caller loads it. The path is good only while
// the caller's QTemporaryDir lives, and a second call with the same directory replaces the file.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("run.lum"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A generated file large enough that createFromFile cuts it.
QByteArray largeFile()
{
    // Built on the first call and shared by the tests after it. Callers get their own QByteArray
    // value, so badCrc and badLength do not spoil it for others. The factor applies to the size of
    // the text before packing; largeFileLoadsAsTheWholeDocument checks that the packed size still
    // reaches the minimum.
    static const QByteArray packed = gzip::gzip(
        ProfileGenerator::largeDocument(options(6), ProfileDocumentReader::minimumPackedSize * 50));
    return packed;
}

} // namespace

// QtTest finds the tests through the private slots: a slot ending in _data builds the table for
// the test of the same name, which then runs once for each row. initTestCase runs once before them
// all, and cleanup after each row, passed or failed.
class TestProfileDocumentReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sameProfileAsTheWholeDocument_data();
    void sameProfileAsTheWholeDocument();
    void samplesAcrossPieces_data();
    void samplesAcrossPieces();
    void progressGrowsToTheEnd();
    void largeFileLoadsAsTheWholeDocument();
    void progressDeletedByItsReceiverIsLeftAlone();
    void largeFileFailuresKeepTheirWords_data();
    void largeFileFailuresKeepTheirWords();
    void cancelWhileSamplesArrive_data();
    void cancelWhileSamplesArrive();
    void loadOnAWorker();
    void loadOnAWorkerCancelled();
    void progressDeletedWhileLoading();
    void groupedWritingKeepsTheBytes_data();
    void groupedWritingKeepsTheBytes();
    void refusedBytesFailTheGroupedWriting();
    void contentCheckIsZlibs_data();
    void contentCheckIsZlibs();
};

// Installs a portal only when there is no source code reader yet. A check that fails here makes
// QtTest skip the tests.
void TestProfileDocumentReader::initTestCase()
{
    if (!Portal::getSourceCodeReaderInstance())
        QVERIFY(Portal::setLocalPortal(new InProcessPortal));
}

// Several tests arm the cancel counter or narrow the global thread pool. Undoing that here rather
// than at the end of each test means that a check that returns early can't carry its settings into
// the next row.
void TestProfileDocumentReader::cleanup()
{
    cancelAfter = -1;
    cancelAsked = 0;
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

void TestProfileDocumentReader::sameProfileAsTheWholeDocument_data()
{
    QTest::addColumn<QByteArray>("file");
    // Whether the cut read takes the document; when it does not, the whole
    // read is the one that counts.
    QTest::addColumn<bool>("cut");

    // The rows below edit this text by searching for exact spellings, such as numSamples="9". A
    // replace that finds nothing leaves the text unchanged, so a change in how profiles are
    // written, or in the count of 9, has to be followed here.
    const QByteArray plain = document(9);
    const QByteArray packed = gzip::gzip(plain);
    QTest::newRow("plain") << plain << true;
    QTest::newRow("packed") << packed << true;
    QTest::newRow("packed, a second member after it") << withSecondMember(packed) << true;
    QTest::newRow("no samples") << document(0) << true;
    QByteArray quoted = plain;
    // A bare '>' and an apostrophe are both legal inside double quotes, so the end of a tag can't
    // be found by looking for the next '>'.
    quoted.replace("function=\"MPI_Recv\"", "function=\"a>b'c\"");
    QTest::newRow("'>' in a quoted value") << quoted << true;
    QByteArray notes = plain;
    // Inside CDATA and comments these are mere text. Taken for tags, they would start the samples
    // too early.
    notes.replace("<notes>", "<notes><![CDATA[<allsamples><sample>]]><!-- <sample> -->");
    QTest::newRow("tags in notes") << notes << true;
    QByteArray second = plain;
    second.replace("<files", "<allsamples/><files");
    QTest::newRow("an empty second allsamples") << second << true;
    QByteArray references = plain;
    // Once resolved, the name reads MPI_Recv<A&B>: the hexadecimal 41 is A and the decimal 66 is
    // B. Both readers must resolve named and numeric references alike.
    references.replace("function=\"MPI_Recv\"", "function=\"MPI_Recv&lt;&#x41;&amp;&#66;&gt;\"");
    QTest::newRow("references in the samples") << references << true;
    // A sample the byte reader leaves to the stream reader.
    QByteArray inside = plain;
    inside.replace("</node>", "<!-- in --></node>");
    QTest::newRow("a comment inside the samples") << inside << true;
    QByteArray cdata = plain;
    // A search for the bytes of the end tag would close the sample inside the CDATA section. The
    // instruction in the next row sets the same trap.
    cdata.replace("</node>", "<![CDATA[</sample>]]></node>");
    QTest::newRow("CDATA holding a sample end tag") << cdata << true;
    QByteArray instruction = plain;
    instruction.replace("</node>", "<?pi </sample>?></node>");
    QTest::newRow("an instruction holding a sample end tag") << instruction << true;
    QByteArray spaced = plain;
    // XML allows blanks between the name of an end tag and its '>', so a match on the nine bytes
    // "</sample>" misses this one.
    spaced.replace("</sample>", "</sample \n\t>");
    QTest::newRow("blanks in the sample end tag") << spaced << true;
    QByteArray longer = plain;
    // Comparing only the first letters of a name would count these as samples; the character after
    // the name has to be looked at too.
    longer.replace("</node>", "<samples/><sampler></sampler></node>");
    QTest::newRow("names that begin as sample") << longer << true;
    QByteArray nested = plain;
    // Here the first end tag closes the inner sample, so the outer one is found only by keeping
    // count of the depth.
    nested.replace("</node>", "<sample></sample></node>");
    QTest::newRow("a sample inside a sample") << nested << true;

    // Read whole, because the pieces could read otherwise.
    QByteArray comment = plain;
    comment.replace("</sample>", "</sample><!-- between -->");
    QTest::newRow("a comment among the samples") << comment << false;
    QByteArray latin = plain;
    // Only the declaration changes; the bytes stay UTF-8. Under the declared encoding the two
    // bytes C3 B6 of "ö" are two characters, so the names depend on the encoding being honoured.
    latin.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    QTest::newRow("another encoding") << latin << false;
    QByteArray subset = plain;
    // An internal subset can declare entities, which gives references later in the document a
    // meaning that a piece read by itself does not know.
    subset.replace("\"profile.dtd\">", "\"profile.dtd\" [<!ENTITY x \"y\">]>");
    QTest::newRow("an internal subset") << subset << false;
    QByteArray prefixed = plain;
    prefixed.replace("<allsamples>", "<x:allsamples xmlns:x=\"urn:x\">");
    prefixed.replace("</allsamples>", "</x:allsamples>");
    QTest::newRow("a prefixed allsamples") << prefixed << false;
    QByteArray other = plain;
    other.replace("</sample>", "</sample><odd/>");
    QTest::newRow("another element among the samples") << other << false;

    // Failures, which the whole read reports.
    QTest::newRow("bad CRC") << badCrc(packed) << false;
    QTest::newRow("bad length") << badLength(packed) << false;
    // Nine bytes are the eight of the trailer and the last one of the compressed data, so the
    // member breaks off before its content is complete.
    QTest::newRow("truncated member") << packed.left(packed.size() - 9) << false;
    // Keeps "</sa" of the first sample's end tag, so the text stops in the middle of a tag.
    QTest::newRow("cut in the samples")
        << gzip::gzip(plain.left(plain.indexOf("</sample>") + 4)) << false;
    // The end tag is 13 bytes long, so 7 bytes after it are kept. The samples are all there, yet
    // the document is not complete and must not count as read.
    QTest::newRow("cut after the samples")
        << gzip::gzip(plain.left(plain.indexOf("</allsamples>") + 20)) << false;
    QByteArray count = plain;
    // The document still holds nine samples while it announces ten.
    count.replace("numSamples=\"9\"", "numSamples=\"10\"");
    QTest::newRow("one sample missing") << count << false;
    QByteArray broken = plain;
    broken.replace("</node>", "</nod>");
    QTest::newRow("mismatched tag in a sample") << gzip::gzip(broken) << false;
    QTest::newRow("empty member") << gzip::gzip(QByteArray()) << false;
}

// For rows marked as not cut, only the refusal of the cut read is checked, since the whole read
// may succeed (a comment among the samples) or fail (a bad CRC). For the others the whole read
// must succeed first, or two empty results would compare as equal.
void TestProfileDocumentReader::sameProfileAsTheWholeDocument()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, cut);
    QByteArray wholeFacts;
    const QByteArray whole = wholeRead(file, nullptr, &wholeFacts);
    for (const int workers : {1, 3}) {
        Outcome outcome = Outcome::Failed;
        QByteArray facts;
        const QByteArray read = cutRead(file, workers, &outcome, nullptr, &facts);
        if (cut) {
            QVERIFY(!whole.isEmpty());
            QCOMPARE(outcome, Outcome::Read);
            QCOMPARE(read, whole);
            // The traits the workers gathered, read fast or given up on.
            QCOMPARE(facts, wholeFacts);
        } else {
            QCOMPARE(outcome, Outcome::Failed);
        }
    }
}

void TestProfileDocumentReader::samplesAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("cut");

    // Several pieces of the reader's, so that most pieces end inside a
    // sample and in every kind of place the rows make.
    static const QByteArray plain = ProfileGenerator::largeDocument(options(4), 3 << 20);
    QTest::newRow("as written") << plain << true;
    QTest::newRow("packed") << gzip::gzip(plain) << true;
    // Many more inflated pieces than the few a document this size may keep
    // in flight: each is filled again while later jobs still read others.
    QTest::newRow("packed, the pieces filled again many times")
        << gzip::gzip(ProfileGenerator::largeDocument(options(4), 12 << 20)) << true;
    QByteArray comments = plain;
    comments.replace("</node>", "<!-- in --></node>");
    QTest::newRow("a comment in every node") << comments << true;
    QByteArray late = plain;
    // The comment comes after everything else in the sample, so a reader that gives the sample up
    // there has already been through the rest of it. What it gathered on the way must not show up
    // as a difference in the facts.
    late.replace("</sample>", "<node><!-- late --></node></sample>");
    QTest::newRow("a comment at the end of every sample") << late << true;
    QByteArray spaced = plain;
    // The long run of blanks makes it likely that a piece ends inside an end tag.
    spaced.replace("</sample>", "</sample                                        \n\t>");
    QTest::newRow("blanks in every sample end tag") << spaced << true;
    QByteArray nested = plain;
    nested.replace("</node>", "<sample></sample></node>");
    QTest::newRow("a sample in every node") << nested << true;
    QByteArray single = plain;
    // Swaps the quotes in the whole text, the XML declaration included. This works only while no
    // generated value contains an apostrophe, which would then end its value early.
    single.replace('"', '\'');
    QTest::newRow("single quotes") << single << true;
    // Tags and values longer than a piece.
    QByteArray huge = plain;
    // The search starts a third of the way in, so the long value falls well behind the first
    // pieces. Adding 10, the length of function=", leads to the first character of the value.
    const int at = huge.indexOf("function=\"", huge.size() / 3) + 10;
    huge.insert(at, QByteArray(700 << 10, 'h'));
    QTest::newRow("a value longer than two pieces") << huge << true;
    // The first job's room grown for it, then handed to the later jobs.
    QByteArray early = plain;
    early.insert(early.indexOf("function=\"") + 10, QByteArray(300 << 10, 'e'));
    QTest::newRow("a long value in the first sample") << early << true;
    QByteArray text = plain;
    const int end = text.indexOf("</sample>", text.size() / 2);
    // Blanks between elements carry no data, so the profile must come out as without them, though
    // some pieces hold neither the start nor the end of a tag.
    text.insert(end, QByteArray(600 << 10, ' '));
    QTest::newRow("blanks longer than two pieces") << text << true;

    // Many batches of jobs: one job late in the document read by the stream
    // reader, or failing, after the batches before it were taken.
    QVERIFY(plain.lastIndexOf("</node>") < plain.indexOf("</allsamples>"));
    QByteArray lateComment = plain;
    lateComment.insert(lateComment.lastIndexOf("</node>"), "<!-- late -->");
    QTest::newRow("a comment in the last sample only") << lateComment << true;
    QByteArray lateBroken = plain;
    // Replaces just the 7 bytes of this one "</node>", where the row named "mismatched tags"
    // changes them all.
    lateBroken.replace(lateBroken.lastIndexOf("</node>"), 7, "</nod>");
    QTest::newRow("a mismatched tag in the last sample only") << lateBroken << false;

    QByteArray broken = plain;
    broken.replace("</node>", "</nod>");
    QTest::newRow("mismatched tags") << broken << false;
    QByteArray unopened = plain;
    // The added end tag closes a node that the sample never opened, so the depth would fall below
    // that of the sample itself.
    unopened.replace("</sample>", "</node></sample>");
    QTest::newRow("an end tag of more than was opened") << unopened << false;
    QTest::newRow("cut in a sample") << plain.left(plain.size() / 2) << false;
}

void TestProfileDocumentReader::samplesAcrossPieces()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, cut);
    QByteArray wholeFacts;
    const QByteArray whole = wholeRead(file, nullptr, &wholeFacts);
    // Ties the row's flag to the whole read: in this table a document is refused by both readers
    // or by neither, unlike in sameProfileAsTheWholeDocument.
    QCOMPARE(whole.isEmpty(), !cut);
    for (const int workers : {1, 3}) {
        Outcome outcome = Outcome::Failed;
        QByteArray facts;
        const QByteArray read = cutRead(file, workers, &outcome, nullptr, &facts);
        if (cut) {
            QCOMPARE(outcome, Outcome::Read);
            QCOMPARE(read, whole);
            QCOMPARE(facts, wholeFacts);
        } else {
            QCOMPARE(outcome, Outcome::Failed);
        }
    }
}

void TestProfileDocumentReader::progressGrowsToTheEnd()
{
    const QByteArray packed = gzip::gzip(document(30));
    Outcome outcome = Outcome::Failed;
    QList<int> percents;
    QVERIFY(!cutRead(packed, 2, &outcome, &percents).isEmpty());
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    // Strictly greater, so a percentage reported twice fails as well as one that falls.
    for (int i = 1; i < percents.size(); ++i)
        QVERIFY(percents.at(i) > percents.at(i - 1));
}

void TestProfileDocumentReader::largeFileLoadsAsTheWholeDocument()
{
    QTemporaryDir dir;
    const QByteArray file = largeFile();
    // Guards the rest of the test: with a file below the minimum, the comparison could pass
    // without the document ever being cut.
    QVERIFY(file.size() >= ProfileDocumentReader::minimumPackedSize);
    const QString path = writeFile(dir, file);
    ProgressObject progress(QStringLiteral("load"), QString());
    QSignalSpy console(&progress, &ProgressObject::newConsoleText);
    std::unique_ptr<ProfilerData> profile(ProfilerData::createFromFile(path, &progress, nullptr));
    QVERIFY2(profile, qPrintable(progress.abortReason()));
    QVERIFY(progress.isFinished());
    QCOMPARE(progress.progress(), 100);
    QCOMPARE(profile->sourceLumFile(), path);
    QCOMPARE(profile->toXml(ProfilerData::WriteAllRemarks), wholeRead(file));
    // The file line, then the run summary once.
    QCOMPARE(console.count(), 2);
    QCOMPARE(console.at(1).at(0).toString(), profile->metadataSummary());
}

// A receiver of the load's first report may let in the events that
// delete the progress object (a load page closed meanwhile): the rest of
// that report goes nowhere.
void TestProfileDocumentReader::progressDeletedByItsReceiverIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, largeFile());
    auto *progress = new ProgressObject(QStringLiteral("load"), QString());
    QPointer<ProgressObject> guard(progress);
    // Sender and receiver share a thread, so the slot runs directly and the object is gone before
    // the signal's emission returns. From then on only the QPointer may be asked about it, and
    // nothing else here may delete it.
    connect(progress, &ProgressObject::running, progress, [progress] { delete progress; });
    std::unique_ptr<ProfilerData> profile(ProfilerData::createFromFile(path, progress, nullptr));
    QVERIFY(!guard);
    QVERIFY(profile);
}

void TestProfileDocumentReader::largeFileFailuresKeepTheirWords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QByteArray text = gzip::ungzip(largeFile());
    QTest::newRow("bad CRC") << badCrc(largeFile())
                             << QStringLiteral("An error occurred uncompressing the data in: %1");
    QTest::newRow("bad length") << badLength(largeFile())
                                << QStringLiteral("An error occurred uncompressing the data in: %1");
    QTest::newRow("truncated member")
        << largeFile().left(largeFile().size() / 2)
        << QStringLiteral("An error occurred uncompressing the data in: %1");
    const QByteArray cut = text.left(text.size() / 2);
    QString error;
    // The expected words come from the whole read of the same half document, not from a fixed
    // text, so the row follows the parser's wording. The "%1" put before them becomes the path in
    // the test.
    QVERIFY(wholeRead(cut, &error).isEmpty());
    QTest::newRow("cut document") << gzip::gzip(cut) << QStringLiteral("%1: ") + error;
}

void TestProfileDocumentReader::largeFileFailuresKeepTheirWords()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = writeFile(dir, file);
    ProgressObject progress(QStringLiteral("load"), QString());
    QVERIFY(!ProfilerData::createFromFile(path, &progress, nullptr));
    // A load that fails ends as aborted with a reason, while a load the user stops ends as
    // cancelled without being aborted; the cancel tests check the other side.
    QVERIFY(progress.isAborted());
    QCOMPARE(progress.abortReason(), message.arg(path));
}

void TestProfileDocumentReader::cancelWhileSamplesArrive_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker") << 1;
    QTest::newRow("four workers") << 4;
}

void TestProfileDocumentReader::cancelWhileSamplesArrive()
{
    QFETCH(int, workers);
    // Set before the load starts, so that the load finds the pool at this size. cleanup puts the
    // usual number back.
    QThreadPool::globalInstance()->setMaxThreadCount(workers);
    QTemporaryDir dir;
    const QString path = writeFile(dir, largeFile());
    // Asked before the read, after the bytes, then among the samples.
    cancelAfter = 12;
    ProgressObject progress(QStringLiteral("load"), QString());
    QVERIFY(!ProfilerData::createFromFile(path, &progress, &countedCancel));
    QVERIFY(progress.isCancelled());
    QVERIFY(!progress.isAborted());
}

void TestProfileDocumentReader::loadOnAWorker()
{
    QTemporaryDir dir;
    const QByteArray file = largeFile();
    const QString path = writeFile(dir, file);
    ProgressObject progress(QStringLiteral("load"), QString());
    QSignalSpy percents(&progress, &ProgressObject::progressChanged);
    // Serves both as the context object handed to the load and as the loop in which the test waits
    // for the callback.
    QEventLoop loop;
    std::unique_ptr<ProfilerData> profile;
    bool done = false;
    ProfilerData::createFromFileInBackground(path, &progress, nullptr, &loop,
                                             [&](ProfilerData *loaded) {
                                                 QCOMPARE(QThread::currentThread(), thread());
                                                 profile.reset(loaded);
                                                 done = true;
                                                 loop.quit();
                                             });
    // A quit() that comes before exec() has no effect, so if the callback had already run,
    // entering the loop would wait for a call that is never made again.
    if (!done)
        loop.exec();
    QVERIFY2(profile, qPrintable(progress.abortReason()));
    // A QObject belongs to the thread it was made in until it is moved, and its events are handled
    // there, so a profile built on a worker has to be handed over to the thread that will use it.
    QCOMPARE(profile->thread(), thread());
    // Every report arrived, queued, before the profile.
    QVERIFY(progress.isFinished());
    QVERIFY(!percents.isEmpty());
    QCOMPARE(progress.progress(), 100);
    QCOMPARE(profile->toXml(ProfilerData::WriteAllRemarks), wholeRead(file));
}

void TestProfileDocumentReader::loadOnAWorkerCancelled()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, largeFile());
    cancelAfter = 12;
    ProgressObject progress(QStringLiteral("load"), QString());
    QEventLoop loop;
    bool done = false;
    // A marker that is not null and is never dereferenced. The final check on a null profile thus
    // shows that the callback really delivered null, rather than that the variable was never
    // written.
    ProfilerData *profile = reinterpret_cast<ProfilerData *>(1);
    ProfilerData::createFromFileInBackground(path, &progress, &countedCancel, &loop,
                                             [&](ProfilerData *loaded) {
                                                 profile = loaded;
                                                 done = true;
                                                 loop.quit();
                                             });
    if (!done)
        loop.exec();
    QVERIFY(!profile);
    QVERIFY(progress.isCancelled());
    QVERIFY(!progress.isAborted());
}

void TestProfileDocumentReader::progressDeletedWhileLoading()
{
    QTemporaryDir dir;
    const QByteArray file = largeFile();
    const QString path = writeFile(dir, file);
    auto progress = std::make_unique<ProgressObject>(QStringLiteral("load"), QString());
    // Reset before the load starts, because the worker may ask the cancel callback at once;
    // cleanup does not touch this flag.
    progressGone = false;
    std::unique_ptr<ProfilerData> profile;
    bool done = false;
    // The test object is the context rather than the progress object, which is destroyed while the
    // load is still running and must not take the callback with it.
    ProfilerData::createFromFileInBackground(path, progress.get(), &neverOnceProgressGone, this,
                                             [&](ProfilerData *loaded) {
                                                 profile.reset(loaded);
                                                 done = true;
                                             });
    // The window that showed the progress closes at once; the load goes on
    // and its reports go nowhere.
    progress.reset();
    // Only after the object is destroyed. Raised earlier, the flag would free the worker while the
    // progress object still existed, and the reports to a deleted one would go untested.
    progressGone = true;
    // Keeps handling events while it waits, which lets a callback queued to this thread run.
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    QVERIFY(profile);
    QCOMPARE(profile->toXml(ProfilerData::WriteAllRemarks), wholeRead(file));
}

void TestProfileDocumentReader::groupedWritingKeepsTheBytes_data()
{
    QTest::addColumn<int>("samples");
    for (const int samples : {1, 2, 8, 9, 17, 64})
        QTest::newRow(qPrintable(QString::number(samples))) << samples;
}

void TestProfileDocumentReader::groupedWritingKeepsTheBytes()
{
    QFETCH(int, samples);
    auto profile = ProfileGenerator::profile(options(samples));
    // One writer on the device, sample by sample, as the reference.
    QByteArray reference;
    {
        QBuffer buffer(&reference);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter writer(&buffer);
        writer.setAutoFormatting(true);
        writer.writeStartElement(QStringLiteral("allsamples"));
        for (const QVariant &sample : profile->samplesAsVariantList())
            sample.value<Sample>().writeXml(writer);
        writer.writeEndElement();
    }
    for (const int workers : {1, 4}) {
        QThreadPool::globalInstance()->setMaxThreadCount(workers);
        const QByteArray written = profile->toXml(ProfilerData::WriteAllRemarks);
        QVERIFY(!written.isEmpty());
        // The samples element, indented one level deeper in the document.
        const int from = written.indexOf("<allsamples>");
        const int to = written.indexOf("</allsamples>") + 13;
        QByteArray inside = written.mid(from, to - from);
        // Takes four blanks, one level of indentation, off each line: a line that begins with
        // eight in the document begins with four here, as it does in the reference, where
        // allsamples is the outermost element.
        inside.replace("\n    ", "\n");
        // Cutting the reference at its first '<' drops any line break the writer put before its
        // first element; the other side starts at a tag already.
        QCOMPARE(inside, reference.mid(reference.indexOf('<')));
        // A round trip: the document read back and written again must give the same bytes.
        QCOMPARE(wholeRead(written), written);
    }
}

void TestProfileDocumentReader::refusedBytesFailTheGroupedWriting()
{
    auto profile = ProfileGenerator::profile(options(40));
    const QByteArray full = profile->toXml(ProfilerData::WriteAllRemarks);
    // With four threads, groups may still be in work when the device refuses one, and the refusal
    // must reach the return value all the same.
    QThreadPool::globalInstance()->setMaxThreadCount(4);
    // Room for the first samples only: the device refuses a later group.
    FullDevice device(full.size() / 2);
    device.open(QIODevice::WriteOnly);
    QVERIFY(!profile->writeXml(&device, ProfilerData::WriteAllRemarks));
}

// The loader checks the inflated bytes with its own CRC; it must be zlib's
// for every length and alignment, whole or in pieces.
void TestProfileDocumentReader::contentCheckIsZlibs_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pieces");

    QTest::newRow("nothing") << 0 << 0 << 1;
    QTest::newRow("one byte") << 0 << 1 << 1;
    QTest::newRow("below the folded length") << 3 << 63 << 1;
    QTest::newRow("the least folded length") << 0 << 64 << 1;
    QTest::newRow("folded with a tail") << 1 << 65 << 1;
    QTest::newRow("folded with a tail of 15") << 5 << 79 << 1;
    // The sum binds tighter than the stream operator, so the size is 121: one block of 64, three
    // runs of 16 and a tail of 9.
    QTest::newRow("folded lanes with a single fold") << 7 << 64 + 48 + 9 << 1;
    QTest::newRow("two folded blocks") << 0 << 128 << 1;
    QTest::newRow("odd length, misaligned") << 13 << 100003 << 1;
    QTest::newRow("a megabyte and more in one") << 0 << (1 << 20) + 7 << 1;
    QTest::newRow("a megabyte and more in pieces") << 2 << (1 << 20) + 7 << 7;
    QTest::newRow("short pieces") << 1 << 1000 << 33;
}

void TestProfileDocumentReader::contentCheckIsZlibs()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(int, pieces);
    QByteArray bytes(offset + size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &c : bytes) {
        // A fixed start and unsigned arithmetic that wraps at 32 bits give the same bytes on every
        // run, so a failure can be repeated. The shift takes bits 23 to 30, because the low bits
        // of such a generator repeat after a short cycle.
        state = state * 1103515245u + 12345u;
        c = char(state >> 23);
    }
    const auto *data = reinterpret_cast<const Bytef *>(bytes.constData() + offset);
    const quint32 expected = quint32(crc32(crc32(0L, Z_NULL, 0), data, uInt(size)));
    quint32 crc = 0;
    int done = 0;
    for (int i = 0; i < pieces; ++i) {
        // The last piece takes what the division leaves over. With 1000 bytes in 33 pieces, 32
        // steps of 30 make 960 and the last one covers 40.
        const int step = i + 1 == pieces ? size - done : size / pieces;
        crc = ProfileDocumentReader::gzipCrc32(crc, bytes.constData() + offset + done, step);
        done += step;
    }
    QCOMPARE(crc, expected);
}

// Makes a QCoreApplication, enough for the event loops and queued calls used here, with no need of
// a display. The moc output is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestProfileDocumentReader)

#include "tst_profiledocumentreader.moc"
