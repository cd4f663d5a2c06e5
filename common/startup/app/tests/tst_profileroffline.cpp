// The profiler's roads that a user takes without a window, on the program
// itself: exports and reports of a profile file, and what becomes of a file
// that is missing or cannot be read.
#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Environment = ChildEnvironment;
constexpr int RunBound = ChildRunBound;

// The child's own home, and no splash screen over a run without a user.
Environment isolated(const QTemporaryDir &home, Environment extra = {})
{
    return isolatedEnvironment(home, Environment {{"STRIX_NO_SPLASH", "1"}} + extra);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The profile's document, uncompressed (empty when gzip cannot be run).
QByteArray uncompressed(const QString &path)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    if (!gzip.waitForFinished(60000) || gzip.exitStatus() != QProcess::NormalExit
        || gzip.exitCode() != 0)
        return QByteArray();
    return gzip.readAllStandardOutput();
}

QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString describe(const ChildProcess &child)
{
    return QStringLiteral("status %1, signal %2\nstandard output:\n%3\nstandard error:\n%4")
        .arg(child.exitCode())
        .arg(child.signal())
        .arg(QString::fromLocal8Bit(child.standardOutput()),
             QString::fromLocal8Bit(child.standardError()));
}

} // namespace

class TestProfilerOffline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportsWriteTheirFiles_data();
    void exportsWriteTheirFiles();
    void reportNeedsProfile();
    void unreadableProfile_data();
    void unreadableProfile();
    void missingProfileWithAUser();
    void partialReportSource_data();
    void partialReportSource();

private:
    QTemporaryDir m_home;
};

void TestProfilerOffline::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY2(QFileInfo(strixProgram()).isExecutable(), qPrintable(strixProgram()));
    QVERIFY(!fileBytes(QStringLiteral(GOLDEN_PROFILE)).isEmpty());
}

void TestProfilerOffline::exportsWriteTheirFiles_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("JSON") << QStringList {"--export=out.json"} << QStringList {"out.json"};
    QTest::newRow("MPI matrix") << QStringList {"--export-mpi-matrix=matrix.csv"}
                                << QStringList {"matrix.csv"};
    QTest::newRow("both") << QStringList {"--export=out.json", "--export-mpi-matrix=matrix.csv"}
                          << QStringList {"matrix.csv", "out.json"};
    QTest::newRow("JSON and reports")
        << QStringList {"--export=out.json", "--report=txt,csv", "-o", "run.lum"}
        << QStringList {"out.json", "run.csv", "run.txt"};
}

// Each export the command line asks for is written, and the run ends. With
// no display it prints what it generated, and nothing else.
void TestProfilerOffline::exportsWriteTheirFiles()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, written);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString profile = work.filePath(QStringLiteral("golden.lum"));
    QVERIFY(QFile::copy(QStringLiteral(GOLDEN_PROFILE), profile));
    ChildProcess child(strixProgram(),
                       QStringList {"--tool=profiler"} + options + QStringList {profile},
                       isolated(m_home), work.path());
    QVERIFY2(child.waitForEnd(RunBound),
             qPrintable("still running after the bound; " + describe(child)));
    QVERIFY2(child.exited() && child.exitCode() == 0, qPrintable(describe(child)));
    QStringList expected = written;
    expected << QStringLiteral("golden.lum");
    // A matrix export writes the bounds of its values beside it.
    if (written.contains(QStringLiteral("matrix.csv")))
        expected << QStringLiteral("matrix.bounds.csv");
    expected.sort();
    QCOMPARE(filesIn(work.path()), expected);
    if (written.contains(QStringLiteral("out.json"))) {
        QJsonParseError error;
        const QJsonDocument json
            = QJsonDocument::fromJson(fileBytes(work.filePath(QStringLiteral("out.json"))), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(json.isObject() && !json.object().isEmpty());
        QVERIFY2(
            child.standardError().contains(
                "LUM generated " + QFile::encodeName(work.filePath(QStringLiteral("out.json")))),
            qPrintable(describe(child)));
    }
    if (written.contains(QStringLiteral("matrix.csv")))
        QVERIFY(!fileBytes(work.filePath(QStringLiteral("matrix.csv"))).isEmpty());
    // The matrix export says nothing of its files.
    QStringList told;
    for (const QString &name : written) {
        if (!name.startsWith(QLatin1String("matrix.")))
            told << QStringLiteral("LUM generated ") + work.filePath(name);
    }
    QCOMPARE(
        QString::fromLocal8Bit(child.standardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        told);
}

// The report option belongs to a profiling run.
void TestProfilerOffline::reportNeedsProfile()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    ChildProcess child(strixProgram(),
                       {"--tool=profiler", "--report=txt", QStringLiteral(GOLDEN_PROFILE)},
                       isolated(m_home), work.path());
    QVERIFY2(child.waitForEnd(RunBound),
             qPrintable("still running after the bound; " + describe(child)));
    QVERIFY2(child.exited() && child.exitCode() == 1, qPrintable(describe(child)));
    QVERIFY2(child.standardError().endsWith("--report can only be used alongside --profile\n\n"
                                            "Type lum --help for more information.\n"),
             qPrintable(describe(child)));
    QVERIFY(child.standardOutput().isEmpty());
    QCOMPARE(filesIn(work.path()), QStringList());
}

