/*
 * Holds a call stack as two parallel lists, display lines and position frames, with the innermost
 * frame first. Paths used for comparison run the other way, from the outermost frame inward, so
 * the code here often reverses indexes. Frames are reference-counted and handed out as borrowed
 * pointers. A stack is filled by setters, by the streaming parser's callbacks or from a DOM
 * element, and Python frames can later take the place of the interpreter's outer frames.
 */
#include "stackresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/utils/pythonpsveditingutils.h"
#include "common/utils/suiteenv.h"
#include "debugger/responses/positionresponse.h"

#include <QDomElement>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString FRAME = QStringLiteral("frame");
const QString LINES = QStringLiteral("lines");

// What path matching compares of a position or a frame, without building a
// Position (which interns its texts) for every frame looked at.
struct MatchKey
{
    // The key only borrows these texts, so it must not outlive the position or frame it was made
    // from.
    const QString &function;
    const QString &file;
    int line;
    int column;
    quint64 address; // 0: not known
};

MatchKey keyOf(const Position &p)
{
    return MatchKey {p.function, p.file.toString(), p.line, p.column, p.address};
}

MatchKey keyOf(const PositionResponse &frame)
{
    // A frame has no column, and -1 is also what framePosition writes, so paths taken from a stack
    // can match frames. An unknown address becomes 0, the value that fits any address.
    return MatchKey {frame.function, frame.file, frame.line, -1,
                     frame.address == PositionResponse::UnknownAddress ? 0 : frame.address};
}

bool fullMatch(const MatchKey &p, const MatchKey &q)
{
    // Addresses decide only when both are known: 0 against 0x40 matches, 0x40 against 0x44 does
    // not.
    return p.function == q.function && p.column == q.column && p.line == q.line
        && PathString::fileNamesEqual(p.file, q.file)
        && (p.address == 0 || q.address == 0 || p.address == q.address);
}

// The tolerant rule for the innermost element of a path: by function name
// when it has one.
bool innermostMatch(const MatchKey &p, const MatchKey &q)
{
    return p.function.isEmpty() ? fullMatch(p, q) : p.function == q.function;
}

} // namespace

StackResponse::StackResponse()
    : Response(STACK)
{
}

StackResponse::StackResponse(const StackResponse &other)
    : Response(other)
    , m_lines(other.m_lines)
    , m_frame(other.m_frame)
{
    // Copying the pointers would share the frame objects, and a change such as setting topFrame in
    // one stack would show in the other. Each frame is therefore cloned.
    m_frames.reserve(other.m_frames.size());
    for (const auto &position : other.m_frames)
        m_frames.append(
            QExplicitlySharedDataPointer<PositionResponse>(new PositionResponse(*position)));
}

StackResponse::~StackResponse() = default;

void StackResponse::setContent(int frame, const QStringList &lines,
                               const QList<PositionResponse *> &frames)
{
    m_frame = frame;
    m_lines = lines;
    // The old frames are released before the new ones are taken, so a frame held by this stack
    // alone must not be passed in again.
    m_frames.clear();
    m_frames.reserve(frames.size());
    for (PositionResponse *position : frames)
        m_frames.append(QExplicitlySharedDataPointer<PositionResponse>(position));
}

void StackResponse::addFrame(const QString &line, PositionResponse *position)
{
    m_lines.append(line);
    m_frames.append(QExplicitlySharedDataPointer<PositionResponse>(position));
}

void StackResponse::clearPositions()
{
    m_frames.clear();
}

void StackResponse::removeEnd()
{
    // The end of both lists is the outermost frame. Each list is checked by itself, as they may
    // differ in length, for instance after clearPositions.
    if (!m_lines.isEmpty())
        m_lines.removeLast();
    if (!m_frames.isEmpty())
        m_frames.removeLast();
}

Position StackResponse::framePosition(int index) const
{
    const PositionResponse &p = *m_frames.at(index);
    return Position(p.function, p.file, p.line, -1,
                    p.address == PositionResponse::UnknownAddress ? 0 : p.address);
}

QList<Position> StackResponse::listToFrame(int n) const
{
    // Lines and frames have equal counts in a well-formed stack; walk no
    // further than either.
    const int count = std::min(m_lines.size(), m_frames.size());
    QList<Position> list;
    // A negative n means the whole stack. With 4 frames and n = 1 the result is frames 3, 2, 1;
    // with n = 4 it is empty.
    const int innermost = std::max(n, 0);
    if (innermost >= count)
        return list;
    list.reserve(count - innermost);
    for (int i = count - 1; i >= innermost; --i)
        list.append(framePosition(i));
    return list;
}

