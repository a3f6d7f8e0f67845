/*
 * Reads the movement definitions from JSON into palettes of movements and writes them into the
 * registry store under RootPath. Parse keeps palettes only when every palette and movement passes
 * its checks. On the first fault, Fail empties them and sets the error, and Load puts the file's
 * path in front of that error. ImportInto walks the palettes in file order and makes a key for
 * each palette and each movement. It fills values through Supply, which replaces existing ones
 * only for lookup leftovers and earlier shipped definitions.
 */
#include "model/MovementDefinitions.h"

#include "platform/Registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <set>

namespace {

// Files over 1 MiB (1048576 bytes) are refused.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// True only for a JSON number inside [low, high] with no fraction: 3 passes, while 2.5 and the
// string "3" do not. The range check is what lets the later casts to uint32_t or int32_t keep the
// value.
bool IsWhole(const QJsonValue& value, double low, double high)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= low && number <= high && std::floor(number) == number;
}

// A name fit for one key segment: 1 to 254 characters and no backslash, the character that
// separates the segments of a store path such as RootPath.
bool IsKeyName(const QString& name)
{
    return !name.isEmpty() && name.size() <= MovementDefinitions::kMaxNameLength
           && !name.contains(QLatin1Char('\\'));
}

// An empty text counts as all digits, which is what lets RelativeNotePositions be empty.
bool AllDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// What a conversion lookup of a missing movement leaves behind.
bool IsLookupLeftover(const RegKey& key)
{
    const auto chars = key.QueryValue(QStringLiteral("Chars"));
    const auto positions = key.QueryValue(QStringLiteral("RelativeNotePositions"));
    const auto fixed = key.QueryValue(QStringLiteral("FixedStavePosition"));
    // Each value must also have the expected type. A Chars stored as a number, or any other
    // FixedStavePosition, makes the key count as a real definition, and it is left alone.
    // 0xFFFFFFFF is -1 as the import stores it.
    return !key.QueryValue(QStringLiteral("ToolbarIndex")) && chars && chars->type == RegType::String
           && chars->string.isEmpty() && positions && positions->type == RegType::String
           && positions->string.isEmpty() && fixed && fixed->type == RegType::Dword
           && fixed->dword == 0xFFFFFFFFu;
}

// Whether the key still holds a definition an earlier release shipped.
bool HoldsAnEarlierDefinition(const RegKey& key, const MovementDefinitions::Movement& movement)
{
    const auto chars = key.QueryValue(QStringLiteral("Chars"));
    const auto positions = key.QueryValue(QStringLiteral("RelativeNotePositions"));
    if (!chars || chars->type != RegType::String || !positions || positions->type != RegType::String)
        return false;
    // Answering false for a key that already matches keeps it from being rewritten and counted
    // again, so a second import writes nothing.
    if (chars->string == movement.chars && positions->string == movement.relativeNotePositions)
        return false;  // already the definition of this release
    // Both strings must match the same shipped pair; Chars from one earlier pair with positions
    // from another is no match.
    for (const auto& [shippedChars, shippedPositions] : movement.shippedBefore)
        if (chars->string == shippedChars && positions->string == shippedPositions)
            return true;
    return false;
}

// Sets the value unless the key has one of that name (or `replace`); counts
// what it wrote and notes a write that was not stored.
void Supply(const RegKey& key, const QString& name, const RegValue& value, bool replace, int& written, bool& failed)
{
    // A value of that name counts as present whatever its type. A failed write is noted, and the
    // import goes on.
    if (!replace && key.QueryValue(name))
        return;
    if (key.SetValue(name, value))
        ++written;
    else
        failed = true;
}

}  // namespace

QStringList MovementDefinitions::RootPath()
{
    return Registry::SplitPath(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Brevand Software Ltd\\TalvaskerrPro4\\ZAZ Movements\\"));
}

QStringList MovementDefinitions::PaletteNames()
{
    return {QStringLiteral("Notes"), QStringLiteral("Doublings"), QStringLiteral("Embellishments"),
            QStringLiteral("Piobaireachd")};
}

bool MovementDefinitions::Fail(const QString& message)
{
    // Clearing here means a failed read never leaves palettes from this or an earlier file behind.
    // Answering false lets callers write return Fail(...).
    m_palettes.clear();
    m_error = message;
    return false;
}

bool MovementDefinitions::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: cannot be read").arg(path));
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxFileSize)
        return Fail(QStringLiteral("%1: too large for a definitions file").arg(path));
    if (!Parse(file.readAll())) {
        // Parse's message says what is wrong inside the file, and the path goes in front, as in
        // path: palette "Notes" is listed twice.
        m_error = path + QStringLiteral(": ") + m_error;
        return false;
    }
    return true;
}

