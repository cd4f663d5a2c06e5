#pragma once

#include <QList>
#include <QMap>

// The process-wide registry of requests in flight: which request receives
// the answers of a command uid, and which uids were sent for a request.
// Entries are added by sending and removed only by the request itself when
// it goes away, so answers and cancellations never change it.
template<typename T>
class Tron
{
public:
    static Tron &theInstance()
    {
        // Built on first use; lives as long as the program.
        static Tron instance;
        return instance;
    }

    // The uid now leads to the object (replacing an earlier one) and is
    // appended to the object's list.
    void add(int uid, T *object)
    {
        m_byUid.insert(uid, object);
        m_uids[object].append(uid);
    }
    T *find(int uid) const { return m_byUid.value(uid, nullptr); }
    QList<int> uids(T *object) const { return m_uids.value(object); }
    bool contains(T *object) const { return m_uids.contains(object); }
    // Forgets every uid of the object and the object itself.
    void remove(T *object)
    {
        const auto it = m_uids.find(object);
        if (it == m_uids.end())
            return;
        for (int uid : qAsConst(*it)) {
            const auto u = m_byUid.find(uid);
            if (u != m_byUid.end() && u.value() == object)
                m_byUid.erase(u);
        }
        m_uids.erase(it);
    }
    QList<T *> objects() const { return m_uids.keys(); }

private:
    Tron() = default;
    QMap<int, T *> m_byUid;
    QMap<T *, QList<int>> m_uids;
};
