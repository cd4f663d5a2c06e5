// The shared lines of the launch configuration summary.
#include "common/config/kivconfig.h"
#include "common/run/configsummary.h"
#include "common/startup/kivargparser.h"
#include "common/startup/zorvanetool.h"

#include <QtTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>

#include <memory>

namespace {

class Tool : public ZorvaneTool
{
public:
    bool offlineOnly = false;

    bool isNamed(const QString &name) const override { return name == getCanonicalName(); }
    QString getCanonicalName() const override { return QStringLiteral("tool"); }
    QString getFriendlyName() const override { return QStringLiteral("Tool"); }
    QString getUsageAdjective(bool capitalised) const override
    {
        return capitalised ? QStringLiteral("Profiling") : QStringLiteral("profiling");
    }
    bool isOfflineOnly() const override { return offlineOnly; }
};

struct Setup
{
    Setup()
    {
        parser = std::make_unique<KIVArgParser>(QStringList {QStringLiteral("strix")},
                                                Platform::Other);
        parser->parseAll();
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        config->mpiName = QStringLiteral("generic");
        config->mpiEnabled = false;
        config->briskLaunchMode = false;
        config->attachModeEnabled = false;
        config->manualLaunchModeEnabled = false;
        config->noRun = false;
        config->queueUsed = false;
    }

    // The text of the one line with this label, or "none".
    QString line(const QString &label) const
    {
        const ConfigSummary summary(*config, *parser, tool, nullptr, true);
        for (const ConfigSummary::Line &entry : summary.toListing()) {
            if (entry.first == label)
                return entry.second;
        }
        return QStringLiteral("none");
    }

    QTemporaryDir dir;
    Tool tool;
    std::unique_ptr<KIVArgParser> parser;
    std::unique_ptr<KIVConfig> config;
};

} // namespace

class tst_ConfigSummary : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void queueLine_data();
    void queueLine();
    void plainText_data();
    void plainText();
    void xmlRoundTrip();
    void xmlBadInput_data();
    void xmlBadInput();
};

void tst_ConfigSummary::commandLine_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("launcherArguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("program and arguments as stored")
        << false << "/bin/prog"
        << "-x 'a b'" << QStringList() << "/bin/prog -x 'a b'";
    QTest::newRow("no arguments leave a blank") << false << "/bin/prog"
                                                << "" << QStringList() << "/bin/prog ";
    QTest::newRow("launcher line") << true << "/bin/prog"
                                   << "-x" << QStringList {"-n", "4", "prog"} << "mpirun -n 4 prog";
}

void tst_ConfigSummary::commandLine()
{
    QFETCH(bool, brisk);
    QFETCH(QString, application);
    QFETCH(QString, arguments);
    QFETCH(QStringList, launcherArguments);
    QFETCH(QString, expected);

    Setup s;
    s.config->application = application;
    s.config->arguments = arguments;
    s.config->briskLaunchMode = brisk;
    s.config->briskLaunchMpiRun = QStringLiteral("mpirun");
    s.config->briskLaunchMpiArguments = launcherArguments;
    const ConfigSummary summary(*s.config, *s.parser, s.tool, nullptr, false);
    QCOMPARE(summary.getCommandLine(), expected);
    QCOMPARE(summary.toListing().value(0), ConfigSummary::Line("Profiling", expected));
}

void tst_ConfigSummary::queueLine_data()
{
    QTest::addColumn<bool>("queue");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no queue") << false << ""
                              << "No";
    QTest::newRow("queue") << true << ""
                           << "Yes";
    QTest::newRow("queue, attaching") << true << "attach"
                                      << "No";
    QTest::newRow("queue, manual launch") << true << "manual"
                                          << "No";
    QTest::newRow("queue, no run") << true << "norun"
                                   << "No";
    QTest::newRow("offline-only tool") << true << "offline"
                                       << "none";
}

void tst_ConfigSummary::queueLine()
{
    QFETCH(bool, queue);
    QFETCH(QString, mode);
    QFETCH(QString, expected);

    Setup s;
    s.config->queueUsed = queue;
    s.config->attachModeEnabled = mode == QLatin1String("attach");
    s.config->manualLaunchModeEnabled = mode == QLatin1String("manual");
    s.config->noRun = mode == QLatin1String("norun");
    s.tool.offlineOnly = mode == QLatin1String("offline");
    QCOMPARE(s.line(QStringLiteral("Queue enabled")), expected);
}

