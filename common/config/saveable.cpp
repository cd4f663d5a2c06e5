#include "common/config/saveable.h"

#include "common/protocol/response.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

const QString sessionRoot = QStringLiteral("session");
const QString oldFormatStart = QStringLiteral("<KIVSettingsFile>");

// Session files come from disk or from another host: they are parsed with
// the rules of every reader of outside XML (no entities declared in the
// text, bounded nesting). A text that breaks them, or is cut short, is
// reported and reads as an empty document.
bool parse(QDomDocument &doc, const QString &text, const char *what, QString *reason = nullptr)
{
    QString error;
    if (Response::parseDocument(doc, text, &error))
        return true;
    qWarning("Unable to read %s: %s", what, qPrintable(error));
    if (reason)
        *reason = QStringLiteral("It is not an XML document: %1").arg(error);
    doc = QDomDocument();
    return false;
}

} // namespace

Saveable::Saveable(const QString &key, LoadOrder loadOrder, bool autoSave)
    : Saveable(key, key, loadOrder, autoSave)
{
}

Saveable::Saveable(const QString &key, const QString &oldKey, LoadOrder loadOrder, bool autoSave)
    : mKey(key.toLower())
    , mOldKey(oldKey)
    , mLoadOrder(loadOrder)
    , mAutoSave(autoSave)
{
    registerSelf();
}

// Whichever object the entries point to: of two objects whose keys differ
// only in case the later one took the entry, and destroying either frees it.
// The registries never point to a destroyed object.
Saveable::~Saveable()
{
    registry().remove(mKey);
    oldRegistry().remove(mOldKey);
}

void Saveable::registerSelf()
{
    registry().insert(mKey, this);
    oldRegistry().insert(mOldKey, this);
}

Saveable::Registry &Saveable::registry()
{
    static Registry map;
    return map;
}

Saveable::Registry &Saveable::oldRegistry()
{
    static Registry map;
    return map;
}

bool Saveable::loadSettings(const QString &text, LoadOrder order, const QString &keyFilter,
                            bool onlyAutoSave)
{
    if (text.startsWith(oldFormatStart)) {
        loadOldSettings(text);
        return true;
    }
    QDomDocument doc;
    if (!parse(doc, text, "session settings"))
        return false;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != sessionRoot) {
        qWarning("Unable to read session settings: the root element is \"%s\", not \"%s\"",
                 qPrintable(root.tagName()), qPrintable(sessionRoot));
        return false;
    }
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString name = element.tagName();
        if (!keyFilter.isNull() && name != keyFilter)
            continue;
        // Looked up per element: an object may come or go while another loads.
        Saveable *object = registry().value(name);
        if (!object || object->mLoadOrder != order || (onlyAutoSave && !object->mAutoSave))
            continue;
        object->loadFromXml(element, onlyAutoSave);
    }
    return true;
}

QString Saveable::saveSettings(bool onlyAutoSave)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(); // no encoding: the text is not bytes yet
    writer.writeStartElement(sessionRoot);
    // A copy, so that an object coming or going while another saves does not
    // disturb the walk; an object gone meanwhile is no longer registered.
    const Registry objects = registry();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (registry().value(it.key()) != it.value())
            continue;
        Saveable *object = it.value();
        if (onlyAutoSave && !object->mAutoSave)
            continue;
        writer.writeStartElement(object->mKey);
        object->saveToXml(writer, onlyAutoSave);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// KIVSettingsFile := <KIVSettingsFile> { <oldKey>escaped document</oldKey> }
// A node that is not an element ends a pass, as it always has.
void Saveable::loadOldSettings(const QString &text)
{
    QDomDocument doc;
    if (!parse(doc, text, "old-format session settings"))
        return;
    const QDomNode root = doc.firstChild();
    for (const LoadOrder order : {LoadEarly, LoadLate}) {
        for (QDomNode node = root.firstChild(); !node.isNull() && node.isElement();
             node = node.nextSibling()) {
            const QDomElement element = node.toElement();
            Saveable *object = oldRegistry().value(element.tagName());
            if (object && object->mLoadOrder == order)
                object->loadWithoutCheckingKey(element.text());
        }
    }
}

bool Saveable::isSessionDocument(const QString &text, QString *reason)
{
    const bool old = text.startsWith(oldFormatStart);
    QDomDocument doc;
    if (!parse(doc, text, old ? "old-format session settings" : "session settings", reason))
        return false;
    if (old)
        return true;
    const QString root = doc.documentElement().tagName();
    if (root == sessionRoot)
        return true;
    qWarning("Unable to read session settings: the root element is \"%s\", not \"%s\"",
             qPrintable(root), qPrintable(sessionRoot));
    if (reason)
        *reason = QStringLiteral("Its root element is \"%1\", not \"%2\".")
                      .arg(root, sessionRoot);
    return false;
}

bool Saveable::loadWithoutCheckingKey(const QString &xml)
{
    QDomDocument doc;
    parse(doc, xml, qPrintable(QStringLiteral("the settings of \"%1\"").arg(mKey)));
    return loadFromXml(doc.documentElement(), false);
}

bool Saveable::load(const QString &xml)
{
    QDomDocument doc;
    if (!parse(doc, xml, qPrintable(QStringLiteral("the settings of \"%1\"").arg(mKey))))
        return false;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != mKey) {
        qWarning("Unable to read the settings of \"%s\": the root element is \"%s\"",
                 qPrintable(mKey), qPrintable(root.tagName()));
        return false;
    }
    return loadFromXml(root, false);
}

QString Saveable::save()
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(mKey);
    saveToXml(writer, false);
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

bool Saveable::isXmlText(const QString &text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort u = text.at(i).unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe || u == 0xffff)
            return false;
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            return false;
    }
    return true;
}

bool Saveable::strToBool(const QString &value)
{
    return value == QLatin1String("yes") || value == QLatin1String("true");
}

QString Saveable::boolToStr(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}
