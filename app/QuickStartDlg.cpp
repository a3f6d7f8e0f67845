/*
 * Turns the ten quick-start pictures into scores: a table gives each picture id a template file
 * (or none, for a blank page) and an orientation. A template opens as an untitled copy, and a
 * blank page is a new document made with the paper preference set for that one call. OnInitDialog
 * collects the recent files into a name-to-path map and a case-insensitively sorted list.
 * CreateWindow lays out the real window in scaled dialog units and forwards its clicks to these
 * handlers, and each handler that makes a choice ends through OnOK or EndDialog.
 */
#include "app/QuickStartDlg.h"

#include "app/TalvaskerrProApp.h"
#include "document/CommandIds.h"
#include "platform/Document.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace {

// One pickable page: its picture id, the template it opens and whether the new score is portrait.
struct Choice {
    int pictureId;
    const char* templateFile;  // null: a blank page
    bool portrait;
};

constexpr Choice kChoices[] = {
    {CQuickStartDlg::IDC_PORTRAIT_2, "2_Parts_Portrait.tqb", true},
    {CQuickStartDlg::IDC_PORTRAIT_3X2, "3x2_Parts_Portrait.tqb", true},
    {CQuickStartDlg::IDC_PORTRAIT_4, "4_Parts_Portrait.tqb", true},
    {CQuickStartDlg::IDC_PORTRAIT_4_REPEATS, "4_Parts_Start_2ndTime_Portrait.tqb", true},
    {CQuickStartDlg::IDC_LANDSCAPE_2, "2_Parts_Landscape.tqb", false},
    {CQuickStartDlg::IDC_LANDSCAPE_3X2, "3x2_Parts_Landscape.tqb", false},
    {CQuickStartDlg::IDC_LANDSCAPE_4, "4_Parts_Landscape.tqb", false},
    {CQuickStartDlg::IDC_LANDSCAPE_4_REPEATS, "4_Parts_Start_2ndTime_Landscape.tqb", false},
    {CQuickStartDlg::IDC_BLANK_PORTRAIT, nullptr, true},
    {CQuickStartDlg::IDC_BLANK_LANDSCAPE, nullptr, false},
};

// Linear search of the table; an id not in it gives null, which the callers turn into an empty
// name, portrait, or no action.
const Choice* FindChoice(int pictureId)
{
    for (const Choice& choice : kChoices)
        if (choice.pictureId == pictureId)
            return &choice;
    return nullptr;
}

// Paper preferences the new document's page setup takes instead of asking.
constexpr int kAskForPaper = 0;
// Values stored in the application's paper preference; NewBlankDocument sets one of these for a
// single new document.
constexpr int kA4Landscape = 1;
constexpr int kA4Portrait = 2;

