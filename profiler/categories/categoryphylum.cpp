/*
 * Implements the lookups, membership tests and family links of a category taxonomy. A phylum owns
 * two arrays, one of families and one of categories, and hands out references that are bare
 * pointers into them, so a reference is only good while its phylum lives. Construction fixes the
 * arrays and starts each order in storage order; families are linked afterwards, one category at a
 * time. Labels asked of a reference are forwarded to the object it points to, with a fallback for
 * null.
 */
#include "profiler/categories/categoryphylum.h"

#include <QDebug>

QString CategoryRef::htmlTextLabel() const
{
    return mObject ? mObject->htmlTextLabel() : QString();
}

QString CategoryRef::htmlLongTextLabel() const
{
    return mObject ? mObject->htmlLongTextLabel() : QString();
}

QString CategoryRef::jsonTextLabel() const
{
    return mObject ? mObject->jsonTextLabel() : QString();
}

QString CategoryRef::htmlDescription() const
{
    return mObject ? mObject->htmlDescription() : QString();
}

QString CategoryRef::debugString() const
{
    return mObject ? mObject->debugString() : QStringLiteral("nullptr");
}

QDebug operator<<(QDebug debug, CategoryRef ref)
{
    return debug << ref.debugString();
}

CategoryFamilyObject::CategoryFamilyObject(const QString &debugName, const QString &htmlLabel,
                                           const QString &htmlDescription)
    : mDebugName(debugName)
    , mHtmlLabel(htmlLabel)
    , mHtmlDescription(htmlDescription)
{
}

void CategoryFamilyObject::addCategory(CategoryRef category)
{
    if (!mCategories.contains(category))
        mCategories.append(category);
}

// Unpacks the flag word into one bool per named flag; for example 0x05 sets only the
// sleeping-cores and reclaimable ones. The family stays null until the phylum links it.
CategoryObject::CategoryObject(const QString &debugName, const QString &jsonLabel,
                               const QString &htmlLabel, const QString &longHtmlLabel,
                               const QString &htmlDescription, Flags flags)
    : mHtmlLabel(htmlLabel)
    , mLongHtmlLabel(longHtmlLabel)
    , mJsonLabel(jsonLabel)
    , mHtmlDescription(htmlDescription)
    , mDebugName(debugName)
    , mIncludeSleepingCores(flags.testFlag(IncludeSleepingCores))
    , mTreatChildTimeAsSelf(flags.testFlag(TreatChildTimeAsSelf))
    , mReclaimable(flags.testFlag(Reclaimable))
    , mMainThreadOnlyAndStretchable(flags.testFlag(MainThreadOnlyAndStretchable))
    , mUseCategoryColourInPSV(flags.testFlag(UseCategoryColourInPSV))
    , mTreatChildTimeAsSelfInLibraryPSV(flags.testFlag(TreatChildTimeAsSelfInLibraryPSV))
{
}

CategoryPhylum::CategoryPhylum(const QVector<CategoryFamilyObject> &families,
                               const QVector<CategoryObject> &categories)
    : mFamilyObjects(families)
    , mCategoryObjects(categories)
{
    // Detach now: the references below must point into storage that no
    // later copy-on-write can move.
    mFamilyObjects.detach();
    mCategoryObjects.detach();
    mFamilies.reserve(mFamilyObjects.size());
    // Iterating through a const view takes the address of the stored element itself, which is what
    // a reference must hold.
    for (const CategoryFamilyObject &family : qAsConst(mFamilyObjects))
        mFamilies.append(CategoryFamilyRef(&family));
    mCategories.reserve(mCategoryObjects.size());
    for (const CategoryObject &category : qAsConst(mCategoryObjects))
        mCategories.append(CategoryRef(&category));
    // The three remaining orders start equal to storage order, and each can then be replaced
    // without affecting the others.
    mSleepingHitsPriority = mCategories;
    mTimeGlyphOrder = mCategories;
    mToolTipOrder = mCategories;
}

CategoryPhylum::~CategoryPhylum() = default;

CategoryRef CategoryPhylum::findCategoryWithDebugName(const QString &name) const
{
    for (const CategoryObject &category : mCategoryObjects) {
        if (category.debugString() == name)
            return CategoryRef(&category);
    }
    return CategoryRef();
}

CategoryFamilyRef CategoryPhylum::findFamilyWithDebugName(const QString &name) const
{
    for (const CategoryFamilyObject &family : mFamilyObjects) {
        if (family.debugString() == name)
            return CategoryFamilyRef(&family);
    }
    return CategoryFamilyRef();
}

// Tests against the current category order rather than the storage. An empty list gives true, and
// duplicates in the list do no harm.
bool CategoryPhylum::isSupersetOf(const QVector<CategoryRef> &categories) const
{
    for (CategoryRef category : categories) {
        if (!mCategories.contains(category))
            return false;
    }
    return true;
}

template<typename List>
bool CategoryPhylum::holdsExactly(const List &categories) const
{
    // With equal sizes, finding each stored category in the list is enough to prove a permutation.
    // Given stored A, B, C, the list A, A, B passes this size check but fails below because C is
    // absent.
    if (categories.size() != mCategoryObjects.size())
        return false;
    for (const CategoryObject &category : mCategoryObjects) {
        if (!categories.contains(CategoryRef(&category)))
            return false;
    }
    return true;
}

bool CategoryPhylum::containsAllCategories(const QVector<CategoryRef> &categories) const
{
    return holdsExactly(categories);
}

bool CategoryPhylum::containsAllCategories(const QList<CategoryRef> &categories) const
{
    return holdsExactly(categories);
}

void CategoryPhylum::assignCategoryToFamily(CategoryRef category, CategoryFamilyRef family)
{
    // The first-wins rule guards both sides: returning here also keeps a second family from
    // listing a category that already belongs to another.
    if (category.isNull() || !category->family().isNull())
        return;
    const CategoryObject *first = mCategoryObjects.constData();
    const CategoryObject *object = category.object();
    // The reference gives only const access, so its position is used to reach the writable
    // element: a pointer four elements past the first becomes index 4. The range check must come
    // first, since a foreign pointer would give a meaningless index.
    if (object >= first && object < first + mCategoryObjects.size())
        mCategoryObjects[int(object - first)].setFamily(family);
    const CategoryFamilyObject *firstFamily = mFamilyObjects.constData();
    const CategoryFamilyObject *familyObject = family.object();
    if (familyObject >= firstFamily && familyObject < firstFamily + mFamilyObjects.size())
        mFamilyObjects[int(familyObject - firstFamily)].addCategory(category);
}

QDebug operator<<(QDebug debug, const CategoryPhylum &phylum)
{
    // Restores the caller's spacing and quoting settings when the function ends, as the next line
    // changes them.
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "CategoryPhylum { ";
    bool first = true;
    // Follows the current category order, so the output changes after setCategoryOrder.
    for (CategoryRef category : phylum.categories()) {
        if (!first)
            debug << ", ";
        first = false;
        debug << category.debugString();
    }
    debug << " }";
    return debug;
}
