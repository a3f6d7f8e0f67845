#pragma once
// Helpers for the music and abbreviation area tests: records stored and
// read through an archive of a score document, pictures of areas, and notes
// put into bars.

#include "FakeScoreDocument.h"
#include "common/Bytes.h"
#include "common/TestSupport.h"

#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/ScoreClasses.h"
#include "platform/Archive.h"
#include "platform/Graphics.h"

#include <QBuffer>
#include <QImage>

#include <memory>

namespace AreaTest {

// The bytes an archive of the document receives from write.
template <class Write> QByteArray Store(Write write, ArchiveDocument* document = nullptr)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Store, &ScoreClassRegistry(), document);
    write(ar);
    return data;
}

// One object of the class read back with the document on the archive; the
// bytes must be used up exactly.
template <class T> std::unique_ptr<T> Load(QByteArray data, ArchiveDocument* document)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Load, &ScoreClassRegistry(), document);
    std::unique_ptr<T> object = ar.ReadOwned<T>();
    ar.RequireAllSharedClaimed();
    if (ar.BytesRemaining() != 0)
        Archive::Fail(ArchiveException::Generic, "bytes left over");
    return object;
}

// The cause of the archive error that loading raises; -1 when it loads.
template <class T> int LoadFailure(const QByteArray& data, ArchiveDocument* document)
{
    try {
        Load<T>(data, document);
    } catch (const ArchiveException& e) {
        return e.cause();
    }
    return -1;
}

using TestSupport::NewClass;

// The class tag of a stored class: its name with its length before it.
inline QByteArray ClassName(const QByteArray& name)
{
    return TestSupport::U16(uint16_t(name.size())) + name;
}

// The bytes with the first class tag of one name given another.
inline QByteArray RenameClass(QByteArray data, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = data.indexOf(ClassName(from));
    return at < 0 ? QByteArray() : data.replace(at, ClassName(from).size(), ClassName(to));
}

// The object drawn on a white page of the size at 100 dpi.
inline QImage Picture(CTVQObj& object, float width, float height, int mode = Graphics::Screen)
{
    constexpr float kDpi = 100.0f;
    return TestSupport::Paint(int(width * kDpi), int(height * kDpi), kDpi, [&](Graphics& g) { object.Draw(g, mode); },
                              mode);
}

// Crotchets placed across the bar, stepping down from High G.
inline void AddNotes(CBarEx* bar, int count)
{
    const RectF inner = bar->GetInnerRect();
    for (int i = 0; i < count; ++i) {
        auto* note = new CNoteEx(CNoteEx::Crotchet);
        note->m_rect = RectF(inner.x + float(i) * inner.width / float(count), bar->m_rect.y, 0.12f,
                             bar->m_rect.height);
        note->m_nStavePosition = CNoteEx::HighG + i % 7;
        bar->AddChildSortedByX(note);
    }
    bar->SpaceNotesEvenly();
}

}  // namespace AreaTest
