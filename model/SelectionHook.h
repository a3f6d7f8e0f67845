#pragma once
// A score view's selection as score objects and the document reach it:
// objects join and leave it as they are selected or go, and the document
// lets go of it when the pages are laid out again.

class CPageArea;
class CTVQObj;

class SelectionHook {
public:
    virtual ~SelectionHook() = default;
    virtual void SelectionAdd(CTVQObj*) {}
    virtual void SelectionRemove(CTVQObj*) {}
    virtual void SelectionClear() {}
    virtual CTVQObj* SelectionFirst() const { return nullptr; }
    // The page area the selection is in; null for none.
    virtual CPageArea* SelectionPageArea() const { return nullptr; }
};
