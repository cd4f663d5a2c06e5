// The settings store's element of a session document, through the session
// path: Saveable::saveSettings and Saveable::loadSettings over a live store.

#include "common/config/kivconfig.h"
#include "common/config/saveable.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Dispositions = QMap<QString, QString>;

// The fragment must bring its own version element, because the wrapper adds only the XML
// declaration, the root and the configuration element.
QString session(const QString &configuration)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<session>\n<configuration>\n") + configuration
        + QStringLiteral("</configuration>\n</session>\n");
}

QString version(int number)
{
    return QStringLiteral("<version><version>%1</version><type>session</type></version>\n")
        .arg(number);
}

} // namespace

// The tests reach the store through the static Saveable calls and then look at mConfig for the
// effect, so a store has to be alive whenever those calls are made.
class TestSessionConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalNamesKeepCase();
    void roundTrip();
    void loadedInTheEarlyPassOnly();
    void notAutoSaved();
    void versionComesBack_data();
    void versionComesBack();
    void badDocumentLoadsNothing_data();
    void badDocumentLoadsNothing();
    void unreadableOldFormatElementLoadsNothing();

private:
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void TestSessionConfig::init()
{
    // mDir lasts for the whole run while the store is rebuilt for each test, over the same two
    // paths. If this check fails, Qt Test skips the test function, so mConfig is not used while
    // null.
    QVERIFY(mDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system.config")),
                                          mDir.filePath(QStringLiteral("user.config")));
}

void TestSessionConfig::cleanup()
{
    // Without this reset, the assignment in init() would build the next store before destroying
    // the old one, leaving two alive for a moment.
    mConfig.reset();
}

// Signal names are read with their case, as from a configuration file.
void TestSessionConfig::signalNamesKeepCase()
{
    const QString text = session(version(66)
                                 + QStringLiteral("<signal-dispositions>"
                                                  "<SIGSEGV>stop</SIGSEGV><SIGUSR1>pass</SIGUSR1>"
                                                  "</signal-dispositions>\n"));
    QVERIFY(Saveable::loadSettings(text, Saveable::LoadEarly, KIVConfig::SaveableKey, false));
    QCOMPARE(mConfig->getSignalDispositions(),
             (Dispositions {{"SIGSEGV", "stop"}, {"SIGUSR1", "pass"}}));
}

