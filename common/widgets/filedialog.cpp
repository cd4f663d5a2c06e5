#include "common/widgets/filedialog.h"

#include <QStringList>

namespace {
// The tables and switches are one per process: every dialog of the program
// shares them, and they live only on the GUI thread.
struct FileDialogState
{
    QMap<QString, QString> localDirectories;
    QMap<QString, QString> remoteDirectories;
    bool allFilesLocal = true;
    bool sourcesLocal = true;
};

FileDialogState &state()
{
    static FileDialogState s;
    return s;
}
} // namespace

QString FileDialog::directoryKey(const QString &caption)
{
    static const QStringList verbs
        = {QStringLiteral("Choose "), QStringLiteral("Save "), QStringLiteral("Open ")};
    QString key = caption;
    for (const QString &verb : verbs) {
        if (key.startsWith(verb)) {
            key.remove(0, verb.size());
            break;
        }
    }
    return key.toLower();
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
