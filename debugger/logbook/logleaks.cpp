/*
 * Stores a leak report as XML and rebuilds it from a stream reader. Writing goes top down from
 * writeXmlElements through writeRank, which nests functions and their call paths inside a rank.
 * Reading mirrors that nesting: readXmlElement gets one start tag, and for a rank record the
 * reader passes down through readRank, readFunction and readBacktrace, each reading up to its own
 * end tag. These helpers share the reader's position and one bad flag per rank, so a number that
 * fails to parse below a rank discards that rank alone.
 */
#include "debugger/logbook/logleaks.h"

#include "debugger/responses/xmltext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
// The writers and the readers share these names. Renaming one changes both sides, but files stored
// under the old name then lose that element. size and count occur in totals, others, functions and
// call paths, and only the nesting tells them apart.
const QString leaksTag = QStringLiteral("leaks-event");
const QString rankLimitTag = QStringLiteral("rank-limit");
const QString locationLimitTag = QStringLiteral("location-limit");
const QString traceLimitTag = QStringLiteral("trace-limit");
const QString csvTag = QStringLiteral("csv-text");
const QString rankAllocationsTag = QStringLiteral("rank-allocations");
const QString rankTag = QStringLiteral("rank");
const QString totalsTag = QStringLiteral("totals");
const QString othersTag = QStringLiteral("others");
const QString functionAllocationsTag = QStringLiteral("function-allocations");
const QString functionTag = QStringLiteral("function");
const QString backtraceAllocationsTag = QStringLiteral("backtrace-allocations");
const QString backtraceTag = QStringLiteral("backtrace");
const QString lineTag = QStringLiteral("line");
const QString sizeTag = QStringLiteral("size");
const QString countTag = QStringLiteral("count");

void writeSizeAndCount(QXmlStreamWriter &writer, quint64 size, quint64 count)
{
    writer.writeTextElement(sizeTag, QString::number(size));
    writer.writeTextElement(countTag, QString::number(count));
}

