#include "debugger/logbook/offlinesupport.h"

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
