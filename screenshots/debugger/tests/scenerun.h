#pragma once

// Runs scenes of a screenshot script as start-up does, in the script's
// coroutine, and collects what they report on the debug channel.

#include "platform/kiv-util/coroutine.h"
#include "screenshots/screenshots.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

namespace SceneRun {

inline QStringList *&messageSink()
{
    static QStringList *sink = nullptr;
    return sink;
}

inline void captureMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if ((type == QtDebugMsg || type == QtWarningMsg) && messageSink())
        messageSink()->append(text);
}

// The exit status of the run, or -1 when it did not end in time.
inline int run(Screenshots &script, const QString &names, QStringList *messages = nullptr)
{
    Coroutine *coroutine = Screenshots::createRun(&script, names);
    coroutine->setAutoDelete(true);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    bound.start(60000);
    QTimer::singleShot(0, coroutine, &Coroutine::cont);
    messageSink() = messages;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const int status = QCoreApplication::exec();
    qInstallMessageHandler(previous);
    messageSink() = nullptr;
    return status;
}

} // namespace SceneRun