void TestSessionConfig::roundTrip()
{
    // The \r\n is the hard part: an XML parser turns a literal CR LF into a plain LF, so the value
    // compares equal only if the carriage return was written in escaped form.
    const Dispositions dispositions {{"SIGSEGV", "stop"}, {"SIGUSR2", "pass\r\nignore"}};
    mConfig->setSignalDispositions(dispositions);
    mConfig->setStopOnFork(true);
    const QString text = Saveable::saveSettings(false);
    QVERIFY2(text.contains(QLatin1String("<SIGSEGV>stop</SIGSEGV>")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<type>session</type>")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("<appearance>")), qPrintable(text));

    // Both values are changed after saving, so the checks below can pass only through what the
    // load puts back.
    mConfig->setSignalDispositions({});
    mConfig->setStopOnFork(false);
    QVERIFY(Saveable::loadSettings(text, Saveable::LoadEarly, QString(), false));
    QCOMPARE(mConfig->getSignalDispositions(), dispositions);
    QVERIFY(mConfig->stopOnFork());
}

void TestSessionConfig::loadedInTheEarlyPassOnly()
{
    const QString text = session(
        version(66)
        + QStringLiteral("<signal-dispositions><SIGINT>stop</SIGINT></signal-dispositions>\n"));
    // A late pass still returns true, since skipping the store is not a failure. The second call
    // shows that naming the store by its key does not override the pass.
    QVERIFY(Saveable::loadSettings(text, Saveable::LoadLate, QString(), false));
    QVERIFY(Saveable::loadSettings(text, Saveable::LoadLate, KIVConfig::SaveableKey, false));
    QCOMPARE(mConfig->getSignalDispositions(), Dispositions());
}

void TestSessionConfig::notAutoSaved()
{
    // Gives the store something to save, so its absence from the auto-save text is not just due to
    // empty settings.
    mConfig->setSignalDispositions({{"SIGSEGV", "stop"}});
    QVERIFY(!Saveable::saveSettings(true).contains(QLatin1String("configuration")));
    const QString text = Saveable::saveSettings(false);
    mConfig->setSignalDispositions({});
    // The text comes from a full save and does hold the element, so here it is the auto-save flag
    // given to the load that keeps the store untouched.
    QVERIFY(Saveable::loadSettings(text, Saveable::LoadEarly, QString(), true));
    QCOMPARE(mConfig->getSignalDispositions(), Dispositions());
}

// The element is converted from the version it was written with: files of
// versions 35 to 46 did not copy files.
void TestSessionConfig::versionComesBack_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("copyFiles");
    // Both rows load the same "yes". Version 66 keeps it and gives true, while 40 lies within 35
    // to 46 and is converted to false.
    QTest::newRow("current") << 66 << true;
    QTest::newRow("version 40") << 40 << false;
}

void TestSessionConfig::versionComesBack()
{
    QFETCH(int, number);
    QFETCH(bool, copyFiles);
    const QString text = session(
        version(number) + QStringLiteral("<startup><copy-files>yes</copy-files></startup>\n"));
    QVERIFY(Saveable::loadSettings(text, Saveable::LoadEarly, QString(), false));
    QCOMPARE(mConfig->copyFiles, copyFiles);
}

void TestSessionConfig::badDocumentLoadsNothing_data()
{
    QTest::addColumn<QString>("text");
    // Each row below spoils this otherwise loadable text in one way, so a refusal can be traced to
    // that defect.
    const QString good = session(
        version(66)
        + QStringLiteral("<signal-dispositions><SIGSEGV>stop</SIGSEGV></signal-dispositions>\n"));
    // The 5 keeps "</SIG", so the text breaks off after the complete value "stop" has been read. A
    // loader that applied values while still parsing would be caught by this row.
    QTest::newRow("truncated") << good.left(good.indexOf(QLatin1String("</SIGSEGV>")) + 5);
    QTest::newRow("malformed") << QString(good).replace(QLatin1String("</SIGSEGV>"),
                                                        QLatin1String("</SIGSEG>"));
    // The pattern matches only the two root tags, as the "session" inside the type element is
    // followed by "<". The document stays well formed and differs only in the case of its root
    // name.
    QTest::newRow("wrong root") << QString(good).replace(QLatin1String("session>"),
                                                         QLatin1String("Session>"));
    // The XML declaration is removed because it may stand only at the very start, and after the
    // DOCTYPE it would make the text malformed for another reason. What remains is well formed,
    // with &s; standing for "stop".
    QTest::newRow("entities") << QStringLiteral("<!DOCTYPE session [<!ENTITY s \"stop\">]>")
            + QString(good)
                  .replace(QLatin1String("<?xml version=\"1.0\"?>"), QString())
                  .replace(QLatin1String(">stop<"), QLatin1String(">&s;<"));
}

void TestSessionConfig::badDocumentLoadsNothing()
{
    QFETCH(QString, text);
    // This must precede the load. It also makes the warning compulsory, because Qt Test fails a
    // test whose expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("session settings")));
    QVERIFY(!Saveable::loadSettings(text, Saveable::LoadEarly, QString(), false));
    QCOMPARE(mConfig->getSignalDispositions(), Dispositions());
}

// An old-format document whose configuration document is cut short: the
// store is neither converted nor announced as changed.
void TestSessionConfig::unreadableOldFormatElementLoadsNothing()
{
    mConfig->setStopOnFork(true);
    // Delivers any change notice still queued from the setter before the spy exists, so that it is
    // not counted as coming from the load.
    QCoreApplication::processEvents();
    QSignalSpy changed(mConfig.get(), &KIVConfig::changed);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("settings of \"configuration\"")));
    // Unescaped, the element's text is "<configuration><startup>" with neither tag closed. The
    // outer document is well formed, so the load as a whole returns true and the damage shows only
    // in the warning and the untouched store.
    QVERIFY(Saveable::loadSettings(QStringLiteral("<KIVSettingsFile><configuration>"
                                                  "&lt;configuration&gt;&lt;startup&gt;"
                                                  "</configuration></KIVSettingsFile>"),
                                   Saveable::LoadEarly, QString(), false));
    // Gives a queued signal the chance to arrive, as a count of 0 would prove little without it.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    QVERIFY(mConfig->stopOnFork());
}

QTEST_GUILESS_MAIN(TestSessionConfig)
#include "tst_sessionconfig.moc"
