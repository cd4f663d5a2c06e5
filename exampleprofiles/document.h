#pragma once

// The saved document of an example profile, the same bytes however often it
// is written: our writer records the date the program writing it was built,
// which would make every build's examples differ, so the examples record the
// date their runs started instead.

#include "profiler/profile/profilerdata.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace ExampleDocument {

// The start of every example run (ProfileGenerator's), as a build date is
// written ("Nov 14 2023 22:13:20").
inline const QByteArray buildDate = "Nov 14 2023 22:13:20";

// The profile as a window saves it, its build date the fixed one; empty when
// the writer could not finish it.
inline QByteArray saved(const ProfilerData &profile)
{
    QByteArray document = profile.toXml(ProfilerData::WriteSavedProfile);
    const QByteArray attribute = " build_date=\"";
    const int at = document.indexOf(attribute);
    const int end = at < 0 ? -1 : document.indexOf('"', at + attribute.size());
    if (end < 0)
        return QByteArray();
    document.replace(at + attribute.size(), end - at - attribute.size(), buildDate);
    return document;
}

// Writes the document at the path, making its folder; false when it could
// not.
inline bool write(const QString &path, const QByteArray &document)
{
    if (document.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(document) == document.size();
}

} // namespace ExampleDocument
