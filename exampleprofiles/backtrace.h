#pragma once

// The stacks of the profiles ProfileGenerator makes, written as text from
// the outermost frame in: "main@a.c:3;solve@a.c:20;MPI_Recv!libmpi.so", each
// frame a function, "@file:line" (or "@file" for no line) where it has one,
// and its library after a "!".

#include "common/utils/position.h"
#include "profiler/samples/lumpsvmodelitem.h"

#include <QString>

namespace ProfileGenerator {

// A frame of a stack's text: "function", "function@file" or
// "function@file:line".
inline Position frame(const QString &text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return Position(text, QString(), -1, -1, 0);
    const QString where = text.mid(at + 1);
    const int colon = where.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return Position(text.left(at), where, -1, -1, 0);
    return Position(text.left(at), where.left(colon), where.mid(colon + 1).toInt(), -1, 0);
}

// A thread root (no position) with the stack's chain of frames below it;
// the caller owns it.
inline LUMPSVModelItem *backtrace(const QString &stack)
{
    auto *root = new LUMPSVModelItem;
    BaseLUMPSVModelItem *parent = root;
    if (stack.isEmpty())
        return root;
    for (const QString &part : stack.split(QLatin1Char(';'))) {
        const int bang = part.indexOf(QLatin1Char('!'));
        const QString library = bang < 0 ? QString() : part.mid(bang + 1);
        parent = new LUMPSVModelItem(parent, frame(bang < 0 ? part : part.left(bang)), library);
    }
    return root;
}

} // namespace ProfileGenerator
