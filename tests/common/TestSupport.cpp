#include "TestSupport.h"

#include "platform/Fonts.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <csignal>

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

QImage Paint(int width, int height, float dpi, const std::function<void(Graphics&)>& paint, int mode,
             QRgb background)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    {
        Graphics g(&painter, dpi, dpi, mode);
        paint(g);
    }
    painter.end();
    return image;
}

bool RegisterBuildFonts()
{
    static const bool registered = Fonts::RegisterFolder(QStringLiteral(TVQ_FONTS_DIR)) > 0;
    return registered;
}

QString CorpusDir()
{
    const QString dir = QStringLiteral(TVQ_CORPUS_DIR);
    return QDir(dir).exists() ? dir : QString();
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
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

}  // namespace TestSupport
