/*
 * Checks the logger both from inside the test process and from outside it. In-process tests call
 * it directly and compare what handlers, pipes and files received. Messages that may end the
 * process are sent in a second run of the same program: main() sees --child and hands over to
 * runChild(), while runChildProcess() collects that run's exit status and output. The singleton
 * logger, g_calls, the environment and the installation path are shared by the whole process, so a
 * test clears g_calls before use and undoes its other changes before the next test.
 */
#include "common/streams/logger.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"

#include <QtTest>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Filled by firstHandler() and secondHandler(), whose prefixes tell which of them ran and in what
// order.
QStringList g_calls;

void firstHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_calls << QStringLiteral("first:") + text;
}

void secondHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_calls << QStringLiteral("second:") + text;
}

// In the child process: shows on standard output that the handlers ran.
void markerHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    printf("handled:%s\n", qPrintable(text));
    // Standard output is a pipe here and therefore block-buffered. An abort does not flush it, so
    // without this line the parent would find no trace of the handler in the scenarios that crash.
    fflush(stdout);
}

// Child process scenarios: the logger's Qt handler is installed, one message
// is sent, and the process ends as the handler decides.
int runChild(const char *scenario)
{
    Logger *logger = Singleton<Logger>::instance();
    logger->installQtMessageHandler();
    logger->addMsgHandler(&markerHandler);
    const QByteArray s(scenario);
    if (s == "iconv") {
        qWarning("QIconvCodec::convertFromUnicode: using Latin-1");
        qWarning("after");
    } else if (s == "noSuchSlot") {
        qDebug("QObject::connect: No such slot Foo::bar()");
    } else if (s == "noSuchSignal") {
        qWarning("QObject::connect: No such signal Foo::baz()");
    } else if (s == "deadlock") {
        qWarning("QObject::moveToThread: Deadlock detected");
    } else if (s == "quotedWords") {
        // Holds the words that abort in the scenarios above, but not at the start of a QObject
        // message, so the process has to survive.
        qWarning("user typed: No such slot, Deadlock detected");
    } else if (s == "assert") {
        qFatal("ASSERT: \"x\" in file a.cpp, line 3");
    } else if (s == "fatal") {
        // qFatal() aborts by itself once the installed handler returns. To end with exit code 1
        // instead, the process must leave from inside the handler.
        qFatal("cannot go on");
    } else if (s == "record") {
        const QByteArray record = logger->xmlLogBytes(QtInfoMsg, QMessageLogContext(), "r");
        printf("%s\n", record.constData());
    }
    return 0;
}

struct ChildResult
{
    QProcess::ExitStatus status;
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Needs the QCoreApplication made in main() for the path of the executable. QProcess buffers both
// output channels separately, so they can be read after the child has ended.
ChildResult runChildProcess(const QString &scenario)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), scenario});
    child.waitForFinished(30000);
    return {child.exitStatus(), child.exitCode(), child.readAllStandardOutput(),
            child.readAllStandardError()};
}

// Takes the named variables out of the environment for its lifetime. As a local object it also
// restores them when a failing QVERIFY or QCOMPARE returns early from the test. Index i in each of
// the three lists belongs to the same variable.
class EnvGuard
{
public:
    explicit EnvGuard(const QList<QByteArray> &names)
        : m_names(names)
    {
        for (const QByteArray &name : m_names) {
            m_old << qgetenv(name.constData());
            // qgetenv() gives an empty array both for an unset variable and for one set to
            // nothing; this flag keeps the two apart for the destructor.
            m_wasSet << qEnvironmentVariableIsSet(name.constData());
            qunsetenv(name.constData());
        }
        discardEnvCache();
    }
    ~EnvGuard()
    {
        for (int i = 0; i < m_names.size(); ++i) {
            if (m_wasSet[i])
                qputenv(m_names[i].constData(), m_old[i]);
            else
                qunsetenv(m_names[i].constData());
        }
        discardEnvCache();
    }

private:
    QList<QByteArray> m_names;
    QList<QByteArray> m_old;
    QList<bool> m_wasSet;
};

