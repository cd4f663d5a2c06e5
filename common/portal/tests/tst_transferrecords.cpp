/*
 * Checks the records that portals exchange: file and directory details, portal information and the
 * result of a program search. A record is built from the local system, turned into a ClientMessage
 * or written to a QDataStream, rebuilt from that and compared with the original. Directory
 * listings are also compared entry by entry with what a separate QFileInfo gives, since the
 * listing gets some values by a shorter way. The helpers at the top make files and carry records
 * through a stream.
 */
#include "common/portal/clientmessage.h"
#include "common/portal/portalinfo.h"
#include "common/portal/remotedirectoryinfo.h"
#include "common/portal/remotefileinfo.h"
#include "common/portal/remotepathchecker.h"

#include "common/utils/pathchecker.h"
#include "common/utils/syscalls.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Creates the file or empties an existing one. QVERIFY returns without a value, so the helper must
// be void; on failure it leaves only the helper, and the caller goes on in a test already marked
// as failed.
void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A portal info as another host's portal sends it, naming its system.
PortalInfo received(const QString &unixName)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream carries no field names, so the five strings must stand in the order in which
        // PortalInfo reads them, with the system name fourth.
        out << QStringLiteral("build") << QStringLiteral("/c") << QStringLiteral("/h") << unixName
            << QStringLiteral("1.0");
    }
    QDataStream in(bytes);
    PortalInfo info;
    in >> info;
    return info;
}

// Writes a value and reads it back into a default-constructed one, so T needs a default
// constructor and both stream operators.
template<typename T>
T throughStream(const T &value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
    }
    QDataStream in(bytes);
    T back;
    in >> back;
    return back;
}

} // namespace

class TestTransferRecords : public QObject
{
    Q_OBJECT

private slots:
    void fileInfoOfEmptyPathHasNoAbsolutePath()
    {
        // The braces matter: with parentheses this would be parsed as the declaration of a
        // function.
        const RemoteFileInfo info {QFileInfo(QString())};
        QVERIFY(info.path.isEmpty());
        QVERIFY(info.absolutePath.isNull());
        const RemoteFileInfo other {QFileInfo(QStringLiteral("/tmp"))};
        // The absolute path is that of the containing directory, so "/tmp" gives "/".
        QCOMPARE(other.absolutePath, QStringLiteral("/"));
        QVERIFY(RemoteFileInfo().isNull());
        QVERIFY(!other.isNull());
    }

