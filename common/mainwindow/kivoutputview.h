#pragma once

#include "debugger/session/morphable.h"
#include "debugger/logbook/iosummary.h"

#include <QColor>
#include <QWidget>

class OutputResponse;
class QDockWidget;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TargetInputView;
class Viewer;

// The find bar under the program output.
class InputOutputFindWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InputOutputFindWidget(QWidget *parent = nullptr);

    void setTextEdit(QPlainTextEdit *edit) { textEdit = edit; }
    QLineEdit *searchLineEdit() const { return mSearchLineEdit; }

public slots:
    void findNext();
    void findPrevious();

private:
    QLineEdit *mSearchLineEdit;
    QToolButton *mPreviousButton;
    QToolButton *mNextButton;
    QToolButton *mDoneButton;
    QPlainTextEdit *textEdit = nullptr;
};

// The widget of the input/output dock: the program's output coloured by
// channel and kept within OUTPUT_LIMIT lines, a find bar, and the field for
// typing standard input. While the dock is hidden, new output marks it.
class KIVOutputView : public QWidget, public Morphable
{
    Q_OBJECT

public:
    explicit KIVOutputView(QDockWidget *dock);
    // Widgets of the view's shape, for a dock to hold until the view is
    // built: the same layouts around a text edit of the viewer's size hints
    // and the input field, without the viewer's document and font.
    static QWidget *makePlaceHolder(QWidget *parent);

    static QColor colourForChannel(IOChannel::Enum channel);
    // The OUTPUT_LIMIT text as a limit: a whole base-10 number (blanks
    // before and a sign allowed), else -1 for none.
    static int parseOutputLimit(const QString &text);

    void appendOutputResponse(OutputResponse *response);
    void appendTextWithChannel(const QString &text, IOChannel::Enum channel);
    void appendLine(const IOSummary::IOLine &line);
    void initFromIOSummary(const IOSummary &summary);
    void clear();
    // Sessions without a user collect no output here, unless the test
    // setting OFFLINE_TEST_OUTPUT_VIEW asks for it.
    bool displayOutput() const;
    void removeLinesOverLimit();
    void setModified(bool modified);
    bool hasNewOutput() const;
    QString getAllText() const;
    TargetInputView *getTargetInputView() const { return targetInputView; }
    Viewer *getViewer() const { return viewer; }
    InputOutputFindWidget *getFindWidget() const { return findWidget; }
    int getOutputLimit() const { return outputLimit; }

signals:
    void modifiedChanged(bool modified);

public slots:
    void visibilityChanged(bool visible);
    void setTargetInputViewVisible(bool visible);
    bool isTargetInputViewVisible() const;
    void showFindWidget();

private:
    // The output above its find bar, over the input field.
    static void layOut(QWidget *box, QWidget *output, QWidget *findBar, QWidget *input);

    Viewer *viewer;
    InputOutputFindWidget *findWidget;
    TargetInputView *targetInputView;
    bool visible = false;
    int outputLimit = -1;
};
