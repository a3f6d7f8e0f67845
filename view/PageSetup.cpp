/*
 * A page setup dialog with orientation buttons that show drawn pages, and four margin edits.
 * OnInitDialog copies the page margins into the edit values and chooses the orientation from the
 * page size. An orientation click swaps the page width and height straight away. OK validates all
 * four margins through DoDataExchange before copying them back, and leaves the dialog open if any
 * margin is invalid.
 */
#include "view/PageSetup.h"

#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int kPictureSize = 48;
}

CPageSetup::CPageSetup(QWidget* parent) : PageSetupDialog(parent) {}

void CPageSetup::Install()
{
    // Registers a factory that makes a CPageSetup, for PageSetupDialog to use.
    PageSetupDialog::SetFactory([] { return std::make_unique<CPageSetup>(); });
}

QPixmap CPageSetup::OrientationPicture(bool landscape, bool ticked)
{
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The page is centred in the 48-pixel square (4.5 + 39 + 4.5 = 48), and the .5 offsets put the
    // 1-pixel border on pixel centres.
    const QRectF page = landscape ? QRectF(4.5, 10.5, 39, 27) : QRectF(10.5, 4.5, 27, 39);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(page);
    // A few lines of music on the page.
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.0));
    // The lines are 5 pixels apart, from 6 below the top to 4 above the bottom: six lines on the
    // portrait page (10.5 to 35.5) and four on the landscape one.
    for (double y = page.top() + 6; y < page.bottom() - 4; y += 5)
        painter.drawLine(QPointF(page.left() + 4, y), QPointF(page.right() - 4, y));
    if (ticked) {
        painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = page.center();
        // The tick is drawn around the page centre in green.
        painter.drawPolyline(QPolygonF({c + QPointF(-8, 0), c + QPointF(-2, 7), c + QPointF(10, -9)}));
    }
    return picture;
}

void CPageSetup::BuildControls(QDialog& window)
{
    window.setWindowTitle(QStringLiteral("Page Setup"));
    auto* layout = new QVBoxLayout(&window);

    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), &window);
    auto* orientationLayout = new QHBoxLayout(orientation);
    const auto makeButton = [&](int id, const QString& text) {
        auto* button = AddItem(id, new QPushButton(text, orientation));
        button->setCheckable(true);
        // Checkable auto-exclusive buttons with the same parent let only one be checked at a time.
        button->setAutoExclusive(true);
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        orientationLayout->addWidget(button);
        return button;
    };
    m_pPortraitButton = makeButton(IDC_PORTRAIT, QStringLiteral("Portrait"));
    m_pLandscapeButton = makeButton(IDC_LANDSCAPE, QStringLiteral("Landscape"));
    QObject::connect(m_pPortraitButton, &QAbstractButton::clicked, &window, [this] { OnBnClickedPortrait(); });
    QObject::connect(m_pLandscapeButton, &QAbstractButton::clicked, &window, [this] { OnBnClickedLandscape(); });
    layout->addWidget(orientation);

    auto* margins = new QGroupBox(QStringLiteral("Margins (inches)"), &window);
    auto* form = new QFormLayout(margins);
    const std::pair<int, const char*> edits[] = {
        {IDC_TOP, "Top"}, {IDC_LEFT, "Left"}, {IDC_RIGHT, "Right"}, {IDC_BOTTOM, "Bottom"}};
    for (const auto& [id, label] : edits)
        form->addRow(QString::fromLatin1(label), AddItem(id, new QLineEdit(margins)));
    layout->addWidget(margins);

    layout->addWidget(MakeOkCancel(&window));
}

void CPageSetup::OnInitDialog()
{
    // Only a page taller than it is wide counts as portrait; a square page starts as landscape.
    m_bPortrait = m_fPageHeight > m_fPageWidth;
    m_fTop = m_fMarginTop;
    m_fLeft = m_fMarginLeft;
    m_fRight = m_fMarginRight;
    m_fBottom = m_fMarginBottom;
    // UpdateData(false) writes the four margin values into the edits through DoDataExchange.
    UpdateData(false);
    (m_bPortrait ? m_pPortraitButton : m_pLandscapeButton)->setChecked(true);
    UpdateOrientationBitmaps();
}

void CPageSetup::DoDataExchange(DataExchange& dx)
{
    // When read back, each margin must lie within kMinMargin to kMaxMargin.
    dx.Float(IDC_TOP, m_fTop, kMinMargin, kMaxMargin);
    dx.Float(IDC_LEFT, m_fLeft, kMinMargin, kMaxMargin);
    dx.Float(IDC_RIGHT, m_fRight, kMinMargin, kMaxMargin);
    dx.Float(IDC_BOTTOM, m_fBottom, kMinMargin, kMaxMargin);
}

void CPageSetup::OnBnClickedPortrait()
{
    m_bPortrait = m_pPortraitButton->isChecked();
    ApplyOrientation();
}

void CPageSetup::OnBnClickedLandscape()
{
    m_bPortrait = !m_pLandscapeButton->isChecked();
    ApplyOrientation();
}

void CPageSetup::ApplyOrientation()
{
    UpdateOrientationBitmaps();
    // The page's long side follows the orientation: choosing landscape for 8.5 by 11 makes it 11
    // wide and 8.5 high; a square page is left unchanged.
    if (m_bPortrait && m_fPageWidth >= m_fPageHeight)
        std::swap(m_fPageWidth, m_fPageHeight);
    if (!m_bPortrait && m_fPageHeight > m_fPageWidth)
        std::swap(m_fPageWidth, m_fPageHeight);
}

void CPageSetup::UpdateOrientationBitmaps()
{
    m_pPortraitButton->setIcon(OrientationPicture(false, m_bPortrait));
    m_pLandscapeButton->setIcon(OrientationPicture(true, !m_bPortrait));
}

// A margin outside its range keeps the dialog open with the margins as they
// were; they change only together, when all four are valid.
void CPageSetup::OnBnClickedOk()
{
    // The m_f values change only once all four margins are read and valid.
    if (!UpdateData(true))
        return;
    m_fMarginTop = m_fTop;
    m_fMarginLeft = m_fLeft;
    m_fMarginRight = m_fRight;
    m_fMarginBottom = m_fBottom;
    EndDialog(IDOK);
}
