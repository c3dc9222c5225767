#pragma once

// Command targets and their message maps. A class's map is a constant table
// built at compile time; each entry names the message, the notification code and
// the range of command ids it takes, and holds a small thunk that casts the
// target to the class that declared the map and calls the member. Handlers are
// checked against their expected signature where the entry is written; no member
// pointer is ever cast to a base type.
//
//   class CMyApp : public CWinApp {
//       void OnHelp();
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyApp, CWinApp)
//       ON_COMMAND(ID_HELP, OnHelp)
//   END_MESSAGE_MAP()

#include "win/AfxObject.h"
#include "win/WinUser.h"

#include <string>

class CCmdTarget;
class CCmdUI;

/// Notification codes of command entries.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
/// Asks along a command's route whether any command entry takes the id, without
/// calling it: how an update finds out that a command without an update handler
/// still has a handler.
constexpr int CN_COMMAND_PROBE = -100;

/// What a thunk gets from the dispatcher and hands back.
struct AfxMsgCall {
    UINT nID{0};
    int nCode{0};
    void* pExtra{nullptr}; // the CCmdUI of an update entry
    WPARAM wParam{0};
    LPARAM lParam{0};
    LRESULT lResult{0}; // what a window message returns
};

/// Calls the entry's member; FALSE when the handler declined (command EX entries)
/// and routing goes on.
using AFX_PMSG = BOOL (*)(CCmdTarget* target, AfxMsgCall& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage{0};
    int nCode{0};
    UINT nID{0};
    UINT nLastID{0};
    AFX_PMSG pfn{nullptr}; // none marks the end of the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap{nullptr};
    const AFX_MSGMAP_ENTRY* lpEntries{nullptr};
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    /// Walks the map chain, most derived first and each map in table order, for a
    /// command or update entry of this code whose range holds the id. A command EX
    /// handler that declines lets the search go on. TRUE when a handler took it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra);

    /// Records that the object serves automation clients; nothing more here.
    void EnableAutomation() { m_bAutomationEnabled = true; }
    bool IsAutomationEnabled() const { return m_bAutomationEnabled; }

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

private:
    bool m_bAutomationEnabled{false};
};

/// The state a menu item or bar button asks its handlers for. Handlers set it;
/// the object records what was set, so that the item (or a test) can read it.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCWSTR lpszText);

    /// Asks the target for the item's state. Without an update handler the item
    /// stays enabled, unless bDisableIfNoHndler is set and no command handler on
    /// the route takes the id either. TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID{0};
    UINT m_nIndex{0};

    BOOL m_bEnabled{TRUE};
    BOOL m_bEnableChanged{FALSE};
    int m_nCheck{0};
    BOOL m_bRadio{FALSE};
    bool m_bTextSet{false};
    std::u16string m_strText;
};

// clang-format off
#define DECLARE_MESSAGE_MAP()                                                                  \
public:                                                                                        \
    static const AFX_MSGMAP* GetThisMessageMap();                                              \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                 \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }          \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                          \
        using ThisClass [[maybe_unused]] = theClass;                                           \
        using TheBaseClass = baseClass;                                                        \
        static constexpr AFX_MSGMAP_ENTRY afxMessageEntries[] = {

#define END_MESSAGE_MAP()                                                                      \
            {0, 0, 0, 0, nullptr}};                                                            \
        static const AFX_MSGMAP afxMessageMap{TheBaseClass::GetThisMessageMap(), afxMessageEntries}; \
        return &afxMessageMap;                                                                 \
    }

/// The thunk of an entry: a captureless lambda with `afxThis` (the target as the
/// map's class) and `afxCall` in scope. Each entry macro first binds the member
/// to a pointer of the handler's exact signature, so a wrong handler does not compile.
#define AFX_THUNK(...)                                                                         \
    [](CCmdTarget* afxTarget, [[maybe_unused]] AfxMsgCall& afxCall) -> BOOL {                  \
        [[maybe_unused]] auto* afxThis = static_cast<ThisClass*>(afxTarget);                   \
        __VA_ARGS__                                                                            \
    }

// Commands: void fn(), void fn(UINT id), and the EX forms BOOL fn(UINT id).
#define ON_COMMAND(id, memberFxn)                                                              \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK(          \
        void (ThisClass::*afxFn)() = &ThisClass::memberFxn;                                    \
        (afxThis->*afxFn)();                                                                   \
        return TRUE;)},
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                                           \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(idFirst), static_cast<UINT>(idLast), AFX_THUNK( \
        void (ThisClass::*afxFn)(UINT) = &ThisClass::memberFxn;                                \
        (afxThis->*afxFn)(afxCall.nID);                                                        \
        return TRUE;)},
#define ON_COMMAND_EX(id, memberFxn) ON_COMMAND_EX_RANGE(id, id, memberFxn)
#define ON_COMMAND_EX_RANGE(idFirst, idLast, memberFxn)                                        \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(idFirst), static_cast<UINT>(idLast), AFX_THUNK( \
        BOOL (ThisClass::*afxFn)(UINT) = &ThisClass::memberFxn;                                \
        return (afxThis->*afxFn)(afxCall.nID);)},

// A control's notification (EN_CHANGE, ...) from the item `id`: void fn().
#define ON_CONTROL(code, id, memberFxn)                                                        \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK( \
        void (ThisClass::*afxFn)() = &ThisClass::memberFxn;                                    \
        (afxThis->*afxFn)();                                                                   \
        return TRUE;)},

// Updates: void fn(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(id, memberFxn) ON_UPDATE_COMMAND_UI_RANGE(id, id, memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(idFirst, idLast, memberFxn)                                 \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(idFirst), static_cast<UINT>(idLast),  \
     AFX_THUNK(                                                                                \
        void (ThisClass::*afxFn)(CCmdUI*) = &ThisClass::memberFxn;                             \
        (afxThis->*afxFn)(static_cast<CCmdUI*>(afxCall.pExtra));                               \
        return TRUE;)},

// Any window message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                         \
    {static_cast<UINT>(message), 0, 0, 0, AFX_THUNK(                                           \
        LRESULT (ThisClass::*afxFn)(WPARAM, LPARAM) = &ThisClass::memberFxn;                   \
        afxCall.lResult = (afxThis->*afxFn)(afxCall.wParam, afxCall.lParam);                   \
        return TRUE;)},
// clang-format on
