#pragma once

#include <QXmlStreamReader>

// The text of the element the reader stands on, which it then ends on;
// empty, never null, for an empty element, so that an empty type stays
// apart from a missing one.
inline QString elementText(QXmlStreamReader &reader)
{
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
    return text.isNull() ? QLatin1String("") : text;
}
