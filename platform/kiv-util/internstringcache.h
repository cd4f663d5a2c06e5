#pragma once

#include <QString>
#include <QStringView>

// String interning: equal texts handed to intern() come back as one shared
// string, so that the many repeated names and paths of large data (stack
// frames, samples) cost one copy. Safe to call from any thread.
//
// Texts are shared through a process-wide table, which holds each text as
// one more string of it: a text no other string holds is let go of, so a
// program that reads profile after profile keeps only the texts of what it
// still holds. A reader that interns a great many strings in a row (one
// answer full of samples) makes an InternStringCache for the time of the
// read: while it lives, the calling thread looks texts up in a private
// table first, without taking a lock, and when it goes away the texts of
// the read that nothing else holds any more are freed at once. The table
// looks for other such texts as it grows, so those whose last string went
// after their read ended go with the next reads. Objects made while one is
// already active on the thread leave that one in charge.
class InternStringCache
{
public:
    InternStringCache();
    ~InternStringCache();
    InternStringCache(const InternStringCache &) = delete;
    InternStringCache &operator=(const InternStringCache &) = delete;

    // Whether a scoped cache is active on the calling thread.
    static bool hasCache();

    // The shared copy of a text equal to s. A null string stays null and an
    // empty one stays empty.
    static QString intern(const QString &s);
    // The same for a text that lies in another string (an attribute in the
    // document read, say): a text interned before is found without making
    // a string of it, so only a new one costs a copy.
    static QString intern(QStringView s);

private:
    struct Table;
    Table *mTable = nullptr; // null when another object was active already
    static thread_local Table *sActive;
};
