// The logbook view's files: the logbook XML, the HTML report that carries
// it, the text report, and the offline report an offline session rewrites.
#include "debugger/logbook/ui/logbookview.h"

#include "common/config/kivconfig.h"
#include "common/utils/singleton.h"
#include "common/utils/threadhandoff.h"
#include "common/utils/wholewritedevice.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/htmllog.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/logbook/ui/outputfilename.h"
#include "debugger/logbook/ui/textlog.h"
#include "platform/kiv-util/pathstring.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QtConcurrent>

#include <memory>
#include <vector>

namespace {

bool isHtmlSuffix(const QString &suffix)
{
    // With case: "a.Html" becomes "a.Html.html".
    return suffix == QLatin1String("html") || suffix == QLatin1String("HTML")
        || suffix == QLatin1String("htm") || suffix == QLatin1String("HTM");
}

bool memoryDebuggingInEffect()
{
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return false;
    return (config->isMemoryDebuggingEnabled() || config->isMemoryDebuggingTemporarilyEnabled())
        && !config->isMemoryDebuggingTemporarilyDisabled();
}

// Every event of the main list, in order; then what the report holds back.
void replay(const LogbookModel &model, OfflineLog &report)
{
    const QList<LogbookEvent *> events = model.events();
    for (const LogbookEvent *event : events)
        report.log(event);
    report.sessionToBeKilled();
}

// Whether the first element of the text is "logbook". The text is given to
// the reader a piece at a time, as far as the root: given whole, the reader
// would first encode all of a logbook of hundreds of megabytes.
bool hasLogbookRoot(const QString &xml)
{
    constexpr int pieceLength = 1 << 14;
    QXmlStreamReader reader;
    int position = 0;
    for (;;) {
        reader.readNext();
        if (reader.isStartElement())
            return reader.name() == QLatin1String("logbook");
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && position < xml.size()) {
            int count = qMin(pieceLength, xml.size() - position);
            // A surrogate pair stays in one piece.
            if (count > 1 && position + count < xml.size()
                && xml.at(position + count - 1).isHighSurrogate())
                --count;
            reader.addData(xml.mid(position, count));
            position += count;
            continue;
        }
        if (reader.atEnd())
            return false;
    }
}

// Read aside, so that a text that is no logbook leaves the logbook shown:
// the model's reader takes any well-formed document, so the root is
// checked first.
std::unique_ptr<LogbookModel> readLogbook(const QString &xml)
{
    if (!hasLogbookRoot(xml))
        return nullptr;
    auto model = std::make_unique<LogbookModel>();
    if (!model->readXML(xml))
        return nullptr;
    return model;
}

} // namespace

void LogbookView::warn(const QString &text, const QString &details) const
{
    OfflineBoxes::warningMsg(mWidget.data(), QObject::tr("Tavrel KIV"), text, details);
}

bool LogbookView::exportXml(const QString &file)
{
    // Written beside the target and renamed over it: a failed write leaves
    // the old file whole, and a short write (a full disk) gives its reason.
    QSaveFile out(file);
    QString error;
    bool written = out.open(QIODevice::WriteOnly);
    if (written) {
        WholeWriteDevice whole(out);
        whole.write(mModel->generateXML().toUtf8());
        written = whole.finish(&error) && out.commit();
    }
    if (!written) {
        warn(QObject::tr("Could not write the logbook file \"%1\".").arg(file),
             error.isEmpty() ? out.errorString() : error);
        out.cancelWriting();
    }
    return written;
}

bool LogbookView::openXml(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString xml = QString::fromUtf8(in.readAll());
    in.close();
    std::unique_ptr<LogbookModel> scratch = readLogbook(xml);
    if (!scratch)
        return false;
    showModel(std::move(scratch));
    return true;
}

void LogbookView::showModel(std::unique_ptr<LogbookModel> model)
{
    mModel = std::move(model);
    refresh();
}

bool LogbookView::exportHtml(const QString &file, bool leaks)
{
    return exportHtmlReport(file, leaks, false);
}

