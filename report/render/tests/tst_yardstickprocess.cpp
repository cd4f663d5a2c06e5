#include "common/startup/zorvanetool.h"
#include "report/render/capi/yardstick.h"

#include <QSet>
#include <QtTest>

#include <dlfcn.h>
#include <link.h>

namespace {

// The object (program or shared library) holding the code at an address.
const void *objectOf(const void *address)
{
    Dl_info info {};
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

void inThisProgram() {}

// Adds the object that defines "yardstick_create" as each loaded object (and
// what it depends on) resolves the name.
int collectDefinitions(dl_phdr_info *info, size_t, void *data)
{
    const char *name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : nullptr;
    void *handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return 0;
    if (void *create = dlsym(handle, "yardstick_create"))
        static_cast<QSet<const void *> *>(data)->insert(objectOf(create));
    dlclose(handle);
    return 0;
}

} // namespace

// The C interface as a library of the process finds it by name: it reaches
// the report code whose singletons the program uses, not a copy of its own.
class TestYardstickProcess : public QObject
{
    Q_OBJECT

private slots:
    void lookedUpFunctionsShareTheProgramsSingletons();
    void lookedUpFunctionsWork();
    void theProcessHoldsOneCopy();
};

void TestYardstickProcess::lookedUpFunctionsShareTheProgramsSingletons()
{
    void *create = dlsym(RTLD_DEFAULT, "yardstick_create");
    QVERIFY(create);
    const void *program = objectOf(reinterpret_cast<const void *>(&inThisProgram));
    const void *singletons = objectOf(reinterpret_cast<const void *>(&ZorvaneTool::currentTool));
    const void *interface = objectOf(create);
    QVERIFY(program && singletons && interface);
    // When the program carries the singletons itself, the interface the
    // process finds must be the program's too.
    QCOMPARE(interface == program, singletons == program);
}

void TestYardstickProcess::lookedUpFunctionsWork()
{
    using Create = yardstick *(*)(const char *);
    using HasError = int (*)(const yardstick *);
    using Free = void (*)(yardstick *);
    const auto create = reinterpret_cast<Create>(dlsym(RTLD_DEFAULT, "yardstick_create"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(RTLD_DEFAULT, "yardstick_has_error"));
    const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "yardstick_free"));
    QVERIFY(create && hasError && release);
    QFile file(QFINDTESTDATA("data/report.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    yardstick *report = create(file.readAll().constData());
    QVERIFY(report);
    QCOMPARE(hasError(report), 0);
    release(report);
}

void TestYardstickProcess::theProcessHoldsOneCopy()
{
    // A second copy would come with singletons of its own that the program
    // never sets up.
    QSet<const void *> definitions;
    dl_iterate_phdr(collectDefinitions, &definitions);
    QCOMPARE(definitions.size(), 1);
}

QTEST_GUILESS_MAIN(TestYardstickProcess)
#include "tst_yardstickprocess.moc"