void TestProfilerOffline::unreadableProfile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("options");

    const QList<QPair<const char *, QStringList>> roads {
        {"JSON export", {"--export=out.json"}},
        {"MPI matrix export", {"--export-mpi-matrix=out.csv"}},
        {"export and reports", {"--export=out.json", "--report=txt,csv,html"}},
    };
    // The kinds are text before the loops: converted inside them, each C
    // string is tested for null there, and at -O3 the compiler gives the
    // inner loop a copy for a null kind, whose row name it then warns of.
    const QStringList kinds {"missing",   "empty",   "not compressed",
                             "truncated", "corrupt", "cut among its samples"};
    for (const QString &kind : kinds) {
        for (const auto &road : roads)
            QTest::addRow("%s, %s", qUtf8Printable(kind), road.first) << kind << road.second;
    }
}

// A profile that is not there or cannot be read ends the run with the
// reason and a failing status, in good order, with nothing written.
void TestProfilerOffline::unreadableProfile()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, options);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString profile = work.filePath(QStringLiteral("bad.lum"));
    const QByteArray golden = fileBytes(QStringLiteral(GOLDEN_PROFILE));
    QByteArray reason = "An error occurred uncompressing the data in: " + QFile::encodeName(profile);
    if (kind == QLatin1String("missing")) {
        reason = "File does not exist: " + QFile::encodeName(profile);
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(profile, QByteArray()));
        reason = QFile::encodeName(profile) + " is not a profile: the file is empty.";
    } else if (kind == QLatin1String("not compressed")) {
        QVERIFY(writeFile(profile, "this is not a profile\n"));
        reason = QFile::encodeName(profile)
                + " is not a profile: it holds neither compressed profile data nor an XML "
                  "document.";
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(writeFile(profile, golden.left(golden.size() / 2)));
    } else if (kind == QLatin1String("corrupt")) {
        QByteArray bytes = golden;
        for (int i = bytes.size() / 3; i < bytes.size() / 3 + 40; ++i)
            bytes[i] = char(bytes.at(i) ^ 0x55);
        QVERIFY(writeFile(profile, bytes));
    } else {
        const QByteArray document = uncompressed(QStringLiteral(GOLDEN_PROFILE));
        if (document.isEmpty())
            QSKIP("gzip cannot uncompress the profile on this machine");
        const int first = document.indexOf("<allsamples");
        const int last = document.indexOf("</allsamples>");
        QVERIFY(first > 0 && last > first);
        QVERIFY(writeFile(profile, document.left((first + last) / 2)));
        reason = QFile::encodeName(profile) + ": file corrupt - expected ";
    }
    const QStringList before = filesIn(work.path());

    ChildProcess child(strixProgram(),
                       QStringList {"--tool=profiler"} + options + QStringList {profile},
                       isolated(m_home), work.path());
    QVERIFY2(child.waitForEnd(RunBound),
             qPrintable("still running after the bound; " + describe(child)));
    QVERIFY2(child.exited() && child.exitCode() == 1, qPrintable(describe(child)));
    QVERIFY2(child.standardError().contains("LUM: " + reason), qPrintable(describe(child)));
    QCOMPARE(filesIn(work.path()), before);
}

