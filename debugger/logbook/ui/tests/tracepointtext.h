/*
 * Builds the XML of a tracepoints answer from short hit strings, so that a test can state a hit in
 * a few characters. answer() splits a hit into its head and its variables, and has ranges() turn
 * the limits of a variable into an element with a base64 data block.
 */
#pragma once

// Tracepoints answers written compactly for the tests: a hit is
// "id/seq/ranks" with optional variables "name=min..max" after blanks,
// e.g. "1/1/0-1 x=1..2".

#include "debugger/responses/registerresponses.h"
#include "debugger/values/variableranges.h"

#include <QString>
#include <QStringList>

namespace tracepointtext {

inline QString ranges(double min, double max)
{
    VariableRanges r;
    r.ensureBuckets();
    r.ranges[0].min = min;
    r.ranges[0].max = max;
    r.ranges[0].minMaxSet = true;
    // Different limits are spread over two buckets, one holding min and the other max: 1..2 gives
    // 1..1 and 2..2, while 5..5 stays in one bucket.
    if (max != min) {
        r.ranges[1] = r.ranges[0];
        r.ranges[0].max = min;
        r.ranges[1].min = max;
    }
    return QStringLiteral("<ranges min=\"%1\" max=\"%2\" data=\"%3\"/>")
        .arg(min)
        .arg(max)
        .arg(r.writeToBase64());
}

// A hit needs all three parts of its head, as at() must have a valid index.
inline QString answer(const QStringList &hits)
{
    registerDebuggerResponses();
    QString body;
    for (const QString &hit : hits) {
        const QStringList words = hit.split(QLatin1Char(' '));
        const QStringList head = words.first().split(QLatin1Char('/'));
        QString variables;
        for (int i = 1; i < words.size(); ++i) {
            const QString name = words.at(i).section(QLatin1Char('='), 0, 0);
            const QString range = words.at(i).section(QLatin1Char('='), 1);
            variables += QStringLiteral("<variable name=\"%1\">%2</variable>")
                             .arg(name,
                                  ranges(range.section(QStringLiteral(".."), 0, 0).toDouble(),
                                         range.section(QStringLiteral(".."), 1).toDouble()));
        }
        body += QStringLiteral("<tracepoint nodes=\"%1\" id=\"%2\" seq=\"%3\">%4</tracepoint>")
                    .arg(head.at(2), head.at(0), head.at(1), variables);
    }
    return QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(body);
}

} // namespace tracepointtext
