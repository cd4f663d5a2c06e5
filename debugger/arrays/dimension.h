#pragma once

#include <QString>

// One dimension of an array expression as the editor holds it: its
// replacement variable, its bounds (numbers, or texts the debugger
// evaluates), the axis it is shown on and whether it runs over processes.
class Dimension
{
public:
    enum DisplayMode { NotShown = -1, Rows = 0, Columns = 1 };

    Dimension() = default;
    Dimension(const QString &name, bool distributed, qint64 minimum, qint64 maximum);

    // The default name of a subscript (i, j, ...) or of a distributed
    // dimension (p, q, ...); past the alphabet's wrap, "dim<index>".
    static QString getDimensionName(int index, bool distributed);

    const QString &getName() const { return mName; }
    void setName(const QString &name) { mName = name; }
    DisplayMode getDisplayMode() const { return mDisplayMode; }
    int getDisplayModeAsInt() const { return mDisplayMode; }
    void setDisplayMode(DisplayMode mode) { mDisplayMode = mode; }
    bool isDistributed() const { return mDistributed; }
    void setDistributed(bool distributed) { mDistributed = distributed; }

    qint64 getMinimum() const { return mMinimum; }
    qint64 getMaximum() const { return mMaximum; }
    void setMinimum(qint64 minimum) { mMinimum = minimum; }
    void setMaximum(qint64 maximum) { mMaximum = maximum; }
    // Both numbers; the bound expressions are dropped.
    void setBounds(qint64 minimum, qint64 maximum);

    const QString &getMinimumExpression() const { return mMinimumExpression; }
    const QString &getMaximumExpression() const { return mMaximumExpression; }
    // A bound the debugger evaluates; the number becomes a placeholder that
    // no real bound equals.
    void setMinimumExpression(const QString &expression);
    void setMaximumExpression(const QString &expression);

    bool isMinimumFixed() const { return mMinimumExpression.isEmpty(); }
    bool isMaximumFixed() const { return mMaximumExpression.isEmpty(); }
    // The bound names another dimension's replacement variable ("$i+1",
    // "$dim27"); "$I" or "n+1" do not count.
    bool isMinimumDependent() const { return isDependent(mMinimumExpression); }
    bool isMaximumDependent() const { return isDependent(mMaximumExpression); }

private:
    static bool isDependent(const QString &expression);

    QString mName;
    DisplayMode mDisplayMode = NotShown;
    qint64 mMinimum = 1;
    qint64 mMaximum = 0;
    QString mMinimumExpression;
    QString mMaximumExpression;
    bool mDistributed = false;
};
