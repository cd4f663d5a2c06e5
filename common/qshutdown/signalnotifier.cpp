/*
 * Inert: the constructor only hands on the parent, and the slot is empty.
 */
#include "signalnotifier.h"

SignalNotifier::SignalNotifier(QObject *parent)
    : QObject(parent)
{
}

void SignalNotifier::notifierActivated()
{
}
