/*
 * Tests a document template that makes LineDocument instances through its factory, reads them from
 * files and hands each one to a DocFrameHost for a frame. RecordingHost records which documents
 * got a frame made or brought forward, and it can refuse frames. Each test therefore checks both
 * the template's document list and the host's calls. The fixture's template string holds
 * newline-separated description fields that GetDocString reads back.
 */
#include "platform/DocFrameHost.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A document whose file is one line that must read "tune".
class LineDocument : public Document {
public:
    LineDocument() : Document(QStringLiteral("Line")) {}

protected:
    void ReadContents(QIODevice& device) override
    {
        if (device.readAll() != "tune")
            throw std::runtime_error("not a tune");
    }
    void WriteContents(QIODevice& device) override { device.write("tune"); }
    QString DefaultExtension() const override { return QStringLiteral(".line"); }
    bool PromptSaveFileName(const QString&, QString&) override { return false; }
};

class RecordingHost : public DocFrameHost {
public:
    bool CreateDocFrame(Document& document) override
    {
        created.push_back(&document);
        // The answer decides whether the template keeps the document: on false, OpenDocumentFile
        // returns null and the document list stays empty.
        return acceptFrames;
    }
    void ActivateDocFrame(Document& document) override { activated.push_back(&document); }

    bool acceptFrames = true;
    std::vector<Document*> created, activated;
};

class DocTemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        templ.SetFrameHost(&host);
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir;
    RecordingHost host;
    // The string begins with a newline, so its first field, the window title, is empty; the later
    // fields follow in the order DescriptionFields reads them.
    DocTemplate templ{QStringLiteral("\nLine\nLine\nLine Files (*.line)\n.line\nLine.Document\nLine.Document"),
                      [] { return std::make_unique<LineDocument>(); }};
};

TEST_F(DocTemplateTest, DescriptionFields)
{
    EXPECT_EQ(templ.GetDocString(DocTemplate::windowTitle), QString());
    EXPECT_EQ(templ.GetDocString(DocTemplate::fileNewName), QStringLiteral("Line"));
    EXPECT_EQ(templ.GetDocString(DocTemplate::filterExt), QStringLiteral(".line"));
    EXPECT_EQ(templ.GetDocString(DocTemplate::regFileTypeName), QStringLiteral("Line.Document"));
}

TEST_F(DocTemplateTest, NewAndOpenGetAFrameAndAnOpenFileComesForward)
{
    Document* untitled = templ.OpenDocumentFile(QString());
    ASSERT_NE(untitled, nullptr);
    EXPECT_TRUE(untitled->GetPathName().isEmpty());

    const QString path = WriteFile(QStringLiteral("a.line"), "tune");
    Document* opened = templ.OpenDocumentFile(path);
    ASSERT_NE(opened, nullptr);
    // The same file by another name of it.
    EXPECT_EQ(templ.OpenDocumentFile(dir.filePath(QStringLiteral("./a.line"))), opened);

    EXPECT_EQ(templ.Documents().size(), 2u);
    EXPECT_EQ(host.created, (std::vector<Document*>{untitled, opened}));
    EXPECT_EQ(host.activated, std::vector<Document*>{opened});
}

TEST_F(DocTemplateTest, UnreadableFileOrRefusedFrameLeavesNoDocument)
{
    EXPECT_EQ(templ.OpenDocumentFile(WriteFile(QStringLiteral("bad.line"), "noise")), nullptr);
    EXPECT_EQ(templ.OpenDocumentFile(dir.filePath(QStringLiteral("missing.line"))), nullptr);
    // The bad content, which makes ReadContents throw, and the missing file each end in a message
    // box, and neither one reaches the host.
    EXPECT_EQ(TestSupport::DefaultUi().MessageBoxes().size(), 2u);  // the reader told why
    EXPECT_TRUE(host.created.empty());

    // A folder or a pipe is refused before it is opened (a pipe would wait for a writer).
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.line"))).constData(), 0600), 0);
    EXPECT_EQ(templ.OpenDocumentFile(dir.filePath(QStringLiteral("pipe.line"))), nullptr);
    EXPECT_EQ(templ.OpenDocumentFile(dir.path()), nullptr);
    // Each of the two refusals adds a message box, bringing the count from two to four.
    EXPECT_EQ(TestSupport::DefaultUi().MessageBoxes().size(), 4u);

    host.acceptFrames = false;
    EXPECT_EQ(templ.OpenDocumentFile(QString()), nullptr);
    EXPECT_TRUE(templ.Documents().empty());
}

TEST_F(DocTemplateTest, RemovedDocumentIsForgotten)
{
    const QString path = WriteFile(QStringLiteral("a.line"), "tune");
    Document* first = templ.OpenDocumentFile(path);
    // After RemoveDocument the path no longer finds the document, so opening it again reads the
    // file anew and asks the host for a second frame.
    templ.RemoveDocument(first);
    EXPECT_TRUE(templ.Documents().empty());
    EXPECT_EQ(templ.FindOpenDocument(path), nullptr);
    EXPECT_NE(templ.OpenDocumentFile(path), nullptr);
    EXPECT_EQ(host.created.size(), 2u);
}

}  // namespace
