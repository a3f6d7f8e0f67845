/*
 * Lays out the ribbon in three rows: quick-access buttons, a tab row holding the application
 * button, the category tabs and extra elements, and a stack of categories kept in step with the
 * tabs. Commands go out through the execute handler; while an update handler is set, a 100 ms
 * timer asks it for the state of each element with a positive id and each quick-access button.
 * Panels collapse from the right when the bar is too narrow, and an application-wide event filter
 * turns a lone Alt press into key tips that route the next key to a tab or element.
 */
#include "app/RibbonBar.h"

#include "app/RibbonButton.h"
#include "app/RibbonCategory.h"
#include "app/RibbonElement.h"
#include "app/RibbonMainPanel.h"
#include "app/RibbonPanel.h"
#include "platform/CmdUI.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kUpdateIntervalMs = 100;

// Depth-first: an element comes before its sub-items, and each sub-item's own sub-items follow it.
void Collect(RibbonElement* element, std::vector<RibbonElement*>& into)
{
    into.push_back(element);
    for (RibbonElement* item : element->GetSubItems())
        Collect(item, into);
}

// The key of a tab: the letter after its '&'.
QString Mnemonic(const QString& name)
{
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    // Only the first '&' counts: "&Home" gives "h"; a name without one, or ending in it, gives an
    // empty key.
    return amp >= 0 && amp + 1 < name.size() ? name.mid(amp + 1, 1).toLower() : QString();
}
}  // namespace

