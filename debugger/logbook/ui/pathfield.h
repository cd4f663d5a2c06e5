#pragma once

#include <QLineEdit>

// A read-only field for a file's path. Its text is always the whole path, so
// that selecting and copying it gives the whole path. Painted without the
// focus or a selection it shows as much of the path as fits: the whole path,
// or its end after an ellipsis, whole folder names where they fit, so that
// the file's own name always shows. With the focus it is a plain line edit
// the user can scroll and select in.
class PathField : public QLineEdit
{
    Q_OBJECT

public:
    explicit PathField(QWidget *parent = nullptr);

    // The text as last painted without the focus or a selection; empty
    // until then.
    QString shownText() const { return mShownText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mShownText;
};
