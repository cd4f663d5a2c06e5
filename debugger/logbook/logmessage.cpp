/*
 * Turns one-line logbook events into XML and back, and gives messages the picture of their type.
 * The type's value picks the stored name from a table, and createIcon takes its picture from a
 * cache that is emptied after a new standard icon source is installed. On a thread with a step
 * list set, createIcon only notes the message and its type, and makeIconSteps applies the steps
 * later. The tracepoint classes add a location and an id, and offer each element to their base
 * class first when reading.
 */
#include "debugger/logbook/logmessage.h"

#include "debugger/logbook/logstop.h"
#include "debugger/logbook/processcontrolicons.h"

#include "debugger/responses/xmltext.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Until a source is installed, standardIcon returns a null pixmap. That null picture is cached
// like a real one and goes only when the serial changes.
LogMessage::StandardIconSource sStandardIconSource = nullptr;
// Counts the sources installed, so that the pictures made are made anew.
int sStandardIconSerial = 0;

// Indexed by type.
const char *const typeNames[LogMessage::TypeCount] = {
    "undefined",
    "progress-play",
    "progress-step-into",
    "progress-step-instruction",
    "progress-step-over",
    "progress-step-out",
    "progress-run-to-line",
    "pause",
    "snapshot",
    "stop",
    "group",
    "select",
    "focus",
    "user-action-change-stack-frame",
    "user-action-add-breakpoint",
    "user-action-remove-breakpoint",
    "user-action-add-tracepoint",
    "user-action-edit-tracepoint",
    "user-action-remove-tracepoint",
    "user-action-add-watchpoint",
    "user-action-edit-watchpoint",
    "user-action-remove-watchpoint",
    "user-action-evaluation",
    "info",
    "msg-box-no-icon",
    "msg-box-question",
    "msg-box-info",
    "msg-box-warning",
    "msg-box-critical",
    "user-annotation",
};

const QString messageTag = QStringLiteral("message-event");
const QString typeAttribute = QStringLiteral("type");
const QString textTag = QStringLiteral("text");
const QString detailsTag = QStringLiteral("details");
const QString functionTag = QStringLiteral("function");
const QString fileTag = QStringLiteral("file");
const QString lineTag = QStringLiteral("line");
const QString tracepointIdTag = QStringLiteral("tracepoint-id");

// The element's text as a decimal; 0 when it is not a number.
int readNumber(QXmlStreamReader &reader)
{
    return xmltext::readTextElement(reader).trimmed().toInt();
}

} // namespace

const QString LogEditTracepoint::kTagName = QStringLiteral("edit-tracepoint-event");

void LogMessage::setStandardIconSource(StandardIconSource source)
{
    sStandardIconSource = source;
    // Makes the next applyTypeIcon empty its cache. Messages that already have an icon keep it
    // until it is set again.
    ++sStandardIconSerial;
}

int LogMessage::standardIconSerial()
{
    return sStandardIconSerial;
}

QPixmap LogMessage::standardIcon(StandardIcon icon)
{
    return sStandardIconSource ? sStandardIconSource(icon) : QPixmap();
}

LogMessage::LogMessage(const QString &text, const CompactSet<int> &ranks)
    : LogbookEvent(ranks)
    , mText(text)
{
    mElementName = messageTag;
}

LogMessage LogMessage::create(Type type, const QString &text, const CompactSet<int> &ranks)
{
    LogMessage message(text, ranks);
    // The type must be in place before createIcon, which reads it; the constructor alone leaves
    // the message Undefined and without an icon.
    message.mType = type;
    message.createIcon();
    return message;
}

LogMessage *LogMessage::createAnnotation(const QString &text)
{
    auto *message = new LogMessage(text, CompactSet<int>());
    message->mType = UserAnnotation;
    message->createIcon();
    return message;
}

LogMessage *LogMessage::empty()
{
    return new LogMessage(QString(), CompactSet<int>());
}

QString LogMessage::typeName(Type type)
{
    // The range test keeps -1, the type held for an unrecognised name, from indexing the table.
    const int index = int(type);
    if (index < 0 || index >= TypeCount)
        return QString();
    return QString::fromLatin1(typeNames[index]);
}

LogMessage::Type LogMessage::typeFromName(const QString &name, Type fallback)
{
    // The position in the table is the type: "pause" stands at index 7 and gives Pause. The table
    // and the enum must therefore stay in step.
    for (int i = 0; i < TypeCount; ++i) {
        if (name == QLatin1String(typeNames[i]))
            return Type(i);
    }
    return fallback;
}

