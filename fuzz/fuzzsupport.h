#pragma once

// What the fuzz targets share: the set-up of the process, done once before
// the first input (by libFuzzer or by the replay driver), and the report of
// a broken property, which ends the run so that the input is kept.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// The input without a copy. Not terminated by a zero byte.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}

// Prints the property, what was expected and what came to stderr and
// aborts.
[[noreturn]] void fail(const QString &property, const QString &expected = QString(),
                       const QString &got = QString());

inline void check(bool holds, const char *property, const QString &expected = QString(),
                  const QString &got = QString())
{
    if (!holds)
        fail(QString::fromUtf8(property), expected, got);
}

} // namespace fuzz
