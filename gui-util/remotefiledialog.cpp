#include "remotefiledialog.h"

#include "remotefilesystemmodel.h"
#include "remoteproxymodel.h"

#include <QAbstractProxyModel>
#include <QComboBox>

#include <mutex>
#include <shared_mutex>

namespace {

// Process-wide values of every dialog, from library load to unload. The
// remote file engine reads the prefix on whatever thread looks at a path (a
// gatherer's); the lock is a standard one, which the thread sanitizer sees.
struct SharedValues
{
    std::shared_mutex lock;
    QString remotePrefix = QStringLiteral("remote:");
    QString remoteHomeDirectory;
    QString defaultWorkingDirectory;
    RemoteFileDialog::Hook hook = nullptr;
};

SharedValues g_shared;
RemoteFileDialog *g_instance = nullptr; // GUI thread only

// Shows the model's root directory in the views again; nothing when they
// show it. The model's own path, not directory(): that is "." for the top
// level.
void showDirectoryAgain(RemoteFileDialog *dialog)
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(dialog->proxyModel());
    const auto *model = proxy ? qobject_cast<const RemoteFileSystemModel *>(proxy->sourceModel()) : nullptr;
    if (model)
        dialog->setDirectory(model->rootPath());
}

} // namespace

RemoteFileDialog::RemoteFileDialog(QWidget *parent, Qt::WindowFlags flags)
    : RemoteFileDialogBase(parent, flags)
{
    init();
    setLocation(RemoteFileSystem);
}

RemoteFileDialog::RemoteFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter, FileSystemLocation location)
    : RemoteFileDialogBase(parent, caption, QString(), filter)
{
    init();
    setLocation(location);
    if (!directory.isEmpty())
        setDirectory(mungePath(directory));
}

RemoteFileDialog::~RemoteFileDialog()
{
    g_instance = nullptr;
    emit aboutToBeDestroyed();
}

void RemoteFileDialog::init()
{
    g_instance = this;
    setProxyModel(new RemoteProxyModel(this));

    m_lookInCombo = findChild<QComboBox *>();
    if (m_lookInCombo) {
        connect(m_lookInCombo, SIGNAL(activated(int)), this, SLOT(delayedCheckDirectory()));
        connect(m_lookInCombo, SIGNAL(editTextChanged(QString)), this, SLOT(delayedCheckDirectory()));
        connect(m_lookInCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(delayedCheckDirectory()));
    }

    if (Hook h = hook())
        h(this);
}

void RemoteFileDialog::setLocation(FileSystemLocation location)
{
    m_location = location;
    if (auto *proxy = dynamic_cast<RemoteProxyModel *>(proxyModel()))
        proxy->setLocation(location);
    // The old filter may have hidden the shown directory from the views
    // (a local one while the proxy started in remote mode): show it again.
    if (location == LocalAndRemoteFileSystems) {
        showDirectoryAgain(this);
        return;
    }

    const QString prefix = remotePrefix();
    const QString workingDir = defaultWorkingDirectory();
    const QString homeDir = remoteHomeDirectory();

    QStringList kept;
    const QStringList oldHistory = history();
    for (const QString &entry : oldHistory) {
        const bool remote = entry.startsWith(prefix);
        if ((location == LocalFileSystem) != remote)
            kept.append(entry);
    }
    setHistory(kept);

    QList<QUrl> places;
    bool workingDirListed = false;
    bool homeDirListed = false;
    const QList<QUrl> oldPlaces = sidebarUrls();
    for (const QUrl &url : oldPlaces) {
        const QString path = url.toLocalFile();
        if (path == workingDir)
            workingDirListed = true;
        if (path == homeDir)
            homeDirListed = true;
        if (location == LocalFileSystem) {
            if (isLocalPath(path))
                places.append(url);
        } else if (!isLocalPath(path)) {
            if (path.startsWith(prefix))
                places.append(url);
            else
                places.append(QUrl::fromLocalFile(prefix + path.mid(path.indexOf(QLatin1Char(':')) + 1)));
        }
    }
    const bool workingDirBelongs = (location == RemoteFileSystem) ? workingDir.startsWith(prefix)
                                                                  : !workingDir.startsWith(prefix);
    if (!workingDir.isEmpty() && workingDirBelongs && !workingDirListed && workingDir != homeDir)
        places.append(QUrl::fromLocalFile(workingDir));
    if (location == RemoteFileSystem && !homeDir.isEmpty() && !homeDirListed)
        places.append(QUrl::fromLocalFile(homeDir));
    setSidebarUrls(places);

    const QString current = directory().path();
    if (location == LocalFileSystem) {
        if (!isLocalPath(current)) {
            if (!workingDir.isEmpty() && !workingDir.startsWith(prefix))
                setDirectory(workingDir);
            else
                setDirectory(QDir::homePath());
        } else {
            showDirectoryAgain(this);
        }
    } else if (isLocalPath(current)) {
        if (!workingDir.isEmpty() && workingDir.startsWith(prefix))
            setDirectory(workingDir);
        else
            setDirectory(prefix);
    } else if (!current.startsWith(prefix)) {
        setDirectory(prefix + current.mid(current.indexOf(QLatin1Char(':')) + 1));
    } else {
        showDirectoryAgain(this);
    }
}

