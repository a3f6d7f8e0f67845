/*
 * Keeps the installed dialog factory and builds dialogs from it, falling back to the plain
 * windowless dialog.
 */
#include "document/PageSetupDialog.h"

#include "platform/Ui.h"

namespace {
PageSetupDialog::Factory& CurrentFactory()
{
    static PageSetupDialog::Factory factory;
    return factory;
}
}  // namespace

int PageSetupDialog::RunModal()
{
    return IDCANCEL;
}

std::unique_ptr<PageSetupDialog> PageSetupDialog::Create()
{
    // An empty std::function tests false, so a null factory yields the plain dialog.
    if (const Factory& factory = CurrentFactory())
        return factory();
    return std::make_unique<PageSetupDialog>();
}

void PageSetupDialog::SetFactory(Factory factory)
{
    CurrentFactory() = std::move(factory);
}
