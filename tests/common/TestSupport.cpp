/*
 * Implements the helpers the test executables share: pictures painted through a Graphics surface
 * and saved under the build's picture folder, checks on the tune corpus and on PDF pages, and one
 * process-wide ScriptedUi whose records a GoogleTest listener clears before every test.
 * FileSizeLimit and FedPipe change process-wide state (the file-size limit, a signal's handler) in
 * their constructors and give it back in their destructors. FedPipe also runs a writer thread that
 * serves each reader of its pipe until the object goes.
 */
#include "TestSupport.h"

#include "platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

QString PictureDir()
{
    QString dir = QStringLiteral(TVQ_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir;
}

QString SavePicture(const QImage& image, const QString& name)
{
    QString path = PictureDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 keeps each byte as one character, so binary streams in the PDF cannot break the
    // match.
    const QString text = QString::fromLatin1(file.readAll());
    // The lookahead skips the page tree's "/Type /Pages" nodes: a file with three "/Type /Page"
    // objects and one "/Pages" gives 3.
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

QImage Paint(int width, int height, float dpi, const std::function<void(Graphics&)>& paint, int mode,
             QRgb background)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    {
        // The inner scope destroys the Graphics before painter.end(), while its painter is still
        // active.
        Graphics g(&painter, dpi, dpi, mode);
        paint(g);
    }
    painter.end();
    return image;
}

bool RegisterBuildFonts()
{
    // A function-local static, so the folder is registered on the first call only; later calls
    // answer that first result.
    static const bool registered = Fonts::RegisterFolder(QStringLiteral(TVQ_FONTS_DIR)) > 0;
    return registered;
}

QString CorpusDir()
{
    return QStringLiteral(TVQ_CORPUS_DIR);
}

::testing::AssertionResult CorpusPresent()
{
    if (!QDir(CorpusDir()).entryList({QStringLiteral("*.bww")}, QDir::Files).isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no tune corpus at " << TVQ_CORPUS_DIR
                                         << ": clone the project beside shared/, or configure with "
                                            "-DTVQ_CORPUS_DIR naming the folder of BWW tunes";
}

ScriptedUi& DefaultUi()
{
    static ScriptedUi ui;
    return ui;
}

namespace {
class ClearDefaultUi : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { DefaultUi().Clear(); }
};
}  // namespace

void InstallDefaultUi()
{
    Ui::Set(&DefaultUi());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearDefaultUi);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    // Past the limit a write fails with EFBIG instead of the signal ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; the hard limit stays as it was.
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}


bool MakeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

FedPipe::FedPipe(const QString& path, const QByteArray& bytes) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    // When the path already exists, mkfifo fails, nothing is started and the destructor leaves the
    // file alone.
    m_made = ::mkfifo(name.constData(), 0600) == 0;
    if (!m_made)
        return;
    // A reader that closes the pipe before the bytes are written is no fault.
    m_oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    m_writer = std::thread([this, name, bytes] {
        while (!m_stop) {
            // A non-blocking open for writing fails with ENXIO while no reader has the pipe open,
            // so the thread polls and can still see m_stop.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                if (errno != ENXIO)
                    return;  // the pipe is gone
                std::this_thread::sleep_for(std::chrono::milliseconds(2));  // no reader yet
                continue;
            }
            ::fcntl(fd, F_SETFL, 0);
            for (qsizetype done = 0; done < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader sees the end first
        }
    });
}

FedPipe::~FedPipe()
{
    if (!m_made)
        return;
    // The thread reads m_stop only between passes, so join waits for the pass in progress to end.
    m_stop = true;
    m_writer.join();
    QFile::remove(m_path);
    std::signal(SIGPIPE, m_oldPipeHandler);
}

}  // namespace TestSupport