// For "LOG" this gives KIV_LOG, LUM_LOG, ZORVANE_LOG and STRIX_LOG, so that a test can clear a
// setting under each prefix.
QList<QByteArray> allPrefixes(const char *name)
{
    QList<QByteArray> names;
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        names << QByteArray(prefix) + name;
    return names;
}

} // namespace

// No test installs the Qt message handler in this process, only runChild() does. recordFormat()
// relies on that, as its records must lack source and pid, and so does QTest::ignoreMessage(),
// which needs QtTest's own handler in place.
class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void typeNames_data();
    void typeNames();
    void handlersInOrder();
    void recordFormat_data();
    void recordFormat();
    void xmlLogWritesEveryByte();
    void blockingWriteToSlowReader();
    void logFileName_data();
    void logFileName();
    void plainLogFile();
    void plainLogFileFailures();
    void multiMapRegistered();
    void qtHandler_data();
    void qtHandler();
    void recordNamesProgram();
};

// Numbers 0 to 4 are the values of QtMsgType in order. 5 and -1 lie just outside on either side,
// which the int column can hold.
void TestLogger::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("0") << 0 << QByteArray("debug");
    QTest::newRow("1") << 1 << QByteArray("warning");
    QTest::newRow("2") << 2 << QByteArray("critical");
    QTest::newRow("3") << 3 << QByteArray("fatal");
    QTest::newRow("4") << 4 << QByteArray("info");
    QTest::newRow("5") << 5 << QByteArray("unknown");
    QTest::newRow("-1") << -1 << QByteArray("unknown");
}

void TestLogger::typeNames()
{
    QFETCH(int, type);
    QFETCH(QByteArray, name);
    QCOMPARE(QByteArray(Logger::typeToString(type)), name);
}

void TestLogger::handlersInOrder()
{
    Logger *logger = Singleton<Logger>::instance();
    QCOMPARE(Singleton<Logger>::instance(), logger);
    g_calls.clear();
    logger->addMsgHandler(&firstHandler);
    logger->addMsgHandler(&secondHandler);
    // A handler registered twice is kept twice: one message calls it two times, in the order of
    // registration.
    logger->addMsgHandler(&firstHandler);
    logger->log(QtWarningMsg, QMessageLogContext(), QStringLiteral("m"));
    QCOMPARE(g_calls, QStringList({"first:m", "second:m", "first:m"}));

    g_calls.clear();
    // One removal takes out both registrations of the handler, so only secondHandler() sees the
    // next message.
    logger->removeMsgHandler(&firstHandler);
    logger->log(QtDebugMsg, QMessageLogContext(), QStringLiteral("n"));
    QCOMPARE(g_calls, QStringList({"second:n"}));
    logger->removeMsgHandler(&secondHandler);
    g_calls.clear();
    logger->log(QtDebugMsg, QMessageLogContext(), QStringLiteral("o"));
    QVERIFY(g_calls.isEmpty());
}

// Before installQtMessageHandler() the record has no source and pid; the text
// is escaped so that any message gives a well-formed, one-line element.
void TestLogger::recordFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << int(QtWarningMsg) << "all is well" << "all is well";
    QTest::newRow("markup") << int(QtDebugMsg) << "a<b> & </debug>"
                            << "a&lt;b&gt; &amp; &lt;/debug&gt;";
    // Line breaks become character references, which keeps the record on one line and also saves
    // the carriage return, since an XML parser turns a raw \r\n into \n. The tab may stay as it
    // is.
    QTest::newRow("lines") << int(QtCriticalMsg) << "one\ntwo\r\n\tthree"
                           << "one&#10;two&#13;&#10;\tthree";
    // XML 1.0 has no way to write character 7, not even as a reference, so a question mark takes
    // its place.
    QTest::newRow("control") << int(QtInfoMsg) << QString("bell\x07!") << "bell?!";
    QTest::newRow("non-ascii") << int(QtInfoMsg) << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f")
                               << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f");
}

