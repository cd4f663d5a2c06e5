/*
 * Runs the program's file dialogs, local or remote, and remembers for each kind of request the
 * directory used last. The public getters only settle whether a request is remote, from two
 * process-wide switches, and pass it to one of the ask workers. A worker finds the start
 * directory, shows Qt's dialog or the remote one, and records where the user ended up, in separate
 * tables for local and remote. The helper classes at the end tie the default suffix and the
 * executables-only view to the filter selected in the dialog.
 */
#include "common/widgets/filedialog.h"
#include "common/widgets/filedialog_p.h"

#include "common/config/filedialogdirectories.h"
#include "gui-util/remotefiledialog.h"
#include "gui-util/remotefilesystemmodel.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QRegularExpression>

#include <memory>

namespace {
// The tables and switches are one per process: every dialog of the program
// shares them, and they live only on the GUI thread.
struct FileDialogState
{
    // The directory tables are the configuration store's, which keeps them.
    QMap<QString, QString> &localDirectories = FileDialogDirectories::local();
    QMap<QString, QString> &remoteDirectories = FileDialogDirectories::remote();
    // Everything is local until setAllFilesLocal(false) is called.
    bool allFilesLocal = true;
    // Only read while all files are remote, and the remote connection sets it
    // whenever it makes them so.
    bool sourcesLocal = false;
};

FileDialogState &state()
{
    // Built on the first call, so the references to the configuration store's tables are bound
    // then and not during static initialisation.
    static FileDialogState s;
    return s;
}

// followFilter looks for the word "executable" in the selected entry, so the wording matters: the
// first entry turns executables-only on, the second turns it off. The patterns are both a plain
// star and do no filtering themselves.
const QString executableFilters = QStringLiteral("Executable Files (*);; All Files (*)");

// Executables-only filtering follows the selected filter when the proxy's
// dialog offers a choice; with a single filter nothing changes (false).
template<typename Dialog>
bool followFilter(const QObject *proxyParent, const QString &filter, bool *executablesOnly)
{
    // The dialog is found as the proxy's parent, so a proxy created with another parent would
    // ignore the filter. True tells the caller that the flag was set and its rows need filtering
    // again.
    const auto *dialog = qobject_cast<const Dialog *>(proxyParent);
    if (!dialog || dialog->nameFilters().size() < 2)
        return false;
    *executablesOnly = filter.contains(QLatin1String("executable"), Qt::CaseInsensitive);
    return true;
}

bool isExecutableOrDirectory(const QFileInfo &info)
{
    // Directories pass as well; without them the user could not move into a folder while only
    // executables are shown.
    return info.isDir() || info.isExecutable();
}
} // namespace

QString FileDialog::directoryKey(const QString &caption)
{
    // "Open Project File" and "Save Project File" both become "project file", so opening and
    // saving share one directory. The keys index the stored tables: a change to this rule, or to a
    // caption, loses the directories remembered under the old key.
    QString key = caption;
    for (const QLatin1String verb :
         {QLatin1String("Choose "), QLatin1String("Save "), QLatin1String("Open ")}) {
        if (key.startsWith(verb))
            key.remove(0, verb.size());
    }
    return key.toLower();
}

QString FileDialog::suffixFromFilter(const QString &filter)
{
    // Several types give no single suffix. The null result is what askSaveFileName tests to tell
    // "no fixed suffix" from a real one.
    if (filter.contains(QLatin1String(";;")))
        return QString();
    const int open = filter.indexOf(QLatin1String(" ("));
    if (open < 0)
        return QString();
    const int from = open + 2;
    // Drops the closing bracket: "Text Files (*.txt *.log)" has 24 characters and its patterns
    // start at 12, so 24 - 1 - 12 = 11 characters remain, "*.txt *.log".
    const QString patterns = filter.mid(from, qMax(0, filter.size() - 1 - from));
    static const QRegularExpression separator(QStringLiteral("[; ]"));
    const QString first = patterns.section(separator, 0, 0);
    // Only the first pattern counts. "*.txt" splits into an empty part and "txt", which is
    // returned; a plain "*" stays in one part and gives null.
    const QStringList parts = first.split(QLatin1String("*."));
    if (parts.size() < 2)
        return QString();
    return parts.at(1);
}

