#pragma once

#include "common/portal/maybe.h"
#include "common/vcs/itemmodel.h"
#include "common/vcs/systemregistry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <map>
#include <memory>

class CodeEditor;
class CodeEditorBaseWidget;
class CommitDialog;
class Portal;
class QAction;
class QWidget;

namespace version_control {

class AnnotationController;

// The version-control front end of one main window: the information and
// commit actions, the registry of the source-code portal, and the caches of
// system types by path, annotation models by file and commit messages by
// repository root. Each portal question blocks the window, so the answers
// that hold for many files are kept too: which systems are installed, and
// the repository root of each directory. Starts the gather jobs and reports
// their failures. GUI thread only.
class Manager : public QObject
{
    Q_OBJECT

public:
    // Without a portal there is no registry until onPortalChanged.
    explicit Manager(Portal *portal = nullptr, QObject *parent = nullptr,
                     QWidget *dialogParent = nullptr);
    ~Manager() override;

    QList<QAction *> fileActions() const;
    QList<QAction *> viewActions() const;

    // The controller of the editor's annotation column, a child of the
    // editor's base widget.
    virtual AnnotationController *createAnnotationController(CodeEditor *editor,
                                                             CodeEditorBaseWidget *baseEditor);

    // The information action is enabled and checked.
    bool isEnabled() const;
    virtual bool isExpectingResults() const;

    SystemRegistry *getSystemRegistry() const { return m_registry.get(); }
    SystemRegistry::SystemType getSystemType(const QString &path);
    // The file's model, made on first use; null for a file of no reachable
    // repository.
    ItemModel *addItemModel(const QString &filePath);
    ItemModel *getItemModel(const QString &filePath) const;
    bool canGatherInfoForFile(const QString &filePath);

    // The commit dialog while a commit is under way.
    CommitDialog *commitDialog() const;
    QWidget *dialogParent() const;

    // The directory of a path, the form the back ends are asked about.
    static QString normalisedDirectory(const QString &path);

signals:
    void enableAnnotation(bool enabled);
    void gatherFailed(const QString &message);
    void requestLocalPathToEntryPointFile(QString *path);
    void requestPromptSaveAllUnsavedChanges(bool *proceed);

public slots:
    void clearCaches();
    void onPortalAboutToChange();
    void onPortalChanged(Portal *portal);
    virtual void onGatherFailed(const QString &reason);
    virtual void onGatherTimeout();
    void requestInfoAndCommitMessages(const QString &filePath);
    void infoGathered(const QString &filePath);
    void updateActionsEnabled(bool enabled);
    void commit();
    void commit0();

protected:
    // The source-code portal; null between a portal's about-to-change and
    // changed.
    Portal *portal() const { return m_portal; }
    // The registered proxy of the path's system; null for none.
    System *systemFor(const QString &path);
    QSharedPointer<CommitMessageCache> commitMessageCache(const QString &root) const
    {
        return m_commitMessageCaches.value(root);
    }

private:
    void reportGatherProblem(const QString &text);
    // The registry's answer, asked once until the caches are dropped.
    bool isSystemInstalled(SystemRegistry::SystemType type);
    // The system's repository root of the directory, asked once per
    // directory through the given proxy of that system.
    Maybe<QString> rootDirectory(SystemRegistry::SystemType type, System *proxy,
                                 const QString &directory);
    // Drops what the registry's back ends answered.
    void forgetAnswers();

    QPointer<CommitDialog> m_commitDialog;
    Portal *m_portal = nullptr;
    QString m_entryPointPath;
    std::unique_ptr<SystemRegistry> m_registry;
    QAction *m_informationAction; // child
    QAction *m_commitAction;      // child
    std::map<QString, std::unique_ptr<ItemModel>> m_itemModels;
    QHash<QString, QSharedPointer<CommitMessageCache>> m_commitMessageCaches;
    QHash<QString, SystemRegistry::SystemType> m_systemTypes;
    QHash<SystemRegistry::SystemType, bool> m_installed;
    // (system type, directory) to the repository root, empty for none.
    QHash<QPair<int, QString>, QString> m_rootDirectories;
    // Grows whenever the caches are dropped: an answer that comes back
    // after that belongs to the old state and is not kept.
    quint64 m_cacheGeneration = 0;
    QPointer<QWidget> m_dialogParent;
};

} // namespace version_control
