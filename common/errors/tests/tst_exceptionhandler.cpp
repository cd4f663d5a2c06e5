/*
 * Checks how an ExceptionHandler reads the first number of a trace, picks a text for it and
 * decides whether the run has met a critical error. The data-driven tests build a report, pass it
 * through a RecordingHandler bound to the fixture's context, and look at the recorded output, the
 * criticalError signal or the process-wide exit code. Because that exit code and the environment
 * outlive a single test, init() puts both back before each row. The list, number and eliding tests
 * call static functions and need no handler.
 */
#include "common/errors/exceptionhandler.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/argparser.h"
#include "common/utils/suiteenv.h"
#include "common/errors/tests/errortestsupport.h"
#include "testing/errorfixture.h"

#include <QSignalSpy>
#include <QtTest>

class TestExceptionHandler : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt runs init() before every row of a data-driven test, so no row sees settings that an
        // earlier one made on the fixture.
        m_fixture = std::make_unique<ErrorFixture>();
        // The group is a process-wide singleton. Without this reset the exit code 1 left by an
        // offline row would fail a later row that expects 0.
        QShutdownGroup::globalInstance()->setExitCode(0);
        qunsetenv("STRIX_IGNORE_MULTIPLE_CUDA_PROCS");
        // Follows each change of the variable in this class, so that an answer remembered from an
        // earlier read cannot stand in for the new value.
        discardEnvCache();
    }
    void cleanup() { m_fixture.reset(); }

    void leadingCode_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<int>("code");
        QTest::newRow("two codes") << "1023, 5001" << 1023;
        QTest::newRow("empty") << "" << 0;
        // Digits behind a letter do not count: parsing has to begin with the number, so this gives
        // 0 and not 1023.
        QTest::newRow("letter") << "x1023" << 0;
        // Leading blanks and a plus sign are accepted, and reading stops at the comma, which
        // leaves 42.
        QTest::newRow("spaces and sign") << "  +42, 7" << 42;
        QTest::newRow("negative") << "-5" << -5;
        // Twenty digits do not fit an int. The result is 0, not a clamped or wrapped value that
        // might match a real code.
        QTest::newRow("overlong") << "99999999999999999999" << 0;
    }
    void leadingCode()
    {
        QFETCH(QString, trace);
        QFETCH(int, code);
        QCOMPARE(ExceptionHandler::leadingCode(trace), code);
    }

    void dispatch_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QString>("messageStart");
        // The first code decides: the engine translator knows 1023.
        QTest::newRow("engine") << "1023, 5001" << "Strix Debugger could not find the entry point";
        QTest::newRow("6500 fallback") << "6500" << "Internal error: 6500";
        QTest::newRow("11500 fallback") << "11500" << "Internal error: 11500";
        QTest::newRow("18500 fallback") << "18500" << "Internal error: 18500";
        QTest::newRow("20038 fallback") << "20038" << "Internal error: 20038";
        // The line break right after the colon and blank shows that nothing is put in place of the
        // missing trace.
        QTest::newRow("empty trace") << "" << "Internal error: \n";
        QTest::newRow("not numeric") << "abc" << "Internal error: abc";
        // 1040 lies in the same range as 1023, yet ends in the generic text: a translator may
        // leave a code of its own range unanswered, and the report still gets a message.
        QTest::newRow("engine code unknown to it") << "1040" << "Internal error: 1040";
    }
    void dispatch()
    {
        QFETCH(QString, trace);
        QFETCH(QString, messageStart);
        RecordingHandler handler;
        handler.setContext(m_fixture->context());
        const auto e = report(trace, {QStringLiteral("first")});
        const auto info = handler.translate(*e);
        // Compares the beginning alone, as the generic text goes on with a support line; on
        // failure the whole message is printed.
        QVERIFY2(info.message.startsWith(messageStart), qPrintable(info.message));
    }

    void codeLists()
    {
        // QList equality depends on order, so moving a code within one of these lists fails the
        // test just as adding or dropping one does.
        QCOMPARE(ExceptionHandler::gdbCriticalExceptions(),
                 (QList<int>{1054, 1030, 1035, 1046, 1045, 1040, 3030, 3023, 1059}));
        QCOMPARE(ExceptionHandler::processCriticalExceptions(),
                 (QList<int>{4031, 4026, 4016, 16003, 16019, 5034, 3017}));
        QCOMPARE(ExceptionHandler::jobCriticalExceptions(),
                 (QList<int>{5100, 4033, 3029, 16017, 5041, 5016, 5086, 5062, 16004, 16002, 16005}));
        QCOMPARE(ExceptionHandler::informativeExceptions(), (QList<int>{3044, 3043}));
        // 1054 stands in the debugger list and not in the process list, so the process-critical
        // question covers both lists while the job-critical one does not.
        QVERIFY(ExceptionHandler::isProcessCriticalException(1054));
        QVERIFY(!ExceptionHandler::isJobCriticalException(1054));
        QVERIFY(ExceptionHandler::isInformativeException(3043));
    }

    void criticalPath_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<bool>("runOnce");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<int>("exitCode");
        // Generic text: critical with an interactive handler.
        QTest::newRow("generic, interactive run") << "6500" << false << false << true << 0;
        // Same code as the row above. With nobody at the screen the exit code becomes 1, while the
        // interactive run leaves it at 0.
        QTest::newRow("generic, offline run") << "6500" << false << true << true << 1;
        // 3043 is informative: never the critical path.
        QTest::newRow("informative") << "3043" << false << true << false << 0;
        // A debugger-critical code runs it whatever was shown.
        QTest::newRow("debugger-critical warning") << "3023" << false << true << true << 1;
    }
    void criticalPath()
    {
        QFETCH(QString, trace);
        QFETCH(bool, runOnce);
        QFETCH(bool, offline);
        QFETCH(bool, critical);
        QFETCH(int, exitCode);
        Q_UNUSED(runOnce);
        // The mode goes into the fixture before the handler is given its context and handles the
        // report.
        m_fixture->setOffline(offline);
        RecordingHandler handler;
        handler.setContext(m_fixture->context());
        QSignalSpy spy(&handler, &ExceptionHandler::criticalError);
        // The ranks travel with the report, so that the signal's argument can be compared with
        // them below.
        auto e = report(trace, {}, rankSet(2, 4));
        handler.handleException(e.get());
        QCOMPARE(spy.count(), critical ? 1 : 0);
        // Guards the access to the first emission: for the informative row the spy is empty and
        // at(0) would be out of range.
        if (critical)
            QCOMPARE(spy.at(0).at(0).value<CompactSet<int>>(), rankSet(2, 4));
        QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), exitCode);
    }

    void silentProcessCriticalStillCritical()
    {
        // 1031 under IGNORE_MULTIPLE_CUDA_PROCS is handled and left silent;
        // a silent report of a process-critical code still takes the path.
        qputenv("STRIX_IGNORE_MULTIPLE_CUDA_PROCS", "1");
        discardEnvCache();
        RecordingHandler handler;
        handler.setContext(m_fixture->context());
        auto quiet = report(QStringLiteral("1031"));
        handler.handleException(quiet.get());
        QVERIFY(handler.shown.isEmpty());
        // The value counts, not the mere presence of the variable: "no" turns the option off
        // again, and the same report is now shown.
        qputenv("STRIX_IGNORE_MULTIPLE_CUDA_PROCS", "no");
        discardEnvCache();
        handler.handleException(quiet.get());
        // Exactly one entry proves two things: the first handling recorded nothing, and the second
        // was shown once.
        QCOMPARE(handler.shown.size(), 1);
        QCOMPARE(handler.shown.at(0).info.severity, SeverityWarning);
    }

    void nullReportIgnored()
    {
        // This test sets no context, so a null report has to be turned away before one is needed.
        RecordingHandler handler;
        QSignalSpy spy(&handler, &ExceptionHandler::criticalError);
        handler.handleException(nullptr);
        QCOMPARE(spy.count(), 0);
        QVERIFY(handler.shown.isEmpty());
    }

    // Two limits apply. Text of up to 320 characters in few lines passes unchanged; longer text is
    // cut to 401 characters and gets three dots. From 321 to 401 characters nothing is lost, so
    // the 321 row grows to 324, while the 500 row shrinks to 404.
    void elide_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString l320(320, QLatin1Char('a'));
        const QString l321(321, QLatin1Char('a'));
        const QString l500(500, QLatin1Char('a'));
        QTest::newRow("80") << QString(80, QLatin1Char('b')) << QString(80, QLatin1Char('b'));
        QTest::newRow("320 unchanged") << l320 << l320;
        QTest::newRow("321 dotted") << l321 << l321 + QStringLiteral("...");
        QTest::newRow("500 keeps 401") << l500 << l500.left(401) + QStringLiteral("...");
        // Nine characters are far below the length limit; here the five lines bring on the dots,
        // and the text itself stays whole.
        QTest::newRow("five short lines") << "a\nb\nc\nd\ne" << "a\nb\nc\nd\ne...";
        // The final line break is set aside before the cut and put back behind the dots.
        QTest::newRow("trailing break kept") << l500 + "\n" << l500.left(401) + "...\n";
        // Input of nothing but dots and blanks would tell the user nothing, so a pointer to the
        // details replaces it.
        QTest::newRow("dots") << "  ...  " << "See Details.";
        QTest::newRow("empty") << "" << "";
    }
    void elide()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ExceptionHandler::elideOutput(input), expected);
    }

    void htmlBaseFormShowsPlainText()
    {
        // The base form of the rich-text show step strips the markup.
        class Plain : public ExceptionHandler
        {
        public:
            Plain() : ExceptionHandler(true) {}
            QString lastMessage;
            QString lastHtml;

        protected:
            // Overrides the plain show step alone, so a rich-text report reaches it by way of the
            // base class, which is the step under test.
            void showMessage(const Exception &, const ExceptionUiInfo &info) override
            {
                lastMessage = info.message;
                lastHtml = info.htmlMessage;
            }
        } handler;
        handler.setContext(m_fixture->context());
        auto e = report(QStringLiteral("1028"));
        handler.handleException(e.get());
        // The markup stays available in htmlMessage while the plain message is derived from it, so
        // an override can use either.
        QVERIFY(handler.lastHtml.contains(QLatin1String("<a href")));
        QVERIFY(!handler.lastMessage.contains(QLatin1Char('<')));
        QVERIFY(handler.lastMessage.startsWith(QLatin1String("Your system does not allow")));
    }

private:
    // The handlers under test are locals and are gone before cleanup() drops the fixture that
    // supplied their context.
    std::unique_ptr<ErrorFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestExceptionHandler)
#include "tst_exceptionhandler.moc"
