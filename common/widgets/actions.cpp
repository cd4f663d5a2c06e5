/*
 * Keeps the menu order in a list and the names in a map beside it.
 */
#include "common/widgets/actions.h"

void Actions::insertAction(const QString &before, const QString &name, QAction *action)
{
    // An unknown name looks up as null; the next test then appends, even if the list holds a null.
    const int position = before.isNull() ? -1 : actionList.indexOf(actionsByName.value(before));
    if (position < 0 || actionsByName.value(before) == nullptr)
        actionList.append(action);
    else
        actionList.insert(position, action);
    actionsByName.insert(name, action);
}

void Actions::addAction(const QString &name, QAction *action)
{
    insertAction(QString(), name, action);
}

void Actions::prependAction(const QString &name, QAction *action)
{
    actionList.prepend(action);
    actionsByName.insert(name, action);
}
