#pragma once

#include "common/portal/portalobject.h"

#include <QString>
#include <QStringList>

// The front end's proxy of "FindToolImpl": searches text files on the host
// that serves source files, one file per turn of that host's event loop, and
// reports hits and progress as signals.
class FindTool : public PortalObject
{
    Q_OBJECT

public:
    FindTool(Portal *portal, QObject *parent);
    ~FindTool() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // With re_ the text is a regular expression (case-insensitive unless
    // cs_), else a plain substring (case-sensitive when cs_).
    virtual bool init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_);
    virtual bool start();
    virtual bool cancel();

signals:
    void progress(int filesSearched, int fileCount);
    // Line numbers count from 1.
    void hit(const QString &filePath, int line, const QString &text);
    void finished(int hits, int linesRead, int filesSearched);
};
