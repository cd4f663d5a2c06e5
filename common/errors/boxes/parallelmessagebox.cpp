/*
 * A message box that gathers the ranks or the number of repeats behind one message and puts them
 * in front of its text. addProcessSet() and ref() only record and queue a rebuild; rebuildText()
 * does the work once, from the event loop or earlier when the box is shown, hidden or destroyed.
 * Showing and hiding both pass through setVisible(), which arranges the automatic answer and
 * writes the log entry. To reuse a box, call clear() and then setMessage() before adding buttons,
 * help or details. The last three methods switch the box between a fixed and a resizable layout as
 * its details open and close.
 */
#include "common/errors/boxes/parallelmessagebox.h"

#include "common/config/nomenclature.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/compactnumberlist.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/boxes/messageboxlog.h"
#include "debugger/logbook/offlinesupport.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {

// The largest side Qt allows a widget; set as a maximum, it lifts the limit.
constexpr int kMaxWidgetSize = 16777215;
// Long process lists are cut to this many characters, with the total.
constexpr int kProcessListLimit = 400;
constexpr int kOfflineAnswerDelayMs = 500;

} // namespace

ParallelMessageBox::ParallelMessageBox(QWidget *parent, const char *name) : QMessageBox(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (ZorvaneTool *tool = ZorvaneTool::currentTool())
        setWindowTitle(tool->getFriendlyName());
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
        // A label that opens external links itself does not emit linkActivated, and the link would
        // not reach launchAssistant().
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, this, &ParallelMessageBox::handleLinkActivation);
    }
}

ParallelMessageBox::~ParallelMessageBox()
{
    // A run without a user answers its boxes a moment later; a box that goes
    // with its window before that, as the run's window is torn down, is
    // logged as it goes.
    if (isVisible() && OfflineSupport::isOffline()) {
        // The base destructors can no longer reach this class's setVisible(), so the text is
        // completed and logged here.
        rebuildText();
        logContent();
    }
    if (!m_key.isNull())
        emit deleting(m_key);
}

void ParallelMessageBox::setMessage(const QString &message, QMessageBox::Icon icon,
                                    Qt::TextFormat format)
{
    m_processes.clear();
    m_repeatCount = 0;
    m_message = message;
    // The format is settled once, from the bare message, so that a prefix added later cannot
    // change how the message is read; rebuildText() picks the prefix's form by the same flag.
    m_richText = format == Qt::AutoText ? Qt::mightBeRichText(message) : format == Qt::RichText;
    setStandardButtons(QMessageBox::Ok);
    setText(message);
    setIcon(icon);
    setTextFormat(m_richText ? Qt::RichText : Qt::PlainText);
}

void ParallelMessageBox::addProcessSet(const CompactSet<int> &ranks)
{
    m_processes.unite(ranks, false);
    updateText();
}

void ParallelMessageBox::ref(int count)
{
    m_repeatCount += static_cast<unsigned>(std::max(count, 0));
    updateText();
}

void ParallelMessageBox::updateText()
{
    // Thousands of reports can arrive in one burst: build the text once,
    // when the event loop next turns.
    if (m_textUpdatePending)
        return;
    m_textUpdatePending = true;
    // Queued on the box itself, so Qt drops the call if the box is deleted first.
    QMetaObject::invokeMethod(this, &ParallelMessageBox::rebuildText, Qt::QueuedConnection);
}

void ParallelMessageBox::rebuildText()
{
    // When showing the box has already built the text, the queued call ends here.
    if (!m_textUpdatePending)
        return;
    m_textUpdatePending = false;
    const qint64 count = m_processes.totalSize();
    // A single report without ranks keeps the bare message. Two calls of ref(1) give a count of 2
    // and the prefix "(Message repeated 2 times.)". Once any rank is known, the ranks are shown
    // and the count is not.
    if (count == 0 && m_repeatCount <= 1)
        return;
    QString prefix;
    if (count > 0) {
        const QString word = Nomenclature::process(true, count > 1, false, true);
        prefix = tr("%1 ").arg(word)
            + CompactNumberList::toString(m_processes, kProcessListLimit, 0, true, nullptr, true)
            + QLatin1String(": ");
    } else {
        prefix = tr("(Message repeated %1 times.)").arg(m_repeatCount);
    }
    if (m_richText)
        prefix = HtmlUtil::para(prefix, true);
    else
        prefix += QLatin1String("\n\n");
    // Built from the stored message rather than the current text, so prefixes do not pile up from
    // one rebuild to the next.
    setText(prefix + m_message);
}

void ParallelMessageBox::clear()
{
    m_processes.clear();
    m_repeatCount = 0;
    // Removed buttons have no parent left: they are ours to delete (later,
    // when one of them is the button being clicked).
    const QList<QAbstractButton *> all = buttons();
    for (QAbstractButton *button : all) {
        removeButton(button);
        if (button == sender())
            button->deleteLater();
        else
            delete button;
    }
    // The loop has disposed of the help button along with the others; setHelp() must find null
    // here to make a new one.
    m_helpButton = nullptr;
    setStandardButtons(QMessageBox::Ok);
    setText(QString());
    setDetailedText(QString());
    // Whoever refills the box connects this signal again; without the disconnect, one click would
    // be delivered twice after a reuse.
    disconnect(this, &ParallelMessageBox::extraButtonClicked, nullptr, nullptr);
}

