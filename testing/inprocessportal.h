#pragma once

#include "common/portal/localportal.h"

// The in-process portal as the front end installs it: besides creating
// objects by class name it enters each proxy in its proxy table and relays
// the objects' signals to their proxies, so that proxies can be tested
// against the real objects behind them.
class InProcessPortal : public LocalPortal
{
    Q_OBJECT

public:
    InProcessPortal();
    ~InProcessPortal() override;

public slots:
    int createObject(const QString &className, PortalObject *proxy) override;
    void destroyObject(int id) override;
    void objectEmit(QByteArray emission) override;
};
