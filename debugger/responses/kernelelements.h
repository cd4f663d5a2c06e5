#pragma once

#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

// The flat element lists of the GPU kernel answers: "kernel" elements of
// the kernel dimensions and progress answers, "idx" of the thread selection.
namespace kernelelements {

inline const QString Kernel = QStringLiteral("kernel");
inline const QString Name = QStringLiteral("name");

// From the "response" start element on: hands the attributes of each
// element of that name to take, until the end of the input, an error, or
// the first start element of another name.
template<typename Take>
void read(QXmlStreamReader &reader, const QString &elementName, Take take)
{
    reader.readNext();
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.isStartElement()) {
            if (reader.name() != elementName)
                return;
            take(reader.attributes());
        }
        reader.readNext();
    }
}

} // namespace kernelelements
