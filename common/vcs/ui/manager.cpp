/*
 * Keeps what is known about files under version control and owns the actions for showing it and
 * for committing. A path leads to a system type, then to a root directory, and from there to the
 * file's ItemModel and a commit message cache shared by all files with that root.
 * requestInfoAndCommitMessages fills these with two jobs, the annotation first and the missing
 * messages after it. The portal can change while a back end is being asked, so answers about
 * types, installation and roots are stored only if m_cacheGeneration has not moved since the
 * question went out.
 */
#include "common/vcs/ui/manager.h"

#include "common/config/kivconfig.h"
#include "common/launch/versioncontrolsystem.h"
#include "common/utils/suiteenv.h"
#include "common/vcs/gatherjobs.h"
#include "common/vcs/ui/annotationcontroller.h"
#include "common/vcs/ui/commitdialog.h"
#include "common/vcs/ui/vcsmessages.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QAction>
#include <QWidget>

namespace version_control {

Manager::Manager(Portal *portal, QObject *parent, QWidget *dialogParent)
    : QObject(parent)
    , m_informationAction(new QAction(tr("Version Control Information"), this))
    , m_commitAction(new QAction(tr("Co&mmit..."), this))
    , m_dialogParent(dialogParent)
{
    connect(m_commitAction, &QAction::triggered, this, &Manager::commit);
    m_informationAction->setCheckable(true);
    // toggled also fires when code sets the check mark, so the column follows those changes as
    // well as the user's clicks.
    connect(m_informationAction, &QAction::toggled, this, &Manager::enableAnnotation);
    // Only the user's own clicks change the stored choice.
    connect(m_informationAction, &QAction::triggered, this, [](bool checked) {
        if (KIVConfig *config = KIVConfig::getInstance())
            config->setVersionControlInformationEnabled(checked);
    });
    // The editors stand below us and make their columns through the maker;
    // an editor is given a manager only once one exists.
    static const bool makerRegistered = [] {
        // The static is initialised once, however many managers are made. One maker serves them
        // all, because the manager passed in chooses the controller through its virtual method.
        EditorAnnotationColumn::setMaker(
            [](Manager *manager, CodeEditor *editor, CodeEditorBaseWidget *baseEditor) {
                return static_cast<EditorAnnotationColumn *>(
                    manager->createAnnotationController(editor, baseEditor));
            });
        return true;
    }();
    Q_UNUSED(makerRegistered)
    onPortalChanged(portal);
}

Manager::~Manager()
{
    // The dialog belongs to the dialog parent, which may outlive us.
    delete m_commitDialog.data();
}

CommitDialog *Manager::commitDialog() const
{
    return m_commitDialog;
}

QWidget *Manager::dialogParent() const
{
    return m_dialogParent;
}

QList<QAction *> Manager::fileActions() const
{
    return {m_commitAction};
}

QList<QAction *> Manager::viewActions() const
{
    return {m_informationAction};
}

AnnotationController *Manager::createAnnotationController(CodeEditor *editor,
                                                          CodeEditorBaseWidget *baseEditor)
{
    return new AnnotationController(editor, baseEditor, this);
}

bool Manager::isEnabled() const
{
    // A disabled action can still be checked, so both states are needed.
    return m_informationAction->isEnabled() && m_informationAction->isChecked();
}

bool Manager::isExpectingResults() const
{
    return isEnabled();
}

QString Manager::normalisedDirectory(const QString &path)
{
    // addItemModel and infoGathered both come through here, so for one file they look up
    // m_rootDirectories with the same key.
    return PathString(InternStringCache::intern(path)).path();
}

SystemRegistry::SystemType Manager::getSystemType(const QString &path)
{
    // Tested before the cache: between two portals the old types are still stored but must not be
    // used.
    if (!m_registry)
        return SystemRegistry::SystemType::None;
    const auto cached = m_systemTypes.constFind(path);
    if (cached != m_systemTypes.cend())
        return cached.value();
    // Say the count is 4 when the question goes out. A portal change raises it to 5 when announced
    // and to 6 when done, so the answer still goes to the caller but is not stored for the new
    // portal.
    const quint64 generation = m_cacheGeneration;
    const SystemRegistry::SystemType type = m_registry->detectSystemForPath(
        path, [this](SystemRegistry::SystemType candidate) {
            return isSystemInstalled(candidate);
        });
    // The portal may change while it was being asked.
    if (m_registry && generation == m_cacheGeneration)
        m_systemTypes.insert(path, type);
    return type;
}

bool Manager::isSystemInstalled(SystemRegistry::SystemType type)
{
    const auto cached = m_installed.constFind(type);
    if (cached != m_installed.cend())
        return cached.value();
    System *system = m_registry ? m_registry->get(type) : nullptr;
    if (!system)
        return false;
    const quint64 generation = m_cacheGeneration;
    const Maybe<bool> answer = system->isInstalled();
    // An unanswered question is asked again next time.
    if (answer.isValid() && m_registry && generation == m_cacheGeneration)
        m_installed.insert(type, answer.value());
    // For this call an unanswered question counts as not installed.
    return answer.isTrue();
}

// Answers are stored by type and directory. A valid but empty root is stored like any other, and
// callers take it to mean there is nothing to gather; an invalid one is passed on and asked again
// next time.
Maybe<QString> Manager::rootDirectory(SystemRegistry::SystemType type, System *proxy,
                                      const QString &directory)
{
    const QPair<int, QString> key(int(type), directory);
    const auto cached = m_rootDirectories.constFind(key);
    if (cached != m_rootDirectories.cend())
        return cached.value();
    const quint64 generation = m_cacheGeneration;
    const Maybe<QString> answer = proxy->getRootDirectory(directory);
    if (answer.isValid() && m_registry && generation == m_cacheGeneration)
        m_rootDirectories.insert(key, answer.value());
    return answer;
}

System *Manager::systemFor(const QString &path)
{
    const SystemRegistry::SystemType type = getSystemType(path);
    // Detection may have taken long enough for the registry to go, so it is tested again. The
    // system returned stays with the registry and is not the caller's to delete.
    if (type == SystemRegistry::SystemType::None || !m_registry)
        return nullptr;
    return m_registry->get(type);
}

ItemModel *Manager::addItemModel(const QString &filePath)
{
    const auto existing = m_itemModels.find(filePath);
    if (existing != m_itemModels.end())
        return existing->second.get();
    const SystemRegistry::SystemType type = getSystemType(filePath);
    System *system = type == SystemRegistry::SystemType::None || !m_registry
        ? nullptr
        : m_registry->get(type);
    if (!system)
        return nullptr;
    const Maybe<QString> root = rootDirectory(type, system, normalisedDirectory(filePath));
    // Without a root there is no commit message cache to join, so the file gets no model and a
    // later call tries again.
    if (!root.isValid() || root.value().isEmpty())
        return nullptr;
    // A new root starts with a null pointer, filled in just below. Files of one repository share
    // the cache, so a message fetched for one of them need not be fetched for the next.
    QSharedPointer<CommitMessageCache> &cache = m_commitMessageCaches[root.value()];
    if (!cache)
        cache = QSharedPointer<CommitMessageCache>::create();
    auto model = std::make_unique<ItemModel>(cache);
    ItemModel *result = model.get();
    m_itemModels.emplace(filePath, std::move(model));
    return result;
}

ItemModel *Manager::getItemModel(const QString &filePath) const
{
    const auto existing = m_itemModels.find(filePath);
    return existing == m_itemModels.end() ? nullptr : existing->second.get();
}

bool Manager::canGatherInfoForFile(const QString &filePath)
{
    // An unanswered question counts as a no.
    System *system = systemFor(filePath);
    return system && system->canGatherInfoForFile(filePath).valueOr(false);
}

// This deletes the item models, so pointers obtained from addItemModel or getItemModel must not be
// kept across it.
void Manager::clearCaches()
{
    m_itemModels.clear();
    m_commitMessageCaches.clear();
    m_systemTypes.clear();
    forgetAnswers();
}

void Manager::forgetAnswers()
{
    m_installed.clear();
    m_rootDirectories.clear();
    // Without this step, an answer still on its way would be stored again in the tables just
    // emptied.
    ++m_cacheGeneration;
}

void Manager::onPortalAboutToChange()
{
    // With the registry gone, getSystemType answers None and no new question starts until
    // onPortalChanged. The item models remain until then.
    m_registry.reset();
    m_portal = nullptr;
    // Answers of the old portal's back ends hold for nothing on the next.
    forgetAnswers();
}

void Manager::onPortalChanged(Portal *portal)
{
    // A null portal leaves no registry, and every path then counts as having no system.
    m_registry.reset(portal ? new SystemRegistry(portal) : nullptr);
    m_portal = portal;
    clearCaches();
    m_informationAction->setEnabled(true);
    const KIVConfig *config = KIVConfig::getInstance();
    // The stored choice is applied afresh, so a column that a failed gathering switched off comes
    // back with the next portal if the user had it on.
    m_informationAction->setChecked(config && config->isVersionControlInformationEnabled());
}

void Manager::requestInfoAndCommitMessages(const QString &filePath)
{
    ItemModel *model = addItemModel(filePath);
    if (!model)
        return;
    // Annotation that is already there is not gathered again, but some commit messages may still
    // be missing, so the second stage runs all the same.
    if (model->hasInfo()) {
        infoGathered(filePath);
        return;
    }
    System *proxy = m_registry ? m_registry->create(getSystemType(filePath)) : nullptr;
    if (!proxy) {
        onGatherFailed(tr("Could not detect the version control system for '%1'.").arg(filePath));
        return;
    }
    auto *job = new GatherInfoJob(model, proxy, filePath);
    connect(job, &GatherInfoJob::success, this, &Manager::infoGathered);
    connect(job, &GatherJobBase::failure, this, &Manager::onGatherFailed);
    connect(job, &GatherJobBase::timeout, this, &Manager::onGatherTimeout);
    job->run();
}

void Manager::infoGathered(const QString &filePath)
{
    const SystemRegistry::SystemType type = getSystemType(filePath);
    // Owned here until the job takes it over, so the early returns below free it.
    std::unique_ptr<System> proxy(type == SystemRegistry::SystemType::None || !m_registry
                                      ? nullptr
                                      : m_registry->create(type));
    if (!proxy) {
        onGatherFailed(tr("Could not detect the version control system for '%1'.").arg(filePath));
        return;
    }
    const Maybe<QString> root = rootDirectory(type, proxy.get(), normalisedDirectory(filePath));
    // An unanswered question is reported as a lost connection, while an empty root just ends the
    // request quietly.
    if (!root.isValid()) {
        onGatherFailed(tr("Remote connection lost."));
        return;
    }
    if (root.value().isEmpty())
        return;
    // Either can be gone if the caches were cleared while the job ran; there is then nothing left
    // to fill.
    const QSharedPointer<CommitMessageCache> cache = m_commitMessageCaches.value(root.value());
    const ItemModel *model = getItemModel(filePath);
    if (!cache || !model)
        return;
    // Only revisions the cache lacks are asked for: if the model has r1, r2 and r3 and r2 is
    // cached, the job fetches r1 and r3.
    QStringList missing;
    for (const QString &revision : model->getRevisions()) {
        if (!cache->contains(revision))
            missing.append(revision);
    }
    if (missing.isEmpty())
        return;
    // The job holds the cache weakly, so clearCaches can drop it while the job runs. release()
    // passes the proxy on to the job.
    auto *job = new GatherCommitMessagesJob(missing, root.value(), cache.toWeakRef(),
                                            proxy.release());
    connect(job, &GatherJobBase::failure, this, &Manager::onGatherFailed);
    connect(job, &GatherJobBase::timeout, this, &Manager::onGatherTimeout);
    job->run();
}

// Switches the column off, then tells the user, then emits gatherFailed. setChecked does not emit
// triggered, so the stored choice outlasts the failure.
void Manager::reportGatherProblem(const QString &text)
{
    // Unchecking emits enableAnnotation through the action; a derived
    // manager may report while the action is off already.
    if (m_informationAction->isChecked())
        m_informationAction->setChecked(false);
    else
        emit enableAnnotation(false);
    showWarning(m_dialogParent, toolTitle(), text);
    emit gatherFailed(text);
}

void Manager::onGatherFailed(const QString &reason)
{
    // Once a failure has unchecked the action, later ones stop here unless a derived manager still
    // waits for results, so several failing jobs do not each bring up a warning.
    if (!isExpectingResults())
        return;
    // The back end's own reason is shown only when the variable asks for it; otherwise the user
    // sees just the general sentence.
    const bool debug = suiteEnvFlag("DEBUG_VERSION_CONTROL_INFORMATION");
    reportGatherProblem(tr("Version control information gathering failed. %1")
                            .arg(debug ? reason : QString()));
}

void Manager::onGatherTimeout()
{
    if (!isExpectingResults())
        return;
    reportGatherProblem(tr("Version control information gathering timed out."));
}

// This governs the commit action alone; the information action is enabled in onPortalChanged.
void Manager::updateActionsEnabled(bool enabled)
{
    m_commitAction->setEnabled(enabled);
}

} // namespace version_control
