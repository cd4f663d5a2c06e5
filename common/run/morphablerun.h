#pragma once

#include "debugger/session/morphable.h"
#include "common/run/kivrun.h"

// The run dialog that follows the GUI's modes: the MPI section is hidden in
// single-process mode, and the standard-input file is offered by mode
// before the launcher's arguments are looked at. The tools' run dialogs
// derive from it.
class MorphableRun : public KIVRun, public Morphable
{
    Q_OBJECT

public:
    MorphableRun(RunController *controller, QWidget *parent = nullptr);
    ~MorphableRun() override;

    void morphToSingleProcess(bool single) override;

public slots:
    void scanMPIArguments(const QString &text) override;
};
