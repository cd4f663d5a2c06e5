#pragma once

#include "debugger/session/morphable.h"

#include <QDialog>

class QVBoxLayout;
class Viewer;

// A window that shows a copy of a program output view, with Close; the
// welcome page shows the previous session's output in it.
class SimpleOutputView : public QDialog, public Morphable
{
    Q_OBJECT

public:
    explicit SimpleOutputView(QWidget *parent = nullptr);
    ~SimpleOutputView() override;

    // Replaces the shown viewer by a copy of the given one. The copy holds
    // its own text: clearing this window never empties the source, whose
    // block list must stay in step with its text.
    void cloneViewerFrom(const Viewer &viewer);
    Viewer *viewer() const { return mViewer; }

public slots:
    void clear();

private:
    QVBoxLayout *mLayout = nullptr;
    Viewer *mViewer = nullptr;
};
