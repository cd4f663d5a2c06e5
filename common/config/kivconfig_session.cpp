#include "common/config/kivconfig.h"

#include "common/config/configfile.h"
#include "common/config/sessionsettings.h"

#include <QDomElement>
#include <QXmlStreamWriter>

// The session level goes through the dispatcher exactly as a file of that
// level would, with the version it was written with. An old-format document
// whose element could not be read hands over no element: nothing is loaded
// then, rather than an empty level converted as if it were of version 0.
bool KIVConfig::loadFromXml(const QDomElement &element, bool onlyAutoSave)
{
    Q_UNUSED(onlyAutoSave)
    if (element.isNull())
        return false;
    Level level = Level::fromFile(QStringLiteral("session file"), Level::Session);
    level.couples = SessionSettings::readConfiguration(element);
    postProcessConfig(level);
    return true;
}

// Newer-format couples read from any file survive in the copy of the all
// level (updateConfigMap keeps them), so they also reach the session.
void KIVConfig::saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave)
{
    Q_UNUSED(onlyAutoSave)
    Level level = mAllLevel;
    level.type = Level::Session;
    updateConfigMap(level);
    SessionSettings::writeConfiguration(writer, level.couples);
}
