/*
 * Declares the menu layer that both panes share, from the entry added in createActions() to the
 * slot that its trigger runs.
 */
#pragma once

#include "debugger/variables/kivvariablecontextmenu.h"

class KIVCurrentLineLocalsUi;

// The Locals and Current Line(s) menus: "Add to Evaluations" in front.
class KIVCurrentLineLocalsContextMenu : public KIVVariableContextMenu
{
    Q_OBJECT

public:
    KIVCurrentLineLocalsContextMenu(VariableContextMenu *peer, KIVCurrentLineLocalsUi *ui,
                                    KIVVariableController *controller, VariableView *view,
                                    QObject *parent);

    // Null when the base holds no UI of this kind.
    KIVCurrentLineLocalsUi *ui() const;
    Actions createActions() override;

public slots:
    void addToEvaluations(const QModelIndex &index);
};
