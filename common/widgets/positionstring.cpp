/*
 * Parses a typed text once, in the constructor, and turns the result back into text on demand.
 * looksLikePositionString() decides first whether the text is split into fields at all; a function
 * name skips the field checks and is always valid. A file position is stored only when all its
 * fields pass, otherwise just mState changes. toString() and the debug operator therefore look at
 * the state before they use the position.
 */
#include "common/widgets/positionstring.h"

#include "common/utils/escapedfieldstring.h"
#include "platform/kiv-util/internstringcache.h"

#include <QDebug>
#include <QRegularExpression>

bool PositionString::looksLikePositionString(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return false;
    static const QRegularExpression qualified(QStringLiteral("(^|[^\\\\])::"));
    return !qualified.match(text).hasMatch();
}

PositionString::PositionString(const QString &text)
    : mText(text)
{
    if (!looksLikePositionString(text)) {
        mPosition.function = InternStringCache::intern(text);
        return;
    }
    const QStringList fields = EscapedFieldString::split(text);
    bool lineRead = false;
    // Starts true because the column is optional: "a.c:12" has no third field to read and must
    // still pass the test below, with column 0.
    bool columnRead = true;
    int line = -1;
    int column = 0;
    if (fields.size() >= 2)
        line = fields.at(1).toInt(&lineRead, 10);
    if (fields.size() == 3)
        column = fields.at(2).toInt(&columnRead, 10);
    const QString file = fields.value(0);
    if ((fields.size() == 2 || fields.size() == 3) && lineRead && columnRead && !file.isEmpty()) {
        mPosition.file = PathString(InternStringCache::intern(file));
        mPosition.line = line;
        mPosition.column = column;
        return;
    }
    // The order of these tests decides which state is reported: ":x" gives INVALID_FILENAME
    // although its line is no number either. "a\:b" holds only an escaped colon, so it is one
    // field and ends as TOO_FEW_PARTS.
    if (fields.size() < 2)
        mState = TOO_FEW_PARTS;
    else if (fields.size() > 3)
        mState = TOO_MANY_PARTS;
    else if (file.isEmpty())
        mState = INVALID_FILENAME;
    else if (!lineRead)
        mState = INVALID_LINE_NUMBER;
    else
        mState = INVALID_COLUMN_NUMBER;
}

QString PositionString::toString() const
{
    if (mState != OK)
        return mText;
    const QString file = mPosition.file.toString();
    if (file.isEmpty())
        return mPosition.function;
    // Column 0 stands for no column, so "a.c:12:0" comes back as "a.c:12".
    QStringList fields {file, QString::number(mPosition.line)};
    if (mPosition.column > 0)
        fields << QString::number(mPosition.column);
    return EscapedFieldString::join(fields);
}

namespace {
const char *stateName(PositionString::State state)
{
    switch (state) {
    case PositionString::OK:
        return "OK";
    case PositionString::TOO_FEW_PARTS:
        return "TOO_FEW_PARTS";
    case PositionString::TOO_MANY_PARTS:
        return "TOO_MANY_PARTS";
    case PositionString::INVALID_FILENAME:
        return "INVALID_FILENAME";
    case PositionString::INVALID_LINE_NUMBER:
        return "INVALID_LINE_NUMBER";
    case PositionString::INVALID_COLUMN_NUMBER:
        return "INVALID_COLUMN_NUMBER";
    }
    return "(Unknown state)";
}
} // namespace

QDebug operator<<(QDebug debug, const PositionString &position)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    const auto quoted
        = [](const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
    if (!position.isValid()) {
        debug << "PositionString (valid = No, state = " << stateName(position.state())
              << ", string = " << quoted(position.toString()) << ")";
        return debug;
    }
    const Position &p = position.position();
    debug << "PositionString (valid = Yes, string = " << quoted(position.toString())
          << ", function = " << quoted(p.function) << ", file name = " << quoted(p.file.toString())
          << ", line number = " << p.line << ", column number = " << p.column << ")";
    return debug;
}
