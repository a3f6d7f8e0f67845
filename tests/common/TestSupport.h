#pragma once
// Helpers shared by the test executables.

#include "platform/Graphics.h"
#include "platform/ScriptedUi.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/resource.h>

namespace TestSupport {
// Folder for pictures that tests write for people to look at.
QString PictureDir();
// Saves an image as <PictureDir>/<name>.png and answers the path.
QString SavePicture(const QImage& image, const QString& name);
// A picture of the given size in pixels, filled with the background, on
// which `paint` draws through a surface of the resolution and mode.
QImage Paint(int width, int height, float dpi, const std::function<void(Graphics&)>& paint,
             int mode = Graphics::Screen, QRgb background = 0xFFFFFFFF);
// The number of pages of a PDF file written by Qt (-1 when it cannot be read).
int PdfPageCount(const QString& path);
// The build tree's generated music fonts, registered once (no-op when absent).
bool RegisterBuildFonts();
// The folder of real BWW tunes, chosen when the build was configured
// (TVQ_CORPUS_DIR). A test that reads it first asserts CorpusPresent(), and
// so fails, naming the folder, where the corpus is missing.
QString CorpusDir();
// Success when the corpus folder holds tunes; else a failure that names it.
::testing::AssertionResult CorpusPresent();

// The ui every test runs with unless it sets its own: a ScriptedUi whose
// records and answers are cleared before each test. Nothing shown through it
// blocks; a test that expects no prompt can check its UnscriptedCount().
ScriptedUi& DefaultUi();
void InstallDefaultUi();  // called once by the shared test main

// While it lives, files this process writes cannot grow past the given size,
// so that a write fails part-way as it would on a full disk (root ignores
// permissions, so this is the way to make a write fail).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Makes a sparse file of the size: it takes no room on disk and reads as
// zeros, so a test can offer a huge file without writing one.
bool MakeSparseFile(const QString& path, qint64 size);

// A named pipe that another program feeds: whenever a reader opens it, a
// writer thread writes the bytes and closes it. A reader that would wait for
// a writer gets the bytes instead of waiting for ever. The pipe goes with it.
class FedPipe {
public:
    FedPipe(const QString& path, const QByteArray& bytes);
    ~FedPipe();
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;

    bool IsValid() const { return m_made; }
    QString Path() const { return m_path; }

private:
    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
    void (*m_oldPipeHandler)(int) = nullptr;
};
}  // namespace TestSupport
