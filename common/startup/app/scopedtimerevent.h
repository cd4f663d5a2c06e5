#pragma once

#include <QString>

// Times one start-up step as a named event of the master timer: started
// when made, ended with its duration printed when it goes out of scope.
class ScopedTimerEvent
{
public:
    explicit ScopedTimerEvent(const QString &name);
    ~ScopedTimerEvent();

    ScopedTimerEvent(const ScopedTimerEvent &) = delete;
    ScopedTimerEvent &operator=(const ScopedTimerEvent &) = delete;

private:
    QString m_name;
};
