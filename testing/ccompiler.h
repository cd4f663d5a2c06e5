#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The machine's C compiler, for tests that build small programs of their
// own. Such a test skips only where there is no compiler: a source of its
// own that the compiler refuses is a fault of the test and fails it.
class CCompiler
{
public:
    // cc, else gcc, from the PATH; empty when there is neither.
    static QString path();
    static bool isPresent() { return !path().isEmpty(); }

    // Writes the source to <binary>.c and compiles it, with the flags, into
    // the binary: its path, or empty with the reason (the compiler's own
    // words when it ran) in *error.
    static QString build(const QString &binary, const QByteArray &source,
                         const QStringList &flags = QStringList(), QString *error = nullptr);
};

// Skips the test where the machine has no C compiler.
#define STRIX_REQUIRE_C_COMPILER()                                                                 \
    do {                                                                                           \
        if (!CCompiler::isPresent())                                                               \
            QSKIP("needs a C compiler (cc or gcc): install gcc (scripts/install-deps)");           \
    } while (false)
