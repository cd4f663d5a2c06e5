#include "screenshots/screenshots.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPalette>
#include <QSet>
#include <QStringList>
#include <QToolTip>

#include <algorithm>

Screenshots::Screenshots(MainWindow *mainWindow, MainGUI *gui, QObject *parent)
    : QObject(parent)
    , mMainWindow(mainWindow)
    , mVerbose(true)
    , mGui(gui)
{
    QPalette palette = QToolTip::palette();
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, QBrush(QColor(255, 249, 221)));
    QToolTip::setPalette(palette);
}

Screenshots::~Screenshots() = default;

void Screenshots::start(const QString &names)
{
    QSet<QString> wanted;
    for (const QString &name : names.split(QLatin1Char(',')))
        wanted.insert(name.trimmed());
    const bool all = wanted.contains(QStringLiteral("all"));

    // Only the script class's own methods, in declaration order: the base
    // classes' methods (start among them) are never scenes.
    const QMetaObject *meta = metaObject();
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        const QByteArray signature = method.methodSignature();
        const QString name = QString::fromLatin1(signature.left(signature.indexOf('(')));
        if (name == QLatin1String("start") || (!all && !wanted.contains(name)))
            continue;
        if (mVerbose)
            qDebug("Taking screenshots for %s", qPrintable(name));
        // A scene that takes arguments cannot be run by name: invoke refuses
        // it without a word.
        method.invoke(this, Qt::AutoConnection);
        wanted.remove(name);
    }
    wanted.remove(QStringLiteral("all"));
    if (!wanted.isEmpty() && mVerbose) {
        QStringList left = wanted.values();
        std::sort(left.begin(), left.end());
        qDebug("Unrecognised methods: %s", qPrintable(left.join(QLatin1String(", "))));
    }
    QCoreApplication::quit();
}