QVector<PositionResponse *> StackResponse::getPositionsVector() const
{
    // The pointers are borrowed: they stay valid only while this stack or another holder keeps the
    // frames.
    QVector<PositionResponse *> positions;
    positions.reserve(m_frames.size());
    for (const auto &position : m_frames)
        positions.append(position.data());
    return positions;
}

bool StackResponse::hasDebugInfo() const
{
    return std::any_of(m_frames.cbegin(), m_frames.cend(),
                       [](const auto &position) { return position->hasFileAndLine(); });
}

bool StackResponse::containsLibrary(const QString &text) const
{
    return std::any_of(m_frames.cbegin(), m_frames.cend(), [&text](const auto &position) {
        return position->object.contains(text, Qt::CaseSensitive);
    });
}

bool StackResponse::containsFunction(const QString &text) const
{
    return std::any_of(m_frames.cbegin(), m_frames.cend(), [&text](const auto &position) {
        return position->function.contains(text, Qt::CaseSensitive);
    });
}

bool StackResponse::hasFunctionsAsEntryPoint(const QStringList &names) const
{
    // The last frame is the outermost one, the entry point. The emptiness test must come first, as
    // last() needs an element.
    return !m_frames.isEmpty() && names.contains(m_frames.last()->function, Qt::CaseSensitive);
}

// Path elements run from the outermost inward, frames from the innermost
// outward: path[n - 1 - j] meets frame (first + j).
bool StackResponse::hasFrameAtPath(const QList<Position> &path, bool strict, int *frame) const
{
    const int n = path.size();
    const int s = m_frames.size();
    // Results are given in line numbering. If there are more lines than frames, the frames are
    // taken to belong to the last lines: with 5 lines and 3 frames, frame 0 is reported as 2.
    const int offset = m_lines.size() - s;
    const auto report = [frame, offset](int index) {
        if (frame)
            *frame = index + offset;
        return true;
    };
    if (n > s)
        return false;
    // An empty path matches at one past the outermost frame.
    if (n == 0)
        return report(s);

    // Tail of the path from element n - 1 - count + 1 on, against the frames
    // from first outward.
    const auto tailMatches = [&](int first, int count) {
        for (int j = 0; j < count; ++j) {
            const MatchKey p = keyOf(path.at(n - 1 - j));
            const MatchKey q = keyOf(*m_frames.at(first + j));
            // Only j = 0, the innermost path element, gets the tolerant rule; its callers further
            // out have to match fully.
            const bool ok = (j == 0 && !strict) ? innermostMatch(p, q) : fullMatch(p, q);
            if (!ok)
                return false;
        }
        return true;
    };

    // First the path is anchored at the outermost frame. With 3 elements and 5 frames, path[2]
    // meets frame 2 and path[0] meets frame 4, so 2 is the index found.
    if (tailMatches(s - n, n))
        return report(s - n);
    if (strict)
        return false;

    // Tolerant: the part of the path from the first element like its
    // innermost one, anywhere in the stack, innermost position first.
    const MatchKey last = keyOf(path.at(n - 1));
    int k = n - 1;
    // For the path main, f, g, f the last element is f and its first match is at 1, so k = 1 and
    // the part f, g, f is searched for. Without an earlier match k stays n - 1 and the innermost
    // element alone is sought.
    for (int i = 0; i < n - 1; ++i) {
        if (innermostMatch(last, keyOf(path.at(i)))) {
            k = i;
            break;
        }
    }
    const int m = n - k;
    for (int o = 0; o <= s - m; ++o) {
        if (tailMatches(o, m))
            return report(o);
    }
    return false;
}

bool StackResponse::equals(const StackResponse &a, const StackResponse &b)
{
    // With as many frames as lines on both sides, equal line counts make the strict path cover the
    // whole stack. The texts of the lines are not compared.
    return a.m_frame == b.m_frame && a.m_lines.size() == b.m_lines.size()
        && a.hasFrameAtPath(b.toList(), true);
}

uint StackResponse::hash() const
{
    uint sum = 0;
    // A sum does not depend on the order of frames, so reordered stacks share a hash; equals tells
    // them apart. The selected frame is not part of the hash, though equals compares it.
    for (const Position &position : toList())
        sum += qHash(position, 0);
    return sum;
}

