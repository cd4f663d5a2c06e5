#include "common/tasks/buildtarballtask.h"

QVariant BuildTarballTask::doTask()
{
    return QVariant();
}

void BuildTarballTask::error(const QString &text)
{
    mErrorText = text;
    mFailed = true;
}
