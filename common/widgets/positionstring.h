#pragma once

#include "common/utils/position.h"

#include <QString>

class QDebug;

// A source position typed by the user or given on the command line: either a
// file position "file:line" or "file:line:column" (a ":" inside the file name
// written "\:", a backslash "\\"), or a function name such as "main" or
// "Class::method". A text without ":" or with an unescaped "::" is a function
// name. A malformed file position is kept with the state saying what was
// wrong, and toString() then gives back the text as typed.
class PositionString
{
public:
    enum State {
        OK = 0,
        TOO_FEW_PARTS = 1,
        TOO_MANY_PARTS = 2,
        INVALID_FILENAME = 3,
        INVALID_LINE_NUMBER = 4,
        INVALID_COLUMN_NUMBER = 5,
    };

    PositionString() = default;
    explicit PositionString(const QString &text);

    static bool looksLikePositionString(const QString &text);

    State state() const { return mState; }
    bool isValid() const { return mState == OK; }
    const Position &position() const { return mPosition; }
    QString text() const { return mText; }

    QString toString() const;

private:
    Position mPosition;
    QString mText;
    State mState = OK;
};

QDebug operator<<(QDebug debug, const PositionString &position);
