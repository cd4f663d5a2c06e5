/*
 * Writes one logbook as a complete report and as separate section files that grow while the
 * session runs. The complete log gathers the events in its DOM tree, leaves an interim page in a
 * temporary file and puts the finished report under the target name in close(). The tracepoint,
 * message and output logs write their page once in ready(), then splice each new row in before the
 * closing markup and drop it from the tree. This relies on a marker comment placed in the still
 * empty container before ready() runs, which create() takes care of.
 */
#include "debugger/logbook/ui/htmlreportfiles.h"

#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/logtracepoints.h"
#include "debugger/responses/tracepointsresponse.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Text of the comment node that markForIncr() adds; ready() searches the serialised page for the
// same text, so both must use this constant.
const QString SectionHtmlLog::MARKER = QStringLiteral("INC");

namespace {

// Writes on after a short write, so that a failure gives its reason.
bool writeAll(QFile &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as failure too, since otherwise a device that accepts nothing would keep the
        // loop running forever. Empty input never gets here and succeeds.
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

// The whole report in one file, written under a hidden name of its own
// beside the target and renamed over it at the end, so the target never
// holds half a report: first an interim page linking to the section files,
// then, when the log ends, everything.
class CompleteHtmlLog : public HtmlLog
{
public:
    CompleteHtmlLog(QObject *parent, const QString &title, const QString &subtitle, bool leaks)
        : HtmlLog(parent, title, subtitle, leaks)
    {
        stopMode = Collect;
        dataMode = Collect;
        // Possible here because close() serialises the tree as a whole and judges an empty table
        // by its row counter, not by its nodes.
        rowsAsMarkup = true;
    }

    // The call must stand in this class: once a base destructor runs, this override can no longer
    // be reached. After an explicit close() the file is no longer open, so this second call only
    // runs the base version.
    ~CompleteHtmlLog() override { close(); }

    // Writes the whole report and moves it over the target; what failed is
    // closeError().
    void close() override
    {
        if (!file.isOpen()) {
            HtmlLog::close();
            return;
        }
        mCloseError.clear();
        // A table that was started but got no row gives way to a sentence. The rows element is the
        // table's body, so its parent, the whole table, is what gets replaced.
        if (tracepointRowCount == 0 && !tracepointRows.isNull())
            body.replaceChild(text(QStringLiteral("No tracepoints set or hit.")),
                              tracepointRows.parentNode());
        if (messageRowCount == 0 && !messageRows.isNull())
            body.replaceChild(text(QStringLiteral("No messages.")), messageRows.parentNode());
        const QString temporary = file.fileName();
        const QByteArray report = toString().toUtf8();
        stream.flush();
        // The interim page is still in the file, so it is cut to nothing before the report goes
        // in. The first step that fails skips the rest and leaves its reason in errorString().
        const bool written = file.seek(0) && file.resize(0) && writeAll(file, report);
        QString error = written ? QString() : file.errorString();
        // The error is passed on only after a good write, so a failure while closing cannot
        // replace the reason of an earlier write failure.
        const bool closed = closeChecked(written ? &error : nullptr);
        // A report cut short (a full disk) must not take the place of the
        // last good one.
        if (!written || !closed) {
            QFile::remove(temporary);
            mCloseError = error.isEmpty() ? i18n("Write failed") : error;
            const QString message
                = i18n("Could not write the log file \"%1\".\nThe error was: %2.\n\nThe file "
                       "there before, if any, is left as it was.\n")
                      .arg(target.fileName(), error);
            fputs(message.toLocal8Bit().constData(), stderr);
            fflush(stderr);
            return;
        }
        // One rename replaces the target: a reader finds the old report or
        // the new one, never neither.
        if (std::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(target.fileName()).constData())
            != 0) {
            // Read at once, before another library call can change errno. Unlike after a failed
            // write, the temporary file is kept here, as it holds the full report.
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            mCloseError = error;
            const QString message
                = i18n("Could not move the log file to its intended location \"%1\".\nThe error "
                       "was: %2.\n\nThe log file is still available as \"%3\".")
                      .arg(target.fileName(), error, temporary);
            fputs(message.toLocal8Bit().constData(), stderr);
            fflush(stderr);
        }
    }

    void setFileName(const QString &name) override
    {
        target.setFileName(name);
        const QFileInfo info(name);
        // For "/tmp/run.html" the pattern is "/tmp/.run.html.XXXXXX.tmp". Staying in the target's
        // directory keeps both names on one file system, which rename() needs.
        setTemporaryPattern(
            QStringLiteral("%1/.%2.XXXXXX.tmp").arg(info.absolutePath(), info.fileName()));
    }

    QString getFileName() const override { return target.fileName(); }

    void ready() override
    {
        // Remembers how many nodes the body had, so that the interim text and links can be taken
        // off again once written. With 3 nodes before, the loop below removes from the end until 3
        // remain.
        const int children = body.childNodes().size();
        print(body, i18n("This file will be updated when debugging has finished. In the meantime "
                         "you can browse the individual files:"));
        printNavigationBar(QString(), true);
        file.write(toString().toUtf8());
        file.flush();
        while (body.childNodes().size() > children)
            body.removeChild(body.lastChild());

        // The containers have to exist before the first event, as the print operations fill them.
        // The order here is the order in the report.
        printNavigationBar(MESSAGES, false);
        printMessageTable();
        nest(br());
        printNavigationBar(TRACEPOINTS, false);
        printTracepointsTable();
        if (leaks) {
            nest(br());
            printNavigationBar(LEAKS, false);
            printLeakReport();
        }
        nest(br());
        printNavigationBar(OUTPUT, false);
        printOutputDiv();
    }

    void handleMessage(const LogMessage *message) override { print(message); }
    void handleStop(const LogStop *stop) override { print(stop); }
    void handleOutput(const LogOutput *output) override { print(output); }
    void handleRawOutput(const LogRawOutput *output) override { print(output); }
    void handleLeaks(const LogLeaks *leaks) override { print(leaks); }
    void handleData(const QMap<LogData::Type, LogData> &data) override
    {
        if (!data.isEmpty())
            print(data);
    }
    void handleAddTracepoint(const LogAddTracepoint *tracepoint) override
    {
        handleMessage(tracepoint);
    }
    void handleEditTracepoint(const LogEditTracepoint *tracepoint) override
    {
        handleMessage(tracepoint);
    }
    void handleTracepoints(const LogTracepoints *tracepoints) override
    {
        // Answers are only merged here; their rows are printed in sessionToBeKilled(), so the
        // table shows the combined result instead of one row per hit.
        if (tracepoints && tracepoints->tracepoints())
            // The merge only reads the other answer.
            accumulated.merge(nullptr, const_cast<TracepointsResponse *>(tracepoints->tracepoints()));
    }
    void sessionToBeKilled() override
    {
        // Lets out stops and data still held back, so that they are in the tree before close()
        // serialises it.
        flushStopsAndData();
        for (const TracepointsResponse::Line &line : accumulated.lines())
            print(line.data());
    }

private:
    TracepointsResponse accumulated;
    // Only carries the final name and is never opened; the writing goes through the inherited
    // file.
    QFile target;
};

class TracepointHtmlLog : public SectionHtmlLog
{
public:
    using SectionHtmlLog::SectionHtmlLog;

