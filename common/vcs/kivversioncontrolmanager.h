#pragma once

#include "common/vcs/annotationcontroller.h"

// The debugger's version-control manager: the annotation column of the
// debugger's editors. Editors only pass it on, and check its type when they
// are cloned.
class KIVVersionControlManager : public version_control::Manager
{
    Q_OBJECT

public:
    explicit KIVVersionControlManager(QObject *parent = nullptr);
    ~KIVVersionControlManager() override;
};
