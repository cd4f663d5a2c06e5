/*
 * Holds two separate process-wide tables, each created empty on first use and changed directly by
 * callers.
 */
#include "common/config/filedialogdirectories.h"

QMap<QString, QString> &FileDialogDirectories::local()
{
    static QMap<QString, QString> sLocal;
    return sLocal;
}

QMap<QString, QString> &FileDialogDirectories::remote()
{
    static QMap<QString, QString> sRemote;
    return sRemote;
}