void StackResponse::replacePythonFrames(const QList<PositionResponse *> &pythonFrames)
{
    const bool debug = suiteEnvFlag("DEBUG_PYTHON_DEBUGGING");
    if (pythonFrames.isEmpty())
        return;
    const auto logFunctions = [this] {
        for (const auto &position : qAsConst(m_frames))
            qDebug("%s", qPrintable(position->function));
    };
    if (debug) {
        qDebug("\n\n\n\nFull native stack before python insertion:");
        logFunctions();
    }

    static const QString marker = QStringLiteral("zorvane_pythonBreakMarker");
    // Has to be found out before the loop below, which may remove the first frame as well.
    const bool markerSeen = !m_frames.isEmpty() && m_frames.first()->function == marker;

    // Only the interpreter's outer frames go; its frames further in stay.
    while (
        !m_frames.isEmpty()
        && PythonPSVEditingUtils::isPythonInterpreterObjectForDebugging(m_frames.last()->object)) {
        m_frames.removeLast();
        // The line goes together with its frame, to keep the two lists parallel.
        if (!m_lines.isEmpty())
            m_lines.removeLast();
    }

    if (debug) {
        qDebug("\nNative stack after interpreter removed:");
        logFunctions();
        qDebug("\nAppend these Python frames to stack:");
    }
    for (PositionResponse *position : pythonFrames) {
        // The stack takes a reference to each frame. They are appended in the order given, so the
        // list must run from the innermost frame outward.
        m_frames.append(QExplicitlySharedDataPointer<PositionResponse>(position));
        if (debug)
            qDebug("%s", qPrintable(position->function));
        m_lines.append(position->toFriendlyString());
    }
    // There is a first frame even if the loop removed all native ones, because pythonFrames is not
    // empty here.
    m_frames.first()->topFrame = markerSeen;
}

void StackResponse::nestedResponse(const QString &, SaxHandler *child)
{
    // Positions are appended in the order they arrive; a child of another kind is not taken over.
    if (auto *position = dynamic_cast<PositionResponse *>(child))
        m_frames.append(QExplicitlySharedDataPointer<PositionResponse>(position));
}

// Only the answer's own element carries the selected frame; the "stack"
// element of a GPU range does not.
void StackResponse::readAttributes(const QString &elementName,
                                   const QXmlStreamAttributes &attributes)
{
    if (elementName == RESPONSE)
        m_frame = attributes.value(FRAME).toInt();
}

void StackResponse::readListItem(const QString &, const QString &text)
{
    m_lines.append(text);
}

void StackResponse::writeXml(QXmlStreamWriter &writer) const
{
    // The attribute must precede the child elements, which would close the start tag.
    writer.writeAttribute(FRAME, QString::number(m_frame));
    writer.writeStartElement(PARAMETER);
    writer.writeAttribute(NAME, LINES);
    writer.writeAttribute(TYPE, QSTRINGLIST);
    for (const QString &line : m_lines)
        writer.writeTextElement(ITEM, line);
    writer.writeEndElement();
    for (const auto &position : m_frames) {
        writer.writeStartElement(RESPONSE);
        writer.writeAttribute(NAME, POSITION);
        position->writeXml(writer);
        writer.writeEndElement();
    }
}

bool StackResponse::readData(const QDomElement &element)
{
    if (element.tagName() != RESPONSE || element.attribute(NAME) != getResponseName())
        return false;
    bool frameRead = false;
    m_frame = element.attribute(FRAME).toInt(&frameRead);
    m_frames.clear();

    bool linesRead = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == PARAMETER && child.attribute(NAME) == LINES
            && child.attribute(TYPE) == QSTRINGLIST) {
            linesRead = true;
            for (QDomElement item = child.firstChildElement(ITEM); !item.isNull();
                 item = item.nextSiblingElement(ITEM))
                m_lines.append(item.text());
        } else if (child.tagName() == RESPONSE && child.attribute(NAME) == POSITION) {
            // Wrapped at once, so that the early return below frees the position.
            QExplicitlySharedDataPointer<PositionResponse> position(new PositionResponse);
            position->setXMLContent(child);
            if (position->isNull())
                return false;
            m_frames.append(position);
        }
    }
    // Each line needs its frame: 3 lines with 2 positions are refused. On failure the object may
    // already be partly filled.
    return linesRead && frameRead && m_lines.size() == m_frames.size();
}