RibbonBar::RibbonBar(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_pQuickAccess = new QHBoxLayout;
    m_pQuickAccess->setContentsMargins(50, 0, 0, 0);  // beside the application button
    m_pQuickAccess->setSpacing(0);
    m_pQuickAccess->addStretch(1);
    outer->addLayout(m_pQuickAccess);

    m_pTabRow = new QHBoxLayout;
    m_pTabRow->setContentsMargins(0, 0, 2, 0);
    m_pAppButton = new QToolButton(this);
    m_pAppButton->setAutoRaise(true);
    m_pAppButton->hide();
    connect(m_pAppButton, &QToolButton::clicked, this, [this] { OpenMainPanel(); });
    m_pTabRow->addWidget(m_pAppButton, 0, Qt::AlignBottom);
    m_pTabs = new QTabBar(this);
    m_pTabs->setDrawBase(false);
    m_pTabs->setExpanding(false);
    m_pTabRow->addWidget(m_pTabs, 0, Qt::AlignBottom);
    m_pTabRow->addStretch(1);
    outer->addLayout(m_pTabRow);

    m_pStack = new QStackedWidget(this);
    m_pStack->setFrameShape(QFrame::StyledPanel);
    // Narrower than its panels: they collapse instead.
    m_pStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    outer->addWidget(m_pStack);
    // Tab index and stack index match because AddCategory adds each category to both, in the same
    // order.
    connect(m_pTabs, &QTabBar::currentChanged, m_pStack, &QStackedWidget::setCurrentIndex);

    m_pUpdateTimer = new QTimer(this);
    m_pUpdateTimer->setInterval(kUpdateIntervalMs);
    connect(m_pUpdateTimer, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
    // The filter sees events of every widget in the application; eventFilter narrows them to the
    // focus widget.
    qApp->installEventFilter(this);
}

RibbonBar::~RibbonBar()
{
    // The filter is removed before anything is deleted, and the main panel goes before the
    // category it was built on.
    qApp->removeEventFilter(this);
    // The main category is never in the tab stack, so no widget owns it.
    delete m_pMainPanel;
    delete m_pMainCategory;
}

void RibbonBar::SetCommandHandlers(Execute execute, Update update)
{
    m_execute = std::move(execute);
    m_update = std::move(update);
    if (m_update)
        m_pUpdateTimer->start();
    else
        m_pUpdateTimer->stop();
}

void RibbonBar::ExecuteCommand(int id)
{
    if (m_execute)
        m_execute(id);
    // States are refreshed at once, so the command's result shows without waiting for the next
    // tick.
    if (m_update)
        UpdateCommandUI();
}

void RibbonBar::UpdateCommandUI()
{
    if (!m_update)
        return;
    // Ids of 0 and below are not polled; quick-access buttons take only the enabled state, not the
    // full command state.
    for (RibbonElement* element : GetAllElements())
        if (element->GetID() > 0)
            element->ApplyCmdUI(m_update(element->GetID()));
    for (QToolButton* button : m_quickAccessButtons)
        button->setEnabled(m_update(button->property("ribbonCommand").toInt()).IsEnabled());
}

void RibbonBar::SetApplicationButton(RibbonApplicationButton* button, QSize size)
{
    m_pAppButtonInfo = button;
    m_pAppButton->setFixedSize(size);
    m_pAppButton->setIconSize(button ? button->GetImage().size() : QSize());
    m_pAppButton->setIcon(button && !button->GetImage().isNull() ? QIcon(QPixmap::fromImage(button->GetImage()))
                                                                 : QIcon());
    m_pAppButton->setToolTip(button ? button->GetToolTipText() : QString());
    m_pAppButton->setVisible(button != nullptr);
    // Quick-access buttons start just right of the application button: a 48-pixel button gives a
    // margin of 52, and no button gives none.
    m_pQuickAccess->setContentsMargins(button ? size.width() + 4 : 0, 0, 0, 0);
}

RibbonMainPanel* RibbonBar::AddMainCategory(const QString& name, const QImage& smallStrip,
                                            const QImage& largeStrip)
{
    // A second call deletes and replaces the main panel and category; the category stays hidden
    // and out of the tabs and stack.
    delete m_pMainPanel;
    delete m_pMainCategory;
    m_pMainCategory = new RibbonCategory(this, name, smallStrip, largeStrip);
    m_pMainCategory->hide();
    m_pMainPanel = new RibbonMainPanel(this, m_pMainCategory);
    return m_pMainPanel;
}

RibbonCategory* RibbonBar::AddCategory(const QString& name, const QImage& smallStrip, const QImage& largeStrip)
{
    auto* category = new RibbonCategory(this, name, smallStrip, largeStrip);
    // Appended to the list, the stack and the tabs together, so one index names the same category
    // in all three.
    m_categories.push_back(category);
    m_pStack->addWidget(category);
    // The tab shows the name as it stands, its '&' marking the Alt key.
    m_pTabs->addTab(category->GetName());
    return category;
}

void RibbonBar::SetActiveCategory(int index)
{
    m_pTabs->setCurrentIndex(index);
}

int RibbonBar::GetActiveCategory() const
{
    return m_pTabs->currentIndex();
}

void RibbonBar::AddToTabs(RibbonElement* element)
{
    element->setParent(this);
    element->Attach(this, m_pMainCategory);
    if (auto* button = dynamic_cast<RibbonButton*>(element))
        button->SetCompact(true);
    // Added after the row's stretch, so tab-row elements line up at its right end.
    m_pTabRow->addWidget(element, 0, Qt::AlignBottom);
    element->show();
    m_tabElements.push_back(element);
}

void RibbonBar::SetQuickAccessCommands(const std::vector<int>& ids)
{
    // Each call rebuilds every button, so their order follows the ids and a repeated id gets a
    // button each.
    m_quickAccessIds = ids;
    RebuildQuickAccess();
}

void RibbonBar::RebuildQuickAccess()
{
    for (QToolButton* button : m_quickAccessButtons)
        delete button;
    m_quickAccessButtons.clear();
    int position = 0;
    for (int id : m_quickAccessIds) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        button->setProperty("ribbonCommand", id);
        // The picture and name of the same command in the main panel.
        if (RibbonElement* element = FindByID(id)) {
            if (RibbonCategory* category = element->GetCategory()) {
                const QImage image = category->GetImages(false).GetImage(element->GetImageIndex(false));
                if (!image.isNull())
                    button->setIcon(QIcon(QPixmap::fromImage(image)));
            }
            button->setToolTip(QString(element->GetText()).remove(QLatin1Char('&')));
        }
        connect(button, &QToolButton::clicked, this, [this, id] { ExecuteCommand(id); });
        m_pQuickAccess->insertWidget(position++, button);
        m_quickAccessButtons.push_back(button);
    }
}

QToolButton* RibbonBar::GetQuickAccessButton(int id) const
{
    for (QToolButton* button : m_quickAccessButtons)
        if (button->property("ribbonCommand").toInt() == id)
            return button;
    return nullptr;
}