// Window layout in pixels from the dialog units of the classic layout.
QRect Dlu(int x, int y, int w, int h)
{
    // Integer scaling truncates each value: Dlu(0, 0, 733, 401) gives a 1099 by 651 window, and a
    // 77 by 101 picture becomes 115 by 164.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

const QColor kBackground(0x29, 0x2A, 0x31);

struct Caption {
    int id;
    const char* text;
    QRect rect;
};

struct Picture {
    int id;
    QRect rect;
    int staves;  // staves drawn on the little page
};

// A little page with a few staves: the look of the score a choice makes.
QPixmap PagePicture(QSize size, int staves)
{
    QPixmap pixmap(size);
    pixmap.fill(kBackground);
    QPainter painter(&pixmap);
    const QRect page = QRect(QPoint(0, 0), size).adjusted(4, 4, -5, -5);
    painter.fillRect(page, Qt::white);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(page);
    if (staves == 0)
        return pixmap;
    // Worked for a 115 by 164 portrait picture with 2 staves: the page is 106 by 155, margin 10,
    // band (155 - 20) / 2 = 67, so the first stave starts at 4 + 10 + 16 = 30 and its five lines
    // lie 6 pixels apart, from 30 to 54.
    const int margin = page.width() / 10;
    const int band = (page.height() - 2 * margin) / staves;
    for (int stave = 0; stave < staves; ++stave) {
        const int top = page.top() + margin + stave * band + band / 4;
        for (int line = 0; line < 5; ++line) {
            const int y = top + line * std::max(1, band / 10);
            painter.drawLine(page.left() + margin, y, page.right() - margin, y);
        }
    }
    return pixmap;
}

// A picture to choose: a click, Space or Enter chooses it, and while it has
// the focus a light frame marks it on the dark dialog.
class PictureButton : public QPushButton {
public:
    explicit PictureButton(QWidget* parent) : QPushButton(parent)
    {
        setFlat(true);
        setFocusPolicy(Qt::StrongFocus);
        // A push button of a dialog is pressed by Enter when it has the focus
        // (below), not as the dialog's default from elsewhere.
        setAutoDefault(false);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(kFocusMark, kFocusWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 3-pixel pen, and one more pixel at right and bottom, so the whole
        // frame stroke lies inside the button.
        const int inset = kFocusWidth / 2;
        painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Both the main Return key and the keypad Enter choose the picture; Space and all other
        // keys keep QPushButton's own handling.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

private:
    static constexpr int kFocusWidth = 3;
    static inline const QColor kFocusMark = QColor(0x9C, 0xC8, 0xFF);
};

}  // namespace

QString CQuickStartDlg::TemplateFor(int pictureId)
{
    const Choice* choice = FindChoice(pictureId);
    return choice && choice->templateFile ? QLatin1String(choice->templateFile) : QString();
}

bool CQuickStartDlg::IsPortrait(int pictureId)
{
    const Choice* choice = FindChoice(pictureId);
    return choice ? choice->portrait : true;
}

int CQuickStartDlg::CaptionLeft(int pictureLeft, int pictureRight, int w)
{
    // For a picture from 9 to 124 and a caption 115 wide: 66 + 57 - 115 = 8, so with an odd width
    // the caption reaches one pixel further left of the centre than right.
    return (pictureLeft + pictureRight) / 2 + w / 2 - w;
}

CQuickStartDlg::CQuickStartDlg(CTalvaskerrProApp& app) : m_app(app)
{
    m_app.m_nPaperPreference = kAskForPaper;
}

void CQuickStartDlg::OnInitDialog()
{
    m_fileMap.clear();
    for (const QString& path : m_app.GetRecentFileList().Files()) {
        if (path.isEmpty())
            continue;
        // The more recent path of a name stays.
        m_fileMap.emplace(QFileInfo(path).fileName(), path);
    }
    // The map walks its names in case-sensitive order; names differing only in case stay separate
    // entries, and the stable sort keeps that order between them, so Song.tqb lists before
    // song.tqb.
    m_recentNames.clear();
    for (const auto& entry : m_fileMap)
        m_recentNames.append(entry.first);
    // The list sorts its entries without regard to case.
    std::stable_sort(m_recentNames.begin(), m_recentNames.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

void CQuickStartDlg::OnPictureClicked(int pictureId)
{
    const Choice* choice = FindChoice(pictureId);
    if (!choice)
        return;
    if (choice->templateFile)
        OpenTemplate(QLatin1String(choice->templateFile), choice->portrait, false);
    else
        NewBlankDocument(choice->portrait);
}

void CQuickStartDlg::OpenTemplate(const QString& name, bool portrait, bool skipTemplate)
{
    const QString path = Folders::Templates() + name;
    // A skipped or missing template falls back to a blank page of the same orientation.
    if (skipTemplate || !QFileInfo::exists(path)) {
        NewBlankDocument(portrait);
        return;
    }
    // The template becomes a new, untitled score, so that its first save asks
    // for a name instead of writing over the template or into the working folder.
    if (Document* document = m_app.OpenDocumentFile(path, false)) {
        document->SetPathName(QString(), false);
        document->SetDefaultTitle();
    }
    // The dialog closes even when the template failed to open.
    OnOK();
}

void CQuickStartDlg::NewBlankDocument(bool portrait)
{
    // Set before OnFileNew so the new document's page setup takes it, and put back afterwards so
    // later new documents ask again.
    m_app.m_nPaperPreference = portrait ? kA4Portrait : kA4Landscape;
    m_app.OnFileNew();
    OnOK();
    m_app.m_nPaperPreference = kAskForPaper;
}

void CQuickStartDlg::OnRecentDoubleClick(const QString& selectedName)
{
    // Nothing selected, or a name not in the map, leaves the dialog open; a found file closes it
    // whether or not it opened.
    if (selectedName.isEmpty())
        return;
    const auto found = m_fileMap.find(selectedName);
    if (found == m_fileMap.end())
        return;
    m_app.OpenDocumentFile(found->second);
    OnOK();
}

void CQuickStartDlg::OnOK()
{
    if (AppMainFrame* frame = m_app.GetMainWnd())
        frame->StartQuickStartTimer();
    EndDialog(IDOK);
}

void CQuickStartDlg::EndDialog(int code)
{
    // The code is kept even without a window, so a scripted run can read it through EndCode.
    m_nEndCode = code;
    if (m_pWindow)
        m_pWindow->done(code);
}

int CQuickStartDlg::RunModal()
{
    std::unique_ptr<QDialog> window = CreateWindow();
    const int result = window->exec();
    // A choice ends exec with the code given to done; a window closed by Escape or its title bar
    // returns Rejected with no code recorded, which is reported as IDCANCEL.
    return result == QDialog::Rejected && m_nEndCode == 0 ? IDCANCEL : result;
}

std::unique_ptr<QDialog> CQuickStartDlg::CreateWindow()
{
    // Parented to the active window but owned by the returned pointer; every widget below is a
    // child of it and goes with it.
    auto owned = std::make_unique<QDialog>(QApplication::activeWindow());
    QDialog& dialog = *owned;
    dialog.setWindowTitle(QStringLiteral("Quick Start"));
    dialog.setFixedSize(Dlu(0, 0, 733, 401).size());
    dialog.setAutoFillBackground(true);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, Qt::white);
    dialog.setPalette(palette);

    // Pictures and captions are paired by index, so both arrays keep one order: portrait row,
    // portrait blank, landscape row, landscape blank.
    const Picture pictures[] = {
        {IDC_PORTRAIT_2, Dlu(6, 27, 77, 101), 2},      {IDC_PORTRAIT_3X2, Dlu(96, 26, 77, 101), 3},
        {IDC_PORTRAIT_4, Dlu(188, 26, 77, 101), 4},    {IDC_PORTRAIT_4_REPEATS, Dlu(280, 26, 77, 101), 4},
        {IDC_BLANK_PORTRAIT, Dlu(372, 26, 77, 101), 0}, {IDC_LANDSCAPE_2, Dlu(7, 161, 133, 86), 2},
        {IDC_LANDSCAPE_3X2, Dlu(152, 161, 133, 86), 3}, {IDC_LANDSCAPE_4, Dlu(296, 161, 133, 86), 4},
        {IDC_LANDSCAPE_4_REPEATS, Dlu(442, 161, 133, 86), 4}, {IDC_BLANK_LANDSCAPE, Dlu(586, 161, 133, 86), 0},
    };
    // Only the width, top and height of a caption's rectangle are used; its left edge is
    // recomputed under its picture.
    const Caption captions[] = {
        {1142, "2 Parts ", Dlu(7, 130, 77, 8)},          {1143, "3X2 Parts ", Dlu(96, 130, 77, 8)},
        {1144, "4 Parts ", Dlu(187, 130, 77, 8)},        {1145, "4 Parts Repeats", Dlu(279, 130, 77, 8)},
        {1146, "Blank", Dlu(371, 130, 77, 8)},           {1151, "2 Parts ", Dlu(6, 250, 133, 8)},
        {1150, "3X2 Parts ", Dlu(151, 250, 133, 8)},     {1149, "4 Parts ", Dlu(295, 250, 133, 8)},
        {1148, "4 Parts Repeats", Dlu(441, 250, 133, 8)}, {1147, "Blank", Dlu(586, 250, 133, 8)},
    };
    const Caption headings[] = {
        {1140, "    Portrait", Dlu(0, 7, 733, 14)},
        {1139, "    Landscape", Dlu(0, 142, 733, 14)},
        {1138, "    Recent", Dlu(0, 262, 733, 14)},
    };

    for (const Caption& heading : headings) {
        auto* label = new QLabel(QLatin1String(heading.text), &dialog);
        label->setGeometry(heading.rect);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("background-color: #6F7478; color: white;"));
    }
    for (const Picture& picture : pictures) {
        auto* button = new PictureButton(&dialog);
        button->setGeometry(picture.rect);
        button->setIconSize(picture.rect.size());
        button->setIcon(QIcon(PagePicture(picture.rect.size(), picture.staves)));
        button->setToolTip(TemplateFor(picture.id));
        button->setObjectName(QString::number(picture.id));
        const int id = picture.id;
        // The dialog is the connection's context, so clicks stop once the window is gone; this
        // object must outlive the window.
        QObject::connect(button, &QPushButton::clicked, &dialog, [this, id] { OnPictureClicked(id); });
    }
    // Each caption is centred under its picture, in the pairs' order.
    for (size_t i = 0; i < std::size(captions); ++i) {
        auto* label = new QLabel(QLatin1String(captions[i].text), &dialog);
        label->setAlignment(Qt::AlignCenter);
        const QRect rect = captions[i].rect;
        const QRect pictureRect = pictures[i].rect;
        const int left = CaptionLeft(pictureRect.left(), pictureRect.left() + pictureRect.width(), rect.width());
        label->setGeometry(left, rect.top(), rect.width(), rect.height());
    }

    // Refreshes the file map and names just before the list is filled from them.
    OnInitDialog();
    auto* list = new QListWidget(&dialog);
    list->setGeometry(Dlu(6, 281, 719, 90));
    list->addItems(m_recentNames);
    // A double-click or Enter opens the chosen score.
    QObject::connect(list, &QListWidget::itemActivated, &dialog,
                     [this](QListWidgetItem* item) { OnRecentDoubleClick(item ? item->text() : QString()); });

    // F1 opens the user guide, as it does in the main window.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    QObject::connect(help, &QShortcut::activated, &dialog, [this] { m_app.RouteCommand(ID_HELP); });

    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    close->setGeometry(Dlu(668, 380, 57, 14));
    // Not auto-default, so it never becomes the button Enter presses; Enter stays with the focused
    // picture or list.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, &dialog, [this] { OnCancel(); });

    // A guarded pointer, so EndDialog reaches the window while it exists and skips it after it is
    // destroyed.
    m_pWindow = &dialog;
    return owned;
}
