// The stored record of the base classes, and drawing children with the clip test.

#include "FakeScoreDocument.h"
#include "ProbeObjects.h"

#include "platform/Archive.h"
#include "platform/Graphics.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
// Built once. It names the two probe classes the archive may create when loading.
const ClassRegistry& Registry()
{
    static const ClassRegistry r{RUNTIME_CLASS(ProbeContainer), RUNTIME_CLASS(ProbeNote)};
    return r;
}

QByteArray Store(const CTVQObj& obj, ArchiveDocument* doc = nullptr)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Store, &Registry(), doc);
    ar.WriteObject(&obj);
    return data;
}

// Loads without a document.
std::unique_ptr<ProbeContainer> Load(QByteArray data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Load, &Registry());
    return ar.ReadOwned<ProbeContainer>();
}

// Reads count little-endian 32-bit floats starting at offset. memcpy reinterprets the bits as a
// float.
std::vector<float> FloatsAt(const QByteArray& data, int offset, int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(data.constData() + offset + 4 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        out.push_back(f);
    }
    return out;
}

// Header of the first object of a new class: FF FF, schema 1, name length, name.
int RecordStart(const char* className)
{
    // Two bytes each for the marker, the schema and the name length give 6. For "ProbeContainer"
    // the record starts at 6 + 14 = 20.
    return 6 + int(std::strlen(className));
}
}  // namespace

TEST(ObjectRecord, EightFloatsStoreTheMarginsLeftTopRightBottomAndTheExportReversesThem)
{
    ProbeContainer obj("o");
    obj.m_rect = {1, 2, 3, 4};
    obj.SetMargins(0.5f, 0.75f, 0.25f, 0.125f);  // left, right, top, bottom
    const int at = RecordStart("ProbeContainer");

    const QByteArray plain = Store(obj);
    // Eight 4-byte floats, then a 2-byte child count.
    ASSERT_EQ(plain.size(), at + 32 + 2);
    // The margins come out as left 0.5, top 0.25, right 0.75, bottom 0.125.
    EXPECT_EQ(FloatsAt(plain, at, 8), (std::vector<float>{1, 2, 3, 4, 0.5f, 0.25f, 0.75f, 0.125f}));
    EXPECT_EQ(plain.mid(at + 32), QByteArray("\0\0", 2));  // no children

    FakeScoreDocument doc;
    // An exporting document makes the record hold the same eight floats in reverse order.
    doc.exporting = true;
    const QByteArray exported = Store(obj, &doc);
    EXPECT_EQ(FloatsAt(exported, at, 8), (std::vector<float>{0.125f, 0.75f, 0.25f, 0.5f, 4, 3, 2, 1}));
}

TEST(ObjectRecord, LoadedTreeHasItsParentsWithoutAddNotifications)
{
    ProbeContainer root("R");
    root.m_rect = {0, 0, 8, 8};
    auto* a = new ProbeContainer("a");
    a->m_rect = {1, 1, 2, 2};
    root.AddChild(a, false);
    auto* b = new ProbeNote;
    b->m_rect = {3, 3, 1, 1};
    a->AddChild(b, false);
    root.AddChild(new ProbeContainer("c"), false);
    const QByteArray data = Store(root);

    // The counter is static, so it is reset right before the load it measures.
    ProbeContainer::s_addedCalls = 0;
    std::unique_ptr<ProbeContainer> loaded = Load(data);
    // Building the tree from the record gives each child its parent without any add notification.
    EXPECT_EQ(ProbeContainer::s_addedCalls, 0);
    ASSERT_EQ(loaded->GetChildCount(), 2);
    auto* la = dynamic_cast<ProbeContainer*>(loaded->GetChild(0));
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(la->GetParent(), loaded.get());
    EXPECT_EQ(la->m_rect, RectF(1, 1, 2, 2));
    ASSERT_EQ(la->GetChildCount(), 1);
    EXPECT_EQ(la->GetChild(0)->GetParent(), la);
    EXPECT_EQ(la->GetChild(0)->m_rect, RectF(3, 3, 1, 1));
    EXPECT_EQ(loaded->GetChild(1)->GetParent(), loaded.get());
    // Storing the loaded tree again reproduces the original bytes.
    EXPECT_EQ(Store(*loaded), data);

    // Every cut of the stream fails cleanly (leaks and double frees show
    // under the sanitizers).
    for (int n = 0; n < data.size(); ++n)
        EXPECT_THROW(Load(data.left(n)), ArchiveException) << "length " << n;
}

TEST(ObjectRecord, ContainerDrawsOnlyChildrenInsideTheClip)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    Graphics g(&painter, 100, 100);
    ProbeContainer root("R");
    auto* inside = new ProbeContainer("in");
    // This child lies within the clip rectangle (0, 0, 1, 1). The other, at 1.5, lies wholly
    // outside it.
    inside->m_rect = {0.1f, 0.1f, 0.5f, 0.5f};
    auto* outside = new ProbeContainer("out");
    outside->m_rect = {1.5f, 1.5f, 0.4f, 0.4f};
    root.AddChild(inside, false);
    root.AddChild(outside, false);
    g.SetClip(RectF(0, 0, 1, 1));
    root.Draw(g, Graphics::Screen);
    // Drawing the outside child directly is also skipped while the clip excludes it.
    outside->DrawIfVisible(g, Graphics::Screen);
    EXPECT_EQ(inside->drawCalls, 1);
    EXPECT_EQ(outside->drawCalls, 0);
    g.ResetClip();
    // With the clip reset, the same call draws the child.
    outside->DrawIfVisible(g, Graphics::Screen);
    EXPECT_EQ(outside->drawCalls, 1);
}