QMap<QString, QString> &FileDialog::localDirectories()
{
    return state().localDirectories;
}

QMap<QString, QString> &FileDialog::remoteDirectories()
{
    return state().remoteDirectories;
}

void FileDialog::setAllFilesLocal(bool local)
{
    state().allFilesLocal = local;
}

bool FileDialog::allFilesLocal()
{
    return state().allFilesLocal;
}

void FileDialog::setSourcesLocal(bool local)
{
    state().sourcesLocal = local;
}

bool FileDialog::sourcesLocal()
{
    return state().sourcesLocal;
}

bool FileDialog::remoteRequest()
{
    return !state().allFilesLocal;
}

bool FileDialog::remoteSourceRequest()
{
    // Source files are remote only when both switches are off, so they can stay local while other
    // files are remote.
    return !state().allFilesLocal && !state().sourcesLocal;
}

QString FileDialog::lastDirectory(const QString &key, bool remote)
{
    const QMap<QString, QString> &table
        = remote ? state().remoteDirectories : state().localDirectories;
    // value() gives an empty string for an unknown key without inserting it, so a mere lookup
    // leaves the configuration's table as it was.
    return table.value(key);
}

QString FileDialog::startDirectory(const QString &caption, const QString &directory, bool remote)
{
    // A directory given by the caller wins over the remembered one. The result is empty when there
    // is neither, which leaves the choice to the dialog.
    if (!directory.isEmpty())
        return directory;
    return lastDirectory(directoryKey(caption), remote);
}

void FileDialog::rememberFileDirectory(const QString &caption, const QString &file, bool remote)
{
    // A cancelled dialog arrives here as an empty name and leaves the remembered directory alone.
    if (file.isEmpty())
        return;
    // A name typed into a folder that is not there (a save that then fails)
    // must not become the next start: the dialog would take the missing
    // folder's name for the file name. The nearest folder above it that
    // exists is where the user was.
    const QString prefix = remote ? RemoteFileDialog::remotePrefix() : QString();
    QString directory = PathString(file).path();
    // For "/data/runs/new/out.txt" with no folder "new", the walk goes from "/data/runs/new" to
    // "/data/runs" and stops there. The prefix is added only for the test, so that remote folders
    // are looked up remotely; the table keeps the path without it.
    while (!directory.isEmpty() && !QFileInfo(prefix + directory).isDir()) {
        // A path that is its own parent is the top; clearing it ends the loop, and nothing is
        // remembered.
        const QString above = PathString(directory).path();
        directory = above == directory ? QString() : above;
    }
    if (directory.isEmpty())
        return;
    QMap<QString, QString> &table = remote ? state().remoteDirectories : state().localDirectories;
    table.insert(directoryKey(caption), directory);
}

// --- entry points ---------------------------------------------------------

QString FileDialog::getLocalSaveFileName(QWidget *parent, const QString &caption,
                                         const QString &directory, const QString &filter,
                                         QString *selectedFilter, QFileDialog::Options options)
{
    // The fixed false keeps the request local whatever the switches say; the other getters named
    // Local do the same.
    return askSaveFileName(parent, caption, directory, filter, selectedFilter, options, false);
}

QString FileDialog::getRemoteSaveFileName(QWidget *parent, const QString &caption,
                                          const QString &directory, const QString &filter,
                                          QString *selectedFilter, QFileDialog::Options options)
{
    return askSaveFileName(parent, caption, directory, filter, selectedFilter, options,
                           remoteRequest());
}

QString FileDialog::getSourceCodeSaveFileName(QWidget *parent, const QString &caption,
                                              const QString &directory, const QString &filter,
                                              QString *selectedFilter, QFileDialog::Options options)
{
    return askSaveFileName(parent, caption, directory, filter, selectedFilter, options,
                           remoteSourceRequest());
}

QString FileDialog::getLocalOpenFileName(QWidget *parent, const QString &caption,
                                         const QString &directory, const QString &filter,
                                         QString *selectedFilter, QFileDialog::Options options)
{
    return askOpenFileName(parent, caption, directory, filter, selectedFilter, options, false);
}