QWidget *ParallelMessageBox::detailsWidget() const
{
    return findChild<QTextEdit *>();
}

// Hides the base method of the same name, which is not virtual: a call through a QMessageBox
// pointer would skip the event filter and leave the box's size unmanaged when the details open.
void ParallelMessageBox::setDetailedText(const QString &text)
{
    if (QWidget *details = detailsWidget())
        details->removeEventFilter(this);
    QMessageBox::setDetailedText(text);
    if (QWidget *details = detailsWidget()) {
        details->installEventFilter(this);
        details->setMinimumHeight(0);
        details->setMaximumHeight(kMaxWidgetSize);
    }
}

void ParallelMessageBox::addExtraButton(const QString &label)
{
    // Cancel takes the place of Ok, so the user either takes the offered action or declines it.
    setStandardButtons(QMessageBox::Cancel);
    QPushButton *button = addButton(label, QMessageBox::ApplyRole);
    connect(button, &QAbstractButton::clicked, this, &ParallelMessageBox::onExtraButtonClicked);
}

void ParallelMessageBox::onExtraButtonClicked()
{
    // The label travels with the signal, so a receiver can tell several extra buttons apart.
    if (auto *button = qobject_cast<QAbstractButton *>(sender()))
        emit extraButtonClicked(button->text());
}

void ParallelMessageBox::setHelp(const QString &page)
{
    // The button reads this member when clicked, so a button that is kept opens the newest page.
    m_helpPage = page;
    if (!m_helpButton) {
        if (page.isEmpty())
            return;
        m_helpButton = addButton(tr("Help"), QMessageBox::HelpRole);
        // A help button would close the box; the page opens and the box stays.
        m_helpButton->disconnect(this);
        connect(m_helpButton, &QAbstractButton::clicked, this,
                &ParallelMessageBox::helpButtonClicked);
    } else if (page.isEmpty()) {
        removeButton(m_helpButton);
        delete m_helpButton;
        m_helpButton = nullptr;
    }
}

void ParallelMessageBox::helpButtonClicked()
{
    emit launchAssistant(m_helpPage);
}

void ParallelMessageBox::showCancelButton()
{
    setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
}

void ParallelMessageBox::hide()
{
    // Emitted before hiding, so directly connected receivers run before the box is logged.
    emit closed();
    QMessageBox::hide();
}

void ParallelMessageBox::nonInteractiveAnswer()
{
    // Closes the box with the Ok result even if it offers Cancel and an extra button; no button is
    // clicked, so extraButtonClicked() is not emitted.
    done(QMessageBox::Ok);
}

void ParallelMessageBox::handleLinkActivation(const QString &link)
{
    emit launchAssistant(link);
}

void ParallelMessageBox::setVisible(bool visible)
{
    // Brings the text up to date first, so that neither the first display nor the log entry lacks
    // ranks still waiting for the queued rebuild.
    rebuildText();
    // Only a real change counts: showing a visible box schedules no second answer, and hiding a
    // hidden one logs nothing.
    const bool wasVisible = isVisible();
    if (visible && !wasVisible) {
        // Unattended runs must never wait on a box.
        OfflineSupport::executeLater(this, &ParallelMessageBox::nonInteractiveAnswer,
                                     kOfflineAnswerDelayMs);
    } else if (!visible && wasVisible) {
        logContent();
    }
    QMessageBox::setVisible(visible);
}

void ParallelMessageBox::logContent() const
{
    LogMessage message = MessageBoxLog::convert(this);
    // The full set is passed on separately, because the list in the text may be cut short.
    message.setRanks(m_processes);
    message.log();
}

void ParallelMessageBox::updateSizeConstraints(bool detailsVisible)
{
    if (detailsVisible) {
        setMaximumSize(kMaxWidgetSize, kMaxWidgetSize);
        setMinimumSize(0, 0);
        setSizeGripEnabled(true);
        if (layout()) {
            layout()->activate();
            layout()->setSizeConstraint(QLayout::SetMinAndMaxSize);
        }
    } else {
        setSizeGripEnabled(false);
        // SetFixedSize ties the box to its size hint, so it shrinks back when the details close
        // and the user cannot resize it.
        if (layout())
            layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
}

bool ParallelMessageBox::eventFilter(QObject *watched, QEvent *e)
{
    const bool result = QMessageBox::eventFilter(watched, e);
    // The window test ignores Show and Hide events that reach the details while the box itself is
    // not visible.
    if (watched == detailsWidget() && window()->isVisible()) {
        if (e->type() == QEvent::Show)
            updateSizeConstraints(true);
        else if (e->type() == QEvent::Hide)
            updateSizeConstraints(false);
    }
    return result;
}

bool ParallelMessageBox::event(QEvent *e)
{
    const bool result = QMessageBox::event(e);
    if (e->type() == QEvent::LayoutRequest) {
        QWidget *details = detailsWidget();
        // QMessageBox fixes its own size while handling a layout request, so the limits are lifted
        // again after the base class has run; otherwise open details could no longer be resized.
        if (details && details->isVisible() && window()->isVisible())
            updateSizeConstraints(true);
    }
    return result;
}
