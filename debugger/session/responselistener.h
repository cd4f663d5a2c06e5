#pragma once

#include <QString>

class Response;

// Receives every answer of one response namespace that no request claimed
// (the profiler's sampler answers in its own namespace, for example).
class ResponseListener
{
public:
    virtual ~ResponseListener() = default;
    virtual QString getResponseNamespace() const = 0;
    virtual void responseReceived(Response *response) = 0;
};
