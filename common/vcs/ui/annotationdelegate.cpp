/*
 * Paints annotation cells and builds their tooltips from the item model. paint() sorts rows into
 * uncommitted ones, which share one fixed text, and committed ones, whose colour and age text come
 * from a cache with one cell per revision. The cache depends on the model's content and on the
 * reference time, so a change of either must go through forgetCells(). Where several indexes fall
 * on one cell, getMostRecentIndex() picks the one that is painted and described.
 */
#include "common/vcs/ui/annotationdelegate.h"

#include <QCoreApplication>
#include <QPainter>

namespace version_control {

namespace {

// The delegate's texts share its base class's translation context.
QString trBase(const char *text)
{
    // The text must be marked for translation under this same context name, as the
    // QT_TRANSLATE_NOOP calls in ageText() do, or the lookup returns it untranslated.
    return QCoreApplication::translate("MultiIndexAbstractItemDelegate", text);
}

constexpr int maxTooltipLines = 20;
constexpr int maxTooltipLineLength = 120;

} // namespace

AnnotationDelegate::AnnotationDelegate(QObject *parent)
    : MultiIndexAbstractItemDelegate(parent)
    , m_referenceTime(QDateTime::currentDateTimeUtc())
    , m_notCommitted(QStringLiteral("Not committed"))
{
    // Plain text spares QStaticText the check for rich text.
    m_notCommitted.setTextFormat(Qt::PlainText);
}

// Null is accepted and leaves the delegate painting nothing. The old model is disconnected first,
// so that its resets no longer clear cells made for the new one.
void AnnotationDelegate::setItemModel(ItemModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    forgetCells();
    // A new record brings other revisions and dates.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &AnnotationDelegate::forgetCells);
}

void AnnotationDelegate::setReferenceTime(const QDateTime &time)
{
    m_referenceTime = time;
    // The cached texts hold ages counted from the old time.
    forgetCells();
}

void AnnotationDelegate::forgetCells()
{
    m_cells.clear();
}

// Needs a model and a revision index from 0 to revisionCount() - 1. The first row painted for a
// revision fills the cell that its other rows reuse. The returned reference holds only until the
// cache is cleared or resized.
const AnnotationDelegate::Cell &AnnotationDelegate::cellFor(int row, int revisionIndex) const
{
    // Catches an emptied cache and a changed revision count; a reset that keeps the count is
    // covered by forgetCells().
    if (m_cells.size() != m_model->revisionCount())
        m_cells = QVector<Cell>(m_model->revisionCount());
    Cell &cell = m_cells[revisionIndex];
    if (!cell.made) {
        cell.colour = commitColour(row);
        cell.text.setText(ageText(m_model->getDateTimeForRow(row)));
        cell.text.setTextFormat(Qt::PlainText);
        cell.made = true;
    }
    return cell;
}

// Refuses indexes of another model, whose rows would mean nothing here. It also covers a deleted
// model, as the guarded pointer is then null.
bool AnnotationDelegate::isUsable(const QModelIndex &index) const
{
    return m_model && index.isValid() && index.row() >= 0 && index.column() >= 0
        && index.model() == m_model.data();
}

QColor AnnotationDelegate::commitColour(int row) const
{
    const qint64 e = m_model->getEarliestDateTime().toMSecsSinceEpoch();
    const qint64 l = m_model->getLatestDateTime().toMSecsSinceEpoch();
    const qint64 t = m_model->getDateTimeForRow(row).toMSecsSinceEpoch();
    // With a single commit time the division below would be by zero; such a file is all red.
    if (l == e)
        return QColor(Qt::red);
    const float v = float(t - e) / float(l - e);
    // The fourth power keeps all but the newest commits near blue. Halfway between earliest and
    // latest, v is 0.5 and w 0.0625, which gives green 15, blue 239 and alpha 15; the earliest
    // commit gets alpha 0.
    const float w = v * v * v * v;
    if (w >= 1.0f)
        return QColor(Qt::red);
    const int c = int(w * 255.0f);
    const int d = int((1.0 - double(w)) * 255.0);
    return QColor(0, qBound(0, c, 255), qBound(0, d, 255), qBound(0, c, 255));
}

QString AnnotationDelegate::ageText(const QDateTime &date) const
{
    // Counts calendar days, not spans of 24 hours: 23:00 yesterday seen from 01:00 today is "1 day
    // ago".
    const qint64 days = date.date().daysTo(m_referenceTime.date());
    qint64 n = 0;
    const char *unit = nullptr;
    // Divisions round down, and the singular runs to just below two units: 729 days give "1 year
    // ago", 730 give "2 years ago", and 364 days are still "12 months ago".
    if (days >= 365) {
        n = days / 365;
        unit = days < 730 ? QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "year")
                          : QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "years");
    } else if (days >= 30) {
        n = days / 30;
        unit = days < 60 ? QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "month")
                         : QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "months");
    } else if (days != 0) {
        n = days;
        unit = days < 2 ? QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "day")
                        : QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "days");
    } else {
        // Both times fall on the same date here, so the times of day suffice. A commit less than
        // an hour ahead of the reference time also reads "<1 hour ago".
        const qint64 ms = date.time().msecsTo(m_referenceTime.time());
        if (ms >= -3599999 && ms <= 3599999)
            return trBase("<1 hour ago");
        n = ms / 3600000;
        unit = ms < 7200000 ? QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "hour")
                            : QT_TRANSLATE_NOOP("MultiIndexAbstractItemDelegate", "hours");
    }
    return trBase("%1 %2 ago").arg(QString::number(n), trBase(unit));
}

void AnnotationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    if (!isUsable(index))
        return;
    const int row = index.row();
    const bool notCommitted = m_model->isRowNotCommitted(row);
    const int revision = notCommitted ? -1 : m_model->revisionIndexForRow(row);
    // A committed row without a revision has no cell to look up. Leaving before save() keeps
    // save() and restore() paired.
    if (!notCommitted && revision < 0)
        return;
    painter->save();
    // The static text is not shortened to fit, so the clip keeps it inside the cell; restore()
    // brings back the painter's former clip.
    painter->setClipRect(option.rect, Qt::ReplaceClip);
    painter->setPen(Qt::black);
    if (notCommitted) {
        painter->fillRect(option.rect, QColor(255, 0, 255));
        painter->drawStaticText(option.rect.topLeft(), m_notCommitted);
    } else {
        const Cell &cell = cellFor(row, revision);
        painter->fillRect(option.rect, cell.colour);
        painter->drawStaticText(option.rect.topLeft(), cell.text);
    }
    painter->restore();
}

// Returns an invalid index when none is usable, which paint() and indexToolTipText() both accept.
// On equal dates the earlier entry in the list stays.
QModelIndex AnnotationDelegate::getMostRecentIndex(const QList<QModelIndex> &indexes) const
{
    QModelIndex best;
    QDateTime bestDate;
    for (const QModelIndex &index : indexes) {
        if (!isUsable(index))
            continue;
        if (m_model->isRowNotCommitted(index.row()))
            return index;
        const QDateTime date = m_model->getDateTimeForRow(index.row());
        // The first usable index is taken whatever its date, as bestDate has no value yet.
        if (!best.isValid() || date > bestDate) {
            best = index;
            bestDate = date;
        }
    }
    return best;
}

void AnnotationDelegate::paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QList<QModelIndex> &indexes) const
{
    paint(painter, option, getMostRecentIndex(indexes));
}

QString AnnotationDelegate::multipleIndexTooltipText(const QList<QModelIndex> &indexes) const
{
    return indexToolTipText(getMostRecentIndex(indexes));
}

QString AnnotationDelegate::indexToolTipText(const QModelIndex &index) const
{
    if (!isUsable(index))
        return QString();
    const int row = index.row();
    if (m_model->isRowNotCommitted(row) || row <= 0 || row >= m_model->rowCount())
        return QString();
    // The message is fetched separately from the line data, so a placeholder stands in until it
    // arrives.
    if (!m_model->hasCommitMessageForLine(row))
        return trBase("<i>Loading...</i>");
    QStringList lines = m_model->getCommitMessageForRow(row).split(QLatin1Char('\n'));
    if (lines.size() > maxTooltipLines)
        lines.erase(lines.begin() + maxTooltipLines, lines.end());
    // A tooltip that looks like rich text is shown as such: "Add <table>
    // support" would lose its tag. So the message goes as escaped rich text,
    // every line break and space kept.
    for (QString &line : lines) {
        // Cut before escaping, so that the limit counts visible characters and no entity such as
        // "&lt;" is split. A line of 130 characters keeps 117 and gets three dots, 120 in all.
        if (line.size() > maxTooltipLineLength)
            line = line.left(maxTooltipLineLength - 3) + QLatin1String("...");
        line = line.toHtmlEscaped();
    }
    return QLatin1String("<p style=\"white-space:pre\">") + lines.join(QLatin1String("<br>"))
        + QLatin1String("</p>");
}

} // namespace version_control
