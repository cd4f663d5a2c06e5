#pragma once

#include "common/protocol/response.h"
#include "common/utils/position.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QStringList>
#include <QVector>

class PositionResponse;

// The call stack of one thread: frames innermost first, one display line per
// frame, and the selected frame. An answer of its own, the stack of a thread
// and of a GPU thread range.
//
// Stream form, on the element the caller has open (<response name="stack">,
// or <stack> inside a GPU range):
//   frame="0"
//   <parameter name="lines" type="QStringList"><item>line</item>...</parameter>
//   <response name="position" .../>   one per frame, innermost first
// The document reader reads the same and refuses a missing "frame", missing
// lines, or lines and frames of different counts.
class StackResponse : public Response
{
public:
    StackResponse();
    // Copies the envelope, lines and selected frame, and every frame anew.
    StackResponse(const StackResponse &other);
    StackResponse &operator=(const StackResponse &) = delete;
    ~StackResponse() override;

    int frame() const { return m_frame; }
    void setFrame(int frame) { m_frame = frame; }
    const QStringList &lines() const { return m_lines; }
    int frameCount() const { return m_frames.size(); }
    PositionResponse *frameAt(int index) const { return m_frames.at(index).data(); }

    // The stack takes the positions.
    void setContent(int frame, const QStringList &lines, const QList<PositionResponse *> &frames);
    void addFrame(const QString &line, PositionResponse *position);
    // Drops every frame; the lines stay.
    void clearPositions();
    // Drops the outermost frame and its line.
    void removeEnd();

    // The frames from the outermost down to frame n (included), outermost
    // first; n past the stack gives none, a negative n every frame.
    QList<Position> listToFrame(int n) const;
    QList<Position> toList() const { return listToFrame(0); }
    QList<Position> listToCurrentFrame() const { return listToFrame(m_frame); }
    // The frames themselves, innermost first.
    QVector<PositionResponse *> getPositionsVector() const;

    bool hasDebugInfo() const;
    // Case-sensitive substring searches in the frames' objects or functions.
    bool containsLibrary(const QString &text) const;
    bool containsFunction(const QString &text) const;
    // Whether the outermost frame's function is one of the names.
    bool hasFunctionsAsEntryPoint(const QStringList &names) const;

    // Whether the stack passes through the path (positions from the outermost
    // inward) and at which frame the path's innermost element lies. Strict
    // matching compares every element fully and aligned with the outermost
    // frame; tolerant matching accepts the innermost element by function
    // name and, failing that, looks for the path's tail anywhere.
    bool hasFrameAtPath(const QList<Position> &path, bool strict, int *frame = nullptr) const;
    // Same selected frame, line count, and frames (strictly).
    static bool equals(const StackResponse &a, const StackResponse &b);
    // The sum of the frames' position hashes; the selected frame and the
    // order take no part.
    uint hash() const;
    // Replaces the Python interpreter's outer native frames by the given
    // Python frames, which the stack takes.
    void replacePythonFrames(const QList<PositionResponse *> &pythonFrames);

    void nestedResponse(const QString &elementName, SaxHandler *child) override;
    void readAttributes(const QString &elementName,
                        const QXmlStreamAttributes &attributes) override;
    void readListItem(const QString &name, const QString &text) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readData(const QDomElement &element) override;

private:
    Position framePosition(int index) const;

    QList<QExplicitlySharedDataPointer<PositionResponse>> m_frames;
    QStringList m_lines;
    int m_frame = 0;
};
