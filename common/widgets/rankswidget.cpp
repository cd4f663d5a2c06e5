/*
 * Lets the user edit a set of ranks as text or through buttons. The buttons compute a new set and
 * hand it to writeRanks(), which ends in on_mSubsetEdit_textChanged(), as typing does. That
 * handler judges the text with the validator, updates colour, share and buttons, and emits
 * ranksChanged(). The text is the sole store of the chosen subset: reading and scaling parse it
 * afresh. The handler does nothing until updateSubsetEdit() has installed a validator.
 */
#include "common/widgets/rankswidget.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/widgets/processsetvalidator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// One below the largest int, so that LargestRank + 1, the exclusive end of the range built from
// it, still fits an int.
constexpr int LargestRank = 2147483646;

bool isDarkTheme()
{
    // Without a KIVConfig instance the editor settings are not asked and the light colours apply.
    return KIVConfig::getInstance() && EditorConfig::isDarkTheme();
}

QToolButton *makeButton(const char *name, QWidget *parent, QLayout *layout)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

// Halves rounded up, as people expect of a percentage.
qint64 roundedShare(qint64 part, qint64 whole)
{
    // The caller must keep whole above zero. For 1 rank of 8 the call is (100, 8): 12.5 + 0.5
    // gives 13.
    return qint64(std::floor(double(part) / double(whole) + 0.5));
}
} // namespace

RanksWidget::RanksWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RanksWidget"));
    resize(405, 46);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    mSubsetEdit = new QLineEdit(this);
    mSubsetEdit->setObjectName(QStringLiteral("mSubsetEdit"));
    mSubsetEdit->setMinimumWidth(mSubsetEdit->fontMetrics().horizontalAdvance(
        QStringLiteral("88888888")));
    layout->addWidget(mSubsetEdit);
    mSubsetPercent = new QLabel(this);
    mSubsetPercent->setObjectName(QStringLiteral("mSubsetPercent"));
    layout->addWidget(mSubsetPercent);
    mSelectAll = makeButton("mSelectAll", this, layout);
    mMore = makeButton("mMore", this, layout);
    mFewer = makeButton("mFewer", this, layout);
    mOnePercent = makeButton("mOnePercent", this, layout);
    mFewer->setEnabled(false);
    retranslateUi();
    // Qt finds the on_<object name>_<signal> slots by the children's object names, so this must
    // follow the creation and naming of the edit and the buttons. Renaming a child without its
    // slot would silently cut the connection.
    QMetaObject::connectSlotsByName(this);
}

RanksWidget::~RanksWidget() = default;

void RanksWidget::retranslateUi()
{
    mSubsetPercent->setText(tr("0%"));
    mSelectAll->setText(tr(" Select All "));
    mMore->setText(tr(" x2 "));
    mFewer->setText(tr(" x0.5 "));
    mOnePercent->setText(tr(" 1% "));
}

void RanksWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // The label shows the share, not the translated placeholder.
        on_mSubsetEdit_textChanged(mSubsetEdit->text());
    }
}

void RanksWidget::setValidRanks(const CompactSet<int> &ranks)
{
    // New valid ranks also replace the user's choice: updateSubsetEdit() writes the full valid set
    // into the edit.
    mValidRanks = ranks;
    updateSubsetEdit();
}

void RanksWidget::setTotalRanks(int numberOfRanks)
{
    CompactSet<int> ranks;
    // Ranges exclude their end, so 4 gives ranks 0 to 3. Zero or a negative number leaves the set
    // empty.
    if (numberOfRanks > 0)
        ranks.insertRange(Range<int>(0, numberOfRanks));
    setValidRanks(ranks);
}

void RanksWidget::updateSubsetEdit()
{
    CompactSet<int> allowed = mValidRanks;
    // Ignoring the valid ranks widens what the validator accepts to 0 up to LargestRank; the text
    // written below is still the valid set.
    if (mIgnoreValidRanks) {
        allowed.clear();
        allowed.insertRange(Range<int>(0, LargestRank + 1));
    }
    // The old validator is the line edit's child; replacing it frees it.
    delete mSubsetEdit->validator();
    // The validator has to be in place before writeRanks(), whose handler judges the new text with
    // it.
    mSubsetEdit->setValidator(new ProcessSetValidator(allowed, mSubsetEdit));
    writeRanks(mValidRanks);
}

