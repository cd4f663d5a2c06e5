#include "common/portal/localportal.h"

#include "common/launch/debuggers.h"
#include "common/launch/portalutils.h"
#include "common/launch/sessionlaunch.h"
#include "common/portal/maybe.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stands for a remote host's portal; it serves this process all the same.
class StandInRemotePortal : public LocalPortal
{
public:
    void createServices() { initObjects(); }
    void createUtilities() { initObjectsExcludingSessionLaunch(); }
};

} // namespace

// The process-wide choice is state of the whole program: the functions run
// in order and build on each other.
class TestPortalSelection : public QObject
{
    Q_OBJECT

private:
    // Set by the first test function and compared against by later ones. It must stay alive
    // through every switch, since backToLocal() expects this same object again.
    LocalPortal *installed = nullptr;

private slots:
    void secondLocalPortalIsRefused()
    {
        installed = new LocalPortal;
        QVERIFY(Portal::setLocalPortal(installed));
        // This portal lives on the stack, so the refusal also matters for lifetime: had it been
        // installed, the process-wide pointer would dangle after the return.
        LocalPortal other;
        QVERIFY(!Portal::setLocalPortal(&other));
        QCOMPARE(Portal::getInstance(), installed);
    }

    void servicesAreCreatedOnce()
    {
        Portal *portal = Portal::getInstance();
        PortalUtils *utils = portal->utils();
        QVERIFY(utils);
        QVERIFY(Portal::debuggers());
        // Object IDs are given out in order of creation: utilities 0, debuggers 1. The local
        // portal has no session launch, so none takes an ID and the next object created below gets
        // 2.
        QCOMPARE(utils->objectId(), 0);
        QCOMPARE(Portal::debuggers()->objectId(), 1);
        QVERIFY(!portal->sessionLaunch());
        QCOMPARE(Portal::getInstance(), portal);
        QCOMPARE(portal->utils(), utils);
        // With a portal already installed, this call must neither replace it nor build its
        // services again.
        Portal::createLocalPortal(true);
        QCOMPARE(portal->utils(), utils);
        // Nothing else was created behind the portal.
        QCOMPARE(installed->createObject(QStringLiteral("TestObjectImpl"), nullptr), 2);
        QCOMPARE(Portal::getLocation(), int(Portal::Local));
        QCOMPARE(installed->tunnelOrLocal(), installed);
    }

    void fileFacade()
    {
        Portal *portal = Portal::getInstance();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        // A known word is stored first to show whether a call touches the string: a successful
        // write clears it, while a successful read leaves it as it was.
        QString error = QStringLiteral("untouched");
        QCOMPARE(portal->writeTextFile(path, QStringLiteral("text"), &error), 0);
        QVERIFY(error.isEmpty());
        QString text = QStringLiteral("stale");
        error = QStringLiteral("untouched");
        QCOMPARE(portal->readTextFile(path, text, &error), 0);
        QCOMPARE(text, QStringLiteral("text"));
        QCOMPARE(error, QStringLiteral("untouched"));
        QByteArray bytes;
        QCOMPARE(portal->readBinaryFile(path, bytes), 0);
        QCOMPARE(bytes, QByteArray("text"));

        // A missing file gives 1, and the text of the earlier read is cleared so that a caller
        // cannot take it for the content.
        QCOMPARE(portal->readTextFile(dir.filePath(QStringLiteral("none")), text, &error), 1);
        QVERIFY(text.isEmpty());
        // Root may read a file whatever its mode, so this case can only be provoked as another
        // user.
        if (::geteuid() != 0) {
            ::chmod(QFile::encodeName(path).constData(), 0200);
            // Mode 0200 leaves the owner write access only: the file exists but cannot be opened
            // for reading, which gives 2 and not the 1 of a missing file.
            QCOMPARE(portal->readTextFile(path, text, &error), 2);
            QVERIFY(text.isEmpty());
            QVERIFY(!error.isEmpty() && error != QLatin1String("untouched"));
            ::chmod(QFile::encodeName(path).constData(), 0600);
        }

        QCOMPARE(portal->writeBinaryFile(dir.filePath(QStringLiteral("no/f")), "x", &error), 8);
        QVERIFY(error.contains(QLatin1String("does not exist")));
        QCOMPARE(portal->copyFile(path, dir.filePath(QStringLiteral("g"))), 0);
        // An existing target is refused with 4 unless the third argument allows overwriting. After
        // the second call the content is at path again, so removeFile() below has something to
        // remove.
        QCOMPARE(portal->renameFile(dir.filePath(QStringLiteral("g")), path), 4);
        QCOMPARE(portal->renameFile(dir.filePath(QStringLiteral("g")), path, true), 0);
        QCOMPARE(portal->makeDirectory(dir.filePath(QStringLiteral("d"))), 0);
        QCOMPARE(portal->removeDirectory(dir.filePath(QStringLiteral("d"))), 0);
        QCOMPARE(portal->removeFile(path), 0);
        QString temporary = QStringLiteral("stale");
        QCOMPARE(portal->createTempFile(temporary, dir.filePath(QStringLiteral("tXXXXXX"))), 0);
        QVERIFY(QFileInfo(temporary).isFile());
        // On failure the name is emptied, so the one from the successful call above cannot be used
        // by mistake.
        QCOMPARE(portal->createTempFile(temporary, dir.filePath(QStringLiteral("no/XXXXXX"))), 2);
        QVERIFY(temporary.isEmpty());
    }

