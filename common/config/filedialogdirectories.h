#pragma once

#include <QMap>
#include <QString>

// The directory each file dialog last used, by the dialog's key
// (FileDialog::directoryKey): one table for dialogs on this host, one for
// dialogs that browse the remote host. The configuration store keeps them in
// the blocks "local directories" and "remote directories"; the file dialogs
// read and fill them. One pair per process, used on the GUI thread only.
namespace FileDialogDirectories {

QMap<QString, QString> &local();
QMap<QString, QString> &remote();

} // namespace FileDialogDirectories