bool LogMessage::makeTypeIcon(Type type, QPixmap *icon)
{
    // The XPM cases set this pointer and break to the shared conversion at the end; the other
    // cases fill the pixmap themselves and return. A new case that does not set the pointer has to
    // return, or the conversion is handed null.
    const char *const *xpm = nullptr;
    switch (type) {
    case ProgressPlay:
        xpm = play_icon_xpm;
        break;
    case ProgressStepInto:
        xpm = stepinto_icon_xpm;
        break;
    case ProgressStepInstruction:
        xpm = assembly_icon_xpm;
        break;
    case ProgressStepOver:
        xpm = stepover_icon_xpm;
        break;
    case ProgressStepOut:
        xpm = stepout_icon_xpm;
        break;
    case ProgressRunToLine:
        xpm = runto_xpm;
        break;
    case Pause:
        xpm = pause_icon_xpm;
        break;
    case AddBreakpoint:
        xpm = breakpoint_xpm;
        break;
    case AddTracepoint:
    case EditTracepoint:
        xpm = add_tracepoint_xpm;
        break;
    case Snapshot:
        *icon = QPixmap(QStringLiteral(":/22x22/snapshot.png"));
        return true;
    case Info:
    case Information:
        *icon = standardIcon(InformationIcon);
        return true;
    case NoIcon:
        *icon = standardIcon(NoStandardIcon);
        return true;
    case Question:
        *icon = standardIcon(QuestionIcon);
        return true;
    case Warning:
        *icon = standardIcon(WarningIcon);
        return true;
    case Critical:
        *icon = standardIcon(CriticalIcon);
        return true;
    case UserAnnotation:
        *icon = QIcon(QStringLiteral(":/color_line.png")).pixmap(32, 32, QIcon::Normal, QIcon::Off);
        return true;
    default:
        // No icon of its own (stops set theirs).
        return false;
    }
    *icon = QPixmap(xpm);
    return true;
}

// Each type's picture is made once: a logbook read back makes an icon for
// every message, and parsing a picture (or asking the style for one) each
// time cost more than reading the message.
namespace {
// Each thread has its own pointer, so setting a list on a reading thread leaves the GUI thread
// making its icons at once. Null means that icons are applied directly.
thread_local std::vector<LogMessage::IconStep> *tIconSteps = nullptr;
}

// The list is not owned and must live as long as it is set. Passing null ends the noting on the
// calling thread.
void LogMessage::noteIconSteps(std::vector<IconStep> *steps)
{
    tIconSteps = steps;
}

std::vector<LogMessage::IconStep> *LogMessage::notedIconSteps()
{
    return tIconSteps;
}

// The steps hold plain pointers, so each message must still exist at the same address when its
// step is applied. If a message has several steps, the last one decides its icon, which is why the
// order is kept.
void LogMessage::makeIconSteps(const std::vector<IconStep> &steps)
{
    // Still off the GUI thread: they join the steps noted there.
    if (tIconSteps) {
        tIconSteps->insert(tIconSteps->end(), steps.begin(), steps.end());
        return;
    }
    // The noted type is used, not the message's present one, which may have changed since. An
    // edited tracepoint, for example, is noted as 16 by its base constructor and becomes 17
    // afterwards.
    for (const IconStep &step : steps) {
        if (step.type >= 0)
            step.message->applyTypeIcon(Type(step.type));
        else
            step.message->setIcon(LogStop::reasonIcon(LogStop::StopReason(step.reason), true));
    }
}

void LogMessage::createIcon()
{
    // The type is captured as it stands now, so a later setType does not alter the noted step.
    if (tIconSteps) {
        tIconSteps->push_back(IconStep {this, int(mType), -1});
        return;
    }
    applyTypeIcon(mType);
}

