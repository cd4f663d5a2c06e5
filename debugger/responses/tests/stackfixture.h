#pragma once

// Stacks and threads written compactly for the tests of those answers.

#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"

#include <QString>
#include <QStringList>

namespace stackfixture {

// One frame: "function file:line", then optionally "@hex" for a known
// address and "|object"; "function" alone has no file.
inline PositionResponse *frame(const QString &text)
{
    const QStringList objectSplit = text.split(QLatin1Char('|'));
    QString where = objectSplit.at(0).trimmed();
    quint64 address = PositionResponse::UnknownAddress;
    const int at = where.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        address = where.mid(at + 1).toULongLong(nullptr, 16);
        where = where.left(at).trimmed();
    }
    const int blank = where.indexOf(QLatin1Char(' '));
    const QString function = blank < 0 ? where : where.left(blank);
    QString file;
    int line = -1;
    if (blank >= 0) {
        const QString fileLine = where.mid(blank + 1);
        const int colon = fileLine.lastIndexOf(QLatin1Char(':'));
        file = fileLine.left(colon);
        line = fileLine.mid(colon + 1).toInt();
    }
    auto *position = new PositionResponse(file, line, function);
    position->address = address;
    if (objectSplit.size() > 1)
        position->object = objectSplit.at(1).trimmed();
    return position;
}

// Frames separated by ";", innermost first; each with its friendly line.
inline StackResponse *stack(const QString &frames, int selected = 0)
{
    auto *result = new StackResponse;
    if (!frames.trimmed().isEmpty()) {
        for (const QString &text : frames.split(QLatin1Char(';'))) {
            PositionResponse *position = frame(text);
            result->addFrame(position->toFriendlyString(), position);
        }
    }
    result->setFrame(selected);
    return result;
}

// The functions of positions, outermost first, joined by ";".
template<typename List> QString functions(const List &positions)
{
    QStringList names;
    for (const auto &p : positions)
        names.append(p.function);
    return names.join(QLatin1Char(';'));
}

} // namespace stackfixture
