/*
 * Keeps the places visited before and after the cursor on two stacks, both with the nearest entry
 * last. putLocation() records a new place and empties the forward stack, while
 * moveInNavigationHistory() reads its destination from the top of one stack and pushes the
 * position being left onto the other. canGoBackwardsFrom() and canGoForwardsFrom() read the same
 * stacks without changing them.
 */
#include "navigationhistory.h"

#include <QDebug>

namespace {

bool samePlace(const Position &a, const Position &b)
{
    return a.line == b.line && PathString::fileNamesEqual(a.file, b.file);
}

bool sameCursor(const Position &a, const Position &b)
{
    return a.column == b.column && samePlace(a, b);
}

bool identical(const Position &a, const Position &b)
{
    return a.function == b.function && a.address == b.address && sameCursor(a, b);
}

void trimToNewest(QVector<Position> &stack, int maxLength)
{
    // The oldest entries sit at the front, so 151 entries under a limit of 150 lose index 0.
    if (stack.size() > maxLength)
        stack.remove(0, stack.size() - maxLength);
}

// Whether the stack holds a position the cursor is not at already.
bool canMove(const QVector<Position> &stack, const Position &current)
{
    // True exactly when a move would still find an entry after dropping those at the cursor from
    // the top.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (!sameCursor(*it, current))
            return true;
    }
    return false;
}

QString entryText(const Position &position)
{
    return QStringLiteral("%1:%2:%3")
        .arg(position.file.toString())
        .arg(position.line)
        .arg(position.column);
}

} // namespace

NavigationHistory::NavigationHistory(QObject *parent)
    : QObject(parent)
{
}

void NavigationHistory::putLocation(Position location)
{
    // Columns do not count here: with 10:2 newest, 10:7 in the same file is dropped and the
    // forward stack survives.
    if (!mBack.isEmpty() && samePlace(mBack.last(), location))
        return;
    mForward.clear();
    mBack.append(location);
    trimToNewest(mBack, mMaxLength);
}

void NavigationHistory::clear()
{
    mBack.clear();
    mForward.clear();
}

Position NavigationHistory::moveInNavigationHistory(EditorManager::NavigationDirection direction,
                                                    const Position &current)
{
    QVector<Position> &source = direction == EditorManager::Backwards ? mBack : mForward;
    QVector<Position> &target = direction == EditorManager::Backwards ? mForward : mBack;
    // An entry at the cursor would make the move stand still. With back entries 5:0 and 9:4 and
    // the cursor at 9:4, the top one goes, 9:4 is pushed forward and 5:0 is returned.
    while (!source.isEmpty() && sameCursor(source.last(), current))
        source.removeLast();
    if (source.isEmpty())
        return Position();
    // Repeating a move from an unchanged position must not push that position twice.
    if (target.isEmpty() || !identical(target.last(), current)) {
        target.append(current);
        trimToNewest(target, mMaxLength);
    }
    // The entry stays: the next move the same way drops it once the editor
    // stands there, and is offered again if the editor could not get there.
    return source.last();
}

bool NavigationHistory::canGoBackwardsFrom(const Position &current) const
{
    return canMove(mBack, current);
}

bool NavigationHistory::canGoForwardsFrom(const Position &current) const
{
    return canMove(mForward, current);
}

QDebug operator<<(QDebug debug, const NavigationHistory &history)
{
    QStringList back;
    for (const Position &position : history.mBack)
        back << entryText(position);
    QStringList forward;
    for (auto it = history.mForward.crbegin(); it != history.mForward.crend(); ++it)
        forward << entryText(*it);
    debug.nospace().noquote() << "NavigationHistory(Back(" << back.join(QStringLiteral(", "))
                              << "), <cursor>, Forward(" << forward.join(QStringLiteral(", "))
                              << "))";
    // space() turns the automatic spaces back on and writes one.
    debug.quote().space();
    return debug;
}
