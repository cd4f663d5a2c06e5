/*
 * Stores the job's id and context and announces changes by signal; the id is stored before
 * jobIdSet goes out.
 */
#include "jobsubmittedprogress.h"

JobSubmittedProgress::JobSubmittedProgress(LaunchContext *context, QObject *parent)
    : QObject(parent)
    , mContext(context)
{
    setObjectName(QStringLiteral("JobSubmittedProgress"));
}

void JobSubmittedProgress::setJobId(const QString &id)
{
    mJobId = id;
    emit jobIdSet(id);
}

void JobSubmittedProgress::setDone()
{
    emit done();
}
