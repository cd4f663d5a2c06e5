#pragma once

#include <QMap>
#include <QString>

// The program's file dialogs. What every dialog shares lives here: the last
// directory each kind of dialog used, for local and for remote paths, and
// whether dialogs may browse the remote host at all. The configuration store
// fills the directory tables from its files and writes them back.
class FileDialog
{
public:
    // The key of a dialog in the directory tables: its caption without a
    // leading "Choose ", "Save " or "Open ", in lower case.
    static QString directoryKey(const QString &caption);

    // Dialog key to the last directory a local or a remote dialog used.
    static QMap<QString, QString> &localDirectories();
    static QMap<QString, QString> &remoteDirectories();

    // True: every dialog is local. False: dialogs may browse the remote host.
    static void setAllFilesLocal(bool local);
    static bool allFilesLocal();
    // The same for the dialogs that choose source files.
    static void setSourcesLocal(bool local);
    static bool sourcesLocal();
};
