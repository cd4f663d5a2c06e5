#include "common/portal/applicationproperties.h"
#include "common/portal/clientmessage.h"
#include "common/portal/probeapplicationproperties.h"
#include "testing/ccompiler.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace PAP = ProbeApplicationProperties;

namespace {

// The names of the set properties, for readable comparisons.
QStringList setFlags(const ApplicationProperties &p)
{
    const ClientMessage message = p.toMessage();
    QStringList names;
    for (auto it = message.cbegin(); it != message.cend(); ++it) {
        if (it.value().toBool())
            names.append(it.key());
    }
    return names;
}

ApplicationProperties scanNm(const QString &output)
{
    ApplicationProperties p;
    QString text = output;
    QTextStream stream(&text);
    PAP::parseNmOutput(p, stream, nullptr, 3000);
    return p;
}

ApplicationProperties scanLdd(const QString &output)
{
    ApplicationProperties p;
    QString text = output;
    QTextStream stream(&text);
    PAP::parseLddOutput(p, stream, nullptr, 3000);
    return p;
}

// Programs that stand in for nm and ldd on PATH. Each writes a marker
// file when it runs, so a test can tell which ran.
class FakeTools
{
public:
    FakeTools()
        : mOldPath(qgetenv("PATH"))
    {
        qputenv("PATH", mDir.path().toLocal8Bit());
    }
    ~FakeTools() { qputenv("PATH", mOldPath); }

    void add(const QString &name, const QString &body)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n: > '%1.ran'\n%2\n").arg(path, body).toLocal8Bit());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ran(const QString &name) const { return QFile::exists(mDir.filePath(name) + ".ran"); }
    QString path(const QString &name) const { return mDir.filePath(name); }

private:
    QTemporaryDir mDir;
    QByteArray mOldPath;
};

} // namespace

