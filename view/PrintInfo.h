#pragma once
// One print or print-preview job as the score view sees it: the page range
// it may print, the range chosen, the page being printed and whether the
// output is a preview.

class QPrinter;

struct PrintInfo {
    QPrinter* m_pPrinter = nullptr;  // the job's printer (not owned)
    bool m_bPreview = false;         // print preview rather than printing
    bool m_bDirect = false;          // Quick Print: no print dialog
    int m_nMinPage = 1;              // printed pages count from 1
    int m_nMaxPage = 0xFFFF;
    int m_nFromPage = 1;             // the range chosen, within min .. max
    int m_nToPage = 0xFFFF;
    int m_nCurPage = 1;              // the page being printed
};