QString FileDialog::getRemoteOpenFileName(QWidget *parent, const QString &caption,
                                          const QString &directory, const QString &filter,
                                          QString *selectedFilter, QFileDialog::Options options)
{
    return askOpenFileName(parent, caption, directory, filter, selectedFilter, options,
                           remoteRequest());
}

QString FileDialog::getSourceCodeFileName(QWidget *parent, const QString &caption,
                                          const QString &directory, const QString &filter,
                                          QString *selectedFilter, QFileDialog::Options options)
{
    return askOpenFileName(parent, caption, directory, filter, selectedFilter, options,
                           remoteSourceRequest());
}

QStringList FileDialog::getLocalOpenFileNames(QWidget *parent, const QString &caption,
                                              const QString &directory, const QString &filter,
                                              QString *selectedFilter, QFileDialog::Options options)
{
    return askOpenFileNames(parent, caption, directory, filter, selectedFilter, options, false);
}

QStringList FileDialog::getRemoteOpenFileNames(QWidget *parent, const QString &caption,
                                               const QString &directory, const QString &filter,
                                               QString *selectedFilter,
                                               QFileDialog::Options options)
{
    return askOpenFileNames(parent, caption, directory, filter, selectedFilter, options,
                            remoteRequest());
}

QStringList FileDialog::getSourceCodeFileNames(QWidget *parent, const QString &caption,
                                               const QString &directory, const QString &filter,
                                               QString *selectedFilter,
                                               QFileDialog::Options options)
{
    return askOpenFileNames(parent, caption, directory, filter, selectedFilter, options,
                            remoteSourceRequest());
}

QString FileDialog::getLocalExistingDirectory(QWidget *parent, const QString &caption,
                                              const QString &directory,
                                              QFileDialog::Options options)
{
    return askExistingDirectory(parent, caption, directory, options, false);
}

QString FileDialog::getRemoteExistingDirectory(QWidget *parent, const QString &caption,
                                               const QString &directory,
                                               QFileDialog::Options options)
{
    return askExistingDirectory(parent, caption, directory, options, remoteRequest());
}

QString FileDialog::getSourceCodeExistingDirectory(QWidget *parent, const QString &caption,
                                                   const QString &directory,
                                                   QFileDialog::Options options)
{
    return askExistingDirectory(parent, caption, directory, options, remoteSourceRequest());
}

QString FileDialog::getLocalExecutableFileName(QWidget *parent, const QString &caption,
                                               const QString &directory,
                                               QFileDialog::Options options)
{
    return askExecutableFileName(parent, caption, directory, options, false);
}

QString FileDialog::getRemoteExecutableFileName(QWidget *parent, const QString &caption,
                                                const QString &directory,
                                                QFileDialog::Options options)
{
    // Past this test remoteRequest() would be true, hence the fixed true in the call below.
    if (state().allFilesLocal)
        return getLocalExecutableFileName(parent, caption, directory, options);
    return askExecutableFileName(parent, caption, directory, options, true);
}

// --- workers ----------------------------------------------------------------