// With a user the window stays, and says that the file is not there.
void TestProfilerOffline::missingProfileWithAUser()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString profile = work.filePath(QStringLiteral("missing.lum"));
    ChildProcess child(strixProgram(), {"--tool=profiler", profile},
                       isolated(m_home, {{"STRIX_ERRORS_TO_STDERR", "1"}}), work.path());
    const QByteArray said = "File does not exist: " + QFile::encodeName(profile);
    QVERIFY2(child.waitForError(said, RunBound), qPrintable(describe(child)));
    QVERIFY2(!child.hasEnded(), qPrintable(describe(child)));
}

void TestProfilerOffline::partialReportSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("told");
    QTest::addColumn<bool>("reportWritten");

    // Its summary entry's advice would sit under the default report's
    // value of the same name.
    QTest::newRow("refused partial report")
        << "partials"
        << QByteArray("LUM: error when appending partial report definition; error=Error in "
                      "file://%1/clash.xml "
                      "at line 1 column ")
        << true;
    QTest::newRow("naming nothing") << "nothing"
                                    << QByteArray("LUM: Partial report source location specified "
                                                  "by STRIX_PARTIAL_REPORT_SOURCE does not "
                                                  "exist; location=%1[OFFLINE MODE]\n")
                                    << false;
}

// What the partial-report setting brings into a run without a user: a
// refused partial report leaves the report as it is without it, and every
// error of the definition's loading is printed once with its reason. Such
// an error is critical: the run ends with status 1.
void TestProfilerOffline::partialReportSource()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, told);
    QFETCH(bool, reportWritten);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString profile = work.filePath(QStringLiteral("golden.lum"));
    QVERIFY(QFile::copy(QStringLiteral(GOLDEN_PROFILE), profile));
    const QString partials = work.filePath(QStringLiteral("partials"));
    QVERIFY(QDir().mkpath(partials));
    const QStringList arguments {"--tool=profiler", "--export=out.json", "--report=txt", profile};
    const auto textReports
        = [&work] { return QDir(work.path()).entryList({QStringLiteral("*.txt")}, QDir::Files); };

    ChildProcess reference(
        strixProgram(), arguments,
        isolated(m_home, {{"STRIX_PARTIAL_REPORT_SOURCE", QFile::encodeName(partials)}}),
        work.path());
    QVERIFY2(reference.waitForEnd(RunBound),
             qPrintable("still running after the bound; " + describe(reference)));
    QVERIFY2(reference.exited() && reference.exitCode() == 0, qPrintable(describe(reference)));
    QCOMPARE(textReports().size(), 1);
    const QString report = work.filePath(textReports().first());
    const QByteArray expected = fileBytes(report);
    QVERIFY(expected.contains("Compute:"));
    QVERIFY(QFile::remove(report));

    QVERIFY(writeFile(
        QDir(partials).filePath(QStringLiteral("clash.xml")),
        "<partialReport xmlns=\"http://www.tavrel.com/2016/ZorvaneReports\" name=\"clash\">"
        "<summary><entry id=\"overview.cpu.percent\" reportMetric=\"overview.cpu.percent\"/>"
        "</summary></partialReport>"));
    const QString named = work.filePath(source);
    ChildProcess child(
        strixProgram(), arguments,
        isolated(m_home, {{"STRIX_PARTIAL_REPORT_SOURCE", QFile::encodeName(named)}}), work.path());
    QVERIFY2(child.waitForEnd(RunBound),
             qPrintable("still running after the bound; " + describe(child)));
    QVERIFY2(child.exited() && child.exitCode() == 1, qPrintable(describe(child)));
    const QByteArray printed = child.standardError();
    const QByteArray line = QString::fromLatin1(told).arg(named).toLocal8Bit();
    const int at = printed.indexOf(line);
    QVERIFY2(at >= 0, qPrintable(describe(child)));
    QVERIFY2(printed.indexOf("[OFFLINE MODE]\n", at) > at, qPrintable(describe(child)));
    // Once, in the run's own mode: the run has no view.
    QVERIFY2(printed.count(line) == 1, qPrintable(describe(child)));
    QVERIFY2(!printed.contains("[VIEW MODE]"), qPrintable(describe(child)));
    if (reportWritten) {
        QCOMPARE(textReports(), QStringList {QFileInfo(report).fileName()});
        QCOMPARE(fileBytes(report), expected);
    } else {
        QCOMPARE(textReports(), QStringList());
    }
}

QTEST_GUILESS_MAIN(TestProfilerOffline)
#include "tst_profileroffline.moc"
