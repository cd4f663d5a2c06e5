#pragma once

// The SPE tables of the example profiles whose pictures show the SPE
// tables dock and the SPE glyphs of the source view: events in several
// functions of the example's source, the hottest on the line the pictures
// show. The runs name their sources where they lie, beside the profile, as
// a run recorded there would: the source view opened on that path shows
// the profile's glyphs.

#include "profiler/profile/profilerdata.h"
#include "profiler/responses/positionmetrictable.h"
#include "testing/exampletimeline.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <initializer_list>
#include <tuple>

namespace ExampleSpe {

// (function, line, events) rows of one table over the file.
using Rows = std::initializer_list<std::tuple<const char *, int, qint64>>;

inline PositionMetricTable table(const QString &name, const QString &displayName,
                                 const QString &file, const QString &library, Rows rows)
{
    PositionMetricTable result(0, name, displayName,
                               QStringLiteral("SPE ") + displayName.toLower(), QString());
    for (const auto &[function, line, events] : rows)
        result.addPosition(Position(QString::fromLatin1(function), file, line, 0, 0), library, 0,
                           SampleValue(events), false);
    return result;
}

// The line of the Fortran example whose SPE glyphs are pictured.
constexpr int slowHotLine = 114;

// The source of that name beside the profile.
inline QString besideProfile(const QString &profilePath, const QString &source)
{
    return QFileInfo(profilePath).dir().filePath(source);
}

inline bool isSlowExample(const QString &profilePath)
{
    return profilePath.endsWith(QLatin1String("/spe/slow_f_cache.lum"));
}

// The Fortran example's call paths, through its source where it lies.
inline void prepare(const QString &profilePath, ProfileGenerator::Options &options)
{
    if (!isSlowExample(profilePath))
        return;
    const QString file = besideProfile(profilePath, QStringLiteral("slow.f90"));
    // Below the main function the compiler makes, at the program's end.
    options.stacks = QStringList {
            QStringLiteral("main@%1:42;slow@%1:30;stride@%1:%2").arg(file).arg(slowHotLine),
            QStringLiteral("main@%1:42;slow@%1:30;stride@%1:112").arg(file),
            QStringLiteral("main@%1:42;slow@%1:18;init@%1:52").arg(file)};
}

// The examples whose pictures show SPE data get their tables.
inline void addTo(const QString &profilePath, ProfilerData &profile)
{
    if (isSlowExample(profilePath)) {
        const QString file = besideProfile(profilePath, QStringLiteral("slow.f90"));
        const QString library = QStringLiteral("slow_f");
        profile.appendSpePositionMetricTables(
                table(QStringLiteral("l1d_refill"), QStringLiteral("L1D Cache Refills"), file,
                      library,
                      {{"stride", slowHotLine, 9120}, {"stride", 112, 2480}, {"stride", 116, 310},
                       {"slow", 31, 760}, {"slow", 35, 95}, {"init", 52, 1340}, {"init", 54, 410},
                       {"exchange", 72, 220}}));
        profile.appendSpePositionMetricTables(
                table(QStringLiteral("tlb_walk"), QStringLiteral("TLB Walks"), file, library,
                      {{"stride", slowHotLine, 3050}, {"stride", 112, 640}, {"init", 52, 180},
                       {"slow", 31, 75}}));
    } else if (profilePath.endsWith(QLatin1String("/spe/matrix_spe.lum"))) {
        profile.appendSpePositionMetricTables(
                table(QStringLiteral("l1d_refill"), QStringLiteral("L1D Cache Refills"),
                      QStringLiteral("matrix.c"), QStringLiteral("matrix"),
                      {{"multiply", 42, 5200}, {"multiply", 41, 900}, {"main", 20, 60}}));
    }
}

// The model of the run of an example of this kind (null for others).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    Q_UNUSED(profilePath)
    return nullptr;
}

} // namespace ExampleSpe