QString RemoteFileDialog::mungePath(const QString &path) const
{
    if (m_location == RemoteFileSystem && !path.isEmpty()) {
        const QString prefix = remotePrefix();
        if (!path.startsWith(prefix))
            return prefix + path;
    }
    return path;
}

QString RemoteFileDialog::unmungePath(const QString &path) const
{
    if (m_location == RemoteFileSystem && !path.isEmpty()) {
        const QString prefix = remotePrefix();
        if (path.startsWith(prefix))
            return path.mid(prefix.length());
        qWarning("Path is not remote: %s", path.toLocal8Bit().constData());
    }
    return path;
}

QStringList RemoteFileDialog::unmungePaths(const QStringList &paths) const
{
    QStringList result;
    result.reserve(paths.count());
    for (const QString &path : paths)
        result.append(unmungePath(path));
    return result;
}

bool RemoteFileDialog::isLocalPath(const QString &path) const
{
    // An absolute path is local even when a colon occurs in it later.
    return path.startsWith(QLatin1Char('/')) || !path.contains(QLatin1Char(':'));
}

bool RemoteFileDialog::isRemotePath(const QString &path) const
{
    return path.startsWith(remotePrefix());
}

QStringList RemoteFileDialog::selectedFiles() const
{
    return unmungePaths(RemoteFileDialogBase::selectedFiles());
}

QString RemoteFileDialog::selectedFile() const
{
    const QStringList files = RemoteFileDialogBase::selectedFiles();
    return files.isEmpty() ? QString() : unmungePath(files.first());
}

void RemoteFileDialog::delayedCheckDirectory()
{
    QMetaObject::invokeMethod(this, "checkDirectory", Qt::QueuedConnection);
}

void RemoteFileDialog::checkDirectory()
{
    if (m_lookInCombo)
        checkDirectory(m_lookInCombo->currentText());
}

void RemoteFileDialog::checkDirectory(const QString &text)
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(proxyModel());
    const auto *model = proxy ? qobject_cast<const RemoteFileSystemModel *>(proxy->sourceModel()) : nullptr;
    if (!model || model->rootPath().isEmpty() || m_location != RemoteFileSystem || text.isEmpty())
        return;
    const QString prefix = remotePrefix();
    const bool prefixed = text.startsWith(prefix);
    const QString rest = prefixed ? text.mid(prefix.length()) : text;
    if (rest.isEmpty() || rest.startsWith(QLatin1Char('/'))) {
        if (!prefixed)
            setDirectory(prefix + text);
        return;
    }
    setDirectory(defaultWorkingDirectory() + QLatin1Char('/') + rest);
}

