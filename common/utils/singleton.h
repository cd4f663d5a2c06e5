#pragma once

// Process-wide objects that live until the process ends: created on the first
// call under a once-only guard and never destroyed, so that code running late
// in shutdown (log handlers, static destructors) can still reach them.
template<typename T>
class Singleton
{
public:
    static T *instance()
    {
        static T *const object = new T;
        return object;
    }

    Singleton() = delete;
};
