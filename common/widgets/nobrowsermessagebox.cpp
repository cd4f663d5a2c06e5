/*
 * Builds an information box that shows an address as a link and has an extra button that copies
 * the address while the box stays open.
 */
#include "common/widgets/nobrowsermessagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

NoBrowserMessageBox::NoBrowserMessageBox(const QString &url, QWidget *parent)
    : QMessageBox(QMessageBox::Information, tr("Open URL"),
                  tr("No web browser found. Visit the following URL in a web browser:")
                      + QStringLiteral("<br><a href=\"%1\">%1</a>").arg(url),
                  QMessageBox::Ok, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , mUrl(url)
{
    // The text contains an anchor tag, so the format is fixed rather than left to Qt's detection.
    setTextFormat(Qt::RichText);
    QPushButton *copy = addButton(tr("Copy to Clipboard"), QMessageBox::ApplyRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    // The box would close on any of its buttons; this one must not close it.
    copy->disconnect();
    // Must follow the disconnect above, which would remove this connection as well.
    connect(copy, &QPushButton::clicked, this, &NoBrowserMessageBox::copyToClipboard);
}

void NoBrowserMessageBox::copyToClipboard()
{
    QApplication::clipboard()->setText(mUrl, QClipboard::Clipboard);
}
