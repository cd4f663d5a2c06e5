#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLineEdit;
class TracepointTextFilter;

// The tracepoint table above a line "Only show lines containing: " whose
// text, half a second after the last change, becomes the text filter's
// pattern: the text as a whole word at both ends.
class TracepointLogPanel : public QWidget
{
    Q_OBJECT

public:
    // The view (the tracepoint table, or a widget of its shape holding its
    // place) becomes the panel's child; the filter is not owned.
    TracepointLogPanel(QWidget *parent, QWidget *view, TracepointTextFilter *filter);

    QLineEdit *filterEdit() const { return mEdit; }

public slots:
    void updateFilter();

private:
    QTimer mTimer;
    QPointer<TracepointTextFilter> mFilter;
    QLineEdit *mEdit;
};
