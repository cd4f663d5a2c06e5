#pragma once

#include "common/utils/position.h"

#include <QList>
#include <QString>
#include <QStringList>

// Tells the memory debugger to stay silent about memory errors at one
// stack frame. Sent to the back end as one text per suppression:
//   frame,function            e.g. "3,main"
//   frame,function,file,line  e.g. "0,compute,solver.c,42"
// A function or file name that holds a comma does not read back.
class Suppression
{
public:
    // A null suppression.
    Suppression() = default;
    Suppression(int frame, const Position &position)
        : m_frame(frame)
        , m_position(position)
    {
    }

    // A text that is no suppression logs why and gives a null suppression.
    static Suppression fromString(const QString &text);
    QString toString() const;

    bool isNull() const { return m_frame == -1; }
    int frame() const { return m_frame; }
    const Position &position() const { return m_position; }

    // Frame, function, line and file; column and address do not count.
    bool operator==(const Suppression &other) const;
    bool operator!=(const Suppression &other) const { return !(*this == other); }

private:
    int m_frame = -1;
    Position m_position;
};

class SuppressionList : public QList<Suppression>
{
public:
    SuppressionList() = default;
    SuppressionList(const QList<Suppression> &other)
        : QList<Suppression>(other)
    {
    }

    QStringList toStringList() const;
    // Texts that are no suppression are left out.
    static SuppressionList fromStringList(const QStringList &texts);
};