    // Text ends at the first NUL byte; plain ASCII and the locale's own
    // encoding read the same whichever way the bytes are converted.
    void textReadsInTheLocaleEncoding_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("UTF-8") << QByteArray("program p\n  end\n")
                               << QStringLiteral("program p\n  end\n");
        QTest::newRow("empty") << QByteArray("UTF-8") << QByteArray() << QString();
        // The length is passed explicitly, because a QByteArray built from the literal alone would
        // stop at the zero byte. The six bytes are three letters, the NUL and the two bytes of one
        // accented letter, which must not appear in the text.
        QTest::newRow("nul ends the text")
                << QByteArray("UTF-8") << QByteArray("abc\0\xc3\xa9", 6) << QStringLiteral("abc");
        QTest::newRow("nul first") << QByteArray("UTF-8") << QByteArray("\0abc", 4) << QString();
        // Sixteen ASCII bytes, two full groups of eight, come before the first accented letter, so
        // a reader that handles ASCII in blocks must switch over right at a block boundary.
        QTest::newRow("utf-8 after whole words")
                << QByteArray("UTF-8") << QByteArray("12345678abcdefgh\xc3\xa9t\xc3\xa9")
                << QStringLiteral("12345678abcdefgh\u00e9t\u00e9");
        // Here the accented letter takes bytes 2 and 3 of the first eight. The literal is split
        // because the c that follows would otherwise be read as a further digit of the hex escape.
        QTest::newRow("utf-8 inside a word")
                << QByteArray("UTF-8") << QByteArray("ab\xc3\xa9" "cdefghij")
                << QStringLiteral("ab\u00e9cdefghij");
        // The byte e9 followed by t is not valid UTF-8, so this row passes only if the locale's
        // codec is really used.
        QTest::newRow("latin-1 locale")
                << QByteArray("ISO-8859-1") << QByteArray("\xe9t\xe9 x") << QStringLiteral("\u00e9t\u00e9 x");
    }

    void textReadsInTheLocaleEncoding()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTextCodec *const previous = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.f"));
        // The bytes are written directly with QFile, so the portal's own way of encoding text has
        // no part in the input.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        QString read = QStringLiteral("stale");
        const int code = Portal::getInstance()->readTextFile(path, read);
        // The codec is global to the process. It is put back before the results are compared,
        // because a failing QCOMPARE returns at once and would leave later tests with the wrong
        // locale encoding.
        QTextCodec::setCodecForLocale(previous);
        QCOMPARE(code, 0);
        QCOMPARE(read, text);
    }

    void noUtilitiesMeansNoAnswer()
    {
        StandInRemotePortal bare;
        QVERIFY(!bare.utils());
        QString text = QStringLiteral("stale");
        QString error = QStringLiteral("untouched");
        // Without utilities there is nobody to do the work, and file calls return 16. The read
        // still clears its text but leaves the error string alone, while the write clears the
        // error string.
        QCOMPARE(bare.readTextFile(QStringLiteral("/etc/hostname"), text, &error), 16);
        QVERIFY(text.isEmpty());
        QCOMPARE(error, QStringLiteral("untouched"));
        QCOMPARE(bare.writeTextFile(QStringLiteral("/tmp/x"), QStringLiteral("x"), &error), 16);
        QVERIFY(error.isEmpty());
        QCOMPARE(bare.removeFile(QStringLiteral("/tmp/x")), 16);
        QVERIFY(!bare.hasBackendSupport(QStringLiteral("kiv")));
    }

    void unwrap()
    {
        QString message = QStringLiteral("old");
        // An empty Maybe stands for no answer and gives 16, as the portal without utilities does
        // above. The message is cleared so that old text is not shown with the new code.
        QCOMPARE(FileSystemError::unwrap(Maybe<FileSystemError>(), &message), 16);
        QVERIFY(message.isEmpty());
        QCOMPARE(FileSystemError::unwrap(Maybe<FileSystemError>(FileSystemError(2, QStringLiteral("m"))),
                                         &message),
                 2);
        QCOMPARE(message, QStringLiteral("m"));
    }

    void backendSupport()
    {
        Portal *portal = Portal::getInstance();
        QVERIFY(portal->hasBackendSupport(QStringLiteral("kiv")));
        // The front end's own build carries no profiler back end.
        QVERIFY(!portal->hasBackendSupport(QStringLiteral("lum")));
        // An unknown name is simply not supported; it is not an error.
        QVERIFY(!portal->hasBackendSupport(QStringLiteral("yardstick")));
    }

    void remotePortalIsUsedWhileInstalled()
    {
        auto *remote = new StandInRemotePortal;
        // Source files follow the remote portal as soon as it is installed. The calls below move
        // the source reader to the local portal and back on its own, independent of getInstance().
        Portal::setRemote(remote, true);
        QCOMPARE(Portal::getInstance(), remote);
        QCOMPARE(Portal::getLocation(), int(Portal::Remote));
        QCOMPARE(Portal::getSourceCodeReaderInstance(), remote);
        QCOMPARE(Portal::getSourceFilesLocation(), int(Portal::Remote));
        // The remote portal has no services yet, and the local portal's debuggers are not offered
        // in their place.
        QVERIFY(!Portal::debuggers());
        Portal::setLocalSourceCodeReader();
        QCOMPARE(Portal::getSourceCodeReaderInstance(), installed);
        QCOMPARE(Portal::getSourceFilesLocation(), int(Portal::Local));
        Portal::setRemoteSourceCodeReader();
        QCOMPARE(Portal::getSourceCodeReaderInstance(), remote);

        // The expected warning must be announced before createServices() triggers it. QtTest also
        // fails the function if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "launch::internal::SessionLaunchImpl given object ID -2");
        remote->createServices();
        QVERIFY(remote->sessionLaunch());
        QVERIFY(remote->utils());
        QCOMPARE(Portal::debuggers(), remote->debuggers());
    }

    void switchingKeepsOrDeletes()
    {
        QPointer<Portal> first = Portal::getInstance();
        QPointer<PortalUtils> firstUtils = first->utils();
        auto *second = new StandInRemotePortal;
        // The second argument says whether the replaced portal is deleted. With false it survives
        // together with its services, and the caller has to dispose of it.
        Portal::setRemote(second, false);
        QVERIFY(first);
        QVERIFY(firstUtils);
        // It is ours again: its proxies go before it.
        first->cleanupObjects();
        QVERIFY(!firstUtils);
        delete first.data();

        // The installed portal installed again is not deleted.
        QPointer<Portal> same = second;
        Portal::setRemote(second, true);
        QVERIFY(same);
        QCOMPARE(Portal::getInstance(), second);

        auto *third = new StandInRemotePortal;
        // Gives the portal utilities that backToLocal() can watch disappear; without them its
        // check on remoteUtils would hold from the start.
        third->createUtilities();
        Portal::setRemote(third, true);
        QVERIFY(!same);
        QCOMPARE(Portal::getInstance(), third);
    }

    void utilitiesFirstMeansNoSessionLaunch()
    {
        StandInRemotePortal portal;
        portal.createUtilities();
        // The first creation step settles the matter: once the utilities were made without a
        // session launch, the full step does not add one.
        portal.createServices();
        QVERIFY(!portal.sessionLaunch());
        QVERIFY(portal.utils());
        portal.cleanupObjects();
        QVERIFY(!portal.utils());
    }

    void backToLocal()
    {
        QPointer<Portal> remote = Portal::getInstance();
        // Relies on the previous switch having left a remote portal installed; otherwise nothing
        // would be replaced here.
        QVERIFY(remote != installed);
        QPointer<PortalUtils> remoteUtils = remote->utils();
        // Returns the local portal that was installed at the start and, because of the argument,
        // deletes the remote one along with its utilities.
        QCOMPARE(Portal::setLocal(true), installed);
        QVERIFY(!remote);
        QVERIFY(!remoteUtils);
        QCOMPARE(Portal::getInstance(), installed);
        QCOMPARE(Portal::getSourceCodeReaderInstance(), installed);
        QCOMPARE(Portal::getLocation(), int(Portal::Local));
        Portal::testOnly_updateInfo();
        QVERIFY(!installed->info().build().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPortalSelection)
#include "tst_portalselection.moc"
