// The words of the job's paradigm, from the configured implementation or
// from the running session.
#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/config/tests/paradigmfixture.h"

#include <QtTest>

namespace {

// "rank(0,1,0,1)" called on the words.
QString call(const QString &text)
{
    // For "rank(0,1,0,1)" the name is "rank" and the rest, "0,1,0,1)", loses its last character
    // before the split at the commas. So the text has to end with the closing bracket and hold no
    // spaces: a flag counts as true only when it is exactly "1", and " 1" would read as false.
    const int open = text.indexOf(QLatin1Char('('));
    const QString name = text.left(open);
    const QStringList args = text.mid(open + 1).chopped(1).split(QLatin1Char(','));
    QVector<bool> f;
    for (const QString &arg : args)
        f.append(arg == QLatin1String("1"));
    // The number of flags in a row must fit the function: two for paradigm, three for
    // processGroup, four for the others. A row with fewer would index past the end of f.
    if (name == QLatin1String("paradigm"))
        return Nomenclature::paradigm(f[0], f[1]);
    if (name == QLatin1String("rank"))
        return Nomenclature::rank(f[0], f[1], f[2], f[3]);
    if (name == QLatin1String("processGroup"))
        return Nomenclature::processGroup(f[0], f[1], f[2]);
    if (name == QLatin1String("process"))
        return Nomenclature::process(f[0], f[1], f[2], f[3]);
    if (name == QLatin1String("thread"))
        return Nomenclature::thread(f[0], f[1], f[2], f[3]);
    // No row expects this text, so a misspelt function name fails its comparison instead of
    // passing for an empty word.
    return QStringLiteral("unknown call");
}

} // namespace

class tst_Nomenclature : public QObject
{
    Q_OBJECT

private slots:
    void configured_data();
    void configured();
    void session_data();
    void session();
    void invalidSessionDescription();
    void mpiChangeEmitsChanged();
};

void tst_Nomenclature::configured_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    // The flags and the call together make the row's tag, so a pair may appear once without two
    // rows sharing a name. The same two texts are then the row's data.
    const auto row = [](const char *flags, const char *call, const char *expected) {
        QTest::addRow("%s %s", flags, call) << flags << call << expected;
    };
    // "none" is not one of the names looked up in configured(), so all four paradigms are off. The
    // last argument then decides: without it the word is empty, with it the general word, here
    // "processes", is used.
    row("none", "rank(0,1,0,0)", "");
    row("none", "rank(0,1,0,1)", "processes");
    row("none", "paradigm(0,1)", "MPI");
    row("none", "paradigm(0,0)", "");
    row("none", "paradigm(1,0)", "MPI");
    row("none", "thread(0,0,0,0)", "");
    row("none", "thread(0,0,0,1)", "thread");
    row("none", "thread(0,0,1,1)", "native thread");
    row("none", "process(1,1,1,1)", "Processes");
    row("none", "processGroup(0,0,0)", "");
    row("mpi", "rank(0,0,0,0)", "rank");
    row("mpi", "rank(1,1,1,0)", "MPI Ranks");
    row("mpi", "process(1,1,0,1)", "Processes");
    row("mpi", "process(0,0,1,0)", "MPI process");
    row("mpi", "processGroup(1,1,0)", "Process Groups");
    row("mpi", "thread(0,1,1,0)", "native threads");
    row("mpi upc", "rank(0,0,0,0)", "rank");
    row("mpi upc", "process(0,1,0,0)", "processes");
    row("mpi upc", "paradigm(0,0)", "MPI");
    row("mpi upc", "paradigm(1,0)", "MPI/UPC");
    row("mpi upc", "thread(0,0,0,0)", "thread");
    // With UPC alone a process is itself called a thread. Its rank becomes a "thread index", and a
    // real thread has to be told apart as a "native thread".
    row("upc", "rank(1,1,1,0)", "UPC Thread Indexes");
    row("upc", "rank(0,0,0,0)", "thread index");
    row("upc", "process(0,0,0,0)", "UPC thread");
    row("upc", "process(1,1,1,0)", "UPC Threads");
    row("upc", "processGroup(0,1,0)", "UPC thread groups");
    row("upc", "thread(0,0,0,0)", "native thread");
    row("upc", "thread(1,1,0,1)", "Native Threads");
    row("upc caf", "paradigm(1,0)", "MPI/Co-Array Fortran");
    row("upc caf", "paradigm(0,0)", "UPC");
    row("upc caf", "rank(0,1,0,0)", "thread indexes");
    row("upc caf", "thread(0,0,0,0)", "thread");
    row("caf", "rank(1,0,1,0)", "Image Index");
    row("caf", "process(0,1,1,0)", "images");
    row("caf", "paradigm(0,0)", "Co-Array Fortran");
    // Co-Array Fortran has no word of its own for a process group, so the result stays empty
    // unless the last flag asks for the general one.
    row("caf", "processGroup(1,1,0)", "");
    row("caf", "processGroup(1,1,1)", "Process Groups");
    row("mpi mpc", "thread(1,1,1,0)", "MPC Ranks");
    row("mpi mpc", "thread(1,1,0,0)", "Threads");
    row("mpc", "thread(1,1,1,0)", "MPC Ranks");
}

