#pragma once

#include "debugger/logbook/ui/htmllog.h"

#include <QByteArray>
#include <QFileInfo>

// One section of an HTML report (messages, tracepoints, leaks or output)
// as a small file beside the main report, which a browser can reload while
// the session runs. Written whole when opened, then grown in place: every
// row goes just before the tail, the text after the marker comment
//   <br/><ul class="navbar">...</ul> <tbody> <!--INC--> rows... </tbody> <a name="end"/>...
// so the file is a complete document after every write, and the row
// leaves the document once written, so memory does not grow with the
// session. The file is deleted with the log: the complete report takes
// its place.
class SectionHtmlLog : public HtmlLog
{
    Q_OBJECT

public:
    static const QString MARKER;

    SectionHtmlLog(const QFileInfo &mainFile, QObject *parent);
    ~SectionHtmlLog() override;

    QString sectionFilename(const QString &key) override;
    void ready() override;

    // The place in the container after which rows are written.
    void markForIncr(QDomNode &node);
    // Writes the node just before the tail.
    void writeIncr(const QDomNode &node);

protected:
    // Writes the container's last child and takes it out of the document.
    void writeLastChild(QDomElement &container);

private:
    QFileInfo mainFile;
    // In bytes of the UTF-8 file, so labels of any language stay whole.
    QByteArray tail;
};
