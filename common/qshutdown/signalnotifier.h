#pragma once

#include "signalpipe.h"

#include <QObject>

class QSocketNotifier;

// Meant to turn Unix signals into Qt events; inert, like its SignalPipe.
class SignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit SignalNotifier(QObject *parent = nullptr);

    bool isOk() const { return false; }
    bool notify() { return false; }

signals:
    void activated();

private slots:
    void notifierActivated();

private:
    SignalPipe mPipe;
    QSocketNotifier *mNotifier = nullptr;
};
