/*
 * Routes command ids through the chain of message maps to their handlers, and uses the same route
 * to refresh menu items and buttons. DoUpdate sends the CCmdUI itself along as the extra pointer
 * for a handler to fill in; if no handler takes it, a probe can decide whether the item is
 * enabled.
 */
#include "win/AfxCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static constexpr AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // The null base map ends the walk in OnCmdMsg.
    static constexpr AFX_MSGMAP map{nullptr, entries};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra) {
    const bool probe = nCode == CN_COMMAND_PROBE;
    // A probe searches for plain command entries and returns before calling one.
    const int code = probe ? CN_COMMAND : nCode;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage != WM_COMMAND || entry->nCode != code) continue;
            if (nID < entry->nID || nID > entry->nLastID) continue;
            if (probe) return TRUE;
            AfxMsgCall call;
            call.nID = nID;
            call.nCode = nCode;
            call.pExtra = pExtra;
            if (entry->pfn(this, call)) return TRUE;
        }
    }
    return FALSE;
}

void CCmdUI::Enable(BOOL bOn) {
    m_bEnabled = bOn ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    m_nCheck = nCheck;
}

void CCmdUI::SetRadio(BOOL bOn) {
    m_bRadio = bOn ? TRUE : FALSE;
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR lpszText) {
    m_strText = lpszText ? lpszText : u"";
    m_bTextSet = true;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget) return FALSE;
    m_bEnableChanged = FALSE;
    if (pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this)) return TRUE;
    // An Enable call made during the update is kept, even though no handler reported taking it.
    if (bDisableIfNoHndler && !m_bEnableChanged) Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND_PROBE, nullptr));
    return FALSE;
}