QString FileDialog::askSaveFileName(QWidget *parent, const QString &caption,
                                    const QString &directory, const QString &filter,
                                    QString *selectedFilter, QFileDialog::Options options,
                                    bool remote)
{
    const QString start = startDirectory(caption, directory, remote);
    // Null when the filter offers several types or no usable pattern; both branches below then
    // derive the suffix from the filter selected in the dialog.
    const QString suffix = suffixFromFilter(filter);
    QString result;
    if (remote) {
        RemoteFileDialog dialog(parent, caption, start, filter, RemoteFileDialog::RemoteFileSystem);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The preselection comes before the filter monitor is made, because the monitor's
        // constructor reads the selected filter for the first default suffix.
        if (selectedFilter)
            dialog.selectNameFilter(*selectedFilter);
        dialog.setOptions(options);
        dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
        // A single type fixes the suffix for good. With several, the monitor follows the
        // selection; it is a child of the dialog and goes away with it.
        if (!suffix.isNull())
            dialog.setDefaultSuffix(suffix);
        else if (!filter.isEmpty())
            new RemoteFileDialogFilterMonitor(&dialog);
        // On cancel the result stays null and the caller's selected filter is not touched.
        if (dialog.exec() == QDialog::Accepted) {
            if (selectedFilter)
                *selectedFilter = dialog.selectedNameFilter();
            const QStringList files = dialog.selectedFiles();
            if (!files.isEmpty())
                result = files.first();
        }
    } else {
        // Qt's dialog must not ask: the name it would ask about is not yet
        // the one saved to, before the suffix is added.
        options |= QFileDialog::DontConfirmOverwrite;
        // The caller may pass no selectedFilter, but the suffix logic below needs the choice, so
        // it is kept in a local string. It also carries the choice over to the next round of the
        // loop.
        QString chosenFilter = selectedFilter ? *selectedFilter : QString();
        // Each round asks for a name; answering No to the overwrite question shows the dialog
        // again, and a cancel ends the loop with a null result.
        for (;;) {
            QString name = QFileDialog::getSaveFileName(parent, caption, start, filter,
                                                        &chosenFilter, options);
            if (selectedFilter)
                *selectedFilter = chosenFilter;
            if (name.isNull())
                break;
            if (!suffix.isNull()) {
                // Only the part after the last dot is compared, and case matters: with the suffix
                // "csv", "report" becomes "report.csv" and "report.txt" becomes "report.txt.csv".
                if (QFileInfo(name).suffix() != suffix)
                    name += QLatin1Char('.') + suffix;
            } else {
                // Of several types the chosen one completes a name typed
                // without any suffix, as the remote dialog's default suffix
                // does; a suffix typed is the user's own.
                const QString typeSuffix = suffixFromFilter(chosenFilter);
                if (!typeSuffix.isEmpty() && !QFileInfo(name).fileName().contains(QLatin1Char('.')))
                    name += QLatin1Char('.') + typeSuffix;
            }
            // The test runs on the completed name: typing "report" has to ask about an existing
            // "report.csv", not about "report".
            if (!QFileInfo::exists(name)) {
                result = name;
                break;
            }
            // The context and wording are those of Qt's own dialog, so that an installed Qt
            // translation covers this question too.
            const QString question
                = QCoreApplication::translate("QFileDialog",
                                              "%1 already exists.\nDo you want to replace it?")
                      .arg(QFileInfo(name).fileName());
            if (QMessageBox::warning(parent, caption, question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No)
                == QMessageBox::Yes) {
                result = name;
                break;
            }
        }
    }
    rememberFileDirectory(caption, result, remote);
    return result;
}

QString FileDialog::askOpenFileName(QWidget *parent, const QString &caption,
                                    const QString &directory, const QString &filter,
                                    QString *selectedFilter, QFileDialog::Options options,
                                    bool remote)
{
    const QString start = startDirectory(caption, directory, remote);
    // Callers have always passed filters that this leading star completes
    // ("*" for none); the multi-file and save requests take them unchanged.
    const QString shownFilter = QLatin1Char('*') + filter;
    // Both dialogs return an empty name on cancel, which rememberFileDirectory then ignores.
    const QString result = remote
        ? RemoteFileDialog::getOpenFileName(parent, caption, start, shownFilter, selectedFilter,
                                            options, RemoteFileDialog::RemoteFileSystem)
        : QFileDialog::getOpenFileName(parent, caption, start, shownFilter, selectedFilter,
                                       options);
    rememberFileDirectory(caption, result, remote);
    return result;
}

QStringList FileDialog::askOpenFileNames(QWidget *parent, const QString &caption,
                                         const QString &directory, const QString &filter,
                                         QString *selectedFilter, QFileDialog::Options options,
                                         bool remote)
{
    const QString start = startDirectory(caption, directory, remote);
    const QStringList result = remote
        ? RemoteFileDialog::getOpenFileNames(parent, caption, start, filter, selectedFilter,
                                             options, RemoteFileDialog::RemoteFileSystem)
        : QFileDialog::getOpenFileNames(parent, caption, start, filter, selectedFilter, options);
    // The files of one selection come from the same folder, so the first stands for all of them.
    if (!result.isEmpty())
        rememberFileDirectory(caption, result.first(), remote);
    return result;
}

