// The example-profile writer, run as the build and the install run it,
// writes the same files every time: the profiles carry no figure of the
// process that wrote them (the order of its hash tables, the date it was
// built), only their runs', so that a build or an installation made again
// ships the same bytes.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class tst_ExampleWriter : public QObject
{
    Q_OBJECT

private slots:
    void twoWritesGiveTheSameBytes();
    void profilesRecordTheirRunsStartAsTheirBuildDate();

private:
    // Runs the writer on the root; false, with why, when it fails.
    static bool write(const QString &root, QString *why);
    // Every file below the root, by its path below it.
    static QMap<QString, QByteArray> files(const QString &root);
};

bool tst_ExampleWriter::write(const QString &root, QString *why)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start(QStringLiteral(EXAMPLE_WRITER), {root});
    // Seconds alone; the sanitizer build at full load takes minutes.
    if (!writer.waitForFinished(900000) || writer.exitStatus() != QProcess::NormalExit
        || writer.exitCode() != 0) {
        *why = QStringLiteral("%1 %2: %3").arg(QStringLiteral(EXAMPLE_WRITER), writer.errorString(),
                                               QString::fromLocal8Bit(writer.readAll()));
        return false;
    }
    return true;
}

QMap<QString, QByteArray> tst_ExampleWriter::files(const QString &root)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            result.insert(QDir(root).relativeFilePath(file.fileName()), file.readAll());
    }
    return result;
}

// Two runs of the writer into the same root leave every file as the first
// left it: each run is a process of its own, with hash tables of its own
// seed.
void tst_ExampleWriter::twoWritesGiveTheSameBytes()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QString why;
    QVERIFY2(write(root.path(), &why), qPrintable(why));
    const QMap<QString, QByteArray> first = files(root.path());
    QVERIFY2(write(root.path(), &why), qPrintable(why));
    const QMap<QString, QByteArray> second = files(root.path());
    QCOMPARE(second.keys(), first.keys());
    int profiles = 0;
    for (auto it = first.constBegin(); it != first.constEnd(); ++it) {
        profiles += it.key().endsWith(QLatin1String(".lum"));
        QVERIFY2(second.value(it.key()) == it.value(),
                 qPrintable(it.key() + QStringLiteral(" differs from the first write")));
    }
    QVERIFY(profiles > 0);
}

// Every profile's build date is the start of its run, written as a build
// date is ("Nov 14 2023 22:13:20", the day padded to two places).
void tst_ExampleWriter::profilesRecordTheirRunsStartAsTheirBuildDate()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QString why;
    QVERIFY2(write(root.path(), &why), qPrintable(why));
    const QRegularExpression buildDate(QStringLiteral("<lum_build_info [^>]*build_date=\"([^\"]*)\""));
    const QRegularExpression start(QStringLiteral(" timestamp=\"([^\"]*)\""));
    int profiles = 0;
    const QMap<QString, QByteArray> written = files(root.path());
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        if (!it.key().endsWith(QLatin1String(".lum")))
            continue;
        ++profiles;
        const QString text = QString::fromUtf8(it.value());
        const QRegularExpressionMatch date = buildDate.match(text);
        const QRegularExpressionMatch started = start.match(text);
        QVERIFY2(date.hasMatch() && started.hasMatch(), qPrintable(it.key()));
        const QDateTime at = QDateTime::fromString(started.captured(1), Qt::ISODate).toUTC();
        QVERIFY2(at.isValid(), qPrintable(it.key()));
        const QLocale c = QLocale::c();
        const QString expected = c.toString(at, QStringLiteral("MMM ")) + QStringLiteral("%1").arg(at.date().day(), 2)
            + c.toString(at, QStringLiteral(" yyyy hh:mm:ss"));
        QVERIFY2(date.captured(1) == expected,
                 qPrintable(QStringLiteral("%1: built \"%2\", its run started %3")
                                    .arg(it.key(), date.captured(1), expected)));
    }
    QVERIFY(profiles > 0);
}

QTEST_GUILESS_MAIN(tst_ExampleWriter)
#include "tst_examplewriter.moc"