using Listing = ConfigSummary::Listing;
using Line = ConfigSummary::Line;
Q_DECLARE_METATYPE(Listing)

void tst_ConfigSummary::plainText_data()
{
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");

    const Listing two {Line("Input file", "in.txt"), Line("Working directory", "/w")};
    QTest::newRow("aligned") << two << INT_MAX << int(ConfigSummary::Aligned)
                             << "Input file        : in.txt\nWorking directory : /w\n";
    QTest::newRow("continuation lines indented past the colon")
        << Listing {Line("Input file", "a\nb"), Line("Working directory", "")} << INT_MAX
        << int(ConfigSummary::Aligned)
        << "Input file        : a\n" + QString(20, QLatin1Char(' ')) + "b\nWorking directory \n";
    QTest::newRow("unaligned") << Listing {Line("Input file", "a\nb"), Line("", "x")} << INT_MAX
                               << int(ConfigSummary::Unaligned)
                               << "Input file: a\n   b\n : x\n";
    QTest::newRow("cut at maxLength")
        << Listing {Line("L", "abcdefghijkl")} << 10 << int(ConfigSummary::Aligned)
        << "L : abcdefghij ...\n";
    QTest::newRow("empty") << Listing() << INT_MAX << int(ConfigSummary::Aligned) << "";
}

void tst_ConfigSummary::plainText()
{
    QFETCH(Listing, listing);
    QFETCH(int, maxLength);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(ConfigSummary::listingToString(listing, maxLength,
                                            ConfigSummary::ListingFormat(format)),
             expected);
}

void tst_ConfigSummary::xmlRoundTrip()
{
    const Listing listing {Line("Debugging", "/bin/prog -x"), Line("* MPI arguments", "-n 4"),
                           Line("**", ""), Line("Text", "two\nlines & <tags>")};
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("prologue"));
    ConfigSummary::listingToXml(writer, listing);
    writer.writeEndElement();
    QVERIFY(xml.contains(R"(<item depth="1" label="MPI arguments" text="-n 4"/>)"));
    QVERIFY(xml.contains(R"(<item depth="2" label="" text=""/>)"));

    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    Listing back;
    QString error;
    QVERIFY2(ConfigSummary::listingFromXml(reader, back, &error), qPrintable(error));
    const Listing expected {Line("Debugging", "/bin/prog -x"), Line("* MPI arguments", "-n 4"),
                            Line("** ", ""), Line("Text", "two\nlines & <tags>")};
    QCOMPARE(back, expected);
    QCOMPARE(reader.name().toString(), QStringLiteral("prologue"));

    QXmlStreamReader empty(QStringLiteral("<prologue/>"));
    QVERIFY(empty.readNextStartElement());
    Listing none;
    QVERIFY(ConfigSummary::listingFromXml(empty, none, nullptr));
    QVERIFY(none.isEmpty());
}

void tst_ConfigSummary::xmlBadInput_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("linesRead");
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("other element") << R"(<p><item depth="0" label="a" text="b"/><other/></p>)" << 1
                                   << "got element 'other'";
    QTest::newRow("depth not a number") << R"(<p><item depth="x1" label="a" text="b"/></p>)" << 0
                                        << "depth attribute 'x1'";
    QTest::newRow("huge depth") << R"(<p><item depth="2000000000" label="a" text="b"/></p>)" << 0
                                << "2000000000";
    QTest::newRow("cut after an item") << R"(<p><item depth="0" label="a" text="b"/>)" << 1 << "";
    QTest::newRow("cut inside an item") << R"(<p><item depth="0" label="a" te)" << 0 << "";
    QTest::newRow("cut inside an open item") << R"(<p><item depth="0" label="a" text="b">)" << 1
                                             << "";
    QTest::newRow("not well-formed") << R"(<p><item depth="0" label="a" text="b"/></q>)" << 1
                                     << "";
}

void tst_ConfigSummary::xmlBadInput()
{
    QFETCH(QString, xml);
    QFETCH(int, linesRead);
    QFETCH(QString, errorPart);

    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    Listing listing;
    QString error;
    QVERIFY(!ConfigSummary::listingFromXml(reader, listing, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    QCOMPARE(listing.size(), linesRead);
}

QTEST_MAIN(tst_ConfigSummary)
#include "tst_configsummary.moc"
