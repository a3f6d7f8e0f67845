/*
 * Turns the per-kind counts gathered by Add into one message: the kinds sorted by count, most
 * first, with the first twelve named alongside their counts and the rest summed as a number of
 * other kinds.
 */
#include "document/bww/BwwLeftOut.h"

#include "document/PipeDoc.h"
#include "platform/Windows1252.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

void BwwLeftOut::Report() const
{
    if (counts.isEmpty())
        return;
    std::vector<std::pair<int, QByteArray>> kinds;
    int total = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        kinds.emplace_back(it.value(), it.key());
        total += it.value();
    }
    // The sort is stable, so kinds with equal counts keep the QMap's byte order of their names.
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    constexpr size_t kShown = 12;
    QStringList named;
    for (size_t i = 0; i < kinds.size() && i < kShown; ++i)
        named << QStringLiteral("%1 (%2)").arg(DecodeWindows1252(kinds[i].second)).arg(kinds[i].first);
    // With 15 kinds, 12 are named and "3 other kinds" is added.
    if (kinds.size() > kShown)
        named << QStringLiteral("%1 other kinds").arg(kinds.size() - kShown);
    // The total counts symbols, not kinds, so one kind added twice reads "2 symbols".
    const QString text = total == 1
        ? QStringLiteral("1 symbol of the file was left out: %1.").arg(named.join(QStringLiteral(", ")))
        : QStringLiteral("%1 symbols of the file were left out: %2.").arg(total).arg(named.join(QStringLiteral(", ")));
    CPipeDoc::ShowMessage(text, false);
}
