#pragma once

#include "editormanager.h"

#include "common/utils/position.h"

#include <QObject>
#include <QVector>

class QDebug;

// The back and forward stacks of source positions behind the editor's
// "navigate backwards" and "navigate forwards" actions. File paths compare as
// PathString::fileNamesEqual does.
class NavigationHistory : public QObject
{
    Q_OBJECT

public:
    explicit NavigationHistory(QObject *parent = nullptr);

    // One step from current; the position to show, or an empty Position()
    // when there is none.
    Position moveInNavigationHistory(EditorManager::NavigationDirection direction,
                                     const Position &current);
    bool canGoBackwardsFrom(const Position &current) const;
    bool canGoForwardsFrom(const Position &current) const;

public slots:
    // Ignored when the newest back entry is at the same line of the same
    // file; otherwise recorded, and the forward stack is emptied.
    void putLocation(Position location);
    void clear();

private:
    friend QDebug operator<<(QDebug debug, const NavigationHistory &history);

    const int mMaxLength = 150;
    QVector<Position> mBack;    // oldest first
    QVector<Position> mForward; // nearest last
};

QDebug operator<<(QDebug debug, const NavigationHistory &history);
