/*
 * Keeps numbered settings that announce their changes, and relays a handler's command-line
 * requests to its owner as signals. The event filter consumes nothing.
 */
#include "fakevimhandler.h"

#include <QWidget>

namespace TextEditor {
namespace FakeVim {

void FakeVimSetting::setValue(const QVariant &value)
{
    // An equal value emits nothing, so a listener that writes the value back does not start a
    // loop.
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}

FakeVimSetting *FakeVimSettings::item(int code)
{
    if (code < 0)
        return nullptr;
    // A reference into the hash: an unknown code gets a null entry here, which the assignment
    // below fills.
    FakeVimSetting *&setting = m_items[code];
    if (!setting) {
        setting = new FakeVimSetting(this);
        if (code == ConfigUseFakeVim)
            setting->setValue(false);
    }
    return setting;
}

FakeVimSettings *theFakeVimSettings()
{
    static FakeVimSettings *const settings = new FakeVimSettings;
    return settings;
}

FakeVimHandler::FakeVimHandler(QWidget *widget, QObject *parent)
    : QObject(parent)
    , m_widget(widget)
{
}

FakeVimHandler::~FakeVimHandler()
{
    if (m_filterInstalled && m_widget)
        m_widget->removeEventFilter(this);
}

void FakeVimHandler::installEventFilter()
{
    if (!m_widget || m_filterInstalled)
        return;
    m_widget->installEventFilter(this);
    m_filterInstalled = true;
    connect(m_widget, &QObject::destroyed, this, [this]() {
        // The widget may die first; the destructor must then not call into it.
        m_widget = nullptr;
        m_filterInstalled = false;
    });
}

void FakeVimHandler::showMessage(const QString &message)
{
    emit commandBufferChanged(message, -1);
}

void FakeVimHandler::enterCommandMode()
{
    emit commandBufferChanged(QStringLiteral(":"), 1);
}

bool FakeVimHandler::eventFilter(QObject *, QEvent *)
{
    return false;
}

} // namespace FakeVim
} // namespace TextEditor
