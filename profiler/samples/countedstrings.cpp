/*
 * Tallies how often strings occur, adds tallies together and turns them into display text or XML.
 * The hash behind it has no order, so toFriendlyString sorts the strings, while writeXml emits
 * them as the hash yields them. readXml replaces the former counts and finds its elements by the
 * two names given at construction; merge requires the same pair on both sides.
 */
#include "profiler/samples/countedstrings.h"

#include <QObject>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

const QString CountedStrings::ENTRY_COUNT = QStringLiteral("count");

CountedStrings::CountedStrings(const QString &xmlName, const QString &xmlEntryName)
    : mXmlName(xmlName)
    , mXmlEntryName(xmlEntryName)
{
}

bool CountedStrings::merge(const CountedStrings &other)
{
    if (mXmlName != other.mXmlName || mXmlEntryName != other.mXmlEntryName)
        return false;
    for (auto it = other.mCounts.cbegin(); it != other.mCounts.cend(); ++it) {
        // A string not held yet starts at 0 here and so takes the other's count. On overflow the
        // builtin leaves the wrapped sum, for example 0 for 2^64 - 1 plus 1, which is then
        // replaced by the largest count.
        quint64 &count = mCounts[it.key()];
        if (__builtin_add_overflow(count, it.value(), &count))
            count = std::numeric_limits<quint64>::max();
    }
    return true;
}

QString CountedStrings::toFriendlyString(StringType type, const QString &singular,
                                         const QString &plural) const
{
    QStringList strings = mCounts.keys();
    std::sort(strings.begin(), strings.end());
    const bool withCounts
        = type == AlwaysWithCounts || (type == CountsWhenSeveral && strings.size() >= 2);
    QStringList items;
    for (const QString &text : qAsConst(strings)) {
        if (!withCounts) {
            items.append(text);
            continue;
        }
        const quint64 count = mCounts.value(text);
        const QString number = QString::number(qulonglong(count));
        // Without a matching unit word the number stands alone, and a count of 0 does so too, as
        // in x (0).
        if (count == 1 && !singular.isEmpty())
            items.append(QStringLiteral("%1 (%2 %3)").arg(text, number, singular));
        else if (count > 1 && !plural.isEmpty())
            items.append(QStringLiteral("%1 (%2 %3)").arg(text, number, plural));
        else
            items.append(QStringLiteral("%1 (%2)").arg(text, number));
    }
    return items.join(QLatin1String(", "));
}

void CountedStrings::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(mXmlName);
    for (auto it = mCounts.cbegin(); it != mCounts.cend(); ++it) {
        writer.writeStartElement(mXmlEntryName);
        writer.writeAttribute(ENTRY_COUNT, QString::number(qulonglong(it.value())));
        writer.writeCharacters(it.key());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool CountedStrings::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != mXmlName) {
        if (error) {
            *error = QStringLiteral("Expected %1 element, got %2")
                         .arg(mXmlName, reader.name().toString());
        }
        return false;
    }
    mCounts.clear();
    // An element without content goes straight to its end tag, and the loop then returns true with
    // no counts.
    if (!reader.isEndElement())
        reader.readNext();
    for (;;) {
        if (reader.isEndElement()) {
            if (!reader.hasError())
                return true;
            if (error) {
                *error = QObject::tr("Error when reading '%1' block: %2")
                             .arg(mXmlName, reader.errorString());
            }
            return false;
        }
        if (reader.isStartElement() && reader.name() == mXmlEntryName) {
            // A missing or unreadable count becomes 0, and a repeated text keeps its last count,
            // not the sum.
            const quint64 count = reader.attributes().value(ENTRY_COUNT).toULongLong();
            const QString text = reader.readElementText();
            mCounts[text] = count;
        }
        // After an entry, readElementText has stopped at that entry's end tag; stepping past it
        // keeps the check at the top of the loop from taking it for the end of the block.
        if (reader.readNext() == QXmlStreamReader::Invalid) {
            if (error) {
                *error = QObject::tr("Invalid element when reading '%1' block: %2")
                             .arg(mXmlName, reader.errorString());
            }
            return false;
        }
    }
}
