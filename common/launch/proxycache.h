#pragma once

#include "common/portal/maybe.h"

#include <QObject>
#include <QPointer>

namespace launch::internal {

// The first valid answer of a query whose answer does not change. A filled
// cache answers before any other test: no call, even without an object or
// a portal. An invalid answer or an exception leaves it empty.
template<typename T>
class ResultCache
{
public:
    // `owner` is the proxy that holds the cache: while a call waits for its
    // answer, events run, and one of them may delete the proxy; the answer
    // then goes to the caller without being kept.
    template<typename Ask>
    Maybe<T> get(QObject *owner, Ask ask)
    {
        if (m_filled)
            return Maybe<T>(m_value);
        const QPointer<QObject> alive(owner);
        const Maybe<T> answer = ask();
        if (alive && answer.isValid()) {
            m_value = answer.value();
            m_filled = true;
        }
        return answer;
    }

    void clear()
    {
        m_value = T {};
        m_filled = false;
    }

private:
    T m_value {};
    bool m_filled = false;
};

} // namespace launch::internal
