#include "common/run/morphablerun.h"

MorphableRun::MorphableRun(RunController *controller, QWidget *parent)
    : KIVRun(controller, parent)
    , Morphable()
{
    Morphable::init();
}

MorphableRun::~MorphableRun() = default;

void MorphableRun::morphToSingleProcess(bool single)
{
    showMPIConfig(!single);
}

void MorphableRun::scanMPIArguments(const QString &text)
{
    // A core file has no input; a single process always reads its own.
    if (Morphable::isCoreMode())
        setInputEnabled(false);
    else if (!Morphable::isGroupMode() || Morphable::isSingleProcessMode())
        setInputEnabled(true);
    else
        KIVRun::scanMPIArguments(text);
}
