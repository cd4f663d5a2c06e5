#include "profiler/metrics/metric.h"

bool Metric::enabledSettingFromString(const QString &text, EnabledSetting *setting)
{
    static const struct
    {
        const char *text;
        EnabledSetting setting;
    } settings[] = {{"always", EnabledAlways},
                    {"default_yes", EnabledDefaultYes},
                    {"default_no", EnabledDefaultNo},
                    {"never", EnabledNever}};
    for (const auto &entry : settings) {
        if (text == QLatin1String(entry.text)) {
            *setting = entry.setting;
            return true;
        }
    }
    return false;
}
