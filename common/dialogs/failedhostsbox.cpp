#include "common/dialogs/failedhostsbox.h"

#include "common/widgets/guiutil.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Where Qt's dialogs leave room for a window frame they cannot know yet.
constexpr int AssumedFrameHeight = 40;
// The list shows at least this many lines, however small the screen.
constexpr int LeastListLines = 3;

QLabel *richLabel(const QString &text, const char *name, const QLabel &like, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(like.textInteractionFlags());
    label->setOpenExternalLinks(like.openExternalLinks());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

FailedHostsBox::FailedHostsBox(const QString &hostsParagraph, const QString &advice,
                               int hostCount)
    : QMessageBox(QMessageBox::Critical, tr("Remote-exec Failed"), hostsParagraph + advice,
                  QMessageBox::NoButton, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setTextFormat(Qt::RichText);
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (hostCount < 2 || !label)
        return;

    // The box's own label would show the list and the advice as one text;
    // the same text shows in three parts in its place.
    mBody = new QWidget(this);
    mBody->setObjectName(QStringLiteral("failedHostsBody"));
    auto *parts = new QVBoxLayout(mBody);
    parts->setContentsMargins(0, 0, 0, 0);
    mArea = new QScrollArea(mBody);
    mArea->setObjectName(QStringLiteral("failedHostsArea"));
    mArea->setWidgetResizable(true);
    mArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mHosts = richLabel(hostsParagraph, "failedHostsList", *label, mArea);
    mArea->setWidget(mHosts);
    auto *count = new QLabel(tr("%1 nodes failed").arg(hostCount), mBody);
    count->setObjectName(QStringLiteral("failedHostsCount"));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    parts->addWidget(mArea);
    parts->addWidget(count);
    parts->addWidget(richLabel(advice, "failedHostsAdvice", *label, mBody));
    label->hide();
}

void FailedHostsBox::showEvent(QShowEvent *event)
{
    // Before the box sizes and places itself for this showing.
    if (!event->spontaneous())
        fitToScreen();
    QMessageBox::showEvent(event);
}

void FailedHostsBox::fitToScreen()
{
    auto *grid = qobject_cast<QGridLayout *>(layout());
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const QScreen *screen = GuiUtil::messageBoxScreen(*this);
    if (!mBody || !grid || !label || !screen)
        return;
    // The box lays itself out anew when its icon or texts change: the parts
    // go where its label is.
    if (grid->indexOf(mBody) < 0) {
        const int index = grid->indexOf(label);
        if (index < 0)
            return;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        grid->addWidget(mBody, row, column, rows, columns);
    }
    label->hide();
    const QRect available = screen->availableGeometry();
    // The box measures its layout at once when it shows: sizes cached for
    // the parts before a change must go.
    const auto measureAgain = [this, grid] {
        mBody->layout()->invalidate();
        mBody->updateGeometry();
        grid->invalidate();
        grid->activate();
    };

    // As wide as the box makes a long text (half the screen, at most 500
    // pixels), or as its widest unbreakable line, within the box's limit.
    mBody->setMinimumWidth(0);
    mBody->setMaximumWidth(QWIDGETSIZE_MAX);
    mArea->setFrameShape(QFrame::StyledPanel);
    mArea->setFixedHeight(0);
    measureAgain();
    const int besides = qMax(0, grid->totalMinimumSize().width() - mBody->minimumSizeHint().width());
    const int longText = qMin(available.width() / 2, 500);
    const int width = qMax(0, qMin(qMax(longText, mBody->minimumSizeHint().width()),
                                    GuiUtil::messageBoxWidthLimit(*this) - besides));
    mBody->setFixedWidth(width);

    // The whole list, as plain text, when the screen has room for it beside
    // the rest of the box and its frame; else framed, and what does not fit
    // scrolls.
    const int frame = 2 * mArea->frameWidth();
    const int whole = mHosts->heightForWidth(width - frame) + frame;
    measureAgain();
    const int boxWidth = grid->totalMinimumSize().width();
    const int rest = grid->hasHeightForWidth() ? grid->totalHeightForWidth(boxWidth)
                                               : grid->totalMinimumSize().height();
    const int known = frameGeometry().height() - height();
    const int decoration = known > 0 ? known : AssumedFrameHeight;
    const int room = available.height() - decoration - rest;
    const int least = LeastListLines * mHosts->fontMetrics().lineSpacing() + frame;
    if (whole <= room) {
        mArea->setFrameShape(QFrame::NoFrame);
        mArea->setFixedHeight(mHosts->heightForWidth(width));
    } else {
        mArea->setFixedHeight(qMax(least, room));
    }
    measureAgain();

}
