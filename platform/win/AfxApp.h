#pragma once

// The thread and application objects: the message loop with its idle processing,
// and the one application object of the process with its stages.

#include "win/AfxCmdTarget.h"

#include <string>

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    virtual BOOL InitInstance() { return FALSE; }
    /// The message loop. While idle work is wanted and no message waits, OnIdle
    /// runs with counts 0, 1, 2, ...; then messages are pumped until the queue is
    /// empty, and a message that IsIdleMessage accepts starts idle processing
    /// again from count 0. WM_QUIT ends the loop with ExitInstance's result.
    virtual int Run();
    /// Walks from the message's window up through its parents to the main window,
    /// offering the message to each window object's PreTranslateMessage.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    /// Takes one message (waiting for it) and dispatches it; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    /// What the layers above do after each message besides dispatching it (their
    /// own posted messages and timers); a dialog's own message loop does it too,
    /// so that the windows behind the dialog go on drawing. Nothing here.
    virtual void AfterMessage() {}
    /// Count 0 wants more idle time; from count 1 on, temporary window objects
    /// are freed and no more idle time is wanted.
    virtual BOOL OnIdle(LONG lCount);
    /// Whether a message starts idle processing again: every message except a
    /// mouse move to the point of the last one.
    virtual BOOL IsIdleMessage(MSG* pMsg);
    /// The exit code: the code that came with WM_QUIT.
    virtual int ExitInstance();

    CWnd* m_pMainWnd{nullptr};
    /// The message being handled.
    MSG m_msgCur;

private:
    POINT m_ptCursorLast;
    UINT m_nMsgLast{0};
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    /// The process's application object: AfxGetApp returns the last one made
    /// that is still alive.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication() { return TRUE; }
    BOOL InitInstance() override { return TRUE; }

    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    /// The framework's command-line tests: an argument "/Embedding" or
    /// "-Embedding" ("/Automation", "-Automation"), in any case.
    BOOL RunEmbedded() const;
    BOOL RunAutomated() const;

    /// The framework's message box: the application's name as its caption.
    virtual int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    LPCWSTR m_pszAppName{nullptr};
    /// The command line after the program's own path.
    LPWSTR m_lpCmdLine{nullptr};
    int m_nCmdShow{SW_SHOWNORMAL};
    HINSTANCE m_hInstance{nullptr};
    LPCWSTR m_pszRegistryKey{nullptr};

protected:
    /// The exit command (ID_APP_EXIT): asks the main window to close.
    void OnAppExit();

    DECLARE_MESSAGE_MAP()

    /// Takes the command line and the program's name from the process, as the
    /// platform entry does before the stages run.
    void SetCurrentHandles();

private:
    std::u16string m_strAppName;
    std::u16string m_strCmdLine;
    std::u16string m_strRegistryKey;
};

CWinApp* AfxGetApp();
/// The UI thread's object: the application.
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
/// Where the framework loads its texts: the resource module of the interface language.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

/// nIDHelp is accepted for the callers' sake; there is no help engine here.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
/// The text is the string-table text nIDPrompt of the resource module.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

/// The program's entry: sets the command line and the program's path (and its
/// folder as the application directory), then runs the application object's
/// stages. InitApplication failing ends with 1 before InitInstance; InitInstance
/// failing runs ExitInstance and ends with 1; otherwise Run's result.
int AfxWinMain(int argc, char** argv);
