#pragma once
// The value names of the user's settings (under the application's Settings
// key), shared by everything that reads or writes them.

#include <QString>

namespace SettingNames {
// The last folders: scores opened and saved, files imported, files exported,
// and version-2 scores.
inline const QString kUserTQB = QStringLiteral("UserTQB");
inline const QString kUserIMP = QStringLiteral("UserIMP");
inline const QString kUserEXP = QStringLiteral("UserEXP");
inline const QString kUserTQA = QStringLiteral("UserTQA");
// The two view options, each a DWORD of 0 or 1.
inline const QString kAutozoom = QStringLiteral("Autozoom");
inline const QString kMargins = QStringLiteral("Margins");
}  // namespace SettingNames
