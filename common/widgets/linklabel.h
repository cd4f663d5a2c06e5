#pragma once

#include <QLabel>

// A label whose links open in the web browser; when no browser can be
// started, a box shows the address so the user can copy it.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void linkActivatedSlot(QString link);
};
