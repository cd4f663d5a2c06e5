#pragma once

#include "platform/kiv-util/coroutine.h"

#include <functional>

// A coroutine that runs a function as its body.
class FunctionCoroutine : public Coroutine
{
public:
    explicit FunctionCoroutine(std::function<void()> body) : m_body(std::move(body)) {}
    ~FunctionCoroutine() override { unwindStack(); }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Sets a flag when destroyed, to see a coroutine's stack being unwound.
struct Sentinel
{
    bool *destroyed;
    ~Sentinel() { *destroyed = true; }
};
