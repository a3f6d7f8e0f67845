#include "view/PrintPreviewDialog.h"

#include "platform/Ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace {
// One of the window's own actions, by the text the window gave it.
QAction* WindowAction(const QPrintPreviewDialog& window, const char* text)
{
    const QString wanted = QCoreApplication::translate("QPrintPreviewDialog", text);
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == wanted)
            return action;
    return nullptr;
}
}  // namespace

PrintPreviewDialog::PrintPreviewDialog(QPrinter* printer, Paint paint, std::function<void()> pageSetup,
                                       QWidget* parent)
    : m_pPrinter(printer), m_paint(std::move(paint)), m_pageSetup(std::move(pageSetup)), m_pParent(parent)
{
}

std::unique_ptr<QPrintPreviewDialog> PrintPreviewDialog::MakeWindow() const
{
    auto window = std::make_unique<QPrintPreviewDialog>(m_pPrinter, m_pParent);
    QObject::connect(window.get(), &QPrintPreviewDialog::paintRequested, [this](QPrinter* printer) {
        m_paint(printer);
    });

    // Printing turns each page as the score's paper lies, so buttons that
    // turn the printer's paper would change nothing: they are not offered.
    QAction* landscape = WindowAction(*window, "Landscape");
    for (QAction* orientation : {WindowAction(*window, "Portrait"), landscape})
        if (orientation)
            orientation->setVisible(false);
    if (auto* toolbar = window->findChild<QToolBar*>()) {
        // The separator that followed them would stand beside another.
        const QList<QAction*> actions = toolbar->actions();
        const qsizetype after = actions.indexOf(landscape) + 1;
        if (after > 0 && after < actions.size() && actions[after]->isSeparator())
            actions[after]->setVisible(false);
    }

    if (QAction* pageSetup = WindowAction(*window, "Page setup")) {
        QObject::disconnect(pageSetup, &QAction::triggered, nullptr, nullptr);
        QPrintPreviewWidget* pages = window->findChild<QPrintPreviewWidget*>();
        QObject::connect(pageSetup, &QAction::triggered, window.get(), [this, pages] {
            if (m_pageSetup)
                m_pageSetup();
            if (pages)
                pages->updatePreview();
        });
    }
    return window;
}

int PrintPreviewDialog::RunModal()
{
    if (!m_pPrinter)
        return IDCANCEL;
    return MakeWindow()->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
