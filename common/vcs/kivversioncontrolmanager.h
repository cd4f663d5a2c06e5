#pragma once

#include "common/vcs/manager.h"

// The debugger's version-control manager: the annotation column of the
// debugger's editors. Editors only pass it on, and check its type when they
// are cloned.
class KIVVersionControlManager : public version_control::Manager
{
    Q_OBJECT

public:
    explicit KIVVersionControlManager(Portal *portal = nullptr, QObject *parent = nullptr,
                                      QWidget *dialogParent = nullptr);
    ~KIVVersionControlManager() override;
};
