#pragma once

#include "common/protocol/response.h"

#include <QCoreApplication>
#include <QString>
#include <QXmlStreamReader>

// Reading steps of the end-of-run answers.
namespace EndOfRunReading {

// Passes over a child the answer does not know; when its end cannot be
// found, false with "failed to read %1 end element" in place of any earlier
// text.
inline bool skipChild(QXmlStreamReader &reader, const char *context, QString *errorText)
{
    const QString name = reader.name().toString();
    if (Response::readNextEndElement(reader))
        return true;
    if (errorText)
        *errorText
            = QCoreApplication::translate(context, "failed to read %1 end element").arg(name);
    return false;
}

// Text cut short ends the children as well: only a clean end succeeds.
inline bool endedCleanly(const QXmlStreamReader &reader, QString *errorText)
{
    if (!reader.hasError())
        return true;
    if (errorText && errorText->isEmpty())
        *errorText = reader.errorString();
    return false;
}

} // namespace EndOfRunReading
