#include "debugger/logbook/boxes/offlineboxes.h"

#include "debugger/logbook/offlinesupport.h"
#include "common/startup/zorvanetool.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// A modal box with the details, or its text on the standard error when the
// run has no user.
void modalMsg(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
              const QString &details)
{
    if (OfflineSupport::isOffline()) {
        QString line = title + QLatin1String(": ") + text;
        if (!details.isEmpty())
            line += QLatin1Char('\n') + details;
        fprintf(stderr, "%s\n", qPrintable(line));
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

} // namespace

void OfflineBoxes::warningMsgNonBlock(QWidget *parent, const QString &title,
                                      const QString &text, const QString &details)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    if (!details.isEmpty())
        box->setDetailedText(details);
    box->show();
}

void OfflineBoxes::warningMsg(QWidget *parent, const QString &title, const QString &text,
                              const QString &details)
{
    modalMsg(QMessageBox::Warning, parent, title, text, details);
}

void OfflineBoxes::infoMsg(QWidget *parent, const QString &title, const QString &text,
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

void OfflineBoxes::answer(QMessageBox *box, int button, int msec)
{
    if (!box || !OfflineSupport::isOffline())
        return;
    QTimer::singleShot(msec, box, [box, button] {
        if (QAbstractButton *pressed
            = box->button(static_cast<QMessageBox::StandardButton>(button)))
            pressed->click();
        else
            box->done(button);
    });
}

void OfflineBoxes::criticalMsg(QWidget *parent, const QString &text)
{
    if (OfflineSupport::isOffline()) {
        fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    auto *box = new QMessageBox(QMessageBox::Critical, tool ? tool->getFriendlyName() : QString(),
                                text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void OfflineBoxes::criticalMsg(QWidget *parent, const QString &title, const QString &text,
                               const QString &details)
{
    modalMsg(QMessageBox::Critical, parent, title, text, details);
}
