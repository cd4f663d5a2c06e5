#pragma once

#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "testing/localfilesportal.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <memory>

// Installs the portal as the process's portal and source-code reader.
class PortalScope
{
public:
    explicit PortalScope(Portal *portal)
    {
        Portal::setRemote(portal, false);
        Portal::setRemoteSourceCodeReader();
    }
    ~PortalScope()
    {
        Portal::setLocalSourceCodeReader();
        Portal::setRemote(nullptr, false);
    }
};

// An index whose tasks are recorded instead of run; a test ends them by
// finishing their progress and calling the result slot as the manager does.
class RecordingIndex : public ProjectFilesIndex
{
public:
    struct Task
    {
        QString className;
        QVariantMap params;
        QString pleaseWaitText;
        QByteArray slot;
        QByteArray partialSlot;
        QPointer<BackgroundTaskProgress> progress;
    };

    using ProjectFilesIndex::ProjectFilesIndex;

    // Ends the task as the manager does: its progress finishes, then the
    // result slot runs.
    void finish(int i, const QVariant &result, bool success)
    {
        Task &task = tasks[i];
        if (task.progress)
            task.progress->receiveFinished();
        QMetaObject::invokeMethod(this, task.slot.constData(), Qt::DirectConnection,
                                  Q_ARG(QVariant, result), Q_ARG(bool, success));
    }
    void partial(int i, const QVariant &result)
    {
        QMetaObject::invokeMethod(this, tasks[i].partialSlot.constData(), Qt::DirectConnection,
                                  Q_ARG(QVariant, result));
    }
    int indexOf(const QString &className) const
    {
        for (int i = tasks.size() - 1; i >= 0; --i) {
            if (tasks.at(i).className == className)
                return i;
        }
        return -1;
    }

    QList<Task> tasks;
    // The hand-over fails: the manager ends the task as failed before it
    // returns the progress object.
    bool failHandOver = false;

protected:
    BackgroundTaskProgress *handOverTask(const QString &className, const QVariantMap &params,
                                         const QString &name, const QString &pleaseWaitText,
                                         const char *slot, const char *partialResultSlot) override
    {
        auto *progress = new BackgroundTaskProgress(mNextId++, name, pleaseWaitText, nullptr);
        tasks.append({className, params, pleaseWaitText, slot,
                      partialResultSlot ? QByteArray(partialResultSlot) : QByteArray(), progress});
        progress->receiveRunning();
        if (failHandOver)
            finish(tasks.size() - 1, QVariant(), false);
        return progress;
    }

private:
    int mNextId = 0;
};

// Deletes what was handed to deleteLater.
// A symbol of the index; its display text is its name unless given.
inline IndexEntry entry(const QString &name, int line,
                        IndexEntry::Type type = IndexEntry::TypeFunction,
                        const QString &display = QString())
{
    IndexEntry e;
    e.name = name;
    e.displayText = display.isNull() ? name : display;
    e.line = line;
    e.type = type;
    return e;
}

inline void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the index writes into a session file's "sources" element.
inline QString savedSession(ProjectFilesIndex &index, bool autoSave)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("sources"));
    index.saveToXml(writer, autoSave);
    writer.writeEndElement();
    return text;
}

// The row showing text, searched depth first below parent.
inline QModelIndex findRow(const QAbstractItemModel &model, const QString &text,
                           const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        const QModelIndex below = findRow(model, text, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// What every index test starts from: a temporary directory holding the
// configuration and, for tests that read files, the local-files portal.
class IndexTestCase : public QObject
{
protected:
    // False when the temporary directory cannot be made.
    bool setUpEnvironment(bool withPortal)
    {
        mDir = std::make_unique<QTemporaryDir>();
        if (!mDir->isValid())
            return false;
        mConfig = std::make_unique<KIVConfig>(mDir->filePath("system"), mDir->filePath("user"));
        mConfig->setInternalDirsMode(KIVConfig::InternalDirsAuto);
        if (withPortal) {
            mPortal = std::make_unique<LocalFilesPortal>();
            mPortal->createServices();
            mScope = std::make_unique<PortalScope>(mPortal.get());
        }
        return true;
    }
    void tearDownEnvironment()
    {
        flushDeferredDeletes();
        mScope.reset();
        mPortal.reset();
        mConfig.reset();
        mDir.reset();
    }
    // Writes a file below the temporary directory, making its directories.
    QString file(const QString &relative, const QByteArray &text = "int x;\n") const
    {
        const QString path = mDir->filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return path;
    }

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LocalFilesPortal> mPortal;
    std::unique_ptr<PortalScope> mScope;
};
