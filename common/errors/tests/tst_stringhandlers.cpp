/*
 * Covers the two ways of turning a report into text without a window: lines for a console, and
 * separate strings read through an interface. The console part calls a static formatter with a
 * hand-made info and compares the list of lines. The string part sends several reports through one
 * handler in a row, so that the state each call leaves behind is tested along with its text. The
 * last test compares the interface's code lists with those of ExceptionHandler.
 */
#include "common/errors/consoleexceptionhandler.h"
#include "common/errors/stringexceptionhandler.h"
#include "common/errors/tests/errortestsupport.h"
#include "testing/errorfixture.h"

#include <QtTest>

class TestStringHandlers : public QObject
{
    Q_OBJECT

private slots:
    // A first line is built from an optional rank prefix, a severity word and the message; details
    // follow as an entry of their own. Severity 3 has no word, so without ranks its line is the
    // bare message.
    void consoleFormat_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<bool>("withRanks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fatal with ranks") << 1 << true << "msg" << ""
                                          << QStringList{"[0-3]: Fatal Error: msg"};
        QTest::newRow("information without ranks") << 3 << false << "msg" << ""
                                                    << QStringList{"msg"};
        QTest::newRow("warning with details") << 2 << false << "msg" << "more"
                                              << QStringList{"Warning: msg", "more"};
        QTest::newRow("consideration with ranks") << 5 << true << "m" << ""
                                                  << QStringList{"[0-3]: Consideration: m"};
        // The message may hold %1 and %2; they must not be filled with the ranks or the severity
        // word.
        QTest::newRow("placeholder kept") << 1 << true << "rate %1 and %2" << ""
                                          << QStringList{"[0-3]: Fatal Error: rate %1 and %2"};
        QTest::newRow("information with ranks") << 3 << true << "m" << ""
                                                << QStringList{"[0-3]: m"};
        // The severity word and its trailing blank stay even when there is no message.
        QTest::newRow("empty message") << 2 << false << "" << "" << QStringList{"Warning: "};
    }
    void consoleFormat()
    {
        QFETCH(int, severity);
        QFETCH(bool, withRanks);
        QFETCH(QString, message);
        QFETCH(QString, details);
        QFETCH(QStringList, lines);
        ExceptionHandler::ExceptionUiInfo info;
        // The table holds plain ints, so its numbers have to be those of the enum: 1 prints as
        // Fatal Error, 2 as Warning, 5 as Consideration.
        info.severity = static_cast<ExceptionSeverity>(severity);
        info.message = message;
        info.details = details;
        // The end of rankSet is exclusive: (0, 4) prints as 0-3. An empty set leaves out the
        // prefix.
        const auto e = report(QStringLiteral("1"), {}, withRanks ? rankSet(0, 4) : CompactSet<int>());
        QCOMPARE(ConsoleExceptionHandler::formatMessage(*e, info), lines);
    }

    void stringForm()
    {
        ErrorFixture fixture;
        StringExceptionHandler handler(true);
        handler.setContext(fixture.context());
        // The calls go through the interface, so what is tested is what a user of the interface
        // gets.
        StringExceptionHandlerInterface &api = handler;

        auto generic = report(QStringLiteral("6500"), {QStringLiteral("why")}, rankSet(0, 2));
        // The call returns nothing to look at; the accessors then give the result of the latest
        // report until the next call replaces it.
        api.handleExceptionAsString(generic.get());
        QCOMPARE(api.severity(), QStringLiteral("critical"));
        QVERIFY(api.message().startsWith(QLatin1String("Internal error: 6500")));
        QCOMPARE(api.details(), QStringLiteral("why"));
        QCOMPARE(api.ranks(), rankSet(0, 2));

        // A consideration has no severity word.
        auto advice = report(QStringLiteral("3044"));
        api.handleExceptionAsString(advice.get());
        // The severity is null although a message was shown, so an empty severity alone does not
        // mean that the report was silent.
        QVERIFY(api.severity().isNull());
        QVERIFY(api.message().startsWith(QLatin1String("No debug symbols")));

        // A silent report must not leave the earlier one behind.
        auto silent = report(QStringLiteral("3035"), {}, rankSet(4, 5));
        // Even the ranks are cleared: neither the earlier report's values nor this report's own
        // rank 4 may be left.
        api.handleExceptionAsString(silent.get());
        QVERIFY(api.severity().isEmpty());
        QVERIFY(api.message().isEmpty());
        QVERIFY(api.details().isEmpty());
        QVERIFY(api.ranks().isEmpty());

        // The handler has to work as before after a silent report.
        auto warning = report(QStringLiteral("3021"));
        api.handleExceptionAsString(warning.get());
        QCOMPARE(api.severity(), QStringLiteral("warning"));
    }

    void stringFormLists()
    {
        // No context is set here; the lists and the questions about them do not depend on one.
        StringExceptionHandler handler(false);
        StringExceptionHandlerInterface &api = handler;
        QVERIFY(api.isProcessCriticalException(1054));
        QVERIFY(api.isProcessCriticalException(4031));
        QVERIFY(!api.isJobCriticalException(1054));
        QVERIFY(api.isJobCriticalException(5100));
        QVERIFY(api.isInformativeException(3044));
        // Compared with the static lists and not with literal numbers, so this checks the
        // forwarding and leaves the contents to TestExceptionHandler.
        QCOMPARE(api.gdbCriticalExceptions(), ExceptionHandler::gdbCriticalExceptions());
        QCOMPARE(api.processCriticalExceptions(), ExceptionHandler::processCriticalExceptions());
        QCOMPARE(api.jobCriticalExceptions(), ExceptionHandler::jobCriticalExceptions());
    }
};

QTEST_GUILESS_MAIN(TestStringHandlers)
#include "tst_stringhandlers.moc"