std::vector<RibbonElement*> RibbonBar::GetAllElements() const
{
    // Rebuilt on every call, in this order: main panel elements, its bottom elements, each
    // category's panels, then tab-row elements; the main category is reached only through the main
    // panel.
    std::vector<RibbonElement*> all;
    if (m_pMainPanel) {
        for (RibbonElement* element : m_pMainPanel->GetElements())
            Collect(element, all);
        for (RibbonElement* element : m_pMainPanel->GetBottomElements())
            Collect(element, all);
    }
    for (RibbonCategory* category : m_categories)
        for (RibbonPanel* panel : category->GetPanels())
            for (RibbonElement* element : panel->GetElements())
                Collect(element, all);
    for (RibbonElement* element : m_tabElements)
        Collect(element, all);
    return all;
}

std::vector<RibbonElement*> RibbonBar::FindAllByID(int id) const
{
    std::vector<RibbonElement*> found;
    for (RibbonElement* element : GetAllElements())
        if (element->GetID() == id)
            found.push_back(element);
    return found;
}

RibbonElement* RibbonBar::FindByID(int id) const
{
    const auto found = FindAllByID(id);
    return found.empty() ? nullptr : found.front();
}

void RibbonBar::RecalcLayout()
{
    // Images are refreshed before the quick-access rebuild reads them, and states before panels
    // are fitted.
    if (m_pMainCategory)
        m_pMainCategory->RefreshImages();
    for (RibbonElement* element : GetAllElements())
        element->RefreshImages();
    RebuildQuickAccess();
    UpdateCommandUI();
    CollapsePanelsToFit();
}

void RibbonBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CollapsePanelsToFit();
}

void RibbonBar::CollapsePanelsToFit()
{
    // Panels collapse from the right end until the category fits the bar;
    // a bar not shown keeps them all open.
    const int room = width() - 12;
    for (RibbonCategory* category : m_categories) {
        const auto& panels = category->GetPanels();
        std::vector<bool> collapsed(panels.size(), false);
        if (isVisible()) {
            // Each open panel takes GetWidth(false) plus 2, and collapsing saves GetWidth(false) -
            // GetWidth(true): with room 500 and panels 200, 180 and 150 wide, needed is 536;
            // collapsing the last to 40 saves 110, leaving 426, so only it collapses.
            int needed = 0;
            for (RibbonPanel* panel : panels)
                needed += panel->GetWidth(false) + 2;
            for (size_t i = panels.size(); i-- > 0 && needed > room;) {
                needed -= panels[i]->GetWidth(false) - panels[i]->GetWidth(true);
                collapsed[i] = true;
            }
        }
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i]->IsCollapsed() != collapsed[i])
                panels[i]->SetCollapsed(collapsed[i]);
    }
}

void RibbonBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CollapsePanelsToFit();
}

void RibbonBar::OpenMainPanel()
{
    if (!m_pMainPanel)
        return;
    // States are refreshed before the panel opens, and it pops up at the application button's
    // bottom-left corner.
    UpdateCommandUI();
    m_pMainPanel->Popup(m_pAppButton->mapToGlobal(QPoint(0, m_pAppButton->height())));
}

std::vector<std::pair<QString, QWidget*>> RibbonBar::GetKeyTips() const
{
    std::vector<std::pair<QString, QWidget*>> tips;
    // While the main panel is open, its commands.
    if (m_pMainPanel && m_pMainPanel->isVisible()) {
        // Only the main panel's top-level elements: its bottom elements and sub-items get no tips
        // here.
        for (RibbonElement* element : m_pMainPanel->GetElements())
            if (!element->GetKeys().isEmpty())
                tips.emplace_back(element->GetKeys(), element);
        return tips;
    }
    // Otherwise: the application button, the tab-row elements, then the active category's panels.
    if (m_pAppButtonInfo && !m_pAppButtonInfo->GetKeys().isEmpty())
        tips.emplace_back(m_pAppButtonInfo->GetKeys(), m_pAppButton);
    for (RibbonElement* element : m_tabElements)
        if (!element->GetKeys().isEmpty())
            tips.emplace_back(element->GetKeys(), element);
    const int active = GetActiveCategory();
    if (active < 0 || active >= GetCategoryCount())
        return tips;
    for (RibbonPanel* panel : m_categories[size_t(active)]->GetPanels()) {
        // A collapsed panel offers its own key instead of its elements'.
        if (panel->IsCollapsed()) {
            if (!panel->GetKeys().isEmpty())
                tips.emplace_back(panel->GetKeys(), panel);
            continue;
        }
        for (RibbonElement* element : panel->GetElements())
            if (!element->GetKeys().isEmpty())
                tips.emplace_back(element->GetKeys(), element);
    }
    return tips;
}

