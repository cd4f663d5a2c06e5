/*
 * Steps a spin box through the members of a set of ranges, passing over the gaps. The helpers rely
 * on the ranges being half-open and in ascending order, and stepBy() calls them once per step.
 * "All" has no stored state of its own: it is the value that equals the minimum while mAllAllowed
 * is set, so the minimum must be recomputed whenever the set or that flag changes.
 */
#include "common/widgets/processspinbox.h"

#include <limits>

namespace {
bool isMember(const CompactSet<int> &set, int value)
{
    for (const Range<int> &range : set) {
        if (value < range.first)
            return false;
        if (value < range.end)
            return true;
    }
    return false;
}

// The next member above value; value itself when there is none.
int nextMember(const CompactSet<int> &set, int value)
{
    for (const Range<int> &range : set) {
        // The sum is taken in 64 bits so that the largest int does not overflow. With members 1-3
        // and 7-9, the value 3 fails 4 < 4 in the first range and gets qMax(7, 4) = 7 from the
        // second.
        if (value + qint64(1) < range.end)
            return qMax(range.first, value + 1);
    }
    return value;
}

// The member below value; value itself when there is none.
int previousMember(const CompactSet<int> &set, int value)
{
    bool found = false;
    int previous = value;
    for (const Range<int> &range : set) {
        if (range.first >= value)
            break;
        // Each range that starts below value replaces the earlier result: with 1-3 and 7-9, the
        // value 9 gives 3 first and then 8, while 7 stops at 3.
        previous = qMin(range.end - 1, value - 1);
        found = true;
    }
    return found ? previous : value;
}

int firstMember(const CompactSet<int> &set)
{
    return set.isEmpty() ? 0 : (*set.begin()).first;
}

int lastMember(const CompactSet<int> &set)
{
    return set.isEmpty() ? 0 : (*--set.end()).end - 1;
}
} // namespace

ProcessSpinBox::ProcessSpinBox(QWidget *parent)
    : QSpinBox(parent)
    , mAllName(tr("All"))
{
}

void ProcessSpinBox::setProcesses(const CompactSet<int> &processes)
{
    // Must be read before the limits move, because it compares the value with the old minimum.
    const bool allShown = isAllSelected();
    mProcesses = processes;
    updateMinValue();
    setMaximum(lastMember(mProcesses));
    if (allShown)
        setValue(minimum());
}

void ProcessSpinBox::setAllAllowed(bool allowed)
{
    mAllAllowed = allowed;
    setSpecialValueText(allowed ? mAllName : QString());
    updateMinValue();
}

void ProcessSpinBox::setAllName(const QString &name)
{
    mAllName = name;
    setSpecialValueText(mAllAllowed ? mAllName : QString());
}

bool ProcessSpinBox::isAllSelected() const
{
    return mAllAllowed && value() == minimum();
}

void ProcessSpinBox::updateMinValue()
{
    const int first = firstMember(mProcesses);
    setMinimum(mAllAllowed && first > std::numeric_limits<int>::min() ? first - 1 : first);
}

QValidator::State ProcessSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Acceptable)
        return state;
    if (mAllAllowed && text == specialValueText())
        return state;
    return isMember(mProcesses, valueFromText(text)) ? QValidator::Acceptable : QValidator::Invalid;
}

void ProcessSpinBox::stepBy(int steps)
{
    if (mProcesses.isEmpty())
        return;
    int result = value();
    bool onAll = isAllSelected();
    if (onAll) {
        if (steps <= 0)
            return;
        // Reaching the first process uses up one step: with members 2 and 5, two steps up from
        // "All" end on 5.
        result = firstMember(mProcesses);
        onAll = false;
        --steps;
    } else if (!isMember(mProcesses, result)) {
        // A value left over from an earlier set counts as past the last process.
        result = lastMember(mProcesses);
        if (steps < 0)
            ++steps;
        else
            steps = 0;
    }
    for (; steps > 0; --steps) {
        const int next = nextMember(mProcesses, result);
        if (next == result)
            break;
        result = next;
    }
    for (; steps < 0; ++steps) {
        const int previous = previousMember(mProcesses, result);
        // No member lies below, so this is the first process; the walk ends on "All" if allowed,
        // however many steps are left.
        if (previous == result) {
            if (mAllAllowed) {
                result = minimum();
                onAll = true;
            }
            break;
        }
        result = previous;
    }
    if (result != value())
        setValue(result);
}