void TestLogger::recordFormat()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, escaped);

    const QByteArray record =
        Logger().xmlLogBytes(QtMsgType(type), QMessageLogContext(), text);
    // The dot does not match a line break, so a raw one inside the text makes the match fail.
    const QRegularExpression form(QStringLiteral(
        "^<debug time=\"\\d\\d:\\d\\d:\\d\\d\\.\\d{1,3}\" type=\"(\\w+)\">(.*)</debug>$"));
    const auto match = form.match(QString::fromUtf8(record));
    QVERIFY2(match.hasMatch(), record.constData());
    QCOMPARE(match.captured(1), QString::fromLatin1(Logger::typeToString(type)));
    QCOMPARE(match.captured(2), escaped);
    // The $ above also matches before a final line break, so this check is what rules one out.
    QVERIFY(!record.contains('\n'));

    QXmlStreamReader reader(record);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name(), QLatin1String("debug"));
    const QString content = reader.readElementText();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QString expected = text;
    expected.replace(QChar(0x07), QLatin1Char('?'));
    QCOMPARE(content, expected);
}

void TestLogger::xmlLogWritesEveryByte()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    Logger logger;
    logger.xmlLog(-1, QtWarningMsg, QMessageLogContext(), QStringLiteral("nothing"));
    // Six characters but nine bytes in UTF-8. A length counted in characters would cut three bytes
    // off the end of the record, which the endsWith() check would notice.
    const QString text = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    logger.xmlLog(fds[1], QtWarningMsg, QMessageLogContext(), text);
    ::close(fds[1]);
    QByteArray got;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, int(n));
    ::close(fds[0]);
    QVERIFY(got.startsWith("<debug time=\""));
    QVERIFY(got.endsWith(text.toLocal8Bit() + "</debug>"));
    QCOMPARE(got.count("<debug"), 1);
}

void TestLogger::blockingWriteToSlowReader()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    // With O_NONBLOCK a full pipe makes write() fail with EAGAIN instead of waiting, so
    // blocking_write() has to do the waiting itself.
    QVERIFY(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK) == 0);
    QByteArray data(1 << 20, Qt::Uninitialized);
    // i * 31 alone repeats after 256 bytes, and a block of 4096 in the wrong place would look
    // right. The second term shifts the pattern: byte 0 is 0, byte 4096 is 4.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 + i / 1000);

    QByteArray got;
    // Has to run before the write starts, since 1 MiB is more than a pipe holds by default.
    std::thread reader([&] {
        char buffer[3000];
        ssize_t n;
        int reads = 0;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
            got.append(buffer, int(n));
            if (++reads % 64 == 0)
                usleep(1000); // drain slowly, so the writer meets a full pipe
        }
    });
    const long written = Logger::blocking_write(fds[1], data.constData(), size_t(data.size()));
    ::close(fds[1]);
    // The write end is closed first, or the reader's loop would not finish and this would hang. No
    // check may come before the join: got is still being filled, and an early return would destroy
    // a running thread and terminate the program.
    reader.join();
    ::close(fds[0]);
    QCOMPARE(written, long(data.size()));
    QVERIFY(got == data);
}