void writeRank(QXmlStreamWriter &writer, const RankAllocations &rank)
{
    writer.writeStartElement(rankAllocationsTag);
    writer.writeTextElement(rankTag, QString::number(rank.rank));
    writer.writeStartElement(totalsTag);
    writeSizeAndCount(writer, rank.totals.size, rank.totals.count);
    writer.writeEndElement();
    writer.writeStartElement(othersTag);
    writeSizeAndCount(writer, rank.others.size, rank.others.count);
    writer.writeEndElement();
    // Functions and call paths are written in list order and appended in document order on
    // reading, so their ordering survives the round trip.
    for (const FunctionAllocations &function : rank.functions) {
        writer.writeStartElement(functionAllocationsTag);
        writeSizeAndCount(writer, function.size, function.count);
        xmltext::writeTextElement(writer, functionTag, function.function, false);
        for (const BacktraceAllocations &path : function.backtraces) {
            writer.writeStartElement(backtraceAllocationsTag);
            writeSizeAndCount(writer, path.size, path.count);
            writer.writeStartElement(backtraceTag);
            // One element per frame keeps the order of the call path; a path without frames still
            // gives an empty backtrace element.
            for (const QString &line : path.backtrace)
                xmltext::writeTextElement(writer, lineTag, line, false);
            writer.writeEndElement();
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Reads the tokens of the element the reader stands in until its end tag
// (or the reader's error), handing each start tag to the handler. Start
// tags the handler does not take, text and other end tags are passed over.
template<typename Handler>
void readUntilEnd(QXmlStreamReader &reader, const QString &name, Handler &&handler)
{
    // The handler must consume an element it takes through its end tag. Otherwise this loop would
    // meet the nested size and count elements as if they belonged to the outer one. A broken or
    // exhausted stream also ends the loop, and the caller can tell that only from the reader's
    // state.
    while (!reader.hasError() && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            handler(reader.name().toString());
        else if (token == QXmlStreamReader::EndElement && reader.name() == name)
            return;
    }
}

// A number that does not parse marks the record it belongs to as bad.
quint64 readUnsigned(QXmlStreamReader &reader, bool &bad)
{
    // Text such as "12x" gives 0 and sets the flag. The flag is not cleared here, so a later good
    // number cannot hide an earlier bad one.
    bool ok = false;
    const quint64 value = xmltext::readTextElement(reader).trimmed().toULongLong(&ok);
    if (!ok)
        bad = true;
    return value;
}

void readSizeAndCount(QXmlStreamReader &reader, const QString &name, quint64 &size,
                      quint64 &count, bool &bad)
{
    // An absent size or count leaves its field as it was and does not mark the record. Other names
    // are left for readUntilEnd to pass over.
    if (name == sizeTag)
        size = readUnsigned(reader, bad);
    else if (name == countTag)
        count = readUnsigned(reader, bad);
}

// Serves both totals and others: the name must be that of the element just entered, because its
// end tag is what ends the loop.
void readTotal(QXmlStreamReader &reader, const QString &name, AllocationTotal &total, bool &bad)
{
    readUntilEnd(reader, name, [&](const QString &child) {
        readSizeAndCount(reader, child, total.size, total.count, bad);
    });
}

void readBacktrace(QXmlStreamReader &reader, BacktraceAllocations &path, bool &bad)
{
    readUntilEnd(reader, backtraceAllocationsTag, [&](const QString &child) {
        if (child == backtraceTag) {
            // This inner loop ends at the backtrace end tag and the outer one at
            // backtrace-allocations, so a size or count that follows the frames still reaches the
            // path.
            readUntilEnd(reader, backtraceTag, [&](const QString &inner) {
                if (inner == lineTag)
                    path.backtrace.append(xmltext::readTextElement(reader));
            });
        } else {
            readSizeAndCount(reader, child, path.size, path.count, bad);
        }
    });
}

void readFunction(QXmlStreamReader &reader, FunctionAllocations &function, bool &bad)
{
    readUntilEnd(reader, functionAllocationsTag, [&](const QString &child) {
        if (child == functionTag) {
            function.function = xmltext::readTextElement(reader);
        } else if (child == backtraceAllocationsTag) {
            // The path is appended even when its numbers are bad, since readRank then rejects the
            // whole rank.
            BacktraceAllocations path;
            readBacktrace(reader, path, bad);
            function.backtraces.append(path);
        } else {
            readSizeAndCount(reader, child, function.size, function.count, bad);
        }
    });
}

// False for a record that holds a number that does not parse. The record is
// still read through its end tag, so the records after it are kept.
bool readRank(QXmlStreamReader &reader, RankAllocations &rank)
{
    // One flag serves all levels. With "12x" as the count of a single call path, readUnsigned sets
    // it, the rest of the rank is still read, and the false result keeps this rank out of the
    // list.
    bool bad = false;
    // Stays -1 when the record has no rank element, which does not by itself make the record bad.
    rank.rank = -1;
    readUntilEnd(reader, rankAllocationsTag, [&](const QString &child) {
        if (child == rankTag) {
            bool ok = false;
            rank.rank = xmltext::readTextElement(reader).trimmed().toInt(&ok);
            if (!ok)
                bad = true;
        } else if (child == totalsTag) {
            readTotal(reader, totalsTag, rank.totals, bad);
        } else if (child == othersTag) {
            readTotal(reader, othersTag, rank.others, bad);
        } else if (child == functionAllocationsTag) {
            FunctionAllocations function;
            readFunction(reader, function, bad);
            rank.functions.append(function);
        }
    });
    return !bad;
}

// Used for the limits: unlike a number in a rank record, one that does not parse becomes 0 and the
// report is kept.
int readNumber(QXmlStreamReader &reader)
{
    return xmltext::readTextElement(reader).trimmed().toInt();
}
} // namespace

LogLeaks::LogLeaks()
    : LogbookEvent(CompactSet<int>())
{
    mElementName = leaksTag;
}

LogLeaks::LogLeaks(const QList<RankAllocations> &allocations, int totalNumProcs,
                   const QString &csv, int rankLimit, int locationLimit, int traceLimit)
    : LogbookEvent(CompactSet<int>())
    , mAllocations(allocations)
    , mTotalNumProcs(totalNumProcs)
    , mCsv(csv)
    , mRankLimit(rankLimit)
    , mLocationLimit(locationLimit)
    , mTraceLimit(traceLimit)
{
    mElementName = leaksTag;
}

void LogLeaks::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlElements(writer);
    writer.writeTextElement(rankLimitTag, QString::number(mRankLimit));
    writer.writeTextElement(locationLimitTag, QString::number(mLocationLimit));
    writer.writeTextElement(traceLimitTag, QString::number(mTraceLimit));
    // The CSV is stored as its own text and not rebuilt from the allocations on reading, so
    // whoever makes the report must pass a matching pair.
    xmltext::writeTextElement(writer, csvTag, mCsv, false);
    for (const RankAllocations &rank : mAllocations)
        writeRank(writer, rank);
}

bool LogLeaks::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    // The base class has the first claim on a name. False at the end tells the caller that the
    // element was not taken.
    if (LogbookEvent::readXmlElement(name, reader))
        return true;
    if (name == rankLimitTag) {
        mRankLimit = readNumber(reader);
    } else if (name == locationLimitTag) {
        mLocationLimit = readNumber(reader);
    } else if (name == traceLimitTag) {
        mTraceLimit = readNumber(reader);
    } else if (name == csvTag) {
        mCsv = xmltext::readTextElement(reader);
    } else if (name == rankAllocationsTag) {
        // Ranks accumulate in the list, while a repeated limit or CSV element replaces the earlier
        // value.
        RankAllocations rank;
        if (readRank(reader, rank))
            mAllocations.append(rank);
    } else {
        return false;
    }
    return true;
}