    void handleTracepoint(const TracepointResponse *tracepoint) override
    {
        print(tracepoint);
        // Writes just the last node of the container, so a print operation used this way must
        // append no more than one.
        writeLastChild(tracepointRows);
    }
};

class MessageHtmlLog : public SectionHtmlLog
{
public:
    MessageHtmlLog(const QFileInfo &mainFile, QObject *parent)
        : SectionHtmlLog(mainFile, parent)
    {
        stopMode = Collect;
        dataMode = Collect;
    }

    void handleMessage(const LogMessage *message) override
    {
        print(message);
        writeLastChild(messageRows);
    }
    void handleStop(const LogStop *stop) override
    {
        print(stop);
        writeLastChild(messageRows);
    }
    void handleData(const QMap<LogData::Type, LogData> &data) override
    {
        if (data.isEmpty())
            return;
        print(data);
        writeLastChild(messageRows);
    }
    void handleAddTracepoint(const LogAddTracepoint *tracepoint) override
    {
        handleMessage(tracepoint);
    }
};

// Written once, when opened; later reports reach only its document.
class LeaksHtmlLog : public SectionHtmlLog
{
public:
    using SectionHtmlLog::SectionHtmlLog;

    void handleLeaks(const LogLeaks *leaks) override { print(leaks); }
};

class OutputHtmlLog : public SectionHtmlLog
{
public:
    using SectionHtmlLog::SectionHtmlLog;

    void handleOutput(const LogOutput *output) override
    {
        print(output);
        writeLastChild(outputArea);
    }
    void handleRawOutput(const LogRawOutput *output) override
    {
        print(output);
        writeLastChild(outputArea);
    }
};

} // namespace

