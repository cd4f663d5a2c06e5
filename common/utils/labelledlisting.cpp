/*
 * Renders labelled lines as plain text and carries them through XML and back. In a label, leading
 * asterisks mark the nesting depth; writing turns them into a number and reading rebuilds them, so
 * the two functions must agree on the marker. Reading appends to the caller's listing as it goes
 * and stops at the first error, leaving the reader where it failed.
 */
#include "common/utils/labelledlisting.h"

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Far beyond any listing's nesting; a larger depth read back is damage.
constexpr int MaxDepth = 1000;

// The listing's messages keep the words of the configuration summary.
QString tr(const char *text)
{
    return QCoreApplication::translate("ConfigSummary", text);
}

} // namespace

QString LabelledListing::toString(const Listing &listing, int maxLength, Format format)
{
    // Stays 0 for the unaligned format, where only an empty label then gets a padding blank.
    int width = 0;
    if (format == Aligned) {
        for (const Line &line : listing)
            width = qMax(width, line.first.size());
    }
    QString text;
    for (const Line &line : listing) {
        const QStringList parts = line.second.split(QLatin1Char('\n'));
        for (int k = 0; k < parts.size(); ++k) {
            const QString &part = parts.at(k);
            if (k == 0) {
                text += line.first;
                // One blank more than the longest label needs. With width 4, the label "ab" gets 3
                // blanks, then ": ", so its text starts at column 7, which is the width + 3 used
                // to indent the continuation lines.
                const int padding = width + 1 - line.first.size();
                if (padding > 0)
                    text += QString(padding, QLatin1Char(' '));
                // An empty first line leaves out the colon, so a label without text stands as a
                // bare heading.
                if (!part.isEmpty())
                    text += QLatin1String(": ");
            } else {
                text += QString(width + 3, QLatin1Char(' '));
            }
            if (part.size() <= maxLength)
                text += part;
            else
                text += QStringLiteral("%1 ...").arg(part.left(maxLength));
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void LabelledListing::toXml(QXmlStreamWriter &writer, const Listing &listing)
{
    for (const Line &line : listing) {
        const QString &label = line.first;
        int depth = 0;
        while (depth < label.size() && label.at(depth) == QLatin1Char('*'))
            ++depth;
        // The blank after the asterisks belongs to the depth marker.
        int nameStart = depth;
        // Without asterisks a leading blank is part of the label and is kept. "** Foo" is written
        // as depth 2 and label "Foo".
        if (depth > 0 && nameStart < label.size() && label.at(nameStart) == QLatin1Char(' '))
            ++nameStart;
        writer.writeEmptyElement(QStringLiteral("item"));
        writer.writeAttribute(QStringLiteral("depth"), QString::number(depth));
        writer.writeAttribute(QStringLiteral("label"), label.mid(nameStart));
        writer.writeAttribute(QStringLiteral("text"), line.second);
    }
}

bool LabelledListing::fromXml(QXmlStreamReader &reader, Listing &listing, QString *error)
{
    // Returns false so that callers can report and leave in one return statement.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Steps off the parent's start tag. An end tag right here means the parent has no content,
    // which is a valid, empty listing.
    reader.readNext();
    if (reader.isEndElement())
        return true;
    for (;;) {
        // A broken or cut document must end the loop: every turn reads on.
        if (reader.hasError())
            return fail(tr("Could not read the configuration listing: %1")
                            .arg(reader.errorString()));
        if (reader.atEnd())
            return fail(tr("The configuration listing ends early."));
        if (reader.isStartElement()) {
            if (reader.name() != QLatin1String("item"))
                return fail(tr("Expected element 'item', got element '%1'.")
                                .arg(reader.name().toString()));
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString depthText = attributes.value(QLatin1String("depth")).toString();
            bool ok = false;
            const int depth = depthText.toInt(&ok, 10);
            // A missing depth attribute reads as an empty text and fails here too, while a missing
            // label or text just becomes empty.
            if (!ok)
                return fail(tr("Could not convert depth attribute '%1' to an int").arg(depthText));
            // The depth becomes that many characters of the label.
            if (depth > MaxDepth)
                return fail(tr("Depth attribute '%1' is too large").arg(depthText));
            QString label;
            if (depth > 0)
                label = QString(depth, QLatin1Char('*')) + QLatin1Char(' ');
            label += attributes.value(QLatin1String("label")).toString();
            listing.append(Line(label, attributes.value(QLatin1String("text")).toString()));
            // Moves to the end tag of this item. The readNext below then steps past it, so an end
            // tag seen after that belongs to the parent and finishes the listing.
            reader.skipCurrentElement();
            if (reader.hasError())
                continue;
        }
        reader.readNext();
        if (reader.isEndElement())
            return true;
    }
}