class TestApplicationProperties : public QObject
{
    Q_OBJECT

private slots:
    void nmLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        const QStringList mpi {QStringLiteral("is mpi")};
        const QStringList omp {QStringLiteral("is open mp")};
        QTest::newRow("undefined MPI_Init") << "                 U MPI_Init" << mpi;
        QTest::newRow("weak MPI_Init") << "                 w MPI_Init" << none;
        QTest::newRow("Weak MPI_Init") << "0000000000001000 W MPI_Init" << none;
        QTest::newRow("MPI_Init_thread") << "                 U MPI_Init_thread" << mpi;
        QTest::newRow("fortran mpi_init_") << "                 U mpi_init_" << mpi;
        QTest::newRow("too long infix") << "                 U MPI_Abcde_Init" << none;
        QTest::newRow("PMPI_Init text")
            << "0000000000001000 T PMPI_Init" << QStringList {QStringLiteral("is static mpi")};
        QTest::newRow("PMPI_Init undefined") << "                 U PMPI_Init" << none;
        QTest::newRow("upc") << "                 U UPC_INIT" << mpi;
        QTest::newRow("pmi") << "                 U PMI_Init" << mpi;
        QTest::newRow("shmem")
            << "                 U shmem_init" << QStringList {QStringLiteral("is mpi"), QStringLiteral("is shmem")};
        QTest::newRow("mpc") << "0000000000001000 T mpc_user_main__" << QStringList {QStringLiteral("is mpc")};
        QTest::newRow("cuda") << "                 U cudaLaunchKernel" << QStringList {QStringLiteral("is cuda")};
        QTest::newRow("cuda versioned")
            << "                 U cudaLaunchKernel@libcudart.so.11.0" << QStringList {QStringLiteral("is cuda")};
        QTest::newRow("nvomp") << "                 U __nvomp_target_x" << QStringList {QStringLiteral("is cuda")};
        QTest::newRow("hip") << "                 U hipLaunchKernelGGL" << QStringList {QStringLiteral("is rocm")};
        QTest::newRow("gcn") << "0000000000001000 d .omp_offloading.gcn_data" << QStringList {QStringLiteral("is rocm")};
        QTest::newRow("nvptx") << "0000000000001000 d x_nvptx_data" << QStringList {QStringLiteral("is cuda")};
        QTest::newRow("sycl")
            << "                 U __sycl_register_lib" << QStringList {QStringLiteral("is intelxe")};
        QTest::newRow("spirv offloading")
            << "0000000000001000 d __spirv_omp_offloading_x"
            << QStringList {QStringLiteral("is intelxe")};
        QTest::newRow("suite symbol with offloading")
            << "0000000000001000 d zorvane_spirv_omp_offloading" << none;
        QTest::newRow("sampler marker")
            << "                 U zorvane_sampling_finished" << QStringList {QStringLiteral("is static lum sampler")};
        QTest::newRow("wrapper marker undefined")
            << "                 U zorvane_lumSamplerEnterDataless"
            << QStringList {QStringLiteral("is static lum wrapper")};
        QTest::newRow("dmalloc")
            << "                 U dmalloc_malloc" << QStringList {QStringLiteral("memory debugging linked")};
        QTest::newRow("GOMP") << "                 U GOMP_parallel" << omp;
        QTest::newRow("kmpc") << "                 U __kmpc_fork_call" << omp;
        QTest::newRow("Gomp_ is not OpenMP") << "                 U Gomp_parallel" << none;
        QTest::newRow("versioned omp") << "                 U omp_get_num_threads@OMP_1.0" << omp;
        QTest::newRow("blank at end") << "0000 T " << none;
        QTest::newRow("no blank") << "MPI_Init" << none;
    }

    void nmLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        ApplicationProperties p;
        PAP::examineNmText(p, line);
        QCOMPARE(setFlags(p), expected);
    }

    void nmLineSplitInTwoIsSeenWhole()
    {
        const ApplicationProperties p = scanNm(QStringLiteral("0000000000001000 T PMPI_In\nit\n"));
        QVERIFY(p.isStaticMpi);
        const ApplicationProperties q = scanNm(QStringLiteral("                 U MPI_Init\n0000 T main\n"));
        QCOMPARE(setFlags(q), QStringList {QStringLiteral("is mpi")});
    }

    void lddLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        const QStringList so {QStringLiteral("is dynamic lum valid"), QStringLiteral("is static linked is valid")};
        QTest::newRow("libmpi") << "\tlibmpi.so.40 => /usr/lib/libmpi.so.40 (0x1)"
                                << QStringList {QStringLiteral("is dynamic lum valid"), QStringLiteral("is mpi"),
                                                QStringLiteral("is static linked is valid")};
        QTest::newRow("libc") << "\tlibc.so.6 => /lib/libc.so.6 (0x1)" << so;
        QTest::newRow("sampler")
            << "\tliblum-sampler.so => /x/liblum-sampler.so"
            << QStringList {QStringLiteral("is dynamic lum sampler"), QStringLiteral("is dynamic lum valid"),
                            QStringLiteral("is static linked is valid")};
        QTest::newRow("wrapper only")
            << "\tliblum-sampler-pmpi.so => /x/liblum-sampler-pmpi.so"
            << QStringList {QStringLiteral("is dynamic lum valid"), QStringLiteral("is dynamic lum wrapper"),
                            QStringLiteral("is static linked is valid")};
        QTest::newRow("not dynamic")
            << "\tnot a dynamic executable"
            << QStringList {QStringLiteral("is dynamic lum valid"), QStringLiteral("is static linked"),
                            QStringLiteral("is static linked is valid")};
        QTest::newRow("rocm") << "\tlibhsa-runtime64.so.1 => x"
                              << QStringList {QStringLiteral("is dynamic lum valid"), QStringLiteral("is rocm"),
                                              QStringLiteral("is static linked is valid")};
        QTest::newRow("dmalloc")
            << "\tlibdmalloc.so => x"
            << QStringList {QStringLiteral("is dynamic lum valid"), QStringLiteral("is static linked is valid"),
                            QStringLiteral("memory debugging linked")};
        QTest::newRow("nothing") << "whatever" << QStringList();
    }

    void lddLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(setFlags(scanLdd(line + QLatin1Char('\n'))), expected);
    }

    void messageRoundTrip()
    {
        ApplicationProperties p;
        p.isValid = p.isMpi = p.isStaticLinked = p.memoryDebuggingLinked = p.hasEhFrameHdrSection = true;
        p.pythonVersion = QStringLiteral("Python 3.11.2");
        const ClientMessage message = p.toMessage();
        QCOMPARE(message.size(), 19);
        const ApplicationProperties back(message);
        QVERIFY(back.pythonVersion.isNull());
        back.pythonVersion.isNull();
        ApplicationProperties expected = p;
        expected.pythonVersion = QString();
        QCOMPARE(back, expected);
        QCOMPARE(ApplicationProperties(ClientMessage()), ApplicationProperties());
    }

    void noTypesStartsNothing()
    {
        FakeTools tools;
        tools.add(QStringLiteral("nm"), QString());
        tools.add(QStringLiteral("ldd"), QString());
        const ApplicationProperties p = PAP::probe(QStringLiteral("/bin/true"), {});
        QVERIFY(p.isValid);
        QCOMPARE(setFlags(p), QStringList {QStringLiteral("is valid")});
        QVERIFY(!tools.ran(QStringLiteral("nm")));
        QVERIFY(!tools.ran(QStringLiteral("ldd")));
    }

    void probeWithFakeTools()
    {
        FakeTools tools;
        tools.add(QStringLiteral("nm"),
                  QStringLiteral("echo '                 U MPI_Init'; echo '                 U GOMP_parallel'"));
        tools.add(QStringLiteral("ldd"), QStringLiteral("echo '\tnot a dynamic executable' >&2; exit 1"));
        const ApplicationProperties p = PAP::probe(
            QStringLiteral("/some/app"),
            ApplicationProperties::ProbeMpi | ApplicationProperties::ProbeStaticLinkage);
        QVERIFY(p.isValid);
        QVERIFY(p.isMpi);
        QVERIFY(p.isOpenMp);
        QVERIFY(p.isStaticLinked);
        QVERIFY(p.isStaticLinkedIsValid);
        QVERIFY(!p.hasEhFrameHdrSectionIsValid);
    }

    void memoryDebuggingFoundInSymbolsSkipsLdd()
    {
        FakeTools tools;
        tools.add(QStringLiteral("nm"), QStringLiteral("echo '                 U dmalloc_malloc'"));
        tools.add(QStringLiteral("ldd"), QStringLiteral("echo '\tlibc.so.6 => x'"));
        const ApplicationProperties p =
            PAP::probe(QStringLiteral("/some/app"), ApplicationProperties::ProbeMemoryDebugging);
        QVERIFY(p.memoryDebuggingLinked);
        QVERIFY(!tools.ran(QStringLiteral("ldd")));
    }

    // A probe whose tools could not answer must not look like an answer.
    void failedToolsMakeTheRecordInvalid_data()
    {
        QTest::addColumn<QString>("nm");
        QTest::addColumn<QString>("ldd");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("lddRan");
        QTest::newRow("nm missing") << QString() << QStringLiteral("echo libc.so") << false << false;
        QTest::newRow("nm fails") << QStringLiteral("echo 'nm: x: No such file' >&2; exit 1")
                                  << QStringLiteral("echo libc.so") << false << true;
        QTest::newRow("ldd missing") << QStringLiteral("true") << QString() << false << false;
        QTest::newRow("ldd fails") << QStringLiteral("true")
                                   << QStringLiteral("echo 'ldd: x: No such file' >&2; exit 1") << false
                                   << true;
        QTest::newRow("both fine") << QStringLiteral("true") << QStringLiteral("echo libc.so") << true
                                   << true;
    }

    void failedToolsMakeTheRecordInvalid()
    {
        QFETCH(QString, nm);
        QFETCH(QString, ldd);
        QFETCH(bool, valid);
        QFETCH(bool, lddRan);
        FakeTools tools;
        if (!nm.isNull())
            tools.add(QStringLiteral("nm"), nm);
        if (!ldd.isNull())
            tools.add(QStringLiteral("ldd"), ldd);
        const ApplicationProperties p = PAP::probe(
            QStringLiteral("/some/app"),
            ApplicationProperties::ProbeMpi | ApplicationProperties::ProbeStaticLinkage);
        QCOMPARE(p.isValid, valid);
        QCOMPARE(tools.ran(QStringLiteral("ldd")), lddRan);
    }

    void silentNmTimesOut()
    {
        FakeTools tools;
        tools.add(QStringLiteral("nm"), QStringLiteral("exec /bin/sleep 20"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Probe of application properties timed out waiting for nm -p /some/app$"));
        const ApplicationProperties p =
            PAP::probe(QStringLiteral("/some/app"), ApplicationProperties::ProbeMpi);
        QVERIFY(!p.isValid);
    }

    void pythonVersionQuery_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("queried");
        QTest::newRow("python3.11") << QStringLiteral("python3.11") << true;
        QTest::newRow("python") << QStringLiteral("python") << true;
        QTest::newRow("python3-config") << QStringLiteral("python3-config") << false;
    }

    void pythonVersionQuery()
    {
        QFETCH(QString, name);
        QFETCH(bool, queried);
        FakeTools tools;
        tools.add(name, QStringLiteral("echo 'Python 3.11.4' >&2; echo 'Python 2.7'"));
        tools.add(QStringLiteral("ldd"), QStringLiteral("echo libc.so"));
        const ApplicationProperties p =
            PAP::probe(tools.path(name), ApplicationProperties::ProbeDynamicSampler);
        QCOMPARE(tools.ran(name), queried);
        QCOMPARE(p.pythonVersion, queried ? QStringLiteral("Python 3.11.4") : QString());
        // A bare name has no directory, so no query.
        QVERIFY(PAP::probe(QStringLiteral("python"), {}).pythonVersion.isNull());
    }

    // The real tools on programs built here.
    void realPrograms()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("nm")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty())
            QSKIP("nm and ldd are needed (package binutils, libc-bin)");
        const ApplicationProperties self = PAP::probe(
            QCoreApplication::applicationFilePath(),
            ApplicationProperties::ProbeMpi | ApplicationProperties::ProbeStaticLinkage);
        QVERIFY(self.isValid);
        QVERIFY(self.isStaticLinkedIsValid);
        QVERIFY(!self.isStaticLinked);
        QVERIFY(!self.isMpi);

        STRIX_REQUIRE_C_COMPILER();
        QTemporaryDir dir;
        QString error;
        const QString omp = CCompiler::build(
            dir.filePath(QStringLiteral("omp")),
            "#include <omp.h>\nint main(void) { return omp_get_num_threads() - 1; }\n",
            {QStringLiteral("-fopenmp")}, &error);
        QVERIFY2(!omp.isEmpty(), qPrintable(error));
        const ApplicationProperties openmp = PAP::probe(
            omp, ApplicationProperties::ProbeMpi | ApplicationProperties::ProbeStaticLinkage);
        QVERIFY(openmp.isValid);
        QVERIFY(openmp.isOpenMp);
        QVERIFY(!openmp.isStaticLinked);

        const QString staticProgram = CCompiler::build(dir.filePath(QStringLiteral("static")),
                                                       "int main(void) { return 0; }\n",
                                                       {QStringLiteral("-static")}, &error);
        QVERIFY2(!staticProgram.isEmpty(), qPrintable(error));
        const ApplicationProperties linked =
            PAP::probe(staticProgram, ApplicationProperties::ProbeStaticLinkage);
        QVERIFY(linked.isValid);
        QVERIFY(linked.isStaticLinked);
        QVERIFY(linked.isStaticLinkedIsValid);
    }
};

QTEST_GUILESS_MAIN(TestApplicationProperties)
#include "tst_applicationproperties.moc"