SectionHtmlLog::SectionHtmlLog(const QFileInfo &mainFile, QObject *parent)
    : HtmlLog(parent, QString(), QString(), false)
    , mainFile(mainFile)
{
    // The null title above selects the body-only form, so these links become the top of the page.
    printNavigationBar(QString(), true);
}

SectionHtmlLog::~SectionHtmlLog()
{
    close();
    remove();
}

QString SectionHtmlLog::sectionFilename(const QString &key)
{
    // Built from the main file's name, not this log's own, which already has a key in it:
    // "run.html" gives "run-<key>.html".
    return HtmlLog::sectionFilename(mainFile, key);
}

void SectionHtmlLog::markForIncr(QDomNode &node)
{
    // Must be called while the container is empty, so that rows land where the marker stands.
    node.appendChild(document.createComment(MARKER));
}

void SectionHtmlLog::ready()
{
    // Target for links from other pages, which lead to the end of a section file, where the newest
    // rows are.
    nest(anchor(QStringLiteral("end")));
    nest(br());
    printNavigationBar(QString(), true);
    const QByteArray text = toString().toUtf8();
    file.write(text);
    file.flush();
    // The tail is what follows the last marker; create() places one in
    // every section before the log can be opened.
    const QByteArray marker = QByteArrayLiteral("<!--") + MARKER.toUtf8() + QByteArrayLiteral("-->");
    // Searched in the UTF-8 bytes, not the string, because writeIncr() uses the tail's size as a
    // file offset. With the 10-byte marker at 100, the tail starts at 110 and holds the closing
    // tags, the end anchor and the links.
    const int at = text.lastIndexOf(marker);
    tail = at < 0 ? QByteArray() : text.mid(at + marker.size());
}

void SectionHtmlLog::writeIncr(const QDomNode &node)
{
    if (!file.isOpen())
        return;
    // Overwrites the tail with the node and the tail again, so the page is complete after each
    // row. With 1000 bytes, a tail of 200 and a row of 50, it seeks to 800 and writes 250, giving
    // 1050. The file never shrinks, so no truncation is needed.
    file.seek(file.size() - tail.size());
    file.write(serialised(node).toUtf8() + tail);
    file.flush();
}

void SectionHtmlLog::writeLastChild(QDomElement &container)
{
    if (container.isNull())
        return;
    QDomNode last = container.lastChild();
    // A comment in last place is the marker, meaning that nothing was printed; it has to stay.
    if (last.isNull() || last.isComment())
        return;
    writeIncr(last);
    // Keeps memory flat over a long session. Row numbers and shading do not suffer, as they follow
    // a counter and not the number of children.
    container.removeChild(last);
}

HtmlLog *HtmlLog::createCompleteHtmlLog(const QFileInfo &file, QObject *parent,
                                        const QString &title, const QString &subtitle, bool leaks)
{
    auto *log = new CompleteHtmlLog(parent, title, subtitle, leaks);
    // The absolute path keeps the target fixed even if the working directory changes before
    // close().
    log->setFileName(file.absoluteFilePath());
    return log;
}

QList<HtmlLog *> HtmlLog::create(const QFileInfo &file, QObject *parent, bool leaks)
{
    QList<HtmlLog *> logs;
    logs.append(createCompleteHtmlLog(file, parent, QStringLiteral("Offline Log"),
                                      QStringLiteral("Offline Log"), leaks));

    auto *tracepoints = new TracepointHtmlLog(file, parent);
    // The steps are the same for each section: start the container, mark it, then set the name.
    // Being a member of HtmlLog, create() may reach the protected containers directly.
    tracepoints->printTracepointsTable();
    tracepoints->markForIncr(tracepoints->tracepointRows);
    tracepoints->setFileName(HtmlLog::sectionFilename(file, TRACEPOINTS));
    logs.append(tracepoints);

    auto *messages = new MessageHtmlLog(file, parent);
    messages->printMessageTable();
    messages->markForIncr(messages->messageRows);
    messages->setFileName(HtmlLog::sectionFilename(file, MESSAGES));
    logs.append(messages);

    if (leaks) {
        auto *leakLog = new LeaksHtmlLog(file, parent);
        leakLog->printLeakReport();
        leakLog->markForIncr(leakLog->leakArea);
        leakLog->setFileName(HtmlLog::sectionFilename(file, LEAKS));
        logs.append(leakLog);
    }

    auto *output = new OutputHtmlLog(file, parent);
    output->printOutputDiv();
    output->markForIncr(output->outputArea);
    output->setFileName(HtmlLog::sectionFilename(file, OUTPUT));
    logs.append(output);
    return logs;
}
