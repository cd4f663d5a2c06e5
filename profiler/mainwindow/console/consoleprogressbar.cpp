/*
 * Turns the signals of one progress object into terminal text, leaving each status text without a
 * newline so that the next status or the end can blank it in place.
 */
#include "profiler/mainwindow/console/consoleprogressbar.h"

#include "common/tasks/progressobject.h"

#include <QTextStream>

#include <cstdio>

namespace {

// Each piece reaches the terminal when the call ends: the stream flushes
// as it goes out of scope.
void write(const QString &text)
{
    QTextStream out(stdout);
    out << text;
}

} // namespace

ConsoleProgressBar::ConsoleProgressBar(bool enabled)
    : mEnabled(enabled)
{
}

void ConsoleProgressBar::setProgressObject(ProgressObject *progress)
{
    if (!mEnabled)
        return;
    // Drops the former object's connections; without this it would go on printing, and setting the
    // same object twice would print everything twice.
    if (mProgress)
        disconnect(mProgress, nullptr, this, nullptr);
    mProgress = progress;
    if (!progress)
        return;
    connect(progress, &ProgressObject::statusTextChanged, this, &ConsoleProgressBar::setStatusText);
    connect(progress, &ProgressObject::running, this, &ConsoleProgressBar::started);
    connect(progress, &ProgressObject::finished, this, &ConsoleProgressBar::finished);
}

void ConsoleProgressBar::clearLine()
{
    write(QLatin1Char('\r') + QString(50, QLatin1Char(' ')) + QLatin1Char('\r'));
}

void ConsoleProgressBar::setStatusText(const QString &text)
{
    clearLine();
    write(text);
}

void ConsoleProgressBar::started()
{
    // Nothing resets the flag, so a printer prints one title in its life, even after it is given
    // another progress object.
    if (mStarted)
        return;
    mStarted = true;
    write((mProgress ? mProgress->name() : QString()) + QStringLiteral("...\n"));
}

void ConsoleProgressBar::finished()
{
    clearLine();
    write(QStringLiteral("...done\n"));
}