void tst_Nomenclature::configured()
{
    QFETCH(QString, flags);
    QFETCH(QString, call);
    QFETCH(QString, expected);

    const QStringList set = flags.split(QLatin1Char(' '));
    Configured c(paradigmInfo(QStringLiteral("impl"), set.contains(QLatin1String("mpi")),
                              set.contains(QLatin1String("upc")),
                              set.contains(QLatin1String("caf")),
                              set.contains(QLatin1String("mpc"))));
    // Shows that the configured implementation was found; otherwise a row expecting an empty word
    // could pass for the wrong reason.
    QVERIFY(Nomenclature::getMPIVersionInfo().isValid());
    // The fetched variable call hides the function of the same name, hence the leading "::".
    QCOMPARE(::call(call), expected);
}

void tst_Nomenclature::session_data()
{
    QTest::addColumn<bool>("noMpi");
    QTest::addColumn<bool>("upc");
    QTest::addColumn<bool>("mpc");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    // With a session MPI and UPC exclude each other.
    QTest::newRow("mpi") << false << false << false << "rank(0,0,1,0)"
                         << "MPI rank";
    QTest::newRow("upc beats mpi") << false << true << false << "rank(0,0,1,0)"
                                   << "UPC thread index";
    // The configuration in session() has UPC on, so a leak from it would give "UPC thread index"
    // here instead of an empty word.
    QTest::newRow("no mpi") << true << false << false << "rank(0,0,1,0)"
                            << "";
    QTest::newRow("no mpi, fallback") << true << false << false << "rank(0,1,1,1)"
                                      << "processes";
    QTest::newRow("mpc session") << false << false << true << "thread(0,0,1,0)"
                                 << "MPC rank";
}

void tst_Nomenclature::session()
{
    QFETCH(bool, noMpi);
    QFETCH(bool, upc);
    QFETCH(bool, mpc);
    QFETCH(QString, call);
    QFETCH(QString, expected);

    // The configuration says UPC and MPC: the session overrides it.
    Configured c(paradigmInfo(QStringLiteral("impl"), false, true, false, true));
    ParadigmSession session;
    // The session's fields are filled after it is constructed, so the words have to be taken from
    // it when they are asked for, not when it is made.
    session.info = paradigmInfo(QStringLiteral("session"), true, false, false);
    session.noMpi = noMpi;
    session.upc = upc;
    session.mpc = mpc;
    QCOMPARE(::call(call), expected);
}

// A session without a valid description leaves Co-Array Fortran to the
// configuration, the other paradigms to itself.
void tst_Nomenclature::invalidSessionDescription()
{
    Configured c(paradigmInfo(QStringLiteral("impl"), false, false, true, true));
    ParadigmSession session;
    QVERIFY(!session.info.isValid());
    QVERIFY(Nomenclature::isCAF());
    // The opposite of the configured flags, which have MPI off and MPC on.
    QVERIFY(Nomenclature::isMPI());
    QVERIFY(!Nomenclature::isMPC());
    // The description, unlike the MPI and MPC answers, does fall back to the configured
    // implementation.
    QCOMPARE(Nomenclature::getMPIVersionInfo().getName(), QStringLiteral("impl"));
    QCOMPARE(Nomenclature::paradigm(true, false), QStringLiteral("MPI/Co-Array Fortran"));
}

void tst_Nomenclature::mpiChangeEmitsChanged()
{
    Configured c(paradigmInfo(QStringLiteral("impl"), true, false, false));
    Nomenclature words;
    // The spy is attached before either change, so a signal caused by the thread count would be
    // counted as well.
    QSignalSpy spy(&words, &Nomenclature::changed);
    // Only the "mpi" key is followed: the other change comes first and
    // adds nothing.
    c.config->setNumOpenMPThreads(4);
    c.config->setMPIName(QStringLiteral("other"));
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 5000);
    // The wait ends at the first signal. One more round of events lets a second one that is still
    // queued arrive and raise the count to 2.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

QTEST_GUILESS_MAIN(tst_Nomenclature)
#include "tst_nomenclature.moc"
