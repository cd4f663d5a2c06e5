#include "qprocessgroupprocess.h"

#include <unistd.h>

QProcessGroupProcess::QProcessGroupProcess(QObject *parent)
    : QProcess(parent)
{
}

void QProcessGroupProcess::setProcessGroup(int group)
{
    m_processGroup = group;
}

void QProcessGroupProcess::setupChildProcess()
{
    modifyChildProcess();
}

void QProcessGroupProcess::modifyChildProcess()
{
    if (m_processGroup != -1)
        ::setpgid(0, m_processGroup);
}
