#pragma once

#include "debugger/responses/psvmodelitem.h"

#include <QStringList>

#include <memory>

// A merged stack tree from compact text: one stack per line, outermost
// frame first, frames separated by ";". A frame is "function", or
// "function@file:line", or "@file:line" for a frame without a function;
// frames equal in their text merge, so "main;a\nmain;b" gives main with two
// children in that order.
inline Position framePosition(const QString &text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return Position(text, QString(), -1, -1, 0);
    const QString function = text.left(at);
    const QString location = text.mid(at + 1);
    const int colon = location.lastIndexOf(QLatin1Char(':'));
    const QString file = colon < 0 ? location : location.left(colon);
    const int line = colon < 0 ? -1 : location.mid(colon + 1).toInt();
    return Position(function, file, line, -1, 0);
}

inline std::unique_ptr<PSVModelItem> stackTree(const QString &text)
{
    auto root = std::make_unique<PSVModelItem>();
    const QStringList stacks = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &stack : stacks) {
        PSVModelItem *node = root.get();
        for (const QString &frame : stack.split(QLatin1Char(';'))) {
            PSVModelItem *next = nullptr;
            for (PSVModelItem *child : node->children()) {
                const Position &p = child->position();
                const Position wanted = framePosition(frame);
                if (p.function == wanted.function && p.file == wanted.file
                    && p.line == wanted.line) {
                    next = child;
                    break;
                }
            }
            if (!next)
                next = new PSVModelItem(node, framePosition(frame));
            node = next;
        }
    }
    return root;
}
