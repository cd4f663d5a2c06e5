#pragma once

#include <QProcess>

// A QProcess whose child joins a chosen process group before its program
// starts, so that the whole group can be signalled together.
class QProcessGroupProcess : public QProcess
{
    Q_OBJECT

public:
    explicit QProcessGroupProcess(QObject *parent = nullptr);

    // The group that the next child joins; -1 for none.
    void setProcessGroup(int group);

protected:
    void setupChildProcess() override;
    // Runs in the forked child before exec; subclasses may change it further.
    // Only async-signal-safe calls belong here.
    virtual void modifyChildProcess();

private:
    int m_processGroup = -1;
};