QString FileDialog::askExistingDirectory(QWidget *parent, const QString &caption,
                                         const QString &directory, QFileDialog::Options options,
                                         bool remote)
{
    const QString start = startDirectory(caption, directory, remote);
    const QString result = remote
        ? RemoteFileDialog::getExistingDirectory(parent, caption, start, options,
                                                 RemoteFileDialog::RemoteFileSystem)
        : QFileDialog::getExistingDirectory(parent, caption, start, options);
    if (!result.isEmpty()) {
        QMap<QString, QString> &table
            = remote ? state().remoteDirectories : state().localDirectories;
        // Stores the chosen directory itself. rememberFileDirectory would take it for a file and
        // keep its parent: for "/data/runs" the next dialog would start in "/data".
        table.insert(directoryKey(caption), result);
    }
    return result;
}

QString FileDialog::askExecutableFileName(QWidget *parent, const QString &caption,
                                          const QString &directory, QFileDialog::Options options,
                                          bool remote)
{
    const QString start = startDirectory(caption, directory, remote);
    // The dialogs do not own their icon provider; it outlives them here.
    ExecutableFileIconProvider icons;
    QString result;
    if (remote) {
        RemoteFileDialog dialog(parent, caption, start, executableFilters,
                                RemoteFileDialog::RemoteFileSystem);
        // The remote dialog is set up step by step instead of through a static call, since the
        // icon provider and the proxy model have to be in place before exec().
        dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOptions(options);
        dialog.setIconProvider(&icons);
        // The dialog as parent serves two ends: it deletes the proxy, and followFilter reaches the
        // list of name filters through it.
        auto *proxy = new RemoteExecutableFileProxyModel(&dialog);
        dialog.setProxyModel(proxy);
        // Without this connection the proxy would keep its first filter setting whatever the user
        // selects.
        QObject::connect(&dialog, &RemoteFileDialogBase::filterSelected, proxy,
                         &RemoteExecutableFileProxyModel::filterSelected);
        if (dialog.exec() == QDialog::Accepted)
            result = dialog.selectedFile();
    } else {
        QFileDialog dialog(parent, caption, start, executableFilters);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOptions(options);
        dialog.setIconProvider(&icons);
        auto *proxy = new LocalExecutableFileProxyModel(&dialog);
        dialog.setProxyModel(proxy);
        QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                         &LocalExecutableFileProxyModel::filterSelected);
        // value(0) yields an empty string should the list of files be empty, where first() would
        // not be allowed.
        if (dialog.exec() == QDialog::Accepted)
            result = dialog.selectedFiles().value(0);
    }
    rememberFileDirectory(caption, result, remote);
    return result;
}

// --- helpers of the dialogs -------------------------------------------------

FileDialog::FileDialogFilterMonitor::FileDialogFilterMonitor(QFileDialog *dialog)
    : QObject(dialog)
{
    connect(dialog, &QFileDialog::filterSelected, this, &FileDialogFilterMonitor::filterUpdated);
    // The signal reports only later selections, so the filter already selected is applied here;
    // otherwise a save without a change of filter would get no suffix.
    filterUpdated(dialog->selectedNameFilter());
}

void FileDialog::FileDialogFilterMonitor::filterUpdated(const QString &filter)
{
    // A filter without a usable suffix, such as "All Files (*)", passes a null string and so
    // clears the suffix set by the filter before it.
    if (auto *dialog = qobject_cast<QFileDialog *>(parent()))
        dialog->setDefaultSuffix(suffixFromFilter(filter));
}

FileDialog::RemoteFileDialogFilterMonitor::RemoteFileDialogFilterMonitor(RemoteFileDialog *dialog)
    : QObject(dialog)
{
    connect(dialog, &RemoteFileDialogBase::filterSelected, this,
            &RemoteFileDialogFilterMonitor::filterUpdated);
    // Applies the filter that askSaveFileName has preselected, before the user makes a choice of
    // their own.
    filterUpdated(dialog->selectedNameFilter());
}

void FileDialog::RemoteFileDialogFilterMonitor::filterUpdated(const QString &filter)
{
    if (auto *dialog = qobject_cast<RemoteFileDialogBase *>(parent()))
        dialog->setDefaultSuffix(suffixFromFilter(filter));
}

