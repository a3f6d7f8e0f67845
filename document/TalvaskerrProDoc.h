#pragma once
// The score document: the tie list and the page list (the roots of the score
// object tree) with the score-wide settings, its score file (.tqb) and the
// play-only export (.tqp, written, never read). Pages share one coordinate
// space: page k lies at y = k x paper height.

#include "document/CommandIds.h"
#include "model/ScoreDocument.h"
#include "model/ScoreViewHook.h"
#include "platform/Document.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ScoreViewHook;
class CPipeDoc;
class CTieEx;
class CTunePage;

class CTalvaskerrProDoc : public Document, public ScoreDocument {
public:
    static constexpr uint32_t kFormatVersion = 7;
    static constexpr int kDefaultTempo = 74;
    static constexpr size_t kPrinterSettingsSize = 220;
    static constexpr float kA4Short = 8.267f;
    static constexpr float kA4Long = 11.692f;

    CTalvaskerrProDoc();
    ~CTalvaskerrProDoc() override;  // every tie, then every page, each from the tail

    // ArchiveDocument / ScoreDocument.
    uint32_t GetFormatVersion() const override { return m_nVersion; }
    bool IsPlayerExport() const override { return m_bPlayerExport != 0; }
    CTieEx* FindTieById(uint32_t id) const override;
    CStaveArea* GetLoadingStaveArea() const override { return m_pLoadingStaveArea; }
    void SetLoadingStaveArea(CStaveArea* area) override { m_pLoadingStaveArea = area; }
    bool IsLocked() const override { return m_bLocked != 0; }
    bool IsValueCheck() const override { return m_bValueCheck != 0; }
    void MarkModified() override { SetModifiedFlag(); }

    // The score file's top-level stream, both directions. Storing links
    // the pictures of the image areas afterwards; a whole file read does so
    // in ReadContents.
    void Serialize(Archive& ar);
    // Every image area on a page links its picture file (unforced).
    void LinkImageAreas();

    // Document.
    // One page, through the page setup unless the document is made for an
    // import: it takes the main frame's pending import path as its own.
    bool OnNewDocument() override;
    void SetPathName(const QString& path, bool addToRecentFiles = true) override;
    bool OnCloseDocument() override;  // refused, silently, while sound plays
    // Closing the score as the user asks for it: a play is stopped first,
    // then the usual save question; false when the score stays open.
    bool QueryClose();

    // Commands.
    void OnPageAdd();
    void OnPageSetup();
    bool OnFileSaveAs() { return DoSave(QString()); }
    void OnExportPlayerFile();
    bool OnUpdateExportPlayerFile() const { return HasPlayableTune(); }  // enabled

    // A page with 0.4-inch margins after the page at index (at the end when
    // index is at least the page count); index 0 runs the page setup first
    // unless an import into this document is pending.
    CTunePage* AddPage(int index);
    void DeletePage(CTunePage* page);
    void LayoutPages();
    // The view that shows this score: the active view when it does, else
    // its first window; null while it has none.
    ScoreViewHook* GetOwnView() const;
    void SetAllPageMargins(float left, float right, float top, float bottom);
    bool HasPlayableTune() const;
    void ApplyZoomToView();
    // The default printer's paper in inches, filling the printer settings;
    // without a printer (settings untouched) the locale's paper, upright.
    std::pair<float, float> GetDefaultPaperSize();
    // The paper a locale (named as in LANG) uses, upright: Letter where
    // it is the custom, else A4.
    static std::pair<float, float> LocalePaper(const QString& localeName);
    CTieEx* HitTestTie(float x, float y) const;

    // The file this document was made to import, emptied as its first view
    // takes it; so an import never lands in another document.
    QString TakeImportPath() { return std::exchange(m_strImportPath, QString()); }
    // Imports a version-2 score (.tqa) into this new document; a file that
    // cannot be read is reported and changes nothing.
    void ImportVersion2File(const QString& path);
    // Imports a Bagpipe Music Writer file (BWW or BMW) into this new
    // document. A file that cannot be opened changes nothing and says
    // nothing; one that cannot be read is reported and builds nothing.
    void ImportBwwFile(const QString& path);
    // Builds the score of a version-2 model into this document, shown by the
    // active score view, and deletes the model.
    void ConvertFromPipeDoc(std::unique_ptr<CPipeDoc> model, bool fromBww);
    // The ids and kind of the model's first tie that starts at the note; the
    // outputs stay as they are when none does.
    static void FindLegacyTie(const CPipeDoc& model, int noteId, int& firstId, int& middleId, int& lastId,
                              int& kind);

    // Writes the play-only export to path as it stands (no dialog); false
    // after reporting a failure, which leaves no file behind.
    bool ExportPlayerFile(const QString& path);
    // The export's file name: ".tqp" appended unless it ends in exactly that.
    static QString PlayerFileName(const QString& chosen);

    const std::vector<CTieEx*>& GetTies() const { return m_ties; }
    void AddTie(CTieEx* tie);  // takes ownership
    // Takes a tie off the list; destroys it when asked. False when not listed.
    bool RemoveTie(CTieEx* tie, bool destroy) override;
    const std::vector<CTunePage*>& GetPages() const { return m_pages; }
    int GetPageCount() const { return int(m_pages.size()); }

    int32_t m_bLocked = 0;
    int32_t m_bValueCheck = 0;
    CStaveArea* m_pLoadingStaveArea = nullptr;
    int32_t m_bPlayerExport = 0;
    uint32_t m_nVersion = kFormatVersion;
    float m_fPaperWidth = kA4Short;
    float m_fPaperHeight = kA4Long;
    std::array<uint8_t, kPrinterSettingsSize> m_devMode{};
    int32_t m_nTempo = kDefaultTempo;
    float m_fStoredZoom = 1.0f;
    int32_t m_bApplyZoom = 0;
    QString m_strImportPath;

protected:
    void DeleteContents() override;
    void ReadContents(QIODevice& device) override;
    void WriteContents(QIODevice& device) override;
    QString DefaultExtension() const override { return QStringLiteral(".tqb"); }
    // An untitled score is called after the tune's title on its first page.
    QString SaveTitle() const override;
    bool PromptSaveFileName(const QString& defaultExtension, QString& name) override;

private:
    void SerializeSettings(Archive& ar);
    void ReadTies(Archive& ar);
    void ReadPages(Archive& ar);
    // Takes over what a file read into another document holds.
    void TakeFileContents(CTalvaskerrProDoc& loaded);

    std::vector<CTieEx*> m_ties;      // owned
    std::vector<CTunePage*> m_pages;  // owned
};