bool RibbonBar::ActivateKeyTip(const QString& keys)
{
    // Tab mnemonics are tried before any key tip: "H" selects a tab named "&Home" even when an
    // element's tip is also "h".
    for (int i = 0; i < GetCategoryCount(); ++i)
        if (!Mnemonic(m_categories[size_t(i)]->GetName()).isEmpty()
            && Mnemonic(m_categories[size_t(i)]->GetName()) == keys.toLower()) {
            SetActiveCategory(i);
            return true;
        }
    for (const auto& [tip, widget] : GetKeyTips()) {
        // The first tip equal to the keys, ignoring case, wins, and a match is consumed even when
        // the button it names is disabled.
        if (tip.compare(keys, Qt::CaseInsensitive) != 0)
            continue;
        if (widget == m_pAppButton) {
            OpenMainPanel();
        } else if (auto* button = dynamic_cast<RibbonButton*>(widget)) {
            if (button->isEnabled())
                button->GetToolButton()->click();
        } else if (auto* panel = dynamic_cast<RibbonPanel*>(widget)) {
            panel->SetCollapsed(false);
        } else if (auto* element = dynamic_cast<RibbonElement*>(widget)) {
            element->setFocus();
        }
        return true;
    }
    return false;
}

void RibbonBar::ShowKeyTips(bool show)
{
    for (const QPointer<QLabel>& label : m_keyTipLabels)
        delete label.data();
    m_keyTipLabels.clear();
    if (!show)
        return;
    for (const auto& [tip, widget] : GetKeyTips()) {
        if (!widget->isVisible())
            continue;
        // On the window the element is in: the bar's, or the main panel's.
        QWidget* host = widget->window();
        auto* label = new QLabel(tip.toUpper(), host);
        label->setStyleSheet(QStringLiteral("background: #fffbe0; border: 1px solid #808080; padding: 0 2px"));
        label->adjustSize();
        const QPoint bottom = widget->mapTo(host, QPoint(widget->width() / 2, widget->height()));
        // The label is centred on the element's bottom edge, its own bottom aligned with it.
        label->move(bottom.x() - label->width() / 2, bottom.y() - label->height());
        label->show();
        m_keyTipLabels.emplace_back(label);
    }
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // Key events travel up from the focus widget; take each only once.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    // Only the focus widget, or the bar's window when nothing has focus, passes, and only while
    // the bar shows in the active window; other events go on untouched.
    if (watched != first || !isVisible() || !window()->isActiveWindow())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Any other key pressed after Alt clears the flag, so releasing Alt after Alt+F never
        // toggles the tips.
        m_bAltAlone = key->key() == Qt::Key_Alt;
        if (AreKeyTipsShown() && key->key() != Qt::Key_Alt) {
            const QString text = key->text();
            ShowKeyTips(false);
            // Escape, or a key that activated a tab or tip, is consumed; any other key hides the
            // tips and goes on to the focus widget.
            if (key->key() == Qt::Key_Escape || (!text.isEmpty() && ActivateKeyTip(text)))
                return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A lone Alt press and release toggles the tips, showing them once and hiding them the
        // next time; auto-repeat releases are ignored.
        if (key->key() == Qt::Key_Alt && m_bAltAlone && !key->isAutoRepeat()) {
            m_bAltAlone = false;
            ShowKeyTips(!AreKeyTipsShown());
        }
    } else if (event->type() == QEvent::MouseButtonPress && AreKeyTipsShown()) {
        // A click hides the tips and still reaches its target.
        ShowKeyTips(false);
    }
    return QWidget::eventFilter(watched, event);
}
