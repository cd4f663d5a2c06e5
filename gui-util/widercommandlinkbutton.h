#pragma once

#include "kivutilgui_global.h"

#include <QCommandLinkButton>
#include <QHash>

// A command-link button wide enough for its whole description on one line.
class KIVUTILGUI_EXPORT WiderCommandLinkButton : public QCommandLinkButton
{
    Q_OBJECT

public:
    explicit WiderCommandLinkButton(QWidget *parent = nullptr);
    WiderCommandLinkButton(const QString &text, QWidget *parent = nullptr);
    WiderCommandLinkButton(const QString &text, const QString &description, QWidget *parent = nullptr);

    // Both lay the description out as text; the layouts ask them many
    // times over, so each answer is kept until what it depends on changes.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

private:
    void fixFontSize();
    // What the answers depend on; the kept ones go when it changes.
    QString answersKey() const;
    void checkAnswersKey() const;

    mutable QString mAnswersKey;
    mutable QSize mSizeHint;
    mutable QHash<int, int> mHeights;
};
