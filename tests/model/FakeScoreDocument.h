/*
 * Stands in for the score document: each override returns a public field the test sets,
 * SetLoadingStaveArea writes loadingArea, and MarkModified counts its calls in modifiedMarks so a
 * test can check how often an object marked the document changed.
 */
#pragma once
// A score document reduced to what score objects ask of it.

#include "model/ScoreDocument.h"

class FakeScoreDocument : public ScoreDocument {
public:
    uint32_t GetFormatVersion() const override { return version; }
    bool IsPlayerExport() const override { return exporting; }
    // Finds no tie for any id, so every tie lookup comes back empty.
    CTieEx* FindTieById(uint32_t) const override { return nullptr; }
    CStaveArea* GetLoadingStaveArea() const override { return loadingArea; }
    void SetLoadingStaveArea(CStaveArea* area) override { loadingArea = area; }
    bool IsLocked() const override { return locked; }
    bool IsValueCheck() const override { return valueCheck; }
    void MarkModified() override { ++modifiedMarks; }

    uint32_t version = 7;
    bool exporting = false;  // writing the play-only export
    CStaveArea* loadingArea = nullptr;
    bool locked = false;
    bool valueCheck = false;
    int modifiedMarks = 0;
};
