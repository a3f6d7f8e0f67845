#pragma once
// Builds the quick-start template scores: an A4 page in either orientation
// with one or more tunes laid out the way pipe tunes are usually written.
// Each tune has a header of three text areas (type at the left, title in
// the middle, composer at the right, holding those words for the piper to
// replace) and one music area in 2/4 with one stave per line, two lines of
// four bars per part. Every part opens with a start repeat and closes with
// an end repeat; a tune whose last part starts on the second time has a
// first/second-time ending whose first-time bar closes the part before it
// and whose second-time bar opens the last part, whose start repeat stands
// after that bar.

#include <QString>

#include <vector>

class CTalvaskerrProDoc;

struct TemplateRecipe {
    QString fileName;
    bool portrait = true;
    int tunes = 1;
    int partsPerTune = 2;
    bool lastPartStartsOnSecondTime = false;
};

class TemplateBuilder {
public:
    static constexpr int kLinesPerPart = 2;
    static constexpr int kBarsPerLine = 4;
    static constexpr float kLinePitch = 0.78f;  // inches, as imports lay out lines
    static constexpr float kGap = 0.05f;

    // The eight templates the quick start offers.
    static std::vector<TemplateRecipe> Recipes();

    // Fills a new, empty document: paper, page and areas.
    static void Build(const TemplateRecipe& recipe, CTalvaskerrProDoc& document);
};
