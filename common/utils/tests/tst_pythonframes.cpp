/*
 * Checks which object paths count as part of the Python interpreter, once for debugging and once
 * for profiling. The two predicates of PythonPSVEditingUtils stay with the settings seen at their
 * first call, so the order of the slots matters: initTestCase() clears the environment, defaults()
 * makes the first calls, and the next slot shows that later changes are ignored. The remaining
 * slots ask PythonInterpreterObjects for fresh lists, which do follow the environment.
 */
#include "common/utils/pythoninterpreterobjects_p.h"
#include "common/utils/pythonpsveditingutils.h"
#include "common/utils/suiteenv.h"

#include <QtTest>

namespace {

// Sets STRIX_ plus the name, or removes the variable when value is null; an empty string leaves it
// set but empty. The cache has to be discarded after the change, or a later read could still give
// the old value.
void setSetting(const char *name, const char *value)
{
    const QByteArray var = QByteArray("STRIX_") + name;
    if (value)
        qputenv(var.constData(), value);
    else
        qunsetenv(var.constData());
    discardEnvCache();
}

} // namespace

class TestPythonFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Clears both settings under all four prefixes, so that nothing inherited from the calling
        // shell can change the defaults.
        for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"}) {
            qunsetenv((QByteArray(prefix) + "HIDE_PYTRACE").constData());
            qunsetenv((QByteArray(prefix) + "PYTHON_CUSTOM_LIBRARY_REGEXES").constData());
        }
        discardEnvCache();
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("debugging");
        QTest::addColumn<bool>("profiling");

        QTest::newRow("libpython with versions") << "/usr/lib/libpython3.9.so.1.0" << true << true;
        QTest::newRow("libpython with build flags") << "/usr/lib/libpython3.8dmu.so" << true << true;
        QTest::newRow("application library") << "/opt/app/libsolver.so" << false << false;
        QTest::newRow("executable") << "/usr/bin/python3" << true << true;
        // An empty path counts as interpreter code in both modes; emptyList() shows that this
        // needs no matching expression.
        QTest::newRow("empty path") << "" << true << true;
        // libm and the dynamic loader are interpreter objects for profiling only, while libc below
        // is one in both modes.
        QTest::newRow("libm") << "/lib64/libm.so.6" << false << true;
        QTest::newRow("dynamic loader") << "/lib64/ld-linux-x86-64.so.2" << false << true;
        QTest::newRow("libc") << "/lib/x86_64-linux-gnu/libc.so.6" << true << true;
        QTest::newRow("own tracing library") << "/opt/strix/lib/strixpythondebugging3.9_tracerefs.so"
                                             << true << false;
    }

    // The first calls of the process, with the settings unset.
    void defaults()
    {
        QFETCH(QString, path);
        QTEST(PythonPSVEditingUtils::isPythonInterpreterObjectForDebugging(path), "debugging");
        QTEST(PythonPSVEditingUtils::isPythonInterpreterObjectForProfiling(path), "profiling");
    }

    // Has to run after defaults(). If the settings were read again, "libsolver" would make the
    // solver path match and "off" would stop the tracing library from matching.
    void settingsAfterFirstCallHaveNoEffect()
    {
        setSetting("PYTHON_CUSTOM_LIBRARY_REGEXES", "libsolver");
        setSetting("HIDE_PYTRACE", "off");
        const QString solver = QStringLiteral("/opt/app/libsolver.so");
        QVERIFY(!PythonPSVEditingUtils::isPythonInterpreterObjectForDebugging(solver));
        QVERIFY(!PythonPSVEditingUtils::isPythonInterpreterObjectForProfiling(solver));
        QVERIFY(PythonPSVEditingUtils::isPythonInterpreterObjectForDebugging(
            QStringLiteral("/x/strixpythondebugging.so")));
        // Later slots build their lists from the environment, so both settings are removed again.
        setSetting("PYTHON_CUSTOM_LIBRARY_REGEXES", nullptr);
        setSetting("HIDE_PYTRACE", nullptr);
    }

    void hidePytrace_data()
    {
        QTest::addColumn<QByteArray>("value");
        // A separate column is needed because constData() of a null QByteArray is not a null
        // pointer, so the value alone cannot tell unset from empty.
        QTest::addColumn<bool>("unset");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("unset") << QByteArray() << true << true;
        QTest::newRow("off") << QByteArray("off") << false << false;
        QTest::newRow("empty counts as on") << QByteArray("") << false << true;
        QTest::newRow("yes") << QByteArray("yes") << false << true;
    }

    void hidePytrace()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, unset);
        setSetting("HIDE_PYTRACE", unset ? nullptr : value.constData());
        const auto list = PythonInterpreterObjects::debuggingExpressions();
        QTEST(PythonInterpreterObjects::matches(QStringLiteral("/x/strixpythondebugging.so"), list),
              "hidden");
        setSetting("HIDE_PYTRACE", nullptr);
    }

    void customExpressions()
    {
        setSetting("PYTHON_CUSTOM_LIBRARY_REGEXES", "libfoo:libbar");
        auto debugging = PythonInterpreterObjects::debuggingExpressions();
        auto profiling = PythonInterpreterObjects::profilingExpressions();
        // The colon separates two custom expressions, which are added to 4 built-in ones for
        // debugging and 10 for profiling. The custom ones come first in the list.
        QCOMPARE(debugging.size(), 4 + 2);
        QCOMPARE(profiling.size(), 10 + 2);
        QCOMPARE(debugging.first().pattern(), QStringLiteral("libfoo"));
        QVERIFY(PythonInterpreterObjects::matches(QStringLiteral("/a/libbar.so.2"), profiling));
        QVERIFY(!PythonInterpreterObjects::matches(QStringLiteral("/a/libsolver.so"), debugging));

        // A trailing colon adds an empty expression, which matches everything.
        setSetting("PYTHON_CUSTOM_LIBRARY_REGEXES", "libfoo:");
        debugging = PythonInterpreterObjects::debuggingExpressions();
        QVERIFY(PythonInterpreterObjects::matches(QStringLiteral("/a/libsolver.so"), debugging));
        setSetting("PYTHON_CUSTOM_LIBRARY_REGEXES", nullptr);
    }

    void emptyList()
    {
        QVERIFY(!PythonInterpreterObjects::matches(QStringLiteral("/a/libx.so"), {}));
        // An empty path matches even when there is no expression to try, unlike the ordinary path
        // above.
        QVERIFY(PythonInterpreterObjects::matches(QString(), {}));
    }
};

QTEST_GUILESS_MAIN(TestPythonFrames)
#include "tst_pythonframes.moc"
