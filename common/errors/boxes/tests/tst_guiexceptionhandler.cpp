/*
 * Checks how GuiExceptionHandler turns error reports into message boxes and session restarts. A
 * test builds a report, passes it to handleException() and finds the resulting box through
 * dialog(), using a key that messageKey() makes from the message text. init() and cleanup() give
 * each test its own fixture, window and handler and a known environment, so the tests do not
 * depend on their order. Restarts are deferred: isRestartPending() is true as soon as the report
 * is handled, while the restartSession signal needs the event loop, so tests that expect the
 * signal wait for it.
 */
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/errors/boxes/parallelmessagebox.h"
#include "common/errors/tests/errortestsupport.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/htmlutil.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/boxes/messageboxlog.h"
#include "testing/errorfixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Qt Test runs the private slots as tests, except the _data() slots, which supply rows, and init()
// and cleanup(), which it calls around each test and around each row of a data-driven one.
class TestGuiExceptionHandler : public QObject
{
    Q_OBJECT

private slots:
    // The fixture and the window must exist before the handler, which takes the window when it is
    // built and the fixture's context straight after. The variables are cleared because a value
    // from the shell that runs the tests would change the results.
    void init()
    {
        m_fixture = std::make_unique<ErrorFixture>();
        m_window = std::make_unique<QWidget>();
        m_handler = std::make_unique<GuiExceptionHandler>(true, m_window.get());
        m_handler->setContext(m_fixture->context());
        qunsetenv("STRIX_NO_RESTART_ON_CRITICAL_ERROR");
        qunsetenv("STRIX_SHOW_CONSOLE_EXCEPTIONS");
        // Has to follow the changes to the environment, so that the handler does not work with a
        // value cached by an earlier test.
        discardEnvCache();
    }
    void cleanup()
    {
        // Goes first because it was given the window and the fixture's context, which must outlive
        // it.
        m_handler.reset();
        m_window.reset();
        MainWindow::destroyWindow();
        m_fixture.reset();
    }

