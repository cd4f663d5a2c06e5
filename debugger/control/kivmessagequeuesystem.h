#pragma once

#include "common/utils/compactset.h"
#include "debugger/responses/message.h"
#include "debugger/session/actorbase.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class MessageQueueDialog;
class MessagesResponse;
class MPIVersionInfo;
class QWidget;

using ProcessRankSet = CompactSet<int>;
using MessageList = QList<Message>;

// Gathers the MPI message queues of a set of ranks from the back-end
// debuggers, merges the answers into communicators and queue entries, and
// hands them to the message queue dialogs registered with it. One lives as
// long as the debugger's main window.
class KIVMessageQueueSystem : public Actor
{
    Q_OBJECT

public:
    KIVMessageQueueSystem();
    ~KIVMessageQueueSystem() override;

    // Not owned.
    void registerView(MessageQueueDialog *view);
    const QList<MessageQueueDialog *> &views() const { return mViews; }

    // An answer of the current gather said the library did not load.
    bool isMessageQueueLibraryFailed() const { return mLibraryFailed; }
    QString messageQueueDllName() const { return mMessageQueueDllName; }
    // The libraries named in the last request, in the order tried.
    const QStringList &libraryList() const { return mLibraryList; }

    const QStringList &communicators() const { return mCommunicators; }
    const QMap<QString, ProcessRankSet> &commRanks() const { return mCommRanks; }
    const MessageList &allMessages() const { return mAllMessages; }

    // The libraries the back ends are told to try: the names first (the
    // QUEUE_DLL setting when set, null when not; the name the back end
    // reported; the implementation's), then each name's file name in every
    // directory of CRAY_LD_LIBRARY_PATH and of the implementation's path.
    static QStringList makeLibraryList(const QString &queueDll, const QString &reportedName,
                                       const QStringList &mpiLibraries,
                                       const QStringList &craySearchPath,
                                       const QString &mpiPath);

    // Merges one answer of the running gather; true when the gather is
    // complete with it (then the views have been updated).
    bool merge(const MessagesResponse &answer, bool complete);

    // The window of the pause question and of the warnings.
    QWidget *parentWindow() const;

signals:
    void clearViews();
    void updateViews(const QStringList &communicators,
                     const QMap<QString, ProcessRankSet> &commRanks,
                     const MessageList &allMessages);
    // The system became idle: the gather is over, complete or not.
    void finishedUpdate();

public slots:
    void update(const ProcessRankSet &ranks);
    void cancelUpdate();
    // Empties the gathered data and the views; the library names stay.
    void clear();
    void setMessageQueueDllName(const QString &name);
    // The modal warning that the library was not found or did not load.
    void showDLLFailedToLoadDialog();

protected:
    // Only the end of being busy is told, as finishedUpdate().
    void busyChanged(bool busy) override;

private:
    void clearData();
    void gatherDataRemote(const ProcessRankSet &ranks);

    QList<MessageQueueDialog *> mViews;
    QStringList mCommunicators;
    // The names of mCommunicators, for the merge's look-up.
    QSet<QString> mKnownCommunicators;
    QMap<QString, ProcessRankSet> mCommRanks;
    MessageList mAllMessages;
    QString mMessageQueueDllName;
    QStringList mLibraryList;
    bool mLibraryFailed = false;
};

// One gather: passes each answer on to the system.
class KIVMessageQueueSystemAction : public ActorAction
{
    Q_OBJECT

public:
    explicit KIVMessageQueueSystemAction(KIVMessageQueueSystem *system);
    ~KIVMessageQueueSystemAction() override;

    void execute(Command *command, Response *response) override;

private:
    KIVMessageQueueSystem *mSystem;
};

// The small window shown while a gather runs; its Cancel button ends the
// gather. Closing it only hides it.
class GatherQueueDataDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GatherQueueDataDialog(QWidget *parent);
    ~GatherQueueDataDialog() override;

signals:
    void cancelMessageQueueRequest();

public slots:
    void cancelClicked();

protected:
    // The gather goes on: closing through the frame only hides the window.
    void closeEvent(QCloseEvent *event) override;
};
