#pragma once
// A stand-in for the score view's in-place edit control that keeps what a
// text area hands it, so tests can read the text, font, colour, place and
// visibility back. The typed text is set directly.

#include "platform/InPlaceEdit.h"

class FakeInPlaceEdit : public InPlaceEdit {
public:
    FakeInPlaceEdit(int align, int* liveCount) : alignment(align), live(liveCount)
    {
        if (live)
            ++*live;
    }
    ~FakeInPlaceEdit() override
    {
        if (live)
            --*live;
    }

    QString GetText() const override { return text; }
    void SetText(const QString& t) override { text = t; }
    void SetFont(const LogFont& f, bool redraw) override
    {
        font = f;
        fontRedraws += redraw ? 1 : 0;
        ++fontSets;
    }
    void SetTextColour(uint32_t c) override { colour = c; }
    void Place(const QRect& client, bool top) override
    {
        rect = client;
        onTop = top;
        ++places;
    }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void SetFocus() override { ++focusCount; }

    int alignment;
    int* live;
    QString text;
    LogFont font;
    int fontSets = 0;
    int fontRedraws = 0;
    uint32_t colour = 0;
    QRect rect;
    bool onTop = false;
    int places = 0;
    bool visible = true;  // made shown, with an empty rectangle
    int focusCount = 0;
};