QString RemoteFileDialog::tildeExpansion(const QString &text, bool *expanded)
{
    if (m_location != RemoteFileSystem)
        return RemoteFileDialogBase::tildeExpansion(text, expanded);
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        if (expanded)
            *expanded = true;
        return remoteHomeDirectory() + text.mid(1);
    }
    if (expanded)
        *expanded = false;
    return text;
}

QString RemoteFileDialog::getEnvironmentVariable(const QString &text)
{
    if (m_location == RemoteFileSystem)
        return text;
    return RemoteFileDialogBase::getEnvironmentVariable(text);
}

QStringList RemoteFileDialog::typedFiles() const
{
    QStringList files = RemoteFileDialogBase::typedFiles();
    if (m_location != RemoteFileSystem)
        return files;
    const QString prefix = remotePrefix();
    for (QString &file : files) {
        if (file.startsWith(QLatin1Char('/')) || file.startsWith(QLatin1Char('\\')))
            file.prepend(prefix);
    }
    return files;
}

namespace {

// Runs a dialog of the static helpers modally; the caller paths of the
// selection when accepted, nothing when rejected (the selected filter is
// then left as it was).
QStringList runModal(RemoteFileDialog &dialog, QFileDialog::FileMode mode, QFileDialog::Options options,
                     QFileDialog::AcceptMode acceptMode, QString *selectedFilter)
{
    dialog.setFileMode(mode);
    dialog.setOptions(options);
    if (acceptMode == QFileDialog::AcceptSave)
        dialog.setAcceptMode(acceptMode);
    if (selectedFilter)
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

// The shared values are written and read under the one lock.
void writeShared(QString SharedValues::*member, const QString &value)
{
    const std::lock_guard<std::shared_mutex> locker(g_shared.lock);
    g_shared.*member = value;
}

QString readShared(QString SharedValues::*member)
{
    const std::shared_lock<std::shared_mutex> locker(g_shared.lock);
    return g_shared.*member;
}

} // namespace

QString RemoteFileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter,
                                          QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, filter, location);
    return runModal(dialog, QFileDialog::ExistingFile, options, QFileDialog::AcceptOpen, selectedFilter)
        .value(0);
}

QStringList RemoteFileDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                               const QString &filter, QString *selectedFilter,
                                               QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, filter, location);
    return runModal(dialog, QFileDialog::ExistingFiles, options, QFileDialog::AcceptOpen, selectedFilter);
}

QString RemoteFileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter,
                                          QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, filter, location);
    return runModal(dialog, QFileDialog::AnyFile, options, QFileDialog::AcceptSave, selectedFilter).value(0);
}

QString RemoteFileDialog::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                               QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, QString(), location);
    return runModal(dialog, QFileDialog::Directory, options, QFileDialog::AcceptOpen, nullptr).value(0);
}

void RemoteFileDialog::setRemotePrefix(const QString &prefix)
{
    writeShared(&SharedValues::remotePrefix, prefix);
}

QString RemoteFileDialog::remotePrefix()
{
    return readShared(&SharedValues::remotePrefix);
}

void RemoteFileDialog::setRemoteHomeDirectory(const QString &directory)
{
    writeShared(&SharedValues::remoteHomeDirectory, directory);
}

QString RemoteFileDialog::remoteHomeDirectory()
{
    return readShared(&SharedValues::remoteHomeDirectory);
}

void RemoteFileDialog::setDefaultWorkingDirectory(const QString &directory)
{
    writeShared(&SharedValues::defaultWorkingDirectory, directory);
}

QString RemoteFileDialog::defaultWorkingDirectory()
{
    return readShared(&SharedValues::defaultWorkingDirectory);
}

void RemoteFileDialog::setHook(Hook hook)
{
    const std::lock_guard<std::shared_mutex> locker(g_shared.lock);
    g_shared.hook = hook;
}

RemoteFileDialog::Hook RemoteFileDialog::hook()
{
    const std::shared_lock<std::shared_mutex> locker(g_shared.lock);
    return g_shared.hook;
}

RemoteFileDialog *RemoteFileDialog::instance()
{
    return g_instance;
}
