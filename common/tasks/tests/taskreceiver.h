/*
 * Gives tests slots to connect: each appends its arguments to a list in delivery order, and the
 * two result slots then run onResult, if set; partial() only records.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

// Records what the task manager delivers to a receiver's slots.
class TaskReceiver : public QObject
{
    Q_OBJECT

public:
    struct ProcessEnd
    {
        QStringList output;
        int exitCode = 0;
        bool ok = false;
    };
    struct ThreadEnd
    {
        QVariant output;
        bool ok = false;
    };

    QList<ProcessEnd> processEnds;
    QList<ThreadEnd> threadEnds;
    QVariantList partials;
    // Run inside each result slot, before it returns.
    std::function<void()> onResult;

public slots:
    void processFinished(const QStringList &output, int exitCode, bool ok)
    {
        // Stored first, so that onResult already finds the new record last in processEnds.
        processEnds.append({output, exitCode, ok});
        if (onResult)
            onResult();
    }
    void threadFinished(const QVariant &output, bool ok)
    {
        threadEnds.append({output, ok});
        // An empty std::function throws when called, hence the test.
        if (onResult)
            onResult();
    }
    void partial(const QVariant &result) { partials.append(result); }
};