bool LogbookView::exportHtmlReport(const QString &file, bool leaks, bool offline)
{
    const QFileInfo given(file);
    const QString target = isHtmlSuffix(given.suffix()) ? file : file + QStringLiteral(".html");
    const QString title = given.baseName() + QStringLiteral(" logbook");
    const KIVConfig *config = KIVConfig::getInstance();
    const QString subtitle = QStringLiteral("Debugging ")
        + PathString::cleanPath(config ? config->application : QString());
    std::unique_ptr<HtmlLog> report(
        HtmlLog::createCompleteHtmlLog(QFileInfo(target), nullptr, title, subtitle, leaks));
    report->setFilesIndex(mFilesIndex);
    if (offline) {
        // The report the run was asked for: without it the run is of no use.
        FileOfflineLog::openOrExit(report.get());
    } else if (report->open() != int(QFileDevice::NoError)) {
        warn(QObject::tr("Could not write the logbook file \"%1\".").arg(target),
             report->errorString());
        return false;
    }
    QString data = mModel->generateXML();
    report->addDataSection(data);
    replay(*mModel, *report);
    // Closing it writes the report and moves it over the target; the file
    // there before stays whole when that fails.
    if (offline) {
        FileOfflineLog::closeOrExit(report.get());
        return true;
    }
    report->close();
    if (!report->closeError().isEmpty()) {
        warn(QObject::tr("Could not write the logbook file \"%1\".").arg(target),
             report->closeError());
        return false;
    }
    return true;
}

namespace {

// The logbook of a report read ahead on a worker.
struct ReadAhead
{
    std::unique_ptr<LogbookModel> model;
    std::vector<LogMessage::IconStep> iconSteps;
};

// The logbook is most of a report and its last comment: it is read on a
// worker while the whole file is checked. The text is that of the last
// comment-like span of the bytes; its result counts only where the check
// finds a comment of the root with that very text.
QFuture<void> readLastCommentAhead(const QByteArray &bytes, QString *text,
                                   const ThreadHandOff::Answer<std::shared_ptr<ReadAhead>> &ahead)
{
    const int end = bytes.lastIndexOf("-->");
    const int start = end < 0 ? -1 : bytes.lastIndexOf("<!--", end);
    if (start < 0)
        return QFuture<void>();
    *text = QString::fromUtf8(bytes.constData() + start + 4, end - start - 4);
    // Pictures are made on the GUI thread only.
    if (text->contains(QLatin1String("<pixmap"))) {
        *text = QString();
        return QFuture<void>();
    }
    return QtConcurrent::run(ahead.call([data = *text]() mutable {
        auto read = std::make_shared<ReadAhead>();
        LogMessage::noteIconSteps(&read->iconSteps);
        HtmlLog::getData(data);
        read->model = readLogbook(data);
        LogMessage::noteIconSteps(nullptr);
        return read;
    }));
}

} // namespace

bool LogbookView::openHtml(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    in.close();
    QString aheadText;
    const ThreadHandOff::Answer<std::shared_ptr<ReadAhead>> ahead;
    QFuture<void> reading = readLastCommentAhead(bytes, &aheadText, ahead);
    const bool readingAhead = !aheadText.isNull();
    // Streamed, not built as a document tree: a report of a long session is
    // hundreds of megabytes. The whole file must be well-formed; the
    // logbook is a comment directly under the root. The comment read ahead
    // is not copied again: it is only marked.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    std::vector<std::pair<bool, QString>> comments;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Comment:
            if (depth == 1) {
                const QStringRef text = reader.text();
                if (readingAhead && text == aheadText)
                    comments.emplace_back(true, QString());
                else
                    comments.emplace_back(false, text.toString());
            }
            break;
        default:
            break;
        }
    }
    const bool parsed = !reader.hasError() && depth == 0;
    // Why the file is refused, told after the fixed sentence.
    QString reason;
    if (reader.hasError())
        reason = QObject::tr("it is not well-formed XML (line %1: %2).")
                     .arg(reader.lineNumber())
                     .arg(reader.errorString());
    else if (!parsed)
        reason = QObject::tr("it ends before its root element does.");
    else if (comments.empty())
        reason = QObject::tr("it holds no logbook.");
    else
        reason = QObject::tr("no logbook could be read from it.");
    if (parsed) {
        for (auto &comment : comments) {
            QString &data = comment.second;
            std::unique_ptr<LogbookModel> scratch;
            if (comment.first) {
                reading.waitForFinished();
                const std::shared_ptr<ReadAhead> read = ahead.take();
                LogMessage::makeIconSteps(read->iconSteps);
                read->iconSteps.clear();
                scratch = std::move(read->model);
            } else {
                HtmlLog::getData(data);
                scratch = readLogbook(data);
            }
            if (!scratch)
                continue;
            mFilename = file;
            if (mWidget)
                mWidget->setFilename(file);
            if (mRegisteredNoReparent) {
                // A saved logbook: the session's events are not for it.
                Singleton<OfflineSupport>::instance()->removeNoReparentedLog(this);
                mRegisteredNoReparent = false;
            }
            showModel(std::move(scratch));
            return true;
        }
    }
    // The file's name is on a line of its own: the first line alone decides
    // whether the box reads its text as markup.
    warn(QObject::tr("Sorry, this file is not a valid logbook file.") + QLatin1Char('\n')
             + QObject::tr("\"%1\": %2").arg(QDir::toNativeSeparators(file), reason),
         QString());
    return false;
}

