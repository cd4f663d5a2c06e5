#pragma once

#include "common/utils/compactset.h"

#include <QList>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// One line of program output with its channel and the ranks that wrote it;
// the text keeps its line feed when it had one.
//
//   <block channel="output" ranks="0-3">text</block>
// "ranks" only for a set with members; text XML cannot carry is written in
// the encoded form of xmltext.h.
struct OutputLine
{
    CompactSet<int> ranks;
    QString channel;
    QString text;

    void writeXml(QXmlStreamWriter &writer) const;
    // The reader stands on a "block" start element and ends on its end tag.
    bool readXml(QXmlStreamReader &reader, QString *errorText);

    // The text cut after every line feed; no empty line at the end.
    static QList<OutputLine> split(const CompactSet<int> &ranks, const QString &channel,
                                   const QString &text);
};
