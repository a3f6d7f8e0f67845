// Score files with text and image areas beside music: read back whole and
// saved again byte for byte, pictures linked after reading, and a picture
// that was deleted since leaving an empty image area without a message.

#include "DocumentFixture.h"

#include "common/ImageLibraryScope.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TunePage.h"

namespace {

class TextImageFileTest : public DocumentTest {
protected:
    // Two pages: a title, a picture and a music area (a note, a beamed
    // group and a gracenote movement) on the first, a right-aligned bold
    // footnote on the second.
    std::unique_ptr<CTalvaskerrProDoc> Score(const QString& picture)
    {
        auto doc = NewDocument();
        doc->AddPage(doc->GetPageCount());
        CTunePage* first = doc->GetPages()[0];
        CTunePage* second = doc->GetPages()[1];

        auto* title = new CTextArea;
        first->AddChild(title, true);
        title->SetRect(0.4f, 0.4f, 5.0f, 0.6f);
        title->m_strText = QStringLiteral("The Rowan Tree\nSlow air");
        title->m_crColour = 0x00402010;
        title->m_logFont.height = -36;

        auto* image = new CImageArea;
        first->AddChild(image, true);
        image->SetRect(5.6f, 0.4f, 1.5f, 1.0f);
        image->SetImage(picture, nullptr);

        auto* music = new CStaveArea;
        first->AddChild(music, true);
        music->SetRect(0.4f, 1.6f, 7.0f, 2.0f);
        music->InitLayout();
        CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
        auto* note = new CNoteEx(CNoteEx::Crotchet);
        note->m_rect = RectF(bar->m_rect.x + 0.2f, bar->m_rect.y, 0.12f, bar->m_rect.height);
        bar->AddChildSortedByX(note);
        auto* group = new CNoteGroupEx;
        for (int i = 0; i < 2; ++i) {
            auto* quaver = new CNoteEx(CNoteEx::Quaver);
            quaver->m_rect = RectF(bar->m_rect.x + 0.5f + 0.2f * float(i), bar->m_rect.y, 0.12f, bar->m_rect.height);
            group->AddChild(quaver, false);
        }
        bar->AddChild(group, true);
        auto* movement = new CFixedNoteGroup(QStringLiteral("Doubling on E"));
        movement->Build(QStringLiteral("!!"), QStringLiteral("84"), 0, 0);
        // Put in its place as a bar puts it, its notes with it.
        movement->SetRect(bar->m_rect.x + 1.0f, movement->m_rect.y, movement->m_rect.width, movement->m_rect.height);
        bar->AddChildSortedByX(movement);

        auto* footnote = new CTextArea;
        second->AddChild(footnote, true);
        footnote->SetRect(0.4f, second->m_rect.y + 0.4f, 4.0f, 0.4f);
        footnote->m_strText = QStringLiteral("Arranged for the pipes – ♪");
        footnote->m_nAlignment = 2;
        footnote->m_logFont.weight = 700;
        return doc;
    }

    template <class T> static T* Area(const CTalvaskerrProDoc& doc, int page, int index)
    {
        return dynamic_cast<T*>(doc.GetPages()[size_t(page)]->GetChild(index));
    }
};

TEST_F(TextImageFileTest, AScoreWithTextAndPicturesReadsBackWholeAndSavesTheSameBytes)
{
    ImageLibraryScope library;
    const QString picture = ImageLibraryScope::WritePicture(library.Library() + "crest.png", 40, 30, qRgb(0, 90, 0));
    auto doc = Score(picture);
    ASSERT_TRUE(doc->OnSaveDocument(Path("a.tqb")));

    CTalvaskerrProDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Path("a.tqb")));
    ASSERT_TRUE(loaded.OnSaveDocument(Path("b.tqb")));
    EXPECT_EQ(ReadFile(Path("b.tqb")).toHex(), ReadFile(Path("a.tqb")).toHex());
    EXPECT_TRUE(ui.MessageBoxes().empty());

    ASSERT_EQ(loaded.GetPageCount(), 2);
    const auto* title = Area<CTextArea>(loaded, 0, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->m_strText, QStringLiteral("The Rowan Tree\nSlow air"));
    EXPECT_EQ(title->m_crColour, 0x00402010u);
    EXPECT_EQ(title->m_logFont.height, -36);
    EXPECT_EQ(title->m_nAlignment, 1u);
    const auto* image = Area<CImageArea>(loaded, 0, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->m_bLinked);  // linked once the file was read
    EXPECT_EQ(image->m_strPath, picture);
    EXPECT_EQ(image->m_image.size(), QSize(40, 30));
    const auto* music = Area<CStaveArea>(loaded, 0, 2);
    ASSERT_NE(music, nullptr);
    const CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
    ASSERT_EQ(bar->GetChildCount(), 3);
    int groups = 0, movements = 0;
    for (const CTVQObj* child : bar->GetChildren()) {
        groups += child->GetRuntimeClass() == RUNTIME_CLASS(CNoteGroupEx) ? 1 : 0;
        movements += child->GetRuntimeClass() == RUNTIME_CLASS(CFixedNoteGroup) ? 1 : 0;
    }
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(movements, 1);
    const auto* footnote = Area<CTextArea>(loaded, 1, 0);
    ASSERT_NE(footnote, nullptr);
    EXPECT_EQ(footnote->m_strText, QStringLiteral("Arranged for the pipes – ♪"));
    EXPECT_EQ(footnote->m_nAlignment, 2u);
    EXPECT_EQ(footnote->m_logFont.weight, 700);
}

// The picture was deleted since the score was saved: the image area comes
// back empty, nobody is asked anything, and the next save stores it empty.
TEST_F(TextImageFileTest, AScoreWhosePictureWasDeletedOpensWithAnEmptyImageArea)
{
    ImageLibraryScope library;
    const QString picture = ImageLibraryScope::WritePicture(library.Library() + "gone.png", 4, 3, qRgb(0, 0, 0));
    ASSERT_TRUE(Score(picture)->OnSaveDocument(Path("a.tqb")));
    ASSERT_TRUE(QFile::remove(picture));

    CTalvaskerrProDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Path("a.tqb")));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    const auto* image = Area<CImageArea>(loaded, 0, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_nState, -1);
    EXPECT_TRUE(image->m_strPath.isEmpty());

    ASSERT_TRUE(loaded.OnSaveDocument(Path("b.tqb")));
    const QByteArray saved = ReadFile(Path("b.tqb"));
    EXPECT_FALSE(saved.contains(QStringLiteral("gone.png").toUtf8()));
    EXPECT_EQ(ReadFile(Path("a.tqb")).size() - saved.size(), picture.size() * 2);
}

// Saving links every picture not linked yet: one from elsewhere is copied
// into the library and the area points at the copy from then on.
TEST_F(TextImageFileTest, SavingLinksPicturesFromElsewhere)
{
    ImageLibraryScope library;
    const QString outside = ImageLibraryScope::WritePicture(library.Outside() + "crest.png", 4, 3, qRgb(0, 0, 0));
    auto doc = Score(outside);
    auto* image = Area<CImageArea>(*doc, 0, 1);
    image->m_bLinked = false;
    ASSERT_TRUE(doc->OnSaveDocument(Path("a.tqb")));
    EXPECT_TRUE(image->m_bLinked);
    EXPECT_EQ(image->m_strPath, library.Library() + "crest.png");
    EXPECT_TRUE(QFileInfo::exists(library.Library() + "crest.png"));
}

}  // namespace