void TestLogger::logFileName_data()
{
    QTest::addColumn<QByteArray>("variable"); // "NAME=value" or empty
    QTest::addColumn<QByteArray>("logs");     // LOGS value: "-" unset, "@dir" the test's logs dir
    QTest::addColumn<bool>("installLogs");    // the installation has logs-l33t
    QTest::addColumn<bool>("withName");
    QTest::addColumn<QString>("expected");    // "@dir" / "@install" stand for the directories

    // The suffix goes in front of the ending: /tmp/run.log with -3 becomes /tmp/run-3.log.
    QTest::newRow("LUM_ variable") << QByteArray("LUM_LOG=/tmp/run.log") << QByteArray("-")
                                   << false << true << "/tmp/run-3.log";
    QTest::newRow("no .log ending") << QByteArray("KIV_LOG=/tmp/run") << QByteArray("-") << false
                                    << true << "/tmp/run-3.log";
    QTest::newRow("STRIX_ last") << QByteArray("STRIX_LOG=/tmp/s.log") << QByteArray("-")
                                 << false << true << "/tmp/s-3.log";
    QTest::newRow("directory with .log") << QByteArray("ZORVANE_LOG=/tmp/x.logs/a.log")
                                         << QByteArray("-") << false << true
                                         << "/tmp/x.logs/a-3.log";
    QTest::newRow("unset name, LOGS dir") << QByteArray() << QByteArray("@dir") << false << true
                                          << "@dir/mpirun-3.log";
    // Without a variable name LUM_LOG is not consulted, although it is set, and the LOGS directory
    // decides.
    QTest::newRow("no name given") << QByteArray("LUM_LOG=/tmp/ignored.log") << QByteArray("@dir")
                                   << false << false << "@dir/mpirun-3.log";
    // A LOGS value that is not a directory gives no name at all; the installation's directory,
    // although present, does not step in.
    QTest::newRow("LOGS not a directory") << QByteArray() << QByteArray("/nonexistent/logs")
                                          << true << true << QString();
    QTest::newRow("installation logs") << QByteArray() << QByteArray("-") << true << true
                                       << "@install/logs-l33t/mpirun-3.log";
    QTest::newRow("nothing") << QByteArray() << QByteArray("-") << false << true << QString();
}

void TestLogger::logFileName()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, logs);
    QFETCH(bool, installLogs);
    QFETCH(bool, withName);
    QFETCH(QString, expected);

    QList<QByteArray> names = allPrefixes("LOG") + allPrefixes("LOGS");
    EnvGuard guard(names);
    QTemporaryDir logsDir;
    QTemporaryDir install;
    QVERIFY(logsDir.isValid() && install.isValid());
    if (installLogs)
        QVERIFY(QDir(install.path()).mkdir(QStringLiteral("logs-l33t")));
    ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    const QString oldInstall = globals->installPath();
    globals->setLocationsAsFlatPath(install.path());

    if (!variable.isEmpty()) {
        const int eq = variable.indexOf('=');
        qputenv(variable.left(eq).constData(), variable.mid(eq + 1));
    }
    if (logs != "-")
        qputenv("STRIX_LOGS", logs == "@dir" ? QFile::encodeName(logsDir.path()) : logs);
    // EnvGuard dropped the cache before these variables were set, so it is dropped again to make
    // them count.
    discardEnvCache();

    expected.replace(QLatin1String("@dir"), logsDir.path());
    expected.replace(QLatin1String("@install"), install.path());
    const QString result =
        Logger::logFileName(withName ? "LOG" : nullptr, QStringLiteral("mpirun"), QStringLiteral("-3"));
    // Restored before the comparisons, because a failing one returns from the test and would leave
    // the temporary path in the singleton.
    globals->setLocationsAsFlatPath(oldInstall);
    QCOMPARE(result, expected);
    // QCOMPARE takes a null and an empty string for equal; a result without a file name must be
    // null.
    QCOMPARE(result.isNull(), expected.isNull());
}

void TestLogger::plainLogFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.log"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
    }
    Logger *logger = Singleton<Logger>::instance();
    logger->installLogMsgHandler(path);
    logger->log(QtWarningMsg, QMessageLogContext(), QString::fromUtf8("first \xc3\xa9"));
    logger->log(QtDebugMsg, QMessageLogContext(), QStringLiteral("second"));
    logger->removeMsgHandler(&Logger::logMsgHandler);
    logger->log(QtDebugMsg, QMessageLogContext(), QStringLiteral("not written"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The two UTF-8 bytes of é come out as the one byte E9, its Latin-1 code, and a line break
    // ends each message. The old contents are gone.
    QCOMPARE(file.readAll(), QByteArray("first \xe9\nsecond\n"));
}

void TestLogger::plainLogFileFailures()
{
    Logger *logger = Singleton<Logger>::instance();
    g_calls.clear();
    logger->addMsgHandler(&firstHandler);

    // Has to be announced before the call; the test also fails if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "Log file name is empty");
    logger->installLogMsgHandler(QString());

    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("^/nonexistent/dir/x\\.log: .+"));
    logger->installLogMsgHandler(QStringLiteral("/nonexistent/dir/x.log"));

    // Neither attempt registered the file handler: only ours is called.
    logger->log(QtDebugMsg, QMessageLogContext(), QStringLiteral("z"));
    QCOMPARE(g_calls, QStringList({"first:z"}));
    logger->removeMsgHandler(&firstHandler);
}

