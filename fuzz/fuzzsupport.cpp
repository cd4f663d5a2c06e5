#include "fuzzsupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Set while the program starts, before the first input: a plain pointer,
// constant-initialised, so that the order of the objects that set it does
// not matter.
fuzz::ApplicationMaker applicationMaker = nullptr;

// The readers log what they refuse; at some ten thousand inputs a second
// that would be most of the work. A fatal message still aborts (Qt does so
// after the handler), which the fuzzer reports.
void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Created once and never destroyed: the readers may use it, and the
    // fuzzer ends the process without unwinding.
    static int argc = 1;
    static char name[] = "strix-fuzz";
    static char *argv[] = {name, nullptr};
    if (applicationMaker && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication *const app
        = applicationMaker ? applicationMaker(argc, argv) : new QCoreApplication(argc, argv);
    Q_UNUSED(app)
    qInstallMessageHandler(quiet);
    return 0;
}

namespace fuzz {

Application::Application(ApplicationMaker maker)
{
    applicationMaker = maker;
}

void fail(const QString &property, const QString &expected, const QString &got)
{
    std::fprintf(stderr, "property broken: %s\n", qUtf8Printable(property));
    if (!expected.isNull() || !got.isNull()) {
        std::fprintf(stderr, "expected: %s\n", qUtf8Printable(expected.left(2000)));
        std::fprintf(stderr, "got:      %s\n", qUtf8Printable(got.left(2000)));
    }
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
