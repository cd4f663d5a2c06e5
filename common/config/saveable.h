#pragma once

#include <QMap>
#include <QString>

class QDomElement;
class QXmlStreamWriter;

// Base of every object whose state goes into session files. The object
// registers itself under its key for as long as it lives, writes its state
// as the content of one element named with its lower-case key and reads it
// back from such an element.
//
// Session document (current format):
//   <?xml version="1.0"?>
//   <session>
//     <key>...</key>         one per registered object, in key order
//   </session>
// Old format, still read: "<KIVSettingsFile>" first, then one element per
// object named with its old key, whose text is the object's own document.
// Single-object file: the declaration and one root element named with the
// object's lower-case key.
class Saveable
{
public:
    // The pass in which an object is loaded: while the session starts, or
    // once the processes of the job are known.
    enum LoadOrder { LoadEarly = 0, LoadLate = 1 };

    Saveable(const QString &key, LoadOrder loadOrder, bool autoSave);
    Saveable(const QString &key, const QString &oldKey, LoadOrder loadOrder, bool autoSave);
    virtual ~Saveable();

    Saveable(const Saveable &) = delete;
    Saveable &operator=(const Saveable &) = delete;

    // onlyAutoSave: only the state that automatically saved sessions keep.
    virtual bool loadFromXml(const QDomElement &element, bool onlyAutoSave) = 0;
    virtual void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) = 0;

    QString getKey() const { return mKey; }
    LoadOrder getLoadOrder() const { return mLoadOrder; }
    bool isAutoSave() const { return mAutoSave; }

    // One pass of a session document: the elements of the objects of the
    // given load order (only the one named keyFilter unless it is null).
    // False when the text is no session document; nothing is loaded then.
    static bool loadSettings(const QString &text, LoadOrder order, const QString &keyFilter,
                             bool onlyAutoSave);
    static QString saveSettings(bool onlyAutoSave);
    // Both passes of an old-format document.
    static void loadOldSettings(const QString &text);
    // Whether loadSettings would take the text: a well-formed document whose
    // root element is "session", or an old-format one. A warning says why
    // not, and so does *reason when given.
    static bool isSessionDocument(const QString &text, QString *reason = nullptr);

    bool loadWithoutCheckingKey(const QString &xml);
    // False, loading nothing, unless the root element is named with the key.
    bool load(const QString &xml);
    QString save();

    // Whether a document written by save() keeps every character of the
    // text. XML has no form for most control characters, U+FFFE, U+FFFF
    // nor a lone surrogate: the writer leaves them out or a file cannot
    // hold them, though the reader takes them. An object refuses a document
    // whose values it could not save as they were read.
    static bool isXmlText(const QString &text);

    // The debugger's flag reader: true exactly for "yes" or "true".
    static bool strToBool(const QString &value);
    static QString boolToStr(bool value);

private:
    using Registry = QMap<QString, Saveable *>;
    // By key and by old key; neither owns the objects.
    static Registry &registry();
    static Registry &oldRegistry();
    void registerSelf();

    QString mKey;
    QString mOldKey;
    LoadOrder mLoadOrder;
    bool mAutoSave;
};
