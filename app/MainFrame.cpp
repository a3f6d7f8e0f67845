#include "app/MainFrame.h"

CMainFrame::CMainFrame()
    : m_arrInstrumentNames{QStringLiteral("Bagpipes"),      QStringLiteral("Chanter"),
                           QStringLiteral("Smallpipes Bb"), QStringLiteral("Smallpipes A"),
                           QStringLiteral("Smallpipes C"),  QStringLiteral("Smallpipes D")}
{
}

CMainFrame::~CMainFrame() = default;
