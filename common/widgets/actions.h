#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QAction;

// The actions of a context menu in menu order, each findable by name, so that
// a subclass can put its own actions before those its base created. The
// actions belong to their Qt parents, not to this list.
class Actions
{
public:
    QList<QAction *> actions() const { return actionList; }
    QAction *action(const QString &name) const { return actionsByName.value(name); }

    // Puts action directly before the one registered as before (appends for
    // a null before, or when before names nothing in the list) and registers
    // it under name, replacing an earlier registration of that name.
    void insertAction(const QString &before, const QString &name, QAction *action);
    void addAction(const QString &name, QAction *action);
    void prependAction(const QString &name, QAction *action);

private:
    QList<QAction *> actionList;
    QMap<QString, QAction *> actionsByName;
};