FileDialog::LocalExecutableFileProxyModel::LocalExecutableFileProxyModel(QFileDialog *dialog)
    : QSortFilterProxyModel(dialog)
{
    // Names are compared by the base class in lessThan, which uses this setting: "alpha" sorts
    // before "Beta".
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void FileDialog::LocalExecutableFileProxyModel::filterSelected(const QString &filter)
{
    // The rows were accepted under the old flag, so they are filtered again once it has been set
    // anew.
    if (followFilter<QFileDialog>(parent(), filter, &mExecutablesOnly))
        invalidateFilter();
}

bool FileDialog::LocalExecutableFileProxyModel::filterAcceptsRow(
    int sourceRow, const QModelIndex &sourceParent) const
{
    // The base class's own filter applies first; the executable test can only narrow its result.
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    if (!mExecutablesOnly)
        return true;
    const auto *model = qobject_cast<const QFileSystemModel *>(sourceModel());
    // With another source model there is no file to ask about, so the row stays visible.
    if (!model)
        return true;
    return isExecutableOrDirectory(model->fileInfo(model->index(sourceRow, 0, sourceParent)));
}

bool FileDialog::LocalExecutableFileProxyModel::lessThan(const QModelIndex &left,
                                                         const QModelIndex &right) const
{
    const auto *model = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (model) {
        // Date and size are compared by value. The base class would compare the displayed text,
        // where "10" sorts before "9"; it still handles the name and type columns.
        switch (left.column()) {
        case 3:
            return model->lastModified(left) < model->lastModified(right);
        case 1:
            if (model->isDir(left) && !model->isDir(right))
                return true;
            return qint64(model->size(left)) < qint64(model->size(right));
        default:
            break;
        }
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

FileDialog::RemoteExecutableFileProxyModel::RemoteExecutableFileProxyModel(RemoteFileDialog *dialog)
    : RemoteProxyModel(dialog)
{
}

void FileDialog::RemoteExecutableFileProxyModel::filterSelected(const QString &filter)
{
    // Same rule as in the local proxy, but the parent is looked up as the remote dialog's base
    // class, which also emits the signal connected to this slot.
    if (followFilter<RemoteFileDialogBase>(parent(), filter, &mExecutablesOnly))
        invalidateFilter();
}

bool FileDialog::RemoteExecutableFileProxyModel::filterAcceptsRow(
    int sourceRow, const QModelIndex &sourceParent) const
{
    // What the remote proxy already rejects stays hidden, and its cheaper answer spares a file
    // query for that row.
    if (!RemoteProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    if (!mExecutablesOnly)
        return true;
    const auto *model = qobject_cast<const RemoteFileSystemModel *>(sourceModel());
    if (!model)
        return true;
    // The path carries the remote prefix, so the remote file engine answers.
    return isExecutableOrDirectory(
        QFileInfo(model->filePath(model->index(sourceRow, 0, sourceParent))));
}

FileDialog::ExecutableFileIconProvider::ExecutableFileIconProvider()
{
    // The images live in this static library; the linker keeps them only
    // when something refers to them.
    Q_INIT_RESOURCE(widgets);
    QIcon fallback;
    // Both places of %1 take the same number, so 16 gives ":/fileDialog/16x16/exec.png".
    for (const int size : {16, 22, 32, 48, 64})
        fallback.addFile(QStringLiteral(":/fileDialog/%1x%1/exec.png").arg(size),
                         QSize(size, size));
    // The desktop theme's icon is preferred; the bundled images serve only where the theme has
    // none by that name.
    mExecutableIcon = QIcon::fromTheme(QStringLiteral("application-x-executable"), fallback);
}

QIcon FileDialog::ExecutableFileIconProvider::icon(const QFileInfo &info) const
{
    // Directories are excluded because on Unix they usually carry the execute permission, which
    // there means they may be entered. Without a usable icon the standard one is shown.
    if (!mExecutableIcon.isNull() && info.isExecutable() && !info.isDir())
        return mExecutableIcon;
    return QFileIconProvider::icon(info);
}
