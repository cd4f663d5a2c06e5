#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// Labelled lines as text, one "label: text" line per text line: the form of
// the launch configuration summary and of a profile's run summary. Plain text
// without any GUI, so that the model layers render listings too.
namespace LabelledListing {

using Line = QPair<QString, QString>;
using Listing = QList<Line>;

// Aligned pads every label to the longest label of the listing.
enum Format { Aligned = 0, Unaligned = 1 };

// A text line longer than maxLength is cut and ends in " ...". Every line
// ends in "\n"; the lines after the first of a text are indented past the
// labels.
QString toString(const Listing &listing, int maxLength, Format format);

// One "item" element (depth, label, text) per line, into the element the
// writer has open.
void toXml(QXmlStreamWriter &writer, const Listing &listing);
// Reads the "item" elements of the element the reader stands on up to its
// end, appending their lines. False, with the reason in error (may be
// null), at a wrong element, a bad depth, or a document that is broken or
// ends first; the lines read before stay appended.
bool fromXml(QXmlStreamReader &reader, Listing &listing, QString *error);

} // namespace LabelledListing
