/*
 * Turns the movement definitions kept in the registry store into palette buttons, and fills each
 * palette's images. LoadPalette finds the palette key by name and records the owner, key and image
 * target. It then calls LoadMovements, which reads that key and appends one button per usable
 * movement to m_buttons in slot order. The count that comes back picks the images:
 * DrawButtonImages draws pictures of the buttons just appended for "Notes", and LoadButtonBitmaps
 * loads a stored strip for the other palettes. Every holder shares one static counter that numbers
 * the movement keys as they are opened.
 */
#include "app/TVQToolbar.h"

#include "app/ToolbarImages.h"
#include "model/MovementDefinitions.h"
#include "model/NoteBase.h"
#include "model/PaletteButtons.h"
#include "platform/Registry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>

#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr int kMaxStringBytes = 510;  // 254 characters and the terminating zero

// A string value as the palettes take it: REG_SZ or REG_EXPAND_SZ (taken
// literally), at most 510 bytes with an even count and a terminating zero;
// anything else reads as the empty string.
QString ReadString(const RegKey& key, const QString& name)
{
    // A missing value and a value of the wrong type both give the empty string, so callers cannot
    // tell an absent "Chars" from a malformed one.
    const std::optional<RegValue> value = key.QueryValue(name);
    if (!value || (value->type != RegType::String && value->type != RegType::ExpandString))
        return QString();
    const QByteArray bytes = value->Bytes();
    // The stored bytes are UTF-16 code units with the low byte first, and they must end in a zero
    // unit. For example, the six bytes 'A',0,'B',0,0,0 pass these checks and read as "AB", but a
    // five-byte value or one whose last unit is not zero reads as empty.
    if (bytes.size() > kMaxStringBytes || bytes.size() % 2 != 0 || bytes.size() < 2 || bytes.back() != '\0'
        || bytes[bytes.size() - 2] != '\0')
        return QString();
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
        // The text ends at the first zero unit, so anything after a zero inside the value is
        // dropped.
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

std::optional<uint32_t> ReadDword(const RegKey& key, const QString& name)
{
    const std::optional<RegValue> value = key.QueryValue(name);
    // Any type other than a DWORD reads as absent, just as a missing value does.
    if (!value || value->type != RegType::Dword)
        return std::nullopt;
    return value->dword;
}

}  // namespace

CTVQToolbar::CTVQToolbar()
{
    // Resetting here restarts the running numbers for every holder, because the counter is static
    // and shared.
    s_nMovementCounter = 0;
}

CTVQToolbar::~CTVQToolbar() = default;  // the templates go with their buttons; a key needs no closing

void CTVQToolbar::LoadPalette(QObject* owner, const QString& paletteName, ToolbarImages* images)
{
    // Without a movement root in the store, no palette is loaded and m_buttons is left as it was.
    const RegKey root = Registry::Get().OpenKey(MovementDefinitions::RootPath());
    if (!root)
        return;
    for (const QString& name : root.SubKeyNames()) {
        const RegKey palette = root.OpenSubKey(name);
        // Every subkey is opened before its name is compared, so a palette key that cannot be
        // opened is passed over even if its name matches.
        if (!palette || name != paletteName)
            continue;
        m_pOwner = owner;
        m_paletteKey = palette;
        // These fields must be set before LoadMovements, which reads m_paletteKey, and before the
        // image calls, which write into m_pImages.
        m_pImages = images;
        const int n = LoadMovements();
        if (paletteName == QLatin1String("Notes"))
            DrawButtonImages(n);
        else
            LoadButtonBitmaps(n);
    }
}

int CTVQToolbar::LoadMovements()
{
    // A value that is absent or not a DWORD leaves the palette's index at 0.
    m_nPaletteToolbarIndex = ReadDword(m_paletteKey, QStringLiteral("ToolbarIndex")).value_or(0);
    m_nPaletteMenuButtonIndex = ReadDword(m_paletteKey, QStringLiteral("MenuButtonIndex")).value_or(0);

    struct Slotted {
        uint32_t slot;
        ButtonInfo button;
    };
    std::vector<Slotted> found;
    std::set<uint32_t> taken;
    for (const QString& name : m_paletteKey.SubKeyNames()) {
        const RegKey key = m_paletteKey.OpenSubKey(name);
        if (!key)
            continue;
        ButtonInfo button;
        button.m_strName = name;
        // Each key that can be opened uses up a running number, even when it gets no button later,
        // so the numbers in m_buttons can have gaps.
        button.m_nRunningNumber = s_nMovementCounter++;
        const QString chars = ReadString(key, QStringLiteral("Chars"));
        const QString positions = ReadString(key, QStringLiteral("RelativeNotePositions"));
        ReadDword(key, QStringLiteral("DrawStave"));  // read, without effect: the pictures always show the stave
        if (!positions.isEmpty())
            ReadDword(key, QStringLiteral("FixedStavePosition"));  // only the conversion goes by it
        button.m_pTemplate = PaletteButtons::MakeTemplate(name, chars, positions);
        const std::optional<uint32_t> slot = ReadDword(key, QStringLiteral("ToolbarIndex"));
        // The slot is only claimed in taken once a template and a slot are both present, so a
        // movement without notes does not block a later movement from using its slot. When two
        // movements name the same slot, the first in SubKeyNames order keeps it.
        if (!button.m_pTemplate || !slot || !taken.insert(*slot).second)
            continue;
        found.push_back({*slot, std::move(button)});
    }
    // Slots within one palette are unique, so the sort alone fixes the order. For example, slots
    // 5, 2 and 9 give buttons in the order 2, 5, 9, the gaps close up, and 3 is returned.
    std::stable_sort(found.begin(), found.end(), [](const Slotted& a, const Slotted& b) { return a.slot < b.slot; });
    // Buttons go on after those of palettes loaded earlier, which keeps the combined index running
    // across palettes.
    for (Slotted& s : found)
        m_buttons.push_back(std::move(s.button));
    return int(found.size());
}

void CTVQToolbar::DrawButtonImages(int count)
{
    if (!m_pImages)
        return;
    // Clamping keeps the subtraction below from wrapping, so a count above the list size draws the
    // whole list.
    count = std::clamp(count, 0, int(m_buttons.size()));
    std::vector<CNoteBase*> templates;
    for (size_t i = m_buttons.size() - size_t(count); i < m_buttons.size(); ++i)
        templates.push_back(m_buttons[i].m_pTemplate.get());
    m_pImages->Load(PaletteButtons::DrawStrip(templates));
}

QString CTVQToolbar::ButtonBitmapFor(int count)
{
    // A strip number of 0 means no stored strip. Any other number n becomes the resource path
    // ":/bitmaps/n.png".
    const int strip = PaletteButtons::StoredStripFor(count);
    return strip ? QStringLiteral(":/bitmaps/%1.png").arg(strip) : QString();
}

void CTVQToolbar::LoadButtonBitmaps(int count)
{
    const QString bitmap = ButtonBitmapFor(count);
    // A count with no stored strip, or a holder with no image target, leaves the palette's images
    // untouched.
    if (!m_pImages || bitmap.isEmpty())
        return;
    m_pImages->Load(QImage(bitmap));
}

void CTVQToolbar::FillBackground(QPainter& painter, const QRect& rect)
{
    // The colour comes from the application's current palette each time, so a change of palette
    // shows on the next fill.
    painter.fillRect(rect, QGuiApplication::palette().color(QPalette::Button));
}
