/*
 * Lays out the log's table above a filter line and turns the typed text into the text filter's
 * pattern. Each edit restarts a single-shot timer and only its timeout runs updateFilter, so a
 * burst of keystrokes costs one filter pass.
 */
#include "debugger/logbook/ui/tracepointlogpanel.h"

#include "debugger/logbook/ui/tracepointtextfilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

TracepointLogPanel::TracepointLogPanel(QWidget *parent, QWidget *view,
                                       TracepointTextFilter *filter)
    : QWidget(parent)
    , mTimer(this)
    , mFilter(filter)
    , mEdit(new QLineEdit(this))
{
    // Typing quickly applies the filter once.
    mTimer.setInterval(500);
    mTimer.setSingleShot(true);
    auto *label = new QLabel(tr("Only show lines containing: "), this);
    connect(mEdit, &QLineEdit::textChanged, &mTimer,
            static_cast<void (QTimer::*)()>(&QTimer::start));
    connect(&mTimer, &QTimer::timeout, this, &TracepointLogPanel::updateFilter);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(mEdit);
    auto *layout = new QVBoxLayout(this);
    if (view)
        layout->addWidget(view);
    layout->addLayout(row);
}

void TracepointLogPanel::updateFilter()
{
    if (!mFilter)
        return;
    const QString text = mEdit->text();
    // Escaping keeps typed punctuation literal: x.y becomes \bx\.y\b, which finds x.y but neither
    // xzy nor x.yz. An empty text clears the pattern instead.
    if (text.isEmpty())
        mFilter->clearPattern();
    else
        mFilter->setFilterRegularExpression(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(text)));
}
