/*
 * Lays a category panel's elements out on a grid inside a content widget, above a dimmed caption.
 * A hidden button stands in for that content while the panel is collapsed. SetCollapsed switches
 * which of the two shows, and GetWidth reports the width of either state. Clicking the collapsed
 * button moves the content widget into a PanelPopup, and destroying that popup puts the content
 * back into the panel's layout.
 */
#include "app/RibbonPanel.h"

#include "app/PopupPlacement.h"
#include "app/RibbonCategory.h"
#include "app/RibbonElement.h"
#include "app/RibbonSeparator.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kRowsPerColumn = 3;

// The drop-down of a collapsed panel: it borrows the panel's elements while
// it is open and hands them back as it closes.
class PanelPopup : public QFrame {
public:
    PanelPopup(QWidget* content, QLayout* home)
        : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_pContent(content), m_pHome(home)
    {
        // Closing the popup deletes it, and its destructor is what returns the content to the
        // panel.
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(content);
        // The content is hidden in the panel while it is collapsed, so it has to be shown here.
        content->show();
    }
    ~PanelPopup() override
    {
        if (m_pContent && m_pHome) {
            m_pContent->hide();
            // Index 0 with stretch 1 is where the panel's constructor placed the content, ahead of
            // the collapsed button and the caption. It stays hidden because the panel is still
            // collapsed.
            static_cast<QBoxLayout*>(m_pHome)->insertWidget(0, m_pContent, 1);
            m_pContent->hide();
        }
    }

    // The panel is going: the elements stay here and go with this.
    void Abandon() { m_pHome = nullptr; }

private:
    QWidget* m_pContent;
    QLayout* m_pHome;
};
}  // namespace

RibbonPanel::RibbonPanel(RibbonCategory* category, const QString& name, const QImage& icon)
    : QWidget(category), m_pCategory(category), m_icon(icon)
{
    std::tie(m_strName, m_strKeys) = RibbonElement::SplitLabel(name);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 2, 3, 0);
    outer->setSpacing(0);

    m_pContent = new QWidget(this);
    m_pGrid = new QGridLayout(m_pContent);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setHorizontalSpacing(2);
    m_pGrid->setVerticalSpacing(0);
    outer->addWidget(m_pContent, 1);

    m_pCollapsedButton = new QToolButton(this);
    m_pCollapsedButton->setAutoRaise(true);
    m_pCollapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_pCollapsedButton->setIconSize(QSize(16, 16));
    m_pCollapsedButton->setIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
    m_pCollapsedButton->setText(RibbonElement::DisplayText(m_strName));
    m_pCollapsedButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pCollapsedButton->hide();
    connect(m_pCollapsedButton, &QToolButton::clicked, this, [this] { ShowCollapsedPopup(); });
    outer->addWidget(m_pCollapsedButton, 1);

    auto* caption = new QLabel(this);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setTextFormat(Qt::PlainText);
    caption->setText(m_strName);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    caption->setPalette(palette);
    outer->addWidget(caption);
}

RibbonPanel::~RibbonPanel()
{
    // A drop-down still there (open, or closed and not yet deleted) holds
    // the elements: they go with it, since the panel is going too.
    if (m_pPopup)
        static_cast<PanelPopup*>(m_pPopup.data())->Abandon();
    // The popup has no parent, so without this it would outlive the panel.
    delete m_pPopup.data();
}

void RibbonPanel::Add(RibbonElement* element)
{
    element->setParent(m_pContent);
    element->Attach(m_pCategory ? m_pCategory->GetBar() : nullptr, m_pCategory);
    m_elements.push_back(element);
    Relayout();
}

void RibbonPanel::AddSeparator()
{
    Add(new RibbonSeparator(false));
}

void RibbonPanel::Relayout()
{
    // takeAt removes only the layout items. The element widgets stay children of the content
    // widget and are placed again below.
    while (m_pGrid->count() > 0)
        delete m_pGrid->takeAt(0);
    int column = 0;
    int row = 0;
    // Moves on only when the current column holds something, so a large element after a full
    // column of three leaves no empty column.
    const auto endColumn = [&] {
        if (row > 0)
            ++column;
        row = 0;
    };
    for (RibbonElement* element : m_elements) {
        if (element->IsLarge() || element->GetKind() == RibbonElement::Kind::Separator) {
            endColumn();
            // Trace: small, small, large, small puts the two smalls at rows 0 and 1 of column 0,
            // the large across all three rows of column 1, and the last small at row 0 of column
            // 2.
            m_pGrid->addWidget(element, 0, column, kRowsPerColumn, 1);
            ++column;
        } else {
            m_pGrid->addWidget(element, row, column, Qt::AlignLeft | Qt::AlignVCenter);
            if (++row == kRowsPerColumn)
                endColumn();
        }
        element->show();
    }
}

int RibbonPanel::GetWidth(bool collapsed) const
{
    const QMargins margins = layout()->contentsMargins();
    // Adds the outer margins, 3 on each side, to the size hint of whichever part shows in that
    // state. A button hint of 40 gives 46.
    const int inside = collapsed ? m_pCollapsedButton->sizeHint().width() : m_pContent->sizeHint().width();
    return margins.left() + margins.right() + inside;
}

void RibbonPanel::SetCollapsed(bool collapsed)
{
    m_bCollapsed = collapsed;
    m_pContent->setVisible(!collapsed);
    m_pCollapsedButton->setVisible(collapsed);
}


void RibbonPanel::ShowCollapsedPopup()
{
    // Deleting an earlier popup first hands the content back, so the new popup can take it.
    delete m_pPopup.data();
    auto* popup = new PanelPopup(m_pContent, layout());
    m_pPopup = popup;
    PopupPlacement::Place(popup, m_pCollapsedButton,
                          m_pCollapsedButton->mapToGlobal(QPoint(0, m_pCollapsedButton->height())));
    popup->show();
}
