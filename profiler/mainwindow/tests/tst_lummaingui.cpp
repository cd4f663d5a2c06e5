#include "profiler/mainwindow/lummaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"

#include <QtTest>

#include <memory>

namespace {

// The profiler's interactive command line.
class Parser : public InteractiveToolArgParser
{
public:
    explicit Parser(const QStringList &arguments)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")} + arguments,
                                   Platform::Other)
    {
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

} // namespace

class TestLUMMainGUI : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void neverAttachesAtStartup();
    void runDialogOnlyWithoutProfileTarget_data();
    void runDialogOnlyWithoutProfileTarget();
};

void TestLUMMainGUI::cleanup()
{
    MainWindow::destroyWindow();
}

void TestLUMMainGUI::neverAttachesAtStartup()
{
    Parser parser({});
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    QVERIFY(!logic.allowAttachOnStartup());
    QVERIFY(logic.allowManualLaunchOnStartup());
}

void TestLUMMainGUI::runDialogOnlyWithoutProfileTarget_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runDialog");

    QTest::newRow("no target") << QStringList() << true;
    QTest::newRow("program") << QStringList {QStringLiteral("./solver")} << true;
    QTest::newRow("profile") << QStringList {QStringLiteral("run.lum")} << false;
    QTest::newRow("profile with arguments")
        << QStringList {QStringLiteral("/tmp/old run.lum")} << false;
    QTest::newRow("suffix only inside the name")
        << QStringList {QStringLiteral("run.lum.txt")} << true;
}

void TestLUMMainGUI::runDialogOnlyWithoutProfileTarget()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runDialog);

    Parser parser(arguments);
    parser.canAutoLoad(QStringLiteral("lum"));
    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    QCOMPARE(logic.allowRunDialogOnStartup(), runDialog);

    LUMMainGUI withoutCommandLine(*MainWindow::getWindow(), nullptr);
    QVERIFY(withoutCommandLine.allowRunDialogOnStartup());
}

QTEST_MAIN(TestLUMMainGUI)
#include "tst_lummaingui.moc"