bool MovementDefinitions::Parse(const QByteArray& json)
{
    m_palettes.clear();
    m_error.clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Fail(QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    const QJsonValue palettes = document.object().value(QStringLiteral("palettes"));
    // A top-level array yields an empty object above, so "palettes" is undefined and this check
    // fails for it too.
    if (!document.isObject() || !palettes.isArray())
        return Fail(QStringLiteral("no \"palettes\" list"));

    std::vector<Palette> result;
    // Names are compared lowercased, so two names that differ only in case count as listed twice.
    std::set<QString> paletteNames;
    for (const QJsonValue& paletteValue : palettes.toArray()) {
        const QJsonObject p = paletteValue.toObject();
        Palette palette;
        palette.name = p.value(QStringLiteral("name")).toString();
        const QString where = QStringLiteral("palette \"%1\"").arg(palette.name);
        // An entry that is no object reads as an empty object with an empty name, and so fails
        // here.
        if (!paletteValue.isObject() || !IsKeyName(palette.name))
            return Fail(QStringLiteral("a palette without a usable name"));
        if (!paletteNames.insert(palette.name.toLower()).second)
            return Fail(where + QStringLiteral(" is listed twice"));
        if (!IsWhole(p.value(QStringLiteral("ToolbarIndex")), 0, 4294967295.0)
            || !IsWhole(p.value(QStringLiteral("MenuButtonIndex")), 0, 4294967295.0))
            return Fail(where + QStringLiteral(": \"ToolbarIndex\" and \"MenuButtonIndex\" must be numbers 0 or more"));
        palette.toolbarIndex = uint32_t(p.value(QStringLiteral("ToolbarIndex")).toDouble());
        palette.menuButtonIndex = uint32_t(p.value(QStringLiteral("MenuButtonIndex")).toDouble());
        const QJsonValue movements = p.value(QStringLiteral("movements"));
        if (!movements.isArray())
            return Fail(where + QStringLiteral(": no \"movements\" list"));

        const int count = int(movements.toArray().size());
        std::set<QString> names;
        std::set<uint32_t> takenSlots;
        for (const QJsonValue& movementValue : movements.toArray()) {
            const QJsonObject m = movementValue.toObject();
            Movement movement;
            movement.name = m.value(QStringLiteral("name")).toString();
            const QString at = where + QStringLiteral(", movement \"%1\"").arg(movement.name);
            if (!movementValue.isObject() || !IsKeyName(movement.name))
                return Fail(where + QStringLiteral(": a movement without a usable name"));
            if (!names.insert(movement.name.toLower()).second)
                return Fail(at + QStringLiteral(" is listed twice"));
            const QJsonValue chars = m.value(QStringLiteral("Chars"));
            const QJsonValue positions = m.value(QStringLiteral("RelativeNotePositions"));
            if (!chars.isString() || chars.toString().isEmpty() || chars.toString().size() > kMaxNameLength)
                return Fail(at + QStringLiteral(": \"Chars\" must hold 1 to 254 characters"));
            movement.chars = chars.toString();
            // A 3-character Chars takes "" or three digits such as "120", never "12" or "1a0".
            if (!positions.isString() || !AllDigits(positions.toString())
                || (!positions.toString().isEmpty() && positions.toString().size() != movement.chars.size()))
                return Fail(at + QStringLiteral(": \"RelativeNotePositions\" must be empty or one digit per character of \"Chars\""));
            movement.relativeNotePositions = positions.toString();
            // FixedStavePosition takes the whole int32_t range, negatives included, while
            // DrawStave takes only values of 0 or more.
            if (!IsWhole(m.value(QStringLiteral("DrawStave")), 0, 4294967295.0)
                || !IsWhole(m.value(QStringLiteral("FixedStavePosition")), -2147483648.0, 2147483647.0))
                return Fail(at + QStringLiteral(": \"DrawStave\" and \"FixedStavePosition\" must be whole numbers"));
            movement.drawStave = uint32_t(m.value(QStringLiteral("DrawStave")).toDouble());
            movement.fixedStavePosition = int32_t(m.value(QStringLiteral("FixedStavePosition")).toDouble());
            // With 3 movements, each ToolbarIndex must lie in 0 to 2. Since a repeated index is
            // refused below, the three indices are 0, 1 and 2 in some order.
            if (!IsWhole(m.value(QStringLiteral("ToolbarIndex")), 0, count - 1))
                return Fail(at + QStringLiteral(": \"ToolbarIndex\" must lie in 0 to %1").arg(count - 1));
            movement.toolbarIndex = uint32_t(m.value(QStringLiteral("ToolbarIndex")).toDouble());
            const QJsonValue shipped = m.value(QStringLiteral("ShippedBefore"));
            // ShippedBefore may be left out. When present, each entry must be an object holding
            // both strings, since a non-object reads as empty and fails the check below.
            if (!shipped.isUndefined() && !shipped.isArray())
                return Fail(at + QStringLiteral(": \"ShippedBefore\" must be a list"));
            for (const QJsonValue& earlierValue : shipped.toArray()) {
                const QJsonValue earlierChars = earlierValue.toObject().value(QStringLiteral("Chars"));
                const QJsonValue earlierPositions = earlierValue.toObject().value(QStringLiteral("RelativeNotePositions"));
                if (!earlierChars.isString() || !earlierPositions.isString())
                    return Fail(at + QStringLiteral(": each of \"ShippedBefore\" needs \"Chars\" and \"RelativeNotePositions\""));
                movement.shippedBefore.emplace_back(earlierChars.toString(), earlierPositions.toString());
            }
            if (!takenSlots.insert(movement.toolbarIndex).second)
                return Fail(at + QStringLiteral(": \"ToolbarIndex\" %1 is taken twice").arg(movement.toolbarIndex));
            palette.movements.push_back(movement);
        }
        result.push_back(std::move(palette));
    }
    m_palettes = std::move(result);
    return true;
}

const MovementDefinitions::Movement* MovementDefinitions::Find(const QString& palette, const QString& movement) const
{
    // Names are matched exactly, case included. The pointer points into m_palettes, which the next
    // Load or Parse clears.
    for (const Palette& p : m_palettes)
        if (p.name == palette)
            for (const Movement& m : p.movements)
                if (m.name == movement)
                    return &m;
    return nullptr;
}

int MovementDefinitions::ImportInto(Registry& registry) const
{
    int written = 0;
    bool failed = false;
    {
        // The batch lives until the closing brace, so its end comes after the explicit Save below.
        Registry::Batch batch(registry);
        const QStringList root = RootPath();
        for (const Palette& palette : m_palettes) {
            const RegKey paletteKey = registry.CreateKey(root + QStringList{palette.name});
            // A palette key that cannot be made marks the import failed and skips that palette's
            // movements; the other palettes are still written.
            if (!paletteKey) {
                failed = true;
                continue;
            }
            Supply(paletteKey, QStringLiteral("ToolbarIndex"), RegValue::Dword(palette.toolbarIndex), false, written, failed);
            Supply(paletteKey, QStringLiteral("MenuButtonIndex"), RegValue::Dword(palette.menuButtonIndex), false,
                   written, failed);
            for (const Movement& movement : palette.movements) {
                const RegKey key = paletteKey.CreateSubKey(movement.name);
                if (!key) {
                    failed = true;
                    continue;
                }
                // Both flags are taken before the first Supply. Once Chars is written, the key
                // would no longer look as it did.
                const bool leftover = IsLookupLeftover(key);
                // The two strings describe the notes together: both are
                // corrected, or neither.
                const bool earlier = HoldsAnEarlierDefinition(key, movement);
                Supply(key, QStringLiteral("Chars"), RegValue::String(movement.chars), leftover || earlier, written,
                       failed);
                Supply(key, QStringLiteral("RelativeNotePositions"), RegValue::String(movement.relativeNotePositions),
                       leftover || earlier, written, failed);
                // DrawStave and ToolbarIndex are only ever added, never replaced.
                Supply(key, QStringLiteral("DrawStave"), RegValue::Dword(movement.drawStave), false, written, failed);
                // FixedStavePosition is replaced only in a lookup leftover, not for an earlier
                // definition. The cast stores a negative position as its two's-complement dword,
                // so -1 becomes 0xFFFFFFFF.
                Supply(key, QStringLiteral("FixedStavePosition"), RegValue::Dword(uint32_t(movement.fixedStavePosition)),
                       leftover, written, failed);
                Supply(key, QStringLiteral("ToolbarIndex"), RegValue::Dword(movement.toolbarIndex), false, written,
                       failed);
            }
        }
        // Inside the batch the writes only reached memory: store them once
        // here, where a failure can be told (the batch's end then has nothing
        // left to save).
        if (written > 0 && !registry.Save())
            failed = true;
    }
    // Any failure makes the answer -1, even when other values were stored: a key, a single value
    // or the save.
    return failed ? -1 : written;
}
