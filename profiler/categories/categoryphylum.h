#pragma once

#include <QFlags>
#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

class CategoryObject;
class CategoryFamilyObject;
class QDebug;

// A reference to one category inside a phylum: a bare pointer, copied,
// compared and hashed by identity on every hit of every call-tree node, so
// it owns nothing. The categories of a phylum lie in one array, so ordering
// by pointer is ordering by creation.
class CategoryRef
{
public:
    CategoryRef() = default;
    explicit CategoryRef(const CategoryObject *object)
        : mObject(object)
    {
    }

    bool isNull() const { return mObject == nullptr; }
    const CategoryObject *object() const { return mObject; }
    const CategoryObject *operator->() const { return mObject; }

    // Empty for a null reference.
    QString htmlTextLabel() const;
    QString htmlLongTextLabel() const;
    QString jsonTextLabel() const;
    QString htmlDescription() const;
    // "nullptr" for a null reference.
    QString debugString() const;

    friend bool operator==(CategoryRef a, CategoryRef b) { return a.mObject == b.mObject; }
    friend bool operator!=(CategoryRef a, CategoryRef b) { return a.mObject != b.mObject; }
    friend bool operator<(CategoryRef a, CategoryRef b) { return a.mObject < b.mObject; }

private:
    const CategoryObject *mObject = nullptr;
};

inline uint qHash(CategoryRef ref, uint seed = 0)
{
    return ::qHash(reinterpret_cast<quintptr>(ref.object()), seed);
}

QDebug operator<<(QDebug debug, CategoryRef ref);

Q_DECLARE_METATYPE(CategoryRef)

// The same kind of reference to a family of categories.
class CategoryFamilyRef
{
public:
    CategoryFamilyRef() = default;
    explicit CategoryFamilyRef(const CategoryFamilyObject *object)
        : mObject(object)
    {
    }

    bool isNull() const { return mObject == nullptr; }
    const CategoryFamilyObject *object() const { return mObject; }
    const CategoryFamilyObject *operator->() const { return mObject; }

    friend bool operator==(CategoryFamilyRef a, CategoryFamilyRef b)
    {
        return a.mObject == b.mObject;
    }
    friend bool operator!=(CategoryFamilyRef a, CategoryFamilyRef b)
    {
        return a.mObject != b.mObject;
    }
    friend bool operator<(CategoryFamilyRef a, CategoryFamilyRef b)
    {
        return a.mObject < b.mObject;
    }

private:
    const CategoryFamilyObject *mObject = nullptr;
};

inline uint qHash(CategoryFamilyRef ref, uint seed = 0)
{
    return ::qHash(reinterpret_cast<quintptr>(ref.object()), seed);
}

class CategoryFamilyObject
{
public:
    CategoryFamilyObject() = default;
    CategoryFamilyObject(const QString &debugName, const QString &htmlLabel,
                         const QString &htmlDescription);

    // Appends the category unless it is listed already.
    void addCategory(CategoryRef category);
    bool contains(CategoryRef category) const { return mCategories.contains(category); }
    QVector<CategoryRef>::const_iterator constBegin() const { return mCategories.constBegin(); }
    QVector<CategoryRef>::const_iterator constEnd() const { return mCategories.constEnd(); }
    const QVector<CategoryRef> &categories() const { return mCategories; }

    QString debugString() const { return mDebugName; }
    QString htmlTextLabel() const { return mHtmlLabel; }
    QString htmlDescription() const { return mHtmlDescription; }

private:
    QVector<CategoryRef> mCategories;
    QString mDebugName;
    QString mHtmlLabel;
    QString mHtmlDescription;
};

class CategoryObject
{
public:
    // What the hit accounting and the displays do with a category. Bits
    // 0x20 to 0x80 carry nothing.
    enum Flag {
        IncludeSleepingCores = 0x01,
        TreatChildTimeAsSelf = 0x02,
        Reclaimable = 0x04,
        MainThreadOnlyAndStretchable = 0x08,
        UseCategoryColourInPSV = 0x10,
        TreatChildTimeAsSelfInLibraryPSV = 0x100,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    CategoryObject() = default;
    CategoryObject(const QString &debugName, const QString &jsonLabel, const QString &htmlLabel,
                   const QString &longHtmlLabel, const QString &htmlDescription, Flags flags);

    CategoryFamilyRef family() const { return mFamily; }
    void setFamily(CategoryFamilyRef family) { mFamily = family; }

    QString htmlTextLabel() const { return mHtmlLabel; }
    QString htmlLongTextLabel() const { return mLongHtmlLabel; }
    QString jsonTextLabel() const { return mJsonLabel; }
    QString htmlDescription() const { return mHtmlDescription; }
    QString debugString() const { return mDebugName; }

