#pragma once

// Meant to carry Unix signals to the event loop through a pipe; inert here,
// since the shutdown group wakes the loop itself. Nothing creates one.
class SignalPipe
{
public:
    bool isOpen() const { return false; }
    void open() {}
    void close() {}
    int signal() const { return 0; }
    int clear() { return 0; }
};
