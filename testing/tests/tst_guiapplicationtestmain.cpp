// The main of the tests that need a GUI application but no widget: the
// platform it runs on is the one chosen before it started, or the offscreen
// one when none was (as when such a test is run by hand without a display).
#include "testing/guiapplicationtestmain.h"

#include <QGuiApplication>
#include <QtTest>

class TestGuiApplicationTestMain : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheChosenPlatformOrOffscreen();
};

void TestGuiApplicationTestMain::runsOnTheChosenPlatformOrOffscreen()
{
    // Each registration of the test names the platform it expects.
    const QString expected =
            qEnvironmentVariable("STRIX_EXPECTED_PLATFORM", QStringLiteral("offscreen"));
    QCOMPARE(QGuiApplication::platformName(), expected);
}

GUI_APPLICATION_TEST_MAIN(TestGuiApplicationTestMain)
#include "tst_guiapplicationtestmain.moc"
