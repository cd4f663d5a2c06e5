#pragma once

#include <QString>

// One measurable quantity of the metric catalogue. Only the fields the
// command line needs are held for now: identity, texts and whether the
// user may enable it.
class Metric
{
public:
    // What the user may do with the metric, as the definition file says.
    enum EnabledSetting { EnabledAlways, EnabledDefaultYes, EnabledDefaultNo, EnabledNever };

    explicit Metric(const QString &id = QString(), quint32 index = 0)
        : m_id(id)
        , m_index(index)
    {
    }

    QString getId() const { return m_id; }
    quint32 getIndex() const { return m_index; }
    QString getDisplayName() const { return m_displayName; }
    QString getDescription() const { return m_description; }
    EnabledSetting getEnabledSetting() const { return m_enabledSetting; }
    bool isEnabled() const { return m_enabled; }
    bool isAlwaysEnabled() const { return m_enabledSetting == EnabledAlways; }
    bool isNeverEnabled() const { return m_enabledSetting == EnabledNever; }

    void setIndex(quint32 index) { m_index = index; }
    void setDisplayName(const QString &name) { m_displayName = name; }
    void setDescription(const QString &description) { m_description = description; }
    // Sets the enabled flag with the setting: "always" and "default yes"
    // start enabled, the other two disabled.
    void setEnabledSetting(EnabledSetting setting)
    {
        m_enabledSetting = setting;
        m_enabled = setting == EnabledAlways || setting == EnabledDefaultYes;
    }
    // A metric set to "always" stays enabled and one set to "never" stays
    // disabled, whatever is asked; the caller reads isEnabled() afterwards.
    void setEnabled(bool enabled)
    {
        if (m_enabledSetting == EnabledAlways)
            m_enabled = true;
        else if (m_enabledSetting == EnabledNever)
            m_enabled = false;
        else
            m_enabled = enabled;
    }
    // The setting for its file text, false for an unknown text.
    static bool enabledSettingFromString(const QString &text, EnabledSetting *setting);

    // Inline, as are the members above: the catalogue's header is used
    // without this library where catalogues only cross the portal.
    bool operator==(const Metric &other) const
    {
        return m_id == other.m_id && m_index == other.m_index
            && m_displayName == other.m_displayName && m_description == other.m_description
            && m_enabledSetting == other.m_enabledSetting && m_enabled == other.m_enabled;
    }
    bool operator!=(const Metric &other) const { return !(*this == other); }

private:
    QString m_id;
    quint32 m_index = 0;
    QString m_displayName;
    QString m_description;
    EnabledSetting m_enabledSetting = EnabledDefaultYes;
    bool m_enabled = true;
};
