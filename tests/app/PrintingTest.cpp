// Printing a score in the running program: each print job starts from the
// application's settings whatever the job before it did, and a print to a
// file proposes the score's own name.

#include "OpenScoreFixture.h"

#include "view/PrintDialog.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class PrintingTest : public OpenScoreTest {
protected:
    // Ctrl+P; the print dialog's file is typed over with `path` and
    // confirmed. Answers the file the dialog proposed.
    QString PrintTo(const QString& path)
    {
        QString proposed;
        ui().AnswerDialog([&](ModalDialog& dialog) {
            QPrinter* printer = dynamic_cast<PrintDialog&>(dialog).GetPrinter();
            proposed = printer->outputFileName();
            printer->setOutputFileName(path);
            return IDOK;
        });
        Key(Qt::Key_P, QString(), Qt::ControlModifier);
        return proposed;
    }
    // The texts of the message boxes shown since the last look.
    std::vector<QString> NewMessages()
    {
        std::vector<QString> texts;
        for (size_t i = seen; i < ui().MessageBoxes().size(); ++i)
            texts.push_back(ui().MessageBoxes()[i].text);
        seen = ui().MessageBoxes().size();
        return texts;
    }
    size_t seen = 0;
};

TEST_F(PrintingTest, APrintAfterAFailedPrintJobStartsAfreshAndProposesTheScoresName)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: the print dialog proposes it rather than a file";
    OpenScore(QStringLiteral("Reel.tqb"));
    ui().Clear();
    const QString proposed = scoreDir.filePath(QStringLiteral("Reel.pdf"));
    const QString failed = QStringLiteral("Failed to start print job.");

    // Without a printer a Quick Print has nowhere to go.
    ASSERT_TRUE(Command(ID_FILE_PRINT_DIRECT));
    EXPECT_EQ(NewMessages(), std::vector<QString>{failed});
    // Nor has a print to a file in a folder that is not there.
    EXPECT_EQ(PrintTo(scoreDir.filePath(QStringLiteral("missing/Reel.pdf"))), proposed);
    EXPECT_EQ(NewMessages(), std::vector<QString>{failed});

    // The next print proposes the score's name again and prints where the
    // piper typed.
    const QString typed = scoreDir.filePath(QStringLiteral("Typed.pdf"));
    EXPECT_EQ(PrintTo(typed), proposed);
    EXPECT_TRUE(NewMessages().empty());
    EXPECT_EQ(TestSupport::PdfPageCount(typed), 1);

    // A Quick Print goes where that print went.
    ASSERT_TRUE(QFile::remove(typed));
    ASSERT_TRUE(Command(ID_FILE_PRINT_DIRECT));
    EXPECT_TRUE(NewMessages().empty());
    EXPECT_EQ(TestSupport::PdfPageCount(typed), 1);
    EXPECT_EQ(ui().Dialogs().size(), 2u);
}

}  // namespace
