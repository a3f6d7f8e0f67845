// Real saved scores with one field changed, opened with the Open command of
// the running program: a value no score holds is refused at opening with the
// damaged file's message; everything the program opens it plays to the end,
// saves, and opens again.

#include "RealAppFixture.h"

#include "document/CommandIds.h"
#include "platform/Document.h"

#include <QFile>
#include <QtEndian>

#include <climits>

namespace {

template <class T> QByteArray LittleBytes(T v)
{
    QByteArray out(sizeof(T), Qt::Uninitialized);
    qToLittleEndian<T>(v, out.data());
    return out;
}

class OneFieldChangedTest : public RealAppWithSamplesTest {
protected:
    static QByteArray Template(const char* name)
    {
        QFile file(QStringLiteral(TVQ_BUILD_DIR "/templates/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
    // Where a run of bytes stands in a file, once.
    static qsizetype Find(const QByteArray& bytes, const QByteArray& needle)
    {
        const qsizetype at = bytes.indexOf(needle);
        EXPECT_GE(at, 0);
        EXPECT_EQ(bytes.indexOf(needle, at + 1), -1) << "the bytes are not unique";
        return at;
    }
    template <class T> static QByteArray Changed(const QByteArray& bytes, qsizetype at, T value)
    {
        QByteArray out = bytes;
        out.replace(at, qsizetype(sizeof(T)), LittleBytes(value));
        return out;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = scoreDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Opens with the Open command; true when a score window shows it.
    bool Open(const QString& path)
    {
        ui().Clear();
        ui().AnswerFileDialog(path);
        EXPECT_TRUE(Command(ID_FILE_OPEN));
        return View() != nullptr && Doc()->GetPathName() == path;
    }
    void ExpectRefusedAsDamaged(const QString& path)
    {
        EXPECT_FALSE(Open(path));
        ASSERT_EQ(ui().MessageBoxes().size(), 1u);
        EXPECT_TRUE(ui().MessageBoxes()[0].text.startsWith(Document::DamagedFileText(path, QString()).chopped(2)))
            << ui().MessageBoxes()[0].text.toStdString();
        EXPECT_EQ(View(), nullptr);
    }
    void CloseAll()
    {
        while (Doc()) {
            Doc()->SetModifiedFlag(false);
            ASSERT_TRUE(Command(ID_FILE_CLOSE));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Settle();
        }
    }
    // Saved with the Save command, closed, and opened again.
    void SaveAndOpenAgain()
    {
        const QString path = Doc()->GetPathName();
        ui().Clear();
        ASSERT_TRUE(Command(ID_FILE_SAVE));
        EXPECT_TRUE(ui().MessageBoxes().empty());
        CloseAll();
        EXPECT_TRUE(Open(path));
        EXPECT_TRUE(ui().MessageBoxes().empty());
    }
};

// An ending's lines are counted from its area's first and its halves follow
// one another. Lines past the area's last are what a conversion or a
// shortened area leaves, shown on the last line.
TEST_F(OneFieldChangedTest, AnEndingNamesLinesOfItsAreaInOrder)
{
    // The quick-start template whose last part opens on its second time:
    // an ending from line 6 to line 7 of 8.
    const QByteArray saved = Template("4_Parts_Start_2ndTime_Portrait.tqb");
    const qsizetype first = Find(saved, LittleBytes<int32_t>(5) + LittleBytes<int32_t>(6) + LittleBytes<int32_t>(6));
    const qsizetype split = first + 4, last = first + 8;
    const struct {
        const char* what;
        qsizetype at;
        int32_t line;
        bool opens;
    } cases[] = {
        {"first line INT_MIN", first, INT_MIN, false},
        {"first line before the area's", first, -1, false},
        {"second time before the first", split, 4, false},
        {"end before the second time", last, 5, false},
        {"end one line past the area", last, 8, true},
        {"end far past the area", last, INT_MAX, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("Ending.tqb"), Changed(saved, c.at, c.line));
        if (!c.opens) {
            ExpectRefusedAsDamaged(path);
            continue;
        }
        ASSERT_TRUE(Open(path));
        View()->viewport()->grab();
        SaveAndOpenAgain();
        CloseAll();
    }
}

}  // namespace
