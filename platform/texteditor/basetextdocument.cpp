/*
 * Keeps a document's text and re-reads it from its file, reading everything before it announces
 * and makes the change.
 */
#include "basetextdocument.h"

#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QTextStream>

namespace TextEditor {

BaseTextDocument::BaseTextDocument(QObject *parent)
    : QTextDocument(parent)
{
    // QPlainTextEdit requires this type of layout from its document.
    setDocumentLayout(new QPlainTextDocumentLayout(this));
}

bool BaseTextDocument::reload(QString *errorString)
{
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (errorString)
            *errorString = m_fileName.isEmpty() ? tr("The document has no file.")
                                                : file.errorString();
        return false;
    }
    QTextStream stream(&file);
    const QString text = stream.readAll();
    if (stream.status() != QTextStream::Ok) {
        if (errorString)
            *errorString = tr("Cannot read %1.").arg(m_fileName);
        return false;
    }
    emit aboutToReload();
    setPlainText(text);
    // The text and this flag are set before reloaded() goes out, so its listeners see the new,
    // unmodified document.
    setModified(false);
    emit reloaded();
    return true;
}

} // namespace TextEditor