QString LogbookView::writeTextReport(const QString &file, bool offline, QString *error) const
{
    std::unique_ptr<TextLog> report(TextLog::createTextLog(QFileInfo(file), nullptr));
    if (offline) {
        FileOfflineLog::openOrExit(report.get());
    } else if (report->open() != int(QFileDevice::NoError)) {
        if (error)
            *error = report->errorString();
        return QString();
    }
    replay(*mModel, *report);
    const QString text = report->toString();
    if (offline) {
        FileOfflineLog::closeOrExit(report.get());
        return text;
    }
    report->close();
    if (!report->closeError().isEmpty()) {
        if (error)
            *error = report->closeError();
        return QString();
    }
    return text;
}

QString LogbookView::exportText0(const QString &file) const
{
    QString error;
    const QString text = writeTextReport(file, false, &error);
    if (!error.isNull())
        warn(QObject::tr("Could not write the logbook file \"%1\".").arg(file), error);
    return text;
}

void LogbookView::exportText(const QString &file) const
{
    exportText0(file);
}

QString LogbookView::textString() const
{
    QTemporaryFile temporary;
    if (!temporary.open())
        return QString();
    temporary.close();
    QString error;
    return writeTextReport(temporary.fileName(), false, &error);
}

QString LogbookView::htmlString() const
{
    QTemporaryFile temporary;
    if (!temporary.open())
        return QString();
    temporary.close();
    std::unique_ptr<HtmlLog> report(HtmlLog::createCompleteHtmlLog(
        QFileInfo(temporary.fileName()), nullptr, QString(), QString(), memoryDebuggingInEffect()));
    if (report->open() != int(QFileDevice::NoError))
        return QString();
    replay(*mModel, *report);
    return report->toString();
}

void LogbookView::flushLog()
{
    flushStopsAndData();
    KIVConfig *config = KIVConfig::getInstance();
    if (!config || !config->isOffline())
        return;
    QString name = config->getOfflineOutputFile();
    if (name.isNull()) {
        // Every later flush of the session writes the same file.
        name = QFileInfo(generateOutputFilename()).absoluteFilePath();
        config->setOfflineOutputFile(name);
    }
    const QString absolute = QFileInfo(name).absoluteFilePath();
    if (HtmlLog::isExtensionSupported(QFileInfo(name).suffix())) {
        exportHtmlReport(absolute, memoryDebuggingInEffect(), true);
    } else {
        writeTextReport(absolute, true, nullptr);
    }
}

void LogbookView::sessionToBeKilled()
{
    flushStopsAndData();
    flushLog();
}

void LogbookView::copyFromLogbookModel(const LogbookModel *other)
{
    mRegisteredNoReparent = true;
    if (other && other != mModel.get())
        mModel->copyDataFromModel(other);
    if (mWidget)
        mWidget->setFilename(QStringLiteral("Current Logbook"));
    refresh();
}
