#pragma once
// The application's settings as the document and the score view reach them:
// the paper preference and the last-used folders. The application installs
// itself; tests install fakes. Until then there are none.

#include <QString>

class AppSettingsHook {
public:
    virtual ~AppSettingsHook() = default;
    // 0 ask with the page-setup dialog, 1 landscape, 2 portrait.
    virtual int GetPaperPreference() const { return 0; }
    // A last-used folder setting ("UserTQB", "UserEXP", ...).
    virtual QString GetSettingsFolder(const QString& /*name*/) const { return QString(); }
    virtual void SetSettingsFolder(const QString& /*name*/, const QString& /*folder*/) {}
    virtual void WriteSettings() {}
};

namespace Hooks {
AppSettingsHook& AppSettings();
void SetAppSettings(AppSettingsHook* settings);  // null restores the default
}  // namespace Hooks
