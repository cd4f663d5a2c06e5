#pragma once

#include "common/errors/exceptionhandler.h"

#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

class ParallelMessageBox;
class QWidget;

// Shows translated reports in message boxes, one box per distinct message,
// so one failure of hundreds of processes gives one box that lists them.
// After a critical report of a session that broke it asks for the session
// to be ended and cleared two seconds later.
class GuiExceptionHandler : public ExceptionHandler
{
    Q_OBJECT

public:
    GuiExceptionHandler(bool interactive, QWidget *parent);
    ~GuiExceptionHandler() override;

    // True while a report is being handled (nested calls included).
    static bool isActive() { return activeCount > 0; }
    // A report came through since the last clear().
    static bool exceptionReceived() { return sExceptionReceived; }

    // The key under which repeats of a message share one box: its first
    // line without quoted names.
    static QString messageKey(const QString &message);
    static QMessageBox::Icon iconFromSeverity(ExceptionSeverity severity);

    // The box filed under a key, or null.
    ParallelMessageBox *dialog(const QString &key) const;
    // The keys of the boxes filed, in key order.
    QStringList dialogKeys() const { return m_dialogs.keys(); }
    bool isRestartPending() const { return m_restartPending; }
    // The two-second restart timer is running.
    bool isRestartScheduled() const { return m_restartTimer.isActive(); }

signals:
    void restartSession();
    void active(bool isActive);

public slots:
    void handleException(Exception *e) override;
    void clear();
    void removeDialog(const QString &key);
    void delayedRestartSession();
    void restartSessionNow();

protected:
    void showMessage(const Exception &e, const ExceptionUiInfo &info) override;
    void showHtmlMessage(const Exception &e, const ExceptionUiInfo &info) override;

private:
    // The format is the box's for the record's htmlMessage.
    void show(const Exception &e, const ExceptionUiInfo &info, Qt::TextFormat format);
    QWidget *boxParent(bool startupFinished) const;
    void fillBox(ParallelMessageBox *box, const ExceptionUiInfo &info, Qt::TextFormat format);

    static int activeCount;
    static bool sExceptionReceived;

    QPointer<QWidget> m_parentWidget;
    QMap<QString, QPointer<ParallelMessageBox>> m_dialogs;
    bool m_restartPending = false;
    QTimer m_restartTimer;
};
