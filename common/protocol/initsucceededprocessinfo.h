#pragma once

#include <QString>
#include <QStringList>

// One debugged process of an "init succeeded" answer.
class InitSucceededProcessInfo
{
public:
    InitSucceededProcessInfo() = default;
    InitSucceededProcessInfo(const QString &path, const QStringList &names, int pid, int rank,
                             const QString &extra, const QString &executable)
        : path(path), names(names), pid(pid), rank(rank), extra(extra), executable(executable)
    {
    }

    QString path;      // message-tree path of the answering back end
    QStringList names; // host names and addresses of its node
    int pid = 0;
    int rank = 0;
    QString extra;     // null when the back end sent none
    QString executable;
};
