#pragma once

#include <QPalette>
#include <QSpinBox>

// A spin box that its owner can mark as changed (a tinted background while
// the window is active), and that tells when Return or Enter is released.
class CustomSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget *parent = nullptr);

signals:
    void enterPressed();

public slots:
    // Back to the palette of construction when false, whatever was set since.
    void setChanged(bool changed);
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPalette mNormalPalette;
    QPalette mChangedPalette;
};