void TestLogger::multiMapRegistered()
{
    registerQVariantMultiMap();
    registerQVariantMultiMap();
    const int id = QMetaType::type("QVariantMultiMap");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<QVariantMultiMap>());

    QVariantMultiMap map;
    map.insert(QStringLiteral("k"), 1);
    map.insert(QStringLiteral("k"), QStringLiteral("two"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(map);
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    // Checked before value(), which would hand back an empty map for a variant of another type.
    QCOMPARE(back.userType(), id);
    QCOMPARE(back.value<QVariantMultiMap>(), map);
}

void TestLogger::qtHandler_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("crashes");
    // Not compared in the rows that crash. The text expected on standard output shows that the
    // added handler ran before the process ended.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("printed"); // expected on standard error
    QTest::addColumn<QByteArray>("handled"); // expected on standard output

    QTest::newRow("iconv noise dropped")
        << "iconv" << false << 0 << QByteArray("after\n") << QByteArray("handled:after\n");
    QTest::newRow("no such slot aborts")
        << "noSuchSlot" << true << 0 << QByteArray("QObject::connect: No such slot Foo::bar()\n")
        << QByteArray("handled:QObject::connect: No such slot Foo::bar()\n");
    QTest::newRow("no such signal aborts")
        << "noSuchSignal" << true << 0
        << QByteArray("QObject::connect: No such signal Foo::baz()\n")
        << QByteArray("handled:QObject::connect: No such signal Foo::baz()\n");
    QTest::newRow("deadlock aborts")
        << "deadlock" << true << 0 << QByteArray("QObject::moveToThread: Deadlock detected\n")
        << QByteArray("handled:QObject::moveToThread: Deadlock detected\n");
    QTest::newRow("quoted words do not abort")
        << "quotedWords" << false << 0 << QByteArray("user typed: No such slot, Deadlock detected\n")
        << QByteArray("handled:user typed: No such slot, Deadlock detected\n");
    QTest::newRow("fatal ASSERT aborts")
        << "assert" << true << 0 << QByteArray("ASSERT: \"x\" in file a.cpp, line 3\n")
        << QByteArray("handled:ASSERT: \"x\" in file a.cpp, line 3\n");
    QTest::newRow("other fatal exits 1")
        << "fatal" << false << 1 << QByteArray("cannot go on\n")
        << QByteArray("handled:cannot go on\n");
}

void TestLogger::qtHandler()
{
    QFETCH(QString, scenario);
    QFETCH(bool, crashes);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, printed);
    QFETCH(QByteArray, handled);

    const ChildResult result = runChildProcess(scenario);
    QCOMPARE(result.status == QProcess::CrashExit, crashes);
    if (!crashes)
        QCOMPARE(result.exitCode, exitCode);
    // Only the beginning is compared, as more text may follow on standard error when the process
    // aborts.
    QVERIFY2(result.err.startsWith(printed), result.err.constData());
    QCOMPARE(result.out, handled);
}

void TestLogger::recordNamesProgram()
{
    const ChildResult result = runChildProcess(QStringLiteral("record"));
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 0);
    const QRegularExpression form(QStringLiteral(
        "^<debug time=\"[0-9:.]+\" source=\"tst_logger\" pid=\"(\\d+)\" type=\"info\">r</debug>\n$"));
    const auto match = form.match(QString::fromUtf8(result.out));
    QVERIFY2(match.hasMatch(), result.out.constData());
    QVERIFY(match.captured(1).toInt() > 0);
}

int main(int argc, char **argv)
{
    // Has to come first: QtTest would reject --child as an unknown option. The child therefore
    // runs without a QCoreApplication.
    if (argc >= 3 && strcmp(argv[1], "--child") == 0)
        return runChild(argv[2]);
    QCoreApplication app(argc, argv);
    TestLogger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logger.moc"