    // The key is the first line of the message without its quoted parts, quotes included. The
    // spaces around a quoted part stay, so the second row has two spaces between "host" and
    // "failed". In the first row both 'a.c' and the text after the line break go, which leaves a
    // trailing space.
    void key_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::newRow("single quoted") << "could not open 'a.c'\nmore" << "could not open ";
        QTest::newRow("double quoted") << "host \"n1\" failed" << "host  failed";
        QTest::newRow("both") << "\"x\" and 'y'" << " and ";
        QTest::newRow("plain") << "plain" << "plain";
    }
    void key()
    {
        QFETCH(QString, message);
        QFETCH(QString, key);
        QCOMPARE(GuiExceptionHandler::messageKey(message), key);
    }

    // Two reports of one code whose messages differ just in a quoted name must meet in one box
    // that unites their ranks. The end of a rankSet() range is excluded: rankSet(0, 2) is ranks 0
    // and 1, rankSet(4, 6) is 4 and 5.
    void quotedNamesShareOneBox()
    {
        // 3028 quotes nothing itself; the first message is the variable part.
        auto a = report(QStringLiteral("5053"), {QStringLiteral("first")}, rankSet(0, 2));
        auto b = report(QStringLiteral("5053"), {QStringLiteral("second")}, rankSet(4, 6));
        m_handler->handleException(a.get());
        m_handler->handleException(b.get());
        // The 'x' can be any quoted text, since messageKey() cuts it out before the lookup.
        const QString key = GuiExceptionHandler::messageKey(
            QStringLiteral("Strix Debugger could not start the target program using 'x'."));
        ParallelMessageBox *box = m_handler->dialog(key);
        QVERIFY(box);
        QCOMPARE(box->processes(), [] {
            CompactSet<int> s = rankSet(0, 2);
            s.unite(rankSet(4, 6));
            return s;
        }());
        // currentText() applies a pending update first; text() could still lack the process list
        // here.
        QVERIFY(box->currentText().startsWith(QLatin1String("Processes 0-1,4-5: ")));
        box->hide();
    }

    // rankSet(-1, 0) holds just rank -1, which must not reach the box: a report from -1, 4 and 5
    // shows 4 and 5.
    void helperRanksLeftOut()
    {
        CompactSet<int> ranks = rankSet(-1, 0);
        ranks.unite(rankSet(4, 5));
        auto e = report(QStringLiteral("5090"), {QStringLiteral("m")}, ranks);
        m_handler->handleException(e.get());
        ParallelMessageBox *box = m_handler->dialog(
            GuiExceptionHandler::messageKey(QStringLiteral("Cannot use heterogeneous system support: m")));
        QVERIFY(box);
        QCOMPARE(box->processes(), rankSet(4, 5));

        // With -1 left out no rank remains, so the box counts this report as one that names no
        // process: the set is empty and the repeat count is 1.
        auto helperOnly = report(QStringLiteral("5091"), {QStringLiteral("m")}, rankSet(-1, 0));
        m_handler->handleException(helperOnly.get());
        ParallelMessageBox *second = m_handler->dialog(
            GuiExceptionHandler::messageKey(QStringLiteral("Could not determine FX10 job description: m")));
        QVERIFY(second);
        QVERIFY(second->processes().isEmpty());
        QCOMPARE(second->repeatCount(), 1u);
        box->hide();
        second->hide();
    }

    // One report is handled twice by the same handler: without a box while interactive, then with
    // an Information box once the fixture is offline. The handler must therefore look at the mode
    // for each report and not just when it is built.
    void considerationGoesToConsoleWhenInteractive()
    {
        auto e = report(QStringLiteral("3044"));
        m_handler->handleException(e.get());
        // The lookup text stops at "On" because the message has a line break there and the key
        // covers the first line only.
        QVERIFY(!m_handler->dialog(GuiExceptionHandler::messageKey(QStringLiteral("No debug symbols were loaded for the glibc library. On"))));

        m_fixture->setOffline(true);
        m_handler->handleException(e.get());
        ParallelMessageBox *box = m_handler->dialog(GuiExceptionHandler::messageKey(QStringLiteral("No debug symbols were loaded for the glibc library. On")));
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Information);
        box->hide();
    }

    // The null string of the first row means that the variable stays unset, which an empty value
    // would not express. The "off" row shows that the presence of the variable is not enough to
    // suppress the restart; its value counts.
    void restart_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("unset") << QString() << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("off") << "off" << true;
    }
    void restart()
    {
        QFETCH(QString, setting);
        QFETCH(bool, restarts);
        if (!setting.isNull())
            qputenv("STRIX_NO_RESTART_ON_CRITICAL_ERROR", setting.toLatin1());
        discardEnvCache();
        QSignalSpy spy(m_handler.get(), &GuiExceptionHandler::restartSession);
        auto e = report(QStringLiteral("6500"));
        // Two critical reports in a row must lead to a single restart, so the second one must not
        // schedule another.
        m_handler->handleException(e.get());
        m_handler->handleException(e.get());
        // Read before the event loop has run, so a restart that is due is still pending here.
        QCOMPARE(m_handler->isRestartPending(), restarts);
        if (restarts) {
            QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 10000);
            QCOMPARE(spy.count(), 1);
            // The pending state has to be over once the signal is out, or later critical reports
            // could not schedule a restart.
            QVERIFY(!m_handler->isRestartPending());
        }
        qunsetenv("STRIX_NO_RESTART_ON_CRITICAL_ERROR");
        discardEnvCache();
    }

    // Each row gives a code, its message and whether a restart must follow. The box is expected to
    // be critical in all of them, so the icon alone does not tell whether the session restarts.
    void profilerCriticalReports_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("restarts");
        // A profile shown without its report: the session has not broken.
        QTest::newRow("report definition unreadable")
            << "22007"
            << "Partial report source location does not exist[VIEW MODE]" << false;
        QTest::newRow("sampler protocol") << "22001"
                                          << "samples out of order" << true;
        QTest::newRow("samples unreadable") << "20009"
                                            << "truncated" << true;
    }
    void profilerCriticalReports()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, restarts);
        auto e = report(code, {message});
        m_handler->handleException(e.get());
        QCOMPARE(m_handler->isRestartPending(), restarts);
        QCOMPARE(m_handler->isRestartScheduled(), restarts);
        // Told either way, as critical.
        const QStringList keys = m_handler->dialogKeys();
        // The rows hold just a part of the final text, so the key cannot be computed from them; it
        // is taken from the one box that must exist.
        QCOMPARE(keys.size(), 1);
        ParallelMessageBox *box = m_handler->dialog(keys.first());
        QVERIFY(box);
        QVERIFY2(box->currentText().contains(message), qPrintable(box->currentText()));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        box->hide();
    }

    // Code 6500 does schedule a restart in restart(). Here the session state set on the fixture
    // and the source "debugger" must together prevent it. Both have to be in place before the
    // report is handled.
    void noRestartFromRunningDebugger()
    {
        m_fixture->setSession(true, true);
        auto e = report(QStringLiteral("6500"));
        e->setSource(QStringLiteral("debugger"));
        m_handler->handleException(e.get());
        QVERIFY(!m_handler->isRestartPending());
    }

    // Counterpart of restart(): a report that merely informs must show its message and leave the
    // session alone.
    void informationSchedulesNoRestart()
    {
        auto e = report(QStringLiteral("5060"), {QStringLiteral("archive")});
        m_handler->handleException(e.get());
        QVERIFY(!m_handler->isRestartPending());
    }

    void clearStopsPendingRestart()
    {
        // Attached before the first report, so that a restart that survived clear() would be
        // recorded as well.
        QSignalSpy spy(m_handler.get(), &GuiExceptionHandler::restartSession);
        auto e = report(QStringLiteral("6500"));
        m_handler->handleException(e.get());
        QVERIFY(m_handler->isRestartPending());
        QVERIFY(m_handler->isRestartScheduled());
        // A new session starts: the restart meant for the old one is dropped.
        m_handler->clear();
        QVERIFY(!m_handler->isRestartPending());
        QVERIFY(!m_handler->isRestartScheduled());
        // A later critical report still schedules its own restart.
        m_handler->handleException(e.get());
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 10000);
        QCOMPARE(spy.count(), 1);
    }

    // Boxes are removed from the handler by key when they are deleted. After clear() an old box
    // may still exist while a new one already uses the same key, so the handler must check which
    // box is going before it drops the entry.
    void oldBoxDoesNotRemoveNewOne()
    {
        auto e = report(QStringLiteral("5090"), {QStringLiteral("m")});
        const QString key = GuiExceptionHandler::messageKey(QStringLiteral("Cannot use heterogeneous system support: m"));
        m_handler->handleException(e.get());
        // A QPointer turns null if clear() has already destroyed the box; the delete further down
        // then does nothing.
        QPointer<ParallelMessageBox> oldBox = m_handler->dialog(key);
        QVERIFY(oldBox);
        m_handler->clear();
        m_handler->handleException(e.get());
        ParallelMessageBox *newBox = m_handler->dialog(key);
        QVERIFY(newBox);
        QVERIFY(newBox != oldBox);
        delete oldBox.data();
        QCOMPARE(m_handler->dialog(key), newBox);
        // The box's own deletion still removes it.
        delete newBox;
        QVERIFY(!m_handler->dialog(key));
    }

    // active(true) and active(false) must enclose the outermost report only, however many reports
    // are handled inside it. Listeners would otherwise see the handler go idle while the outer
    // report is still being worked on.
    void activeBracketsOutermost()
    {
        QSignalSpy spy(m_handler.get(), &GuiExceptionHandler::active);
        QVERIFY(!GuiExceptionHandler::isActive());
        // A report handled while another one is (as from a nested event
        // loop): the critical path of the outer one runs the inner one.
        connect(m_handler.get(), &ExceptionHandler::criticalError, this, [this] {
            // The inner report may raise criticalError too; without this guard the lambda could
            // start reports without end.
            if (m_nested)
                return;
            m_nested = true;
            // A failed check in here leaves just the lambda, not the test function.
            QVERIFY(GuiExceptionHandler::isActive());
            auto inner = report(QStringLiteral("5090"), {QStringLiteral("inner")});
            m_handler->handleException(inner.get());
        });
        auto outer = report(QStringLiteral("5091"), {QStringLiteral("outer")});
        m_handler->handleException(outer.get());
        QVERIFY(m_nested);
        // One signal for the start and one for the end of the outer report; the inner one adds
        // none.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QVERIFY(!GuiExceptionHandler::isActive());
        // Unlike isActive(), this stays true after the handling has ended, until clear() resets
        // it.
        QVERIFY(GuiExceptionHandler::exceptionReceived());
        m_handler->clear();
        QVERIFY(!GuiExceptionHandler::exceptionReceived());
    }

    // A click on the extra button of a box must come out as a signal of the handler, which is what
    // the rest of the program connects to.
    void extraButtonEmitsSwitch()
    {
        // Set before the report is handled, because the translation reads the session to decide
        // whether to offer the button.
        m_fixture->setSessionMpi(MPIVersionInfo(), true);
        auto e = report(QStringLiteral("5043"));
        m_handler->handleException(e.get());
        ParallelMessageBox *box = m_handler->dialog(GuiExceptionHandler::messageKey(
            QStringLiteral("Strix Debugger could not read the process table from mpirun.")));
        QVERIFY(box);
        QSignalSpy spy(m_handler.get(), &ExceptionHandler::switchToOpenMPICompat);
        // The extra button is found by its label, as it is not one of the standard buttons that
        // button() can look up.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QLatin1String("Switch to OpenMPI Compatibility Mode"))
                b->click();
        }
        QCOMPARE(spy.count(), 1);
        box->hide();
    }

    // The first message is plain text that contains "<b>". Left to automatic detection it could be
    // taken for markup and lose those characters, so the handler has to pass the format on
    // explicitly.
    void messageShowsInItsFormat_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("format");
        // A breakpoint report quoting the program's text.
        QTest::newRow("plain, quoting markup")
                << QStringLiteral("5030")
                << QStringLiteral("Could not set a breakpoint in function x<b>1 for 0.\n\n"
                                  "Check that a < b && c > d.")
                << int(Qt::PlainText);
        QTest::newRow("rich, its quotes escaped")
                << QStringLiteral("5061")
                << QStringLiteral("<p>Could not set a tracepoint in function <tt>x&lt;b&gt;1</tt>."
                                  "</p>a &amp; b")
                << int(Qt::RichText);
    }
    // A plain message shows as written, line breaks and all, in the box and
    // in the logbook; a rich one as rich text.
    void messageShowsInItsFormat()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(int, format);
        auto e = report(code, {message});
        m_handler->handleException(e.get());
        // The key of a rich message is made from its text without tags, so the test strips them
        // before the lookup.
        const QString plain = format == Qt::RichText ? HtmlUtil::stripHtml(message) : message;
        ParallelMessageBox *box = m_handler->dialog(GuiExceptionHandler::messageKey(plain));
        QVERIFY(box);
        // QMessageBox offers no access to its text label; this is the object name Qt gives it
        // internally.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(int(label->textFormat()), format);
        // No prefix is expected: the report names no process, and a single report shows no repeat
        // count.
        QCOMPARE(box->currentText(), message);
        QCOMPARE(MessageBoxLog::convert(box).text(), plain);
        box->hide();
    }

private:
    // Members are destroyed in reverse order, so the handler goes before the window and the
    // fixture here too, as in cleanup().
    std::unique_ptr<ErrorFixture> m_fixture;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<GuiExceptionHandler> m_handler;
    // Used by activeBracketsOutermost() alone. init() does not reset it, so a second test that
    // needs it must do so itself.
    bool m_nested = false;
};

QTEST_MAIN(TestGuiExceptionHandler)
#include "tst_guiexceptionhandler.moc"
