/*
 * Turns the XML that Subversion prints into an annotation record or a list of changed paths. Each
 * parse() pulls tokens from a QXmlStreamReader and passes element starts and ends to the handler's
 * own methods, which carry the state from token to token in members. Text is kept just while a
 * flag says that the reader is inside a date or a path. The praise handler fails on an element it
 * does not know, while the log handler passes over everything but paths. Neither parse() clears
 * what an earlier one collected, so use a fresh handler for each document.
 */
#include "subversionxml.h"

#include "systemcommon.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QXmlStreamReader>

namespace version_control {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("version_control::SubversionPraiseSaxHandler", text);
}

const QString kBlame = QStringLiteral("blame");
const QString kTarget = QStringLiteral("target");
const QString kEntry = QStringLiteral("entry");
const QString kCommit = QStringLiteral("commit");
const QString kAuthor = QStringLiteral("author");
const QString kDate = QStringLiteral("date");
const QString kPath = QStringLiteral("path");

// The name as one of the constants above when it is one (no copy of the
// text), else as a new string.
QString elementName(const QStringRef &name)
{
    // Names that recur for each annotated line come before those that occur once around them, so
    // the usual match takes few comparisons.
    for (const QString *known : {&kEntry, &kCommit, &kDate, &kAuthor, &kTarget, &kBlame, &kPath}) {
        if (name == *known)
            return *known;
    }
    return name.toString();
}

// Reads the three parts of a date or time; false unless there are exactly
// three and each is a number.
bool readThree(const QStringRef &text, QChar separator, int values[3], bool cutFraction)
{
    // Empty parts are kept by split(), so "2024--17" still has three parts and fails at the number
    // check instead.
    const QVector<QStringRef> parts = text.split(separator);
    if (parts.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        QStringRef part = parts.at(i);
        // Cutting at the dot also drops the zone letter behind the fraction: "56.789012Z" becomes
        // "56", which toInt() accepts.
        if (cutFraction && i == 2) {
            const int dot = part.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                part = part.left(dot);
        }
        bool ok = false;
        values[i] = part.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// False means that a handler method refused an element, with its reason in m_error, or that the
// XML itself is broken. The record may then be partly filled.
bool SubversionPraiseSaxHandler::parse(QIODevice *device)
{
    QXmlStreamReader reader(device);
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = elementName(reader.qualifiedName());
            // Only these two read attributes; copying the others' is waste.
            const bool withAttributes = name == kEntry || name == kCommit;
            if (!startElement(QString(), QString(), name,
                              withAttributes ? reader.attributes() : QXmlStreamAttributes()))
                return false;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!endElement(QString(), QString(), elementName(reader.qualifiedName())))
                return false;
            break;
        // The reader may deliver the text of one element in several pieces, hence the appending.
        case QXmlStreamReader::Characters:
            // Most text is the blanks between elements: only a date is kept.
            if (m_inDate)
                m_date += reader.text();
            break;
        default:
            break;
        }
    }
    // A document that breaks off early counts as a reader error too, so cut-off output fails
    // instead of giving a short record.
    if (!reader.hasError())
        return true;
    if (m_error.isEmpty())
        m_error = reader.errorString();
    return false;
}

bool SubversionPraiseSaxHandler::startElement(const QString &, const QString &,
                                              const QString &qualifiedName,
                                              const QXmlStreamAttributes &attributes)
{
    if (qualifiedName == kBlame || qualifiedName == kTarget || qualifiedName == kAuthor)
        return true;
    if (qualifiedName == kEntry) {
        bool ok = false;
        // A missing attribute reads as empty text, which is no number either, so it ends in the
        // same error.
        m_lineNumber = attributes.value(QLatin1String("line-number")).toInt(&ok);
        if (!ok) {
            m_error = tr("Bad line number.");
            return false;
        }
        return true;
    }
    if (qualifiedName == kCommit) {
        m_revision = attributes.value(QLatin1String("revision")).toString();
        return true;
    }
    if (qualifiedName == kDate) {
        m_inDate = true;
        return true;
    }
    m_error = tr("Starting element not recognised: %1").arg(qualifiedName);
    return false;
}

