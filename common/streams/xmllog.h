#pragma once

#include "common/utils/compactset.h"

#include <QFile>
#include <QString>

class QDomDocument;

// The traffic log of a message stream: every command sent and response
// received, stamped with the stream's descriptor and the time, together with
// the program's diagnostic messages of the same period, as one XML document:
//
//   <all_communications time="<UTC start>" base="<seconds.nanoseconds>">
//   <command fd="N" time="S.NNNNNNNNN" .../>       one line per message
//   <debug time=... type=...>text</debug>          diagnostic records
//   </all_communications>
//
// A log may be limited to some ranks: it is then opened by the first message
// whose "nodes" attribute shares a rank with the filter. Secrets (the value of
// anything named "password", and session cookies) are never written.
class XmlLog
{
public:
    enum HeaderPresence {
        NoHeader = 0,
        // Print a notice on standard error when the log is opened.
        PrintHeader = 1,
    };

    explicit XmlLog(const QString &suiteName);
    ~XmlLog();

    XmlLog(const XmlLog &) = delete;
    XmlLog &operator=(const XmlLog &) = delete;

    void setLogging(const QString &fileName, HeaderPresence headerPresence,
                    const CompactSet<int> &ranks = CompactSet<int>());
    bool isLogging() const { return m_logging; }
    QString suiteName() const { return m_suiteName; }

    // descriptor -1: no stream is concerned (no fd attribute).
    void writeToLog(const QString &text, int descriptor);
    void writeToLogWithHeader(const QString &header, const QString &text);
    void writeToLog(const QDomDocument &document);

    void openLog();
    void closeCurrentLog();

private:
    void writeLine(const QString &text, int descriptor);

    QString m_suiteName;
    QFile m_file;
    CompactSet<int> m_ranks;
    bool m_logging = false;
    HeaderPresence m_headerPresence = NoHeader;
};
