#pragma once

// Shared by the tests of the version-control windows: the message boxes
// that are open, read and closed.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace vcstest {

inline QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (box->isVisible())
                boxes.append(box);
        }
    }
    return boxes;
}

// What a label shows of a text in that format, as the user reads it: rich
// text is rendered (line breaks as "\n"), plain text is itself.
inline QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// "title|shown text" of every open box; closes them.
inline QStringList takeShownBoxes()
{
    QStringList texts;
    for (QMessageBox *box : openBoxes()) {
        texts.append(box->windowTitle() + QLatin1Char('|')
                     + shownText(box->text(), box->textFormat()));
        box->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

// "title|text" of every open box; closes them.
inline QStringList takeBoxes()
{
    QStringList texts;
    for (QMessageBox *box : openBoxes()) {
        texts.append(box->windowTitle() + QLatin1Char('|') + box->text());
        box->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

} // namespace vcstest
