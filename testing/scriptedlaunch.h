#pragma once

#include "scriptedbackend.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

// A launch system that starts a job of scripted back ends. It answers the
// launch queries of a session from a table (object ids, the communicator
// text, the process-table and archive questions, ...; every answer can be
// replaced or removed), and, once the session calls "launch", the tree
// reports one "connection established" for all back ends, then one
// "init started" (with the front end's compatible version) and one
// "init succeeded" per back end, from the event loop. When the session has
// asked for the last shutdown steps the portal's connection is lost, unless
// told to keep it.
class ScriptedLaunch : public ScriptedBackend
{
    Q_OBJECT
public:
    explicit ScriptedLaunch(int backEnds, QObject *parent = nullptr);
    ~ScriptedLaunch() override;

    // Every later call of the method answers with the value.
    void setLaunchAnswer(const QString &method, const QVariant &value);
    // Every later call of the method is not delivered.
    void removeLaunchAnswer(const QString &method);
    // The version each back end reports in "init started".
    void setBackendVersion(const QString &version) { mVersion = version; }
    // The rank a back end reports in "init succeeded" (its own number
    // unless set here).
    void setReportedRank(int backEnd, int rank) { mRanks.insert(backEnd, rank); }
    void setLoseConnectionAtShutdown(bool lose) { mLoseConnection = lose; }
    int backEnds() const { return mBackEnds; }
    // The shutdown steps asked for, in order: "5" for one step, "1-2" for a group.
    QStringList shutdownSteps() const { return mSteps; }
    static QString path(int backEnd) { return QStringLiteral("0.%1").arg(backEnd); }

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override;

private:
    void startJob();

    QHash<QString, QVariant> mLaunchAnswers;
    QHash<int, int> mRanks;
    QSet<QString> mRefused;
    QString mVersion;
    QStringList mSteps;
    int mBackEnds;
    bool mLoseConnection = true;
};
