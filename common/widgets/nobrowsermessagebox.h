#pragma once

#include <QMessageBox>

// Shown when a link cannot be opened in a web browser: the address, and a
// button that copies it to the clipboard without closing the box.
class NoBrowserMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit NoBrowserMessageBox(const QString &url, QWidget *parent = nullptr);

    QString url() const { return mUrl; }

private slots:
    void copyToClipboard();

private:
    QString mUrl;
};
