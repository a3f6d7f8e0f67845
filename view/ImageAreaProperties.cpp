/*
 * Shows an image area's current picture and lets the user link another file through Browse.
 * BuildControls lays out a path label beside the Browse button and a label with the current
 * picture's details, and OnInitDialog fills in those details. A Browse that succeeds reads the
 * chosen file, hands the picture and its library path to the area, refreshes both labels and
 * redraws the area, all before OK or Cancel is pressed.
 */
#include "view/ImageAreaProperties.h"

#include "model/ImageArea.h"
#include "platform/Folders.h"

#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CImageAreaProperties::CImageAreaProperties(CImageArea* area, QWidget* parent) : Dialog(parent), m_pArea(area) {}

QString CImageAreaProperties::ImageFilter()
{
    // Each description is followed by its pattern list, separated by bars and ended by a double
    // bar; the chooser offers only these five extensions.
    return QStringLiteral("Image files (*.bmp;*.gif;*.ico;*.jpg;*.png)|*.bmp;*.gif;*.ico;*.jpg;*.png||");
}

QString CImageAreaProperties::NoImageText()
{
    return QStringLiteral("<No image currently exists>");
}

QString CImageAreaProperties::LoadErrorText()
{
    return QStringLiteral("Error loading the file");
}

void CImageAreaProperties::BuildControls(QDialog& window)
{
    window.setWindowTitle(QStringLiteral("Image Properties"));
    auto* layout = new QVBoxLayout(&window);

    auto* replacement = new QGroupBox(QStringLiteral("New/Replacement Image: "), &window);
    auto* replacementLayout = new QHBoxLayout(replacement);
    auto* path = AddItem(IDC_NEW_IMAGE, new QLabel(replacement));
    path->setMinimumWidth(280);
    path->setWordWrap(true);
    replacementLayout->addWidget(path, 1);
    auto* browse = AddItem(IDC_BROWSE, new QPushButton(QStringLiteral("Browse"), replacement));
    replacementLayout->addWidget(browse);
    // The connection is tied to the window and the lambda captures this, so this object must
    // outlive the window while the dialog runs.
    QObject::connect(browse, &QPushButton::clicked, &window, [this] { OnBnClickedBrowse(); });
    layout->addWidget(replacement);

    auto* current = new QGroupBox(QStringLiteral("Current Image: "), &window);
    auto* currentLayout = new QVBoxLayout(current);
    auto* info = AddItem(IDC_CURRENT_IMAGE, new QLabel(current));
    info->setWordWrap(true);
    info->setMinimumHeight(60);
    currentLayout->addWidget(info);
    layout->addWidget(current);

    layout->addWidget(MakeOkCancel(&window));
}

void CImageAreaProperties::OnInitDialog()
{
    // Only the kPictureSet state has a picture to describe; any other state shows the placeholder
    // text.
    const bool linked = m_pArea->m_nState == CImageArea::kPictureSet;
    Item<QLabel>(IDC_CURRENT_IMAGE)->setText(linked ? m_pArea->GetImageInfoText() : NoImageText());
}

void CImageAreaProperties::OnBnClickedBrowse()
{
    FileDialogRequest request;
    request.open = true;
    request.filter = ImageFilter();
    request.initialFolder = Folders::ImageLibrary();
    // OFN_FILEMUSTEXIST keeps the chooser from returning a name that does not exist;
    // OFN_HIDEREADONLY hides its read-only check box.
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    const FileDialogResult chosen = Ui::Get().RunFileDialog(request);
    // Any answer but IDOK leaves the area and both labels unchanged.
    if (chosen.answer != IDOK)
        return;

    // Only a plain file is read: a folder, device or pipe would never end.
    // It is read before it is copied, so that a file that is no picture is
    // never left in the library.
    QImage picture;
    if (QFileInfo(chosen.path).isFile())
        picture = QImageReader(chosen.path).read();
    if (picture.isNull()) {
        // Whichever button the message box returns, nothing changes and the old picture stays.
        Ui::Get().AppMessageBox(LoadErrorText(), MB_OKCANCEL);
        return;
    }
    const QString path = CImageArea::LibraryPathFor(chosen.path);
    Item<QLabel>(IDC_NEW_IMAGE)->setText(path);
    // The details label is refilled only after SetImage, so it describes the new picture rather
    // than the old one.
    m_pArea->SetImage(path, &picture);
    m_pArea->m_bLinked = true;
    Item<QLabel>(IDC_CURRENT_IMAGE)->setText(m_pArea->GetImageInfoText());
    m_pArea->RedrawInActiveView();
}
