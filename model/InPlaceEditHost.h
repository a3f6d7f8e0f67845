#pragma once
// A score view as the parent of a text area's in-place edit control. A score
// shown in two windows has a view in each, and the control lives in one of
// them: the text area asks which.

#include "platform/InPlaceEdit.h"

#include <memory>

class CTVQObj;

class InPlaceEditHost {
public:
    virtual ~InPlaceEditHost() = default;
    // Whether the view's document holds the object (on one of its pages).
    virtual bool ShowsObject(const CTVQObj* /*obj*/) const { return true; }
    // A new in-place edit control for a text area (owner) as a child of the
    // view: shown, with an empty rectangle, its text aligned as given
    // (InPlaceEdit::Alignment). Null when the view makes none.
    virtual std::unique_ptr<InPlaceEdit> CreateInPlaceEdit(CTVQObj* /*owner*/, int /*alignment*/) { return nullptr; }
    // Whether an edit control this view's CreateInPlaceEdit made still lives
    // in this view.
    virtual bool HostsInPlaceEdit(const InPlaceEdit* /*edit*/) const { return true; }
};
