// The debugger window's Run on a host without the back-end programs: the
// in-process portal has no launch objects, so no back end can start. The
// start ends with the session's error box saying what could not be
// started, and the window goes back to its welcome page.
#include "windowlogic.h"

#include "common/portal/portal.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"
#include "debugger/logbook/offlinesupport.h"
#include "common/utils/singleton.h"
#include "testing/inprocessportal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

namespace {

// The logbook's messages, as texts.
class RecordingLog : public OfflineLog
{
public:
    void handleMessage(const LogMessage *message) override { texts << message->text(); }
    QString toString() const override { return texts.join(QLatin1Char('\n')); }
    QStringList texts;
};

// The critical boxes over the main window, by text.
QStringList criticalTexts()
{
    QStringList texts;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->icon() == QMessageBox::Critical)
            texts << box->text();
    }
    return texts;
}

} // namespace

class TestKIVMainGUINoBackEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runEndsOnTheWelcomePage();
};

void TestKIVMainGUINoBackEnd::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
}

void TestKIVMainGUINoBackEnd::runEndsOnTheWelcomePage()
{
    RecordingLog log;
    Singleton<OfflineSupport>::instance()->addLogNoReparent(&log);
    {
        WindowFixture window(true, true);
        window.config->application = QStringLiteral("./prog");
        window.config->setMPIEnabled(false);
        WindowLogic &logic = *window.logic;
        MainWindow *main = MainWindow::getWindow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        logic.windowFirstShown();
        QVERIFY(logic.isWelcomePageShowing());

        logic.startSession(1, false);
        QVERIFY(!logic.isWelcomePageShowing());
        // What could not be started, and where.
        QTRY_COMPARE(criticalTexts().size(), 1);
        const QString text = criticalTexts().first();
        QVERIFY2(text.contains(QLatin1String("The launch system could not be started on "
                                             "localhost, so this program was not started:\n"
                                             "\"./prog\"\n")),
                 qPrintable(text));
        // What did not start, in the user's words rather than the classes'.
        QVERIFY2(text.contains(QLatin1String("the launch system and the launch context of the "
                                             "session did not start")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("::")), qPrintable(text));
        // The start ends by itself: no session is left to end by hand.
        QTRY_VERIFY_WITH_TIMEOUT(!logic.hasSession(), 10000);
        // The logbook's launch entry names the program.
        QVERIFY2(!log.texts.filter(QStringLiteral("Launching ./prog")).isEmpty(),
                 qPrintable(log.texts.join(QLatin1Char('|'))));
        // Once the user has read the error, the welcome page is back.
        for (QMessageBox *box : main->findChildren<QMessageBox *>()) {
            if (box->icon() == QMessageBox::Critical && box->isVisible())
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click()
                                             : box->accept();
        }
        QTRY_VERIFY_WITH_TIMEOUT(logic.isWelcomePageShowing(), 10000);
    }
    Singleton<OfflineSupport>::instance()->removeNoReparentedLog(&log);
}

QTEST_MAIN(TestKIVMainGUINoBackEnd)
#include "tst_kivmainguinobackend.moc"
