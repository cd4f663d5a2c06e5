#pragma once

#include <QTextDocument>

namespace TextEditor {

// The editor's document: its text and the name it was opened under.
class BaseTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit BaseTextDocument(QObject *parent = nullptr);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // Reads the text again from the local file of that name. On failure the
    // text stays as it is, false is returned and the reason given.
    bool reload(QString *errorString = nullptr);

signals:
    // Before and after the text is replaced by a reload.
    void aboutToReload();
    void reloaded();

private:
    QString m_fileName;
};

} // namespace TextEditor
