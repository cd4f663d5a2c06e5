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

class QCoreApplication;

namespace fuzz {

// The application the readers run under, made once before the first input:
// a QCoreApplication unless the target names a maker of another (a reader
// of pictures needs a QGuiApplication, a panel a QApplication) with an
// object of its own, made while the program starts:
//   static const fuzz::Application application(&fuzz::make<QGuiApplication>);
// Such an application runs on the offscreen platform unless QT_QPA_PLATFORM
// names another.
using ApplicationMaker = QCoreApplication *(*)(int &argc, char **argv);

struct Application
{
    explicit Application(ApplicationMaker maker);
};

template<typename App>
QCoreApplication *make(int &argc, char **argv)
{
    return new App(argc, argv);
}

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