void LogMessage::applyTypeIcon(Type type)
{
    // These are shared by the messages and have no lock, so this method must run on the GUI thread
    // only, where pixmaps have to be made anyway.
    static QHash<int, QPixmap> icons;
    static QSet<int> without;
    static int madeForSource = -1;
    // The serial starts at 0 and madeForSource at -1, so the first call comes through here with
    // both containers empty. Installing a source raises the serial to 1, and the next call drops
    // all the pictures, not just the standard ones; each is made again when next needed.
    if (madeForSource != sStandardIconSerial) {
        icons.clear();
        without.clear();
        madeForSource = sStandardIconSerial;
    }
    const int key = int(type);
    // Types without a picture, such as Stop or Group, are remembered too. Returning here leaves
    // mIcon as it was, so an icon given through setIcon stays.
    if (without.contains(key))
        return;
    const auto found = icons.constFind(key);
    if (found != icons.cend()) {
        // QPixmap is implicitly shared, so messages of one type refer to the same pixel data.
        mIcon = *found;
        return;
    }
    QPixmap icon;
    if (!makeTypeIcon(type, &icon)) {
        without.insert(key);
        return;
    }
    icons.insert(key, icon);
    mIcon = icon;
}

void LogMessage::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlAttributes(writer);
    // A type of -1 has no name in the table; what is written for it matches no entry and reads
    // back as -1.
    writer.writeAttribute(typeAttribute, typeName(mType));
}

// Text the XML cannot carry as it is (control characters in a message box's
// details) is written in the encoded form, so the file stays well-formed.
void LogMessage::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeXmlElements(writer);
    xmltext::writeTextElement(writer, textTag, mText, false);
    xmltext::writeTextElement(writer, detailsTag, mDetails, false);
}

void LogMessage::readXmlAttributes(QXmlStreamAttributes &attributes)
{
    LogbookEvent::readXmlAttributes(attributes);
    // Unknown is passed in place of the default Info, so an unrecognised name is not taken for an
    // information line. createIcon has to follow because it works from mType.
    mType = typeFromName(attributes.value(typeAttribute).toString(), Unknown);
    createIcon();
}

bool LogMessage::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    // True means the element was taken here or in the base class; false lets a derived class try
    // the name.
    if (LogbookEvent::readXmlElement(name, reader))
        return true;
    if (name == textTag) {
        mText = readTextElement(reader);
        return true;
    }
    if (name == detailsTag) {
        mDetails = readTextElement(reader);
        return true;
    }
    return false;
}

LogAddTracepoint::LogAddTracepoint()
{
    // No icon is made here: for an event read from a file, readXmlAttributes sets the type again
    // and makes the icon then.
    setType(AddTracepoint);
    mElementName = QStringLiteral("add-tracepoint-event");
}

LogAddTracepoint::LogAddTracepoint(const QString &function, const QString &file, int line,
                                   int tracepointId, const QString &text,
                                   const CompactSet<int> &ranks)
    : LogMessage(text, ranks)
    , mFunction(function)
    , mFile(file)
    , mLine(line)
    , mTracepointId(tracepointId)
{
    // The base constructor made no icon, so the type is set first and the icon made from it. For
    // an edited tracepoint this body runs before the derived one sets its own type.
    setType(AddTracepoint);
    createIcon();
    mElementName = QStringLiteral("add-tracepoint-event");
}

LogEditTracepoint::LogEditTracepoint()
{
    setType(EditTracepoint);
    mElementName = kTagName;
}

// The icon stays the one made for an added tracepoint, which is also the
// icon of an edit.
LogEditTracepoint::LogEditTracepoint(const QString &function, const QString &file, int line,
                                     int tracepointId, const QString &text,
                                     const CompactSet<int> &ranks)
    : LogAddTracepoint(function, file, line, tracepointId, text, ranks)
{
    setType(EditTracepoint);
    mElementName = kTagName;
}

// LogEditTracepoint inherits this method and the reader below, so both events share one layout and
// differ in element name and type.
void LogAddTracepoint::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogMessage::writeXmlElements(writer);
    xmltext::writeTextElement(writer, functionTag, mFunction, false);
    xmltext::writeTextElement(writer, fileTag, mFile, false);
    writer.writeTextElement(lineTag, QString::number(mLine));
    writer.writeTextElement(tracepointIdTag, QString::number(mTracepointId));
}

bool LogAddTracepoint::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    // Text and details are taken by the base class, so just the names of the location and the id
    // are left to test here.
    if (LogMessage::readXmlElement(name, reader))
        return true;
    if (name == functionTag)
        mFunction = sharedText(readTextElement(reader));
    else if (name == fileTag)
        mFile = sharedText(readTextElement(reader));
    else if (name == lineTag)
        mLine = readNumber(reader);
    else if (name == tracepointIdTag)
        mTracepointId = readNumber(reader);
    else
        return false;
    return true;
}
