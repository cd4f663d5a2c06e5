#pragma once

#include <QString>

class QXmlStreamReader;

// Stepping through a QXmlStreamReader without leaving the current element.
// Each stops at a read error or at the end of input.
namespace xmlutils {

// Advances to the next start element inside the current element; false when
// the current element ends first.
bool readNextStartElement(QXmlStreamReader &reader);
// Advances to the end element that closes the current element, skipping
// nested elements of any depth.
bool readNextEndElement(QXmlStreamReader &reader);
// Called on a start element: returns its content (not its own tag) as XML
// text and leaves the reader on its end element.
QString readElementXml(QXmlStreamReader &reader);

} // namespace xmlutils
