#pragma once

#include "kivutilgui_global.h"

#include <QCommandLinkButton>

// A command-link button wide enough for its whole description on one line.
class KIVUTILGUI_EXPORT WiderCommandLinkButton : public QCommandLinkButton
{
    Q_OBJECT

public:
    explicit WiderCommandLinkButton(QWidget *parent = nullptr);
    WiderCommandLinkButton(const QString &text, QWidget *parent = nullptr);
    WiderCommandLinkButton(const QString &text, const QString &description, QWidget *parent = nullptr);

    QSize sizeHint() const override;

private:
    void fixFontSize();
};