    void fileInfoSurvivesItsMessage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        touch(path, "hello");
        RemoteFileInfo info {QFileInfo(path)};
        QVERIFY(info.exists && info.isFile && info.lastModified.isValid());
        // The value is 21474836480, whose lower 32 bits are all zero: cut down to an int anywhere
        // on the way, it would come back as 0.
        info.size = qint64(5) << 32; // above 4 GiB
        const ClientMessage message = info.toMessage();
        // The type is checked as well as the value, because it is part of the encoded message that
        // the other side reads.
        QCOMPARE(message.value(QStringLiteral("size")).userType(), int(QMetaType::LongLong));
        QCOMPARE(message.value(QStringLiteral("permissions")).userType(), int(QMetaType::LongLong));
        const RemoteFileInfo back(message);
        QCOMPARE(back, info);
        // Compared separately, so the test does not depend on which fields the equality above
        // takes into account.
        QCOMPARE(back.permissions, info.permissions);
        QCOMPARE(back.size, qint64(5) << 32);
        // Also across an encoded message.
        QCOMPARE(RemoteFileInfo(ClientMessage::decode(message.encode())), info);
    }

    void missingKeysGiveEmptyValues()
    {
        const RemoteFileInfo info {ClientMessage()};
        QVERIFY(info.isNull());
        QVERIFY(!info.exists);
        QVERIFY(!info.lastModified.isValid());
        // A record made from an empty message has to read like a default one: no date, no size and
        // not existing.
        QCOMPARE(info.size, qint64(0));
    }

    void directoryListingOrder()
    {
        QTemporaryDir dir;
        // The files are created in an order other than the expected one, so the listing cannot
        // pass by keeping the order of creation. Hidden files and the two dot entries belong to
        // it.
        touch(dir.filePath(QStringLiteral("b")));
        touch(dir.filePath(QStringLiteral("A")));
        touch(dir.filePath(QStringLiteral(".hidden")));
        const RemoteDirectoryInfo info {QFileInfo(dir.path())};
        QStringList names;
        for (const RemoteFileInfo &entry : info.contents)
            names.append(entry.fileName);
        QCOMPARE(names, (QStringList {QStringLiteral("."), QStringLiteral(".."),
                                      QStringLiteral(".hidden"), QStringLiteral("A"),
                                      QStringLiteral("b")}));
        QVERIFY(info.isDir);
    }

    // Entries take their canonical paths from the directory's; they must be
    // what each entry's own resolution gives, also through a linked path.
    void listingCanonicalPaths()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real/sub")));
        touch(dir.filePath(QStringLiteral("real/file")));
        touch(dir.filePath(QStringLiteral("other")));
        // This link leads out of the listed directory, so its canonical path cannot be had by
        // joining the directory's path and the entry's name.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("other")), dir.filePath(QStringLiteral("real/link"))));
        // The listing goes through this link, while the canonical paths must name the real
        // directory.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("alias"))));
        const RemoteDirectoryInfo info {QFileInfo(dir.filePath(QStringLiteral("alias")))};
        // The two dot entries, the subdirectory, the file and the link.
        QCOMPARE(info.contents.size(), 5);
        for (const RemoteFileInfo &entry : info.contents) {
            // The parent of the temporary directory is shared with other
            // programs, which change its times at any moment.
            if (entry.fileName == QLatin1String(".."))
                continue;
            const RemoteFileInfo own {QFileInfo(entry.filePath)};
            QCOMPARE(entry, own);
        }
    }

    // A listing reads the entries' times in its own way; they must be the
    // times each entry's QFileInfo gives, to the millisecond and at the
    // edges of the rounding (no time at all is no date).
    void listingTimesAsEachEntryHasThem_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("nanoseconds");
        // Minus one second with no nanoseconds is a marker: the test then leaves the times as the
        // system set them on creation.
        QTest::newRow("now") << qint64(-1) << 0L;
        QTest::newRow("epoch") << qint64(0) << 0L;
        // Nanoseconds are cut to whole milliseconds, so 999999 gives 0, the same as the epoch
        // itself, and the next row is the first to give 1.
        QTest::newRow("under a millisecond") << qint64(0) << 999999L;
        QTest::newRow("one millisecond") << qint64(0) << 1000000L;
        // Rounding up here would carry into the next second.
        QTest::newRow("just before a second") << qint64(1700000000) << 999999999L;
        // Nanoseconds count forward even when the seconds are negative: -2 s plus 0.5 s is 1.5 s
        // before the epoch, or -1500 ms.
        QTest::newRow("before the epoch") << qint64(-2) << 500000000L;
        // These seconds no longer fit a signed 32-bit number, whose limit is 2147483647.
        QTest::newRow("after 2038") << qint64(4102444800LL) << 123456789L;
    }

    void listingTimesAsEachEntryHasThem()
    {
        QFETCH(qint64, seconds);
        QFETCH(long, nanoseconds);
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("set")));
        touch(dir.filePath(QStringLiteral("same")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // The link leads to the file whose times are changed below, so its entry shows whether the
        // listing follows links for times as QFileInfo does.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("set")), dir.filePath(QStringLiteral("link"))));
        if (seconds >= 0 || nanoseconds > 0) {
            // The first element is the access time and the second the modification time; both get
            // the same value.
            const struct timespec times[2] = {{time_t(seconds), nanoseconds},
                                              {time_t(seconds), nanoseconds}};
            // One file and one directory are changed, while "same" keeps its fresh times for
            // contrast.
            for (const char *name : {"set", "sub"}) {
                QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(QLatin1String(name))).constData(),
                                  times, 0) == 0);
            }
        }
        const RemoteDirectoryInfo info {QFileInfo(dir.path())};
        // The two dot entries, two files, the subdirectory and the link.
        QCOMPARE(info.contents.size(), 6);
        for (const RemoteFileInfo &entry : info.contents) {
            // The parent of the temporary directory is shared with other
            // programs, which change its times at any moment.
            if (entry.fileName == QLatin1String(".."))
                continue;
            const RemoteFileInfo own {QFileInfo(entry.filePath)};
            QCOMPARE(entry.lastModified, own.lastModified);
            // Two QDateTime values are equal when they name the same instant, even if one is in
            // UTC and the other in local time, so the time specification needs its own check.
            QCOMPARE(entry.lastModified.timeSpec(), own.lastModified.timeSpec());
            QCOMPARE(entry.lastAccessed, own.lastAccessed);
            QCOMPARE(entry.created, own.created);
            QCOMPARE(entry.metadataChangeTime, own.metadataChangeTime);
            QCOMPARE(entry, own);
            // The same bytes on the wire.
            QCOMPARE(entry.toMessage().encode(), own.toMessage().encode());
        }
        // Applies to the rows "epoch" and "under a millisecond": both come to 0 ms, which is taken
        // as no date. The row with 1000000 ns comes to 1 ms and is left out.
        if (seconds == 0 && nanoseconds < 1000000)
            QVERIFY(!info.find(QStringLiteral("set")).lastModified.isValid());
    }

    void elevenEntriesKeepTheirOrder()
    {
        QTemporaryDir dir;
        // Nine files and the two dot entries make eleven, the smallest count with both 9 and 10 as
        // indexes.
        for (int i = 0; i < 9; ++i)
            touch(dir.filePath(QStringLiteral("f%1").arg(i)));
        const RemoteDirectoryInfo info {QFileInfo(dir.path())};
        QCOMPARE(info.contents.size(), 11);
        const ClientMessage message = info.toMessage();
        const QVariantMap contents = message.value(QStringLiteral("contents")).toMap();
        QCOMPARE(contents.size(), 11);
        // The message keeps entries under their index as text, and a QVariantMap sorts "10"
        // between "1" and "2". Reading back must therefore go by number, or the comparison below
        // finds the entries in the wrong order.
        QVERIFY(contents.contains(QStringLiteral("10")));
        const RemoteDirectoryInfo back(message);
        QCOMPARE(back, info);
        QCOMPARE(throughStream(info), info);
    }

    void directoryOfAFileHasNoEntries()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plain"));
        touch(path);
        // A plain file and a missing path both give an empty list, so a caller cannot tell them
        // apart by the entries alone.
        QVERIFY(RemoteDirectoryInfo(QFileInfo(path)).contents.isEmpty());
        QVERIFY(RemoteDirectoryInfo(QFileInfo(dir.filePath(QStringLiteral("none")))).contents.isEmpty());
    }

    void filterAndFind()
    {
        RemoteDirectoryInfo info;
        for (const char *name : {"a.so", "b.so.1", "c.SO", "d.", "a.so"}) {
            RemoteFileInfo entry;
            entry.fileName = QLatin1String(name);
            entry.absoluteFilePath = QLatin1String("/x/") + QLatin1String(name);
            // The size serves as a position mark, so the two entries named a.so can be told apart:
            // the first has 0, the last 4.
            entry.size = info.contents.size();
            info.contents.append(entry);
        }
        // Only the part after the last dot counts, and case matters: "b.so.1" ends in "1" and
        // "c.SO" differs in case, which leaves the two a.so entries.
        const QList<RemoteFileInfo> so = info.filterByExt(QStringLiteral("so"));
        QCOMPARE(RemoteFileInfo::toAbsoluteFilePaths(so),
                 (QStringList {QStringLiteral("/x/a.so"), QStringLiteral("/x/a.so")}));
        // An empty extension matches only "d.", which has nothing after its dot.
        QCOMPARE(info.filterByExt(QString()).size(), 1);
        // Of several entries with the same name the first is returned, hence size 0 and not 4.
        QCOMPARE(info.find(QStringLiteral("a.so")).size, qint64(0));
        QVERIFY(info.find(QStringLiteral("zz")).isNull());
    }

    // The local host's system name is looked up when first asked for, and
    // reads, streams and compares as the name filled in at once did.
    void portalInfoUnixName_data()
    {
        QTest::addColumn<PortalInfo>("info");
        QTest::addColumn<QString>("unixName");

        PortalInfo local;
        local.init();
        QTest::newRow("local") << local << sc_uname();
        // Writing to the stream has to look the name up if nobody has asked for it yet; otherwise
        // the receiver would get an empty one.
        QTest::newRow("local, streamed") << throughStream(local) << sc_uname();
        QTest::newRow("empty") << PortalInfo() << QString();
        QTest::newRow("empty, streamed") << throughStream(PortalInfo()) << QString();
        // A name that came from elsewhere must be kept and not replaced by the local lookup.
        // QtTest stores the plain literal as a QString, which fits the column.
        QTest::newRow("another host's") << received(QStringLiteral("Plan 9")) << "Plan 9";
        QTest::newRow("another host's, streamed")
            << throughStream(received(QStringLiteral("Plan 9"))) << "Plan 9";
    }

    void portalInfoUnixName()
    {
        QFETCH(PortalInfo, info);
        QFETCH(QString, unixName);

        QCOMPARE(info.unixName(), unixName);
        // QString treats null and empty as equal, so the line above cannot tell them apart.
        QCOMPARE(info.unixName().isNull(), unixName.isNull());
        QCOMPARE(throughStream(info).unixName(), unixName);
        // The name has been asked for by now, so this compares an info that has already done its
        // lookup with a streamed copy.
        QCOMPARE(throughStream(info), info);
        PortalInfo local;
        local.init();
        // The expected answer is worked out from the separate fields: the local rows come out
        // equal, while "Plan 9" or an empty name makes the infos differ on any host with another
        // name.
        QCOMPARE(info == local, unixName == sc_uname() && info.build() == local.build()
                                    && info.homeDir() == local.homeDir());
    }

    void portalInfoStream()
    {
        PortalInfo info;
        info.init();
        QVERIFY(!info.build().isEmpty());
        QVERIFY(info.version().contains(QLatin1String(", ID ")));
        QCOMPARE(info.homeDir(), QDir::homePath());
        QCOMPARE(throughStream(info), info);
        // Without init() nothing is filled in, and the build is null and not just empty.
        QVERIFY(PortalInfo().build().isNull());
    }

    void pathCheckerMessage()
    {
        const RemotePathChecker found {PathChecker(QStringLiteral("sh"))};
        QVERIFY(found.succeeded());
        QVERIFY(!found.failed());
        // Rebuilt from the message alone, so the path and the search path must be those of the
        // sender and not the result of a new search.
        const RemotePathChecker back(found.toMessage());
        QCOMPARE(back.getPath(), found.getPath());
        QCOMPARE(back.getSearchPath(), found.getSearchPath());
        QVERIFY(back.succeeded());
        const RemotePathChecker missing {PathChecker(QStringLiteral("no-such-program-xyz"))};
        QVERIFY(missing.failed());
        // Failure has to survive the message too: a missing program must not come back as found.
        QVERIFY(RemotePathChecker(missing.toMessage()).failed());
    }
};

QTEST_GUILESS_MAIN(TestTransferRecords)
#include "tst_transferrecords.moc"