CompactSet<int> RanksWidget::ranks(bool *ok) const
{
    CompactSet<int> parsed;
    const bool parsedAll = parsed.parseRanges(mSubsetEdit->text());
    if (ok)
        *ok = parsedAll;
    // Ranks outside the valid set are dropped without clearing ok, which tells about parsing
    // alone. With 0 to 7 valid, a list naming 5 to 9 returns 5 to 7 and ok is true; isValid()
    // rejects that same list.
    return mIgnoreValidRanks ? parsed : parsed.intersected(mValidRanks);
}

bool RanksWidget::isValid() const
{
    CompactSet<int> parsed;
    if (!parsed.parseRanges(mSubsetEdit->text()))
        return false;
    return mIgnoreValidRanks || mValidRanks.contains(parsed);
}

void RanksWidget::setRanks(const CompactSet<int> &ranks)
{
    writeRanks(mIgnoreValidRanks ? ranks : ranks.intersected(mValidRanks));
}

void RanksWidget::writeRanks(const CompactSet<int> &ranks)
{
    const QString text = ranks.toPaddedString(0);
    // An unchanged text emits nothing, but every write is judged, coloured
    // and signalled.
    if (text == mSubsetEdit->text())
        on_mSubsetEdit_textChanged(text);
    else
        mSubsetEdit->setText(text);
}

void RanksWidget::setShowOnlySelectAllButton(bool only)
{
    mSelectAll->show();
    mMore->setVisible(!only);
    mFewer->setVisible(!only);
    mOnePercent->setVisible(!only);
}

void RanksWidget::setIgnoreValidRanks(bool ignore)
{
    // The validator takes up the new setting when updateSubsetEdit() next runs.
    mIgnoreValidRanks = ignore;
    if (ignore) {
        mSelectAll->setEnabled(false);
        mMore->setEnabled(false);
        mFewer->setEnabled(false);
        mOnePercent->setEnabled(false);
    }
}

void RanksWidget::setSubsetPercent(unsigned percent)
{
    if (percent == 100) {
        writeRanks(mValidRanks);
        return;
    }
    const qint64 valid = mValidRanks.totalSize();
    // At least one rank is asked for, however small the share: 1% of 250 is 2.5 and becomes 3,
    // while 1% of 30 rounds to 0 and becomes 1. With no valid ranks n is 1 too, but randomSubset()
    // then returns the empty set.
    const qint64 n = valid > 0 ? qMax<qint64>(1, roundedShare(qint64(percent) * valid, 100)) : 1;
    writeRanks(randomSubset(mValidRanks, n));
}

void RanksWidget::scaleSubsetPercent(double factor)
{
    CompactSet<int> current;
    current.parseRanges(mSubsetEdit->text());
    const qint64 n = current.storedSize();
    // The fraction is cut off: halving 5 ranks aims at 2, so delta is -3. Doubling an empty list
    // gives a delta of 0, which the next step turns into 1 so that the button has an effect.
    qint64 delta = qint64(std::trunc(double(n) * factor)) - n;
    if (delta == 0)
        delta = factor >= 1 ? 1 : -1;
    if (delta > 0) {
        // Drawing from the valid ranks not yet chosen keeps the present ones and avoids
        // duplicates. If fewer are left than delta, all of them are taken: doubling 6 of 8 selects
        // all 8.
        current.unite(randomSubset(mValidRanks.subtracted(current), delta));
    } else {
        const CompactSet<int> dropped = randomSubset(current, -delta);
        for (const Range<int> &range : dropped)
            current.removeRange(range);
    }
    writeRanks(current);
}