    bool includeSleepingCores() const { return mIncludeSleepingCores; }
    bool treatChildTimeAsSelf() const { return mTreatChildTimeAsSelf; }
    bool isReclaimable() const { return mReclaimable; }
    bool isMainThreadOnlyAndStretchable() const { return mMainThreadOnlyAndStretchable; }
    bool useCategoryColourInPSV() const { return mUseCategoryColourInPSV; }
    bool treatChildTimeAsSelfInLibraryPSV() const { return mTreatChildTimeAsSelfInLibraryPSV; }

private:
    CategoryFamilyRef mFamily;
    QString mHtmlLabel;
    QString mLongHtmlLabel;
    QString mJsonLabel;
    QString mHtmlDescription;
    QString mDebugName;
    bool mIncludeSleepingCores = false;
    bool mTreatChildTimeAsSelf = false;
    bool mReclaimable = false;
    bool mMainThreadOnlyAndStretchable = false;
    bool mUseCategoryColourInPSV = false;
    bool mTreatChildTimeAsSelfInLibraryPSV = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CategoryObject::Flags)

// A fixed taxonomy of categories, grouped into families, with the orders
// that displays and the hit accounting use. The storage is filled once by
// the constructor and never reallocated, so references stay valid for the
// phylum's life; derived phyla link families and set the orders.
class CategoryPhylum
{
public:
    CategoryPhylum(const QVector<CategoryFamilyObject> &families,
                   const QVector<CategoryObject> &categories);
    virtual ~CategoryPhylum();

    CategoryPhylum(const CategoryPhylum &) = delete;
    CategoryPhylum &operator=(const CategoryPhylum &) = delete;

    QVector<CategoryRef>::const_iterator begin() const { return mCategories.constBegin(); }
    QVector<CategoryRef>::const_iterator end() const { return mCategories.constEnd(); }
    QVector<CategoryRef>::const_iterator constBegin() const { return mCategories.constBegin(); }
    QVector<CategoryRef>::const_iterator constEnd() const { return mCategories.constEnd(); }

    const QVector<CategoryFamilyRef> &families() const { return mFamilies; }
    const QVector<CategoryRef> &categories() const { return mCategories; }
    const QVector<CategoryRef> &sleepingHitsPriorityOrder() const { return mSleepingHitsPriority; }
    const QVector<CategoryRef> &timeGlyphOrder() const { return mTimeGlyphOrder; }
    const QVector<CategoryRef> &toolTipOrder() const { return mToolTipOrder; }

    // Taken as given: derived phyla pass permutations of their categories.
    void setCategoryOrder(const QVector<CategoryRef> &order) { mCategories = order; }
    void setSleepingHitsPriorityOrder(const QVector<CategoryRef> &order)
    {
        mSleepingHitsPriority = order;
    }
    void setTimeGlyphOrder(const QVector<CategoryRef> &order) { mTimeGlyphOrder = order; }
    void setToolTipOrder(const QVector<CategoryRef> &order) { mToolTipOrder = order; }

    // First in storage order with exactly this debug name; null when none.
    CategoryRef findCategoryWithDebugName(const QString &name) const;
    CategoryFamilyRef findFamilyWithDebugName(const QString &name) const;

    bool contains(CategoryRef category) const { return mCategories.contains(category); }
    bool isSupersetOf(const QVector<CategoryRef> &categories) const;
    // The list is a permutation of this phylum's categories.
    bool containsAllCategories(const QVector<CategoryRef> &categories) const;
    bool containsAllCategories(const QList<CategoryRef> &categories) const;
    bool isEmpty() const { return mCategoryObjects.isEmpty(); }
    // The category's place in this phylum's storage (0 to the number of
    // categories - 1), or -1 for a null or foreign reference; constant
    // time, for dense per-category arrays on hot paths.
    int storageIndexOf(CategoryRef category) const
    {
        const CategoryObject *first = mCategoryObjects.constData();
        const CategoryObject *object = category.object();
        if (!object || object < first || object >= first + mCategoryObjects.size())
            return -1;
        return int(object - first);
    }

    // The first assignment of a category wins; foreign references are
    // ignored on the side they do not belong to.
    void assignCategoryToFamily(CategoryRef category, CategoryFamilyRef family);

private:
    template<typename List>
    bool holdsExactly(const List &categories) const;

    QVector<CategoryFamilyObject> mFamilyObjects;
    QVector<CategoryObject> mCategoryObjects;
    QVector<CategoryFamilyRef> mFamilies;
    QVector<CategoryRef> mCategories;
    QVector<CategoryRef> mSleepingHitsPriority;
    QVector<CategoryRef> mTimeGlyphOrder;
    QVector<CategoryRef> mToolTipOrder;
};

// "CategoryPhylum { NONE, OMP, ... }" in the category order.
QDebug operator<<(QDebug debug, const CategoryPhylum &phylum);
