#pragma once

#include <QObject>
#include <QPointer>
#include <QTextDocument>

class QPlainTextEdit;

namespace TextEditor {

// Find support of one text widget: steps from the cursor to the next or
// previous match, wrapping around the ends.
class BaseTextFind : public QObject
{
    Q_OBJECT

public:
    explicit BaseTextFind(QPlainTextEdit *editor, QObject *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // Selects the match and returns true; false when there is none.
    bool findStep(const QString &text, QTextDocument::FindFlags flags);

signals:
    void highlightAllRequested(const QString &text, QTextDocument::FindFlags flags);

private:
    QPointer<QPlainTextEdit> m_editor;
};

} // namespace TextEditor
