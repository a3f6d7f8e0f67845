#pragma once
// What the benchmarks share: a new A4 score and the view a BWW import places
// a tune through, the tune corpus beside the checkout, and the build's
// instrument samples where the player looks for them.

#include "common/FakeActiveView.h"

#include "document/TalvaskerrProDoc.h"
#include "model/TunePage.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace BenchSupport {

class FirstPageView : public FakeActiveView {
public:
    CTunePage* FirstVisiblePage() const override { return page; }
    CTunePage* page = nullptr;
};

inline std::unique_ptr<CTalvaskerrProDoc> NewScore()
{
    auto doc = std::make_unique<CTalvaskerrProDoc>();
    doc->OnNewDocument();
    doc->m_fPaperWidth = 8.267f;
    doc->m_fPaperHeight = 11.692f;
    doc->LayoutPages();
    return doc;
}

// The nearest shared/corpus/bww in a folder above the checkout; empty when
// there is none.
inline QString CorpusDir()
{
    for (QDir dir(QStringLiteral(TVQ_SOURCE_DIR)); dir.cdUp();) {
        if (dir.exists(QStringLiteral("shared/corpus/bww")))
            return dir.filePath(QStringLiteral("shared/corpus/bww"));
    }
    return QString();
}

inline void InstallSamples()
{
    const QDir built(QStringLiteral(TVQ_BUILD_DIR "/samples"));
    QDir().mkpath(Folders::InstrumentSamples());
    for (const QString& name : built.entryList({QStringLiteral("*.wav")}, QDir::Files))
        QFile::copy(built.filePath(name), Folders::InstrumentSamples() + name);
}

}  // namespace BenchSupport
