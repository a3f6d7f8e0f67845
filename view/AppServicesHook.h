#pragma once
// What the score view asks of the application beyond its settings: the
// printer settings it prints with and the context menus it shows. The
// application installs itself; tests install fakes. Until then there is no
// printer and no menu.

class QPrinter;
class QWidget;

class AppServicesHook {
public:
    virtual ~AppServicesHook() = default;
    // The application's printer settings, which printing adjusts and keeps;
    // null when there are none.
    virtual QPrinter* GetPrinter() { return nullptr; }
    // Shows a popup menu resource at a screen point through the application's
    // context-menu manager; the target handles the chosen command.
    virtual void ShowPopupMenu(int /*menuId*/, int /*screenX*/, int /*screenY*/, QWidget* /*target*/) {}
};

namespace Hooks {
AppServicesHook& AppServices();
void SetAppServices(AppServicesHook* services);  // null restores the default
}  // namespace Hooks
