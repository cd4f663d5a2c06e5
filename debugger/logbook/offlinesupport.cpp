#include "debugger/logbook/offlinesupport.h"

#include "common/startup/argparser.h"
#include "common/utils/filename.h"

#include <QAbstractButton>
#include <QMessageBox>

void OfflineSupport::warningMsgNonBlock(QWidget *parent, const QString &title,
                                        const QString &text, const QString &details)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    if (!details.isEmpty())
        box->setDetailedText(details);
    box->show();
}

void OfflineSupport::infoMsg(QWidget *parent, const QString &title, const QString &text,
                             const QString &details, Qt::TextFormat format)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setTextFormat(format);
    if (!details.isEmpty())
        box->setDetailedText(details);
    box->show();
}

bool OfflineSupport::isOffline()
{
    return ArgParser::commandLine && !ArgParser::commandLine->isInteractive();
}

bool OfflineSupport::isAutoSessionControlEnabled(const QString &action)
{
    if (!isOffline())
        return false;
    // Read afresh: tests and wrapper scripts change it between runs.
    const QByteArray name = QByteArray(FileName::suiteEnvVarPrefix) + "OFFLINE_DISABLE_AUTO"
        + action.toLatin1();
    return qgetenv(name.constData()).isEmpty();
}

void OfflineSupport::answer(QMessageBox *box, int button, int msec)
{
    if (!box || !isOffline())
        return;
    QTimer::singleShot(msec, box, [box, button] {
        if (QAbstractButton *pressed
            = box->button(static_cast<QMessageBox::StandardButton>(button)))
            pressed->click();
        else
            box->done(button);
    });
}