bool SubversionPraiseSaxHandler::endElement(const QString &, const QString &,
                                            const QString &qualifiedName)
{
    if (qualifiedName == kBlame || qualifiedName == kTarget || qualifiedName == kCommit
        || qualifiedName == kAuthor)
        return true;
    // Commit and date are nested inside the entry, so both have been read by the time it closes.
    if (qualifiedName == kEntry)
        return completeLine();
    if (qualifiedName == kDate) {
        m_inDate = false;
        return true;
    }
    m_error = tr("Ending element not recognised: %1").arg(qualifiedName);
    return false;
}

// Has the same effect as the text case in parse(), which appends directly without calling this;
// keep the two alike.
bool SubversionPraiseSaxHandler::characters(const QString &text)
{
    if (m_inDate)
        m_date += text;
    return true;
}

// Files the finished entry as the next line of the record. Revisions 7, 5, 7 on three lines give
// the line indexes 0, 1, 0.
bool SubversionPraiseSaxHandler::completeLine()
{
    // A line's place in lineRevisions stands for its number, so with two lines stored only number
    // 3 is accepted; a gap or a repeat would shift all later lines.
    if (m_lineNumber != m_info.lineRevisions.size() + 1) {
        m_error = tr("Out-of-order line information.");
        return false;
    }
    if (!m_revision.isEmpty() && !m_date.isEmpty()) {
        const auto found = m_known.constFind(m_revision);
        if (found != m_known.cend()) {
            m_info.lineRevisions.append(*found);
        } else {
            // "2024-05-17T12:34:56.789012Z" splits at the T and gives 2024, 5, 17 and 12, 34, 56.
            // The first half exists even without a T; the second needs the size check below.
            const QVector<QStringRef> halves = m_date.splitRef(QLatin1Char('T'));
            int ymd[3];
            int hms[3];
            if (!readThree(halves.at(0), QLatin1Char('-'), ymd, false)) {
                m_error = tr("Year-month-day parse failed.");
                return false;
            }
            if (halves.size() < 2 || !readThree(halves.at(1), QLatin1Char(':'), hms, true)) {
                m_error = tr("Hour-minute-second parse failed.");
                return false;
            }
            // The reading is UTC; it is kept unshifted, as the other back
            // ends keep theirs.
            const QDateTime date(QDate(ymd[0], ymd[1], ymd[2]), QTime(hms[0], hms[1], hms[2]),
                                 Qt::LocalTime);
            const int index = system_common::addRevision(m_info, m_revision, date);
            m_known.insert(m_revision, index);
            m_info.lineRevisions.append(index);
        }
    } else {
        // No revision or no date: -1 marks the line as belonging to no commit and keeps the list
        // in step with the line numbers.
        m_info.lineRevisions.append(-1);
    }
    // Without this reset, a following entry that has no commit would take over this line's
    // revision and date.
    m_lineNumber = -1;
    m_revision.clear();
    m_date.clear();
    return true;
}

// The handler methods' results can be ignored because both return true throughout; only broken XML
// gives false, and paths read before the error stay in the list.
bool SubversionLogSaxHandler::parse(QIODevice *device)
{
    QXmlStreamReader reader(device);
    while (!reader.atEnd() && !reader.hasError()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(QString(), QString(), elementName(reader.qualifiedName()),
                         QXmlStreamAttributes());
            break;
        case QXmlStreamReader::EndElement:
            endElement(QString(), QString(), elementName(reader.qualifiedName()));
            break;
        case QXmlStreamReader::Characters:
            if (m_inPath)
                m_path += reader.text();
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

bool SubversionLogSaxHandler::startElement(const QString &, const QString &,
                                           const QString &qualifiedName,
                                           const QXmlStreamAttributes &)
{
    if (qualifiedName == kPath)
        m_inPath = true;
    return true;
}

bool SubversionLogSaxHandler::endElement(const QString &, const QString &,
                                         const QString &qualifiedName)
{
    if (qualifiedName == kPath) {
        m_inPath = false;
        // "/trunk/a.cpp" is stored as "trunk/a.cpp". The buffer is then emptied, or the next path
        // would be added to this one.
        if (m_path.startsWith(QLatin1Char('/')))
            m_path.remove(0, 1);
        m_paths << m_path;
        m_path.clear();
    }
    return true;
}

bool SubversionLogSaxHandler::characters(const QString &text)
{
    if (m_inPath)
        m_path += text;
    return true;
}

} // namespace version_control
