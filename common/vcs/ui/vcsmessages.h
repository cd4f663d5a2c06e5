#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace version_control {

// The current tool's name, the title of messages that have none.
QString toolTitle();
// A modal warning box that does not block the caller: it opens over the
// parent and deletes itself when closed. An offline run writes it to
// standard error instead and gets null.
QMessageBox *showWarning(QWidget *parent, const QString &title, const QString &text);
// The same as a critical message.
QMessageBox *showCritical(QWidget *parent, const QString &title, const QString &text);

} // namespace version_control