void RanksWidget::on_mSubsetEdit_textChanged(const QString &text)
{
    const QValidator *validator = mSubsetEdit->validator();
    if (!validator)
        return;
    QString copy = text;
    int pos = 0;
    const QValidator::State state = validator->validate(copy, pos);
    if (copy != text) {
        // The validator may have rewritten its copy of the text. Signals are blocked while it is
        // put back, so this handler is not entered again and ranksChanged() goes out once.
        const QSignalBlocker blocker(mSubsetEdit);
        mSubsetEdit->setText(copy);
    }
    const bool dark = isDarkTheme();
    // Red stands for Invalid, the state that neither test below replaces.
    QString colour = QStringLiteral("red");
    if (state == QValidator::Intermediate)
        colour = dark ? QStringLiteral("darkorange") : QStringLiteral("lightyellow");
    else if (state == QValidator::Acceptable)
        colour = dark ? QStringLiteral("darkgreen") : QStringLiteral("lightgreen");
    mSubsetEdit->setStyleSheet(QStringLiteral("background-color: ") + colour);

    if (mIgnoreValidRanks) {
        mMore->setEnabled(false);
        mSelectAll->setEnabled(false);
        mFewer->setEnabled(false);
        mSubsetPercent->setText(QString());
    } else if (state == QValidator::Acceptable) {
        // ranks() is already cut down to the valid set, so n differs from v exactly when some
        // valid rank is missing. 3 of 8 shows 38%; an empty valid set shows 0% instead of dividing
        // by zero.
        const qint64 n = ranks().totalSize();
        const qint64 v = mValidRanks.totalSize();
        const qint64 percent = v > 0 ? roundedShare(n * 100, v) : 0;
        mSubsetPercent->setText(QString::number(percent) + QLatin1Char('%'));
        mMore->setEnabled(n != v);
        mSelectAll->setEnabled(n != v);
        mFewer->setEnabled(n != 0);
    } else {
        // Select All stays available as a way out of an unfinished or wrong list. More is offered
        // for an empty text, where it adds a single rank.
        mSelectAll->setEnabled(true);
        mFewer->setEnabled(false);
        mMore->setEnabled(copy.isEmpty());
        mSubsetPercent->setText(copy.isEmpty() ? QStringLiteral("0%") : QString());
    }
    // Sent for unacceptable texts as well, and after the buttons and label are up to date;
    // listeners can ask isValid().
    emit ranksChanged();
}

void RanksWidget::on_mSelectAll_clicked()
{
    setSubsetPercent(100);
}

void RanksWidget::on_mMore_clicked()
{
    scaleSubsetPercent(2);
}

void RanksWidget::on_mFewer_clicked()
{
    scaleSubsetPercent(0.5);
}

void RanksWidget::on_mOnePercent_clicked()
{
    setSubsetPercent(1);
}

CompactSet<int> RanksWidget::randomSubset(const CompactSet<int> &set, qint64 n)
{
    const qint64 size = set.totalSize();
    if (n >= size)
        return set;
    if (n <= 0)
        return CompactSet<int>();
    // Draw the smaller side: the indexes to keep, or those to leave out.
    const bool keep = n <= size / 2;
    // At most half of the members are ever drawn, so random starts keep finding free ones. For 90
    // of 100, the 10 to leave out are drawn.
    const qint64 wanted = keep ? n : size - n;
    // Runs grow with the square root of the requested size: 3 neighbours for n = 10, 10 for n =
    // 100.
    const qint64 runLength = qMax<qint64>(1, qint64(std::sqrt(double(n))));
    // Indexed by position in the set, not by rank: with ranks 0 to 3 and 10 to 13, index 5 is rank
    // 11.
    std::vector<bool> drawn(size_t(size), false);
    qint64 count = 0;
    // Members drawn before are not counted again, and a run stops at the end of the set or once
    // enough are drawn, so count ends exactly at wanted.
    while (count < wanted) {
        const qint64 start = qint64(std::rand()) % size;
        for (qint64 j = 0; j < runLength && start + j < size && count < wanted; ++j) {
            if (!drawn[size_t(start + j)]) {
                drawn[size_t(start + j)] = true;
                ++count;
            }
        }
    }
    // Walk the stored ranges, turning chosen indexes into runs of members.
    CompactSet<int> result;
    qint64 index = 0;
    for (const Range<int> &range : set) {
        // -1 means that no run is open, which relies on the members being zero or more. Runs are
        // closed at the end of each stored range, so none spans a gap in the set.
        qint64 runStart = -1;
        for (qint64 member = range.first; member < range.end; ++member, ++index) {
            if (drawn[size_t(index)] == keep) {
                if (runStart < 0)
                    runStart = member;
            } else if (runStart >= 0) {
                result.insertRange(Range<int>(int(runStart), int(member)), true);
                runStart = -1;
            }
        }
        if (runStart >= 0)
            result.insertRange(Range<int>(int(runStart), range.end), true);
    }
    return result;
}
