#pragma once

// The record of an example program, as the writer reads it in one pass: its
// source, its program, its recording, and the profiles made of its runs,
// each from the model of its run that the recording gives the lengths of.

#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/profilegenerator.h"
#include "exampleprofiles/recording.h"
#include "profiler/profile/profilerdata.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ExampleProfiles {

struct Program;

// What making a profile is given.
struct Inputs
{
    // Where the examples and their sources are laid out.
    QString root;
    const Program *program = nullptr;
    // The recording of the program's run (null for a program without one).
    const ExampleRecording::Recording *recording = nullptr;
    // The profile's path below the root.
    QString profile;

    // Where the source lies, and the profile is written.
    QString sourcePath() const;
    QString profilePath() const { return QDir(root).filePath(profile); }
};

// A profile in the making: the generator's options, the model its samples
// are read off (null for none), and what the profile gets once made.
struct Made
{
    ProfileGenerator::Options options;
    std::shared_ptr<const ExampleTimeline::Run> run;
    // Adds what the samples do not hold (none when empty).
    std::function<void(ProfilerData &)> complete;
    // Puts what our writer leaves out into the saved document; false when
    // it cannot (none when empty).
    std::function<bool(QByteArray &)> finish;
};

// A profile of a run of the program: its path below the root and how it is
// made.
struct Profile
{
    QString path;
    std::function<Made(const Inputs &)> make;
};

struct Program
{
    // The name of its recording in testing/exampleruns (none when empty).
    QString recording;
    // Its source below the root (none when empty).
    QString source;
    // The program run, beside its source as its build left it (a path of
    // its own when it is not, such as an interpreter's).
    QString executable;
    // The line that opens a C program's main, where its threads start (0
    // for a program whose stacks start at its entry already, such as a
    // Fortran program's below the main its compiler makes).
    int mainLine = 0;
    QList<Profile> profiles;
    // The model of the program's runs, one for each command its recording
    // ran, as that command ran it (none for a program without a recording).
    std::function<QList<ExampleTimeline::Run>(const ExampleRecording::Recording &)> model = {};
};

inline QString Inputs::sourcePath() const
{
    return QDir(root).filePath(program->source);
}

// The path of the program below the root, or its own.
inline QString executablePath(const QString &root, const Program &program)
{
    if (QDir::isAbsolutePath(program.executable) || program.source.isEmpty())
        return QDir(root).filePath(program.executable);
    return QDir(root).filePath(QFileInfo(program.source).path() + QLatin1Char('/')
                               + program.executable);
}

// A made profile sampling the model.
inline Made sampling(const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    Made made;
    made.run = run;
    // Every thread's stack is the model's.
    made.options.stacks.clear();
    ExampleTimeline::sample(run, made.options);
    return made;
}

// Makes the frames of the source of that name ("slow.f90") name it by the
// path given instead, as a run records a source by the path it was built
// from.
inline void nameSourceAt(ProfileGenerator::Options &options, const QString &name,
                         const QString &path)
{
    const std::function<QString(const QString &)> inner = options.rewriteStack;
    const QString from = QLatin1Char('@') + name + QLatin1Char(':');
    const QString to = QLatin1Char('@') + path + QLatin1Char(':');
    options.rewriteStack = [inner, from, to](const QString &stack) {
        QString named = inner ? inner(stack) : stack;
        return named.replace(from, to);
    };
}

// The stack of a C program below the frame where its run starts: its main
// function at the line that opens it, which the sampler marks as the
// thread's entry. The frames of main's own statements hang below it as
// plain frames, so that those lines show their time as any function's do.
// A stack that does not start in main is left as it is.
inline QString belowCEntry(const QString &stack, int mainLine)
{
    const QString first = stack.section(QLatin1Char(';'), 0, 0);
    const int colon = first.lastIndexOf(QLatin1Char(':'));
    if (mainLine <= 0 || !first.startsWith(QLatin1String("main@")) || colon < 0)
        return stack;
    // "main@file:line", and the library after a "!" when there is one.
    const int bang = first.indexOf(QLatin1Char('!'), colon);
    const QString entry = first.left(colon + 1) + QString::number(mainLine)
        + (bang < 0 ? QString() : first.mid(bang));
    return entry + QLatin1Char(';') + stack;
}

} // namespace ExampleProfiles
