#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

// Orders another host's addresses so that those most likely reachable from
// this host come first: the longer the bit prefix an address shares with an
// address of one of this host's interfaces, the earlier it is tried. Ethernet
// interfaces and IPv4 win ties. Every non-loopback address is offered once per
// pass (four passes), so the result holds each address four times; the first
// occurrence gives its rank.
QList<QHostAddress> sortAddressesByPotentialRoutability(const QList<QHostAddress> &preferred,
                                                        const QList<QHostAddress> &others);
QList<QHostAddress> sortHostNamesAndAddressesByPotentialRoutability(const QStringList &names);
