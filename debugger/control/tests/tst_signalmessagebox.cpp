#include "debugger/control/signalmessagebox.h"

#include "common/config/tests/configstoretest.h"
#include "common/config/tests/paradigmfixture.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestSignalMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void iconFollowsTheReason_data();
    void iconFollowsTheReason();
    void textIsEscapedAndBroken();
    void continueResumesTheRanks();
    void pauseLeavesThemStopped();
    void offlineOnlyRecords();
    void topTextIsTheNewestOpenBox();

private:
    QMessageBox *signalAndWait(const CompactSet<int> &stopped, const QString &message,
                               LogStop::StopReason reason);

    ParadigmSession mParadigm;
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<QWidget> mWindow;
};

void TestSignalMessageBox::init()
{
    mFixture = std::make_unique<SessionFixture>(4);
    mWindow = std::make_unique<QWidget>();
    mWindow->show();
}

void TestSignalMessageBox::cleanup()
{
    mWindow.reset();
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

QMessageBox *TestSignalMessageBox::signalAndWait(const CompactSet<int> &stopped,
                                                 const QString &message, LogStop::StopReason reason)
{
    SignalMessageBox::signal(mWindow.get(), stopped, TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             message, reason, false);
    // Shown at once, without a loop of its own.
    return mWindow->findChild<SignalMessageBox *>();
}

void TestSignalMessageBox::iconFollowsTheReason_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("logType");
    QTest::newRow("plugin breakpoint") << int(LogStop::PluginBreakpoint)
                                       << int(QMessageBox::Warning) << int(LogMessage::Warning);
    QTest::newRow("signal") << int(LogStop::Signal) << int(QMessageBox::Warning)
                            << int(LogMessage::Warning);
    QTest::newRow("fatal signal") << int(LogStop::FatalSignal) << int(QMessageBox::Critical)
                                  << int(LogMessage::Critical);
    QTest::newRow("fork") << int(LogStop::Fork) << int(QMessageBox::Information)
                          << int(LogMessage::Information);
}

void TestSignalMessageBox::iconFollowsTheReason()
{
    QFETCH(int, reason);
    QFETCH(int, icon);
    QFETCH(int, logType);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    QMessageBox *box = signalAndWait(ranks("1"), QStringLiteral("stopped"),
                                     LogStop::StopReason(reason));
    QVERIFY(box && box->isVisible());
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->windowTitle(), QStringLiteral("Program Stopped"));
    QCOMPARE(logged.size(), 1);
    const LogMessage message = logged.at(0).at(0).value<LogMessage>();
    QCOMPARE(int(message.type()), logType);
    QCOMPARE(message.text(), QStringLiteral("stopped"));
    QCOMPARE(message.ranks(), ranks("1"));
    box->close();
}

void TestSignalMessageBox::textIsEscapedAndBroken()
{
    QMessageBox *box = signalAndWait(ranks("0-1"), QStringLiteral("a<b>\nc"),
                                     LogStop::PluginBreakpoint);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("<p>Processes 0-1: <br><br>a&#8203;&lt;b&gt;&#8203;<br>c"));
    QCOMPARE(box->textFormat(), Qt::RichText);
    box->close();
}

void TestSignalMessageBox::continueResumesTheRanks()
{
    QString text;
    answerNextModal<QMessageBox>(this, [&text](QMessageBox *box) {
        text = box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("&Continue"))
                button->click();
        }
    });
    SignalMessageBox::signal(mWindow.get(), ranks("2-3"), TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             QStringLiteral("hit"), LogStop::PluginBreakpoint, false);
    QTRY_VERIFY_WITH_TIMEOUT(!mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty(), 5000);
    QVERIFY(text.contains(QStringLiteral("hit")));
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("play")).first().nodes, ranks("2-3"));
    QTRY_VERIFY_WITH_TIMEOUT(!mWindow->findChild<SignalMessageBox *>(), 5000);
}

void TestSignalMessageBox::pauseLeavesThemStopped()
{
    QMessageBox *box = signalAndWait(ranks("2"), QStringLiteral("hit"), LogStop::PluginBreakpoint);
    QVERIFY(box);
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("&Pause"));
    QCOMPARE(box->escapeButton(), static_cast<QAbstractButton *>(box->defaultButton()));
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!mWindow->findChild<SignalMessageBox *>(), 5000);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty());
}

void TestSignalMessageBox::topTextIsTheNewestOpenBox()
{
    QCOMPARE(SignalMessageBox::topText(), QString());
    for (const char *text : {"first stop", "second stop"})
        SignalMessageBox::signal(mWindow.get(), ranks("1"), TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                                 QLatin1String(text), LogStop::PluginBreakpoint, false);
    QList<SignalMessageBox *> boxes = mWindow->findChildren<SignalMessageBox *>();
    QCOMPARE(boxes.size(), 2);
    QTRY_VERIFY(SignalMessageBox::topText().contains(QLatin1String("second stop")));
    for (SignalMessageBox *box : boxes) {
        if (box->text().contains(QLatin1String("second stop")))
            box->close();
    }
    QTRY_VERIFY(SignalMessageBox::topText().contains(QLatin1String("first stop")));
    for (SignalMessageBox *box : mWindow->findChildren<SignalMessageBox *>())
        box->close();
    QTRY_COMPARE(SignalMessageBox::topText(), QString());
}

void TestSignalMessageBox::offlineOnlyRecords()
{
    configstoretest::CommandLine commandLine;
    commandLine.parser.setInteractive(false);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    SignalMessageBox::signal(mWindow.get(), ranks("0"), TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             QStringLiteral("hit"), LogStop::PluginBreakpoint, false);
    QCOMPARE(logged.size(), 1);
    QCoreApplication::processEvents();
    QVERIFY(!mWindow->findChild<SignalMessageBox *>());
}

QTEST_MAIN(TestSignalMessageBox)
#include "tst_signalmessagebox.moc"
