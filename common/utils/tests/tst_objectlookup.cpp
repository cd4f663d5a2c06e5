/*
 * Checks a registry that hands out ids for QObjects and owns what is registered until it is taken
 * out again. The tests follow an object through registration, lookup, removal, deletion by others
 * and the end of the registry. Deletion order is observed through Tracked objects, which write to
 * a log when destroyed. The last test covers ObjectLooker, which refers to a registry without
 * keeping it alive.
 */
#include "common/utils/objectlooker.h"
#include "common/utils/objectlookup.h"

#include <QPointer>
#include <QtTest>

namespace {

// Records the order in which the registry deletes its objects.
class Tracked : public QObject
{
public:
    Tracked(int id, QList<int> *log)
        : mId(id), mLog(log)
    {
    }
    // The log belongs to the test and is written from here, so it must outlive every Tracked
    // object.
    ~Tracked() override { mLog->append(mId); }

private:
    int mId;
    QList<int> *mLog;
};

} // namespace

class TestObjectLookup : public QObject
{
    Q_OBJECT

private slots:
    void idsCountUp()
    {
        // Objects still registered at the end of a test are deleted with the registry, which is
        // why they are created with new and never deleted here.
        ObjectLookup lookup;
        auto *a = new QObject;
        auto *b = new QObject;
        QCOMPARE(lookup.addObject(a), 0);
        QCOMPARE(lookup.addObject(b), 1);
        QCOMPARE(lookup.getObject(0), a);
        QCOMPARE(lookup.getObject(1), b);
    }

    void getObjectOfUnknownIdInsertsNothing()
    {
        ObjectLookup lookup;
        lookup.addObject(new QObject);
        lookup.addObject(new QObject);
        // Looking up an unknown id must leave no empty entry behind, as the registrations below
        // would run into it.
        QCOMPARE(lookup.getObject(3), nullptr);
        QCOMPARE(lookup.getObject(-1), nullptr);
        // Id 3 was only asked for, never taken, so later registrations succeed.
        QCOMPARE(lookup.addObject(new QObject), 2);
        QCOMPARE(lookup.addObject(new QObject), 3);
        QCOMPARE(lookup.addObject(new QObject), 4);
    }

    void takeObject()
    {
        ObjectLookup lookup;
        QCOMPARE(lookup.takeObject(0), nullptr);
        QObject object;
        const int id = lookup.addObject(&object);
        QCOMPARE(lookup.takeObject(id), &object);
        // Taking removes the entry, so a second attempt finds nothing, and the caller has the
        // object to itself.
        QCOMPARE(lookup.takeObject(id), nullptr);
        QCOMPARE(lookup.getObject(id), nullptr);
        // Ids are never reused.
        auto *other = new QObject;
        QCOMPARE(lookup.addObject(other), id + 1);
    }

    void deletedObjectIsNotHandedOut()
    {
        ObjectLookup lookup;
        auto *object = new QObject;
        const int id = lookup.addObject(object);
        // Deleted behind the registry's back: the entry must notice instead of returning a
        // dangling pointer.
        delete object;
        QCOMPARE(lookup.getObject(id), nullptr);
        QCOMPARE(lookup.takeObject(id), nullptr);
    }

    void destructorDeletesHighestIdFirst()
    {
        QList<int> log;
        QPointer<QObject> taken;
        {
            // The inner block ends the registry's life before the log is examined.
            ObjectLookup lookup;
            for (int i = 0; i < 3; ++i)
                lookup.addObject(new Tracked(i, &log));
            auto *extra = new Tracked(99, &log);
            taken = extra;
            // Registered as id 3 and taken out at once, so 99 must not appear in the log.
            lookup.takeObject(lookup.addObject(extra));
        }
        QCOMPARE(log, (QList<int>{2, 1, 0}));
        // The QPointer would be null had the registry deleted the object; it is the test's to
        // delete now.
        QVERIFY(taken);
        delete taken.data();
    }

    void destructorSkipsObjectsDeletedWithTheirParent()
    {
        QList<int> log;
        {
            ObjectLookup lookup;
            auto *parent = new Tracked(1, &log);
            auto *child = new Tracked(0, &log);
            // The parent gets the higher id, so deletion from the highest id down reaches it
            // before the child.
            child->setParent(parent);
            QCOMPARE(lookup.addObject(child), 0);
            QCOMPARE(lookup.addObject(parent), 1);
        }
        // The parent (id 1) goes first and takes its child along; the child's
        // own entry is then skipped, not deleted twice.
        QCOMPARE(log, (QList<int>{1, 0}));
    }

    void lookerKnowsItsRegistry()
    {
        ObjectLooker looker;
        QCOMPARE(looker.getObjectLookup(), nullptr);
        auto *lookup = new ObjectLookup;
        looker.setObjectLookup(lookup);
        QCOMPARE(looker.getObjectLookup(), lookup);
        delete lookup;
        // The looker's pointer clears itself when the registry goes.
        QCOMPARE(looker.getObjectLookup(), nullptr);

        QObject parent;
        auto *child = new ObjectLooker(&parent);
        QCOMPARE(child->parent(), &parent);
    }
};

QTEST_GUILESS_MAIN(TestObjectLookup)
#include "tst_objectlookup.moc"
