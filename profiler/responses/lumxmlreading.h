#pragma once

#include "common/protocol/response.h"

#include <QCoreApplication>
#include <QString>
#include <QXmlStreamReader>

// Reading steps that the profiler's block answers share.
namespace LumXmlReading {

// Passes over a child element that is not ours; false, with the error in
// the reading class's words, when its end cannot be found.
inline bool skipChild(QXmlStreamReader &reader, const char *context, QString *errorText)
{
    const QString name = reader.name().toString();
    if (Response::readNextEndElement(reader, name, errorText))
        return true;
    if (errorText && errorText->isNull())
        *errorText = QCoreApplication::translate(context, "failed to read %1 end element").arg(name);
    return false;
}

// Text cut short ends the children as well: only a clean end succeeds.
inline bool endedCleanly(const QXmlStreamReader &reader, QString *errorText)
{
    if (!reader.hasError())
        return true;
    if (errorText && errorText->isNull())
        *errorText = reader.errorString();
    return false;
}

} // namespace LumXmlReading
