#pragma once
// A page area that shows a picture file, drawn aspect-fitted inside it. The
// score keeps only the file's path; a file from elsewhere is copied into the
// shared image library when it is first linked, so that stored paths point
// into the library.

#include "model/PageArea.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class CImageArea : public CPageArea {
    TVQ_DECLARE_SERIAL(CImageArea)

public:
    static constexpr float kMargin = 0.03f;
    static constexpr float kMinWidth = 0.2f;
    static constexpr int32_t kNoPicture = -1;
    static constexpr int32_t kPictureSet = 0;

    CImageArea();

    // The container record, then the state (i32) and the path.
    void Serialize(Archive& ar) override;
    // The page area, then the picture aspect-fitted into the inner rectangle.
    void Draw(Graphics& g, int mode) override;
    void OnRectChanged(const RectF& old) override;
    void OnSelectionChanged(bool selected) override;
    // The same rectangle and path, not yet linked: the picture is loaded
    // when the copy is first linked.
    std::unique_ptr<CPageArea> Clone() const override;
    // Marks the active score view's document modified.
    virtual void OnImageChanged();

    // Links the picture file once (every time when forced): a missing file
    // empties the area silently; a file from outside the image library is
    // copied into it once it has been read; a file that cannot be read as a
    // picture is reported and empties the area, and is not copied.
    void LinkImageFile(bool force);
    // Sets the path (state 0) and, when given, takes over the picture's
    // pixels, leaving the given one empty.
    void SetImage(const QString& path, QImage* picture);
    // "<path>\nWidth: w, Height: h, Depth: d-bit" while a picture is set,
    // else empty.
    QString GetImageInfoText() const;

    // Where the picture is drawn inside an inner rectangle: as large as
    // fits, keeping the aspect, centred across the spare direction.
    static RectF FitPicture(const RectF& inner, float pictureWidth, float pictureHeight);
    // The bits per pixel the picture file stores; for a kind of file whose
    // header is not read, the loaded picture's own.
    static int BitsPerPixel(const QString& path, const QImage& image);
    // The path a picture file is linked from: the file itself when it lies
    // in the image library, else its copy there (never replacing a
    // different picture of that name); the file itself when no copy can be
    // made.
    static QString LibraryPathFor(const QString& path);
    // The message shown when a linked file cannot be read as a picture.
    static QString LinkErrorText(const QString& path);

    bool m_bLinked = false;
    QString m_strPath;
    int32_t m_nState = kNoPicture;
    QImage m_image;
    int m_nBitsPerPixel = 0;

private:
    void Empty();
};
