#pragma once

#include "common/portal/portalinfo.h"
#include "common/startup/interactivetoolargparser.h"
#include "testing/fakeportal.h"

#include <QDataStream>

// A command line of the interactive tools whose interactive and attach
// answers a test sets.
class TestParser : public InteractiveToolArgParser
{
public:
    explicit TestParser(const QStringList &arguments = {}, bool interactive = true)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")} + arguments,
                                   Platform::Other)
        , interactive(interactive)
    {
        parseAll();
    }
    bool isInteractive() const override { return interactive; }
    bool isAnyAttach() const override { return attach; }

    bool interactive = true;
    bool attach = false;
};

// The connected host, with its home and configuration directories; it is
// the current portal while it lives.
class HomeHost : public FakePortal
{
public:
    explicit HomeHost(const QString &home, const QString &configDirectory = QString())
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QString() << configDirectory << home << QString() << QString();
        }
        PortalInfo info;
        QDataStream in(bytes);
        in >> info;
        setInfo(info);
        initObjects();
        Portal::setRemote(this, false);
    }
    ~HomeHost() override
    {
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }
};
