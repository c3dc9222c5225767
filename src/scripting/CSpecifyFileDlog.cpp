/*
 * Edits a list of paths as text, one path per line. Opening joins the caller's paths into the edit
 * control; the add button runs a chooser and appends its result as a new line; OK splits the text,
 * parses each line and replaces the caller's list only if all of them pass. One signed number
 * selects the kind of list: script steps use their id, while the negative kinds stand for sources
 * and folders. It decides which chooser runs and whether a line must name a file or a folder.
 * Chosen paths are shortened against the base path's folder.
 */
#include "scripting/CSpecifyFileDlog.h"

#include "dbcore/DBError.h"
#include "platkit/XResource.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileChoosers.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr int32_t kPathListTexts = 329;
// The type prefixes a line may carry besides a variable's ("$...").
constexpr int32_t kFirstPrefixText = 1378;
// The last id ParseLine tries, inclusive. The prefix texts must stay contiguous, and the next id
// is already the folder prompt.
constexpr int32_t kLastPrefixText = 1381;
constexpr int32_t kFolderPromptText = 1382;
constexpr char16_t kPathLineBreak = u'\r';

// Yields at least one line, even for empty text, and a trailing break adds an empty last line.
// "a\r\nb" is cut at the CR into "a" and "\nb", and the second then loses its LF.
std::vector<Quarn::unistring> SplitPathLines(const Quarn::unistring& text) {
    std::vector<Quarn::unistring> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(kPathLineBreak, start);
        Quarn::unistring line = text.substr(start, end == Quarn::unistring::npos ? Quarn::unistring::npos : end - start);
        // An edit control may hand back CR LF pairs; the LF is no part of the line.
        if (!line.empty() && line.front() == u'\n') line.erase(0, 1);
        lines.push_back(line);
        if (end == Quarn::unistring::npos) return lines;
        start = end + 1;
    }
}

// Folds only A to Z, so the result does not depend on the locale.
Quarn::unistring FoldPrefixCase(Quarn::unistring text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return text;
}

// The folder relative paths start from: the base itself when it names a
// folder (ends in "/"), else the folder it lies in.
std::string RelativeBaseFolder(const Quarn::UniversalPath& base) {
    // "/a/b.xml" and "/a/" both give "/a/". The slash is kept so that MakeListText matches whole
    // folder names: "/a/b/" is no prefix of "/a/bc/x". An empty result means that nothing is
    // shortened.
    if (base.IsEmpty() || !base.IsLocal()) return {};
    const std::string path = base.GetPlatformFormat();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

CSpecifyFileDlog::CSpecifyFileDlog(std::vector<Quarn::UniversalPath>& paths, int16_t stepId,
                                   const Quarn::UniversalPath& filePath)
    : COVDialog(kTemplate), mPaths(paths), mStepId(stepId), mBase(filePath) {}

CSpecifyFileDlog::CSpecifyFileDlog(std::vector<Quarn::UniversalPath>& paths, Kind kind,
                                   const Quarn::UniversalPath* basePath)
    : COVDialog(kind == kFolder ? kFolderTemplate : kTemplate), mPaths(paths), mStepId(kind) {
    // Without a base path mBase stays empty, and MakeListText then keeps local paths in full.
    if (basePath) mBase = *basePath;
}

BOOL CSpecifyFileDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    Quarn::unistring text;
    for (const Quarn::UniversalPath& path : mPaths) {
        if (!text.empty()) text.push_back(kPathLineBreak);
        text += path.GetUserEntryFormat();
    }
    if (CWnd* edit = GetDlgItem(kPathsItem)) SendMessageW(edit->m_hWnd, EM_LIMITTEXT, kTextLimit, 0);
    text = text.substr(0, kTextLimit);
    SetDlgItemText(kPathsItem, text);
    // Equal start and end put the caret behind the last path with nothing selected, so that typing
    // does not replace the list.
    if (CWnd* edit = GetDlgItem(kPathsItem)) SendMessageW(edit->m_hWnd, EM_SETSEL, text.size(), text.size());
    GotoDlgCtrl(kPathsItem);
    // OK is enabled even for an empty list, since OnOK accepts empty text and stores no paths.
    if (CWnd* ok = GetDlgItem(IDOK)) ::EnableWindow(ok->m_hWnd, TRUE);
    return result;
}

BOOL CSpecifyFileDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kAddItem && HIWORD(wParam) == BN_CLICKED) {
        AddChosen();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

// Normalizes the type prefix, parses the text, then checks that the result is a file or a folder
// as the list requires. `path` is written only on success.
bool CSpecifyFileDlog::ParseLine(const Quarn::unistring& line, Quarn::UniversalPath& path) const {
    Quarn::unistring text = line;
    const size_t colon = text.find(u':');
    Quarn::unistring prefix = colon == Quarn::unistring::npos ? Quarn::unistring() : text.substr(0, colon);
    // A colon after a folder separator belongs to a name: this system's names may hold one.
    if (prefix.find(u'/') != Quarn::unistring::npos) prefix.clear();
    if (!prefix.empty()) {
        prefix = FoldPrefixCase(prefix);
        text.replace(0, colon, prefix);
        bool allowed = prefix.front() == u'$';
        // The resource texts are compared with their colon and against the folded prefix, so they
        // match only if they hold no capitals A to Z. A typed "FILE:a.xml" is looked up as
        // "file:".
        for (int32_t id = kFirstPrefixText; !allowed && id <= kLastPrefixText; ++id)
            allowed = XGetResString(kPathListTexts, id) == prefix + u":";
        if (!allowed) return false;
    }
    Quarn::UniversalPath parsed;
    if (!parsed.SetUserEntryFormat(text)) return false;
    // What a variable will hold can't be told from the line, so a folder list accepts one without
    // a closing slash.
    const bool variable = !parsed.GetName().empty() && parsed.GetName().front() == u'$';
    bool folder = !text.empty() && text.back() == u'/';
    if (!folder && parsed.IsLocal()) {
        // The error code overload returns false when the lookup fails, where the other would
        // throw. Only absolute paths are looked up on disk, so a relative folder is recognized by
        // its closing slash alone.
        std::error_code ignored;
        const std::filesystem::path local(parsed.GetPlatformFormat());
        folder = local.is_absolute() && std::filesystem::is_directory(local, ignored);
    }
    // A folder list refuses anything that is neither folder nor variable; the other lists refuse
    // folders.
    if (mStepId == kFolder ? !(folder || variable) : folder) return false;
    path = parsed;
    return true;
}

Quarn::unistring CSpecifyFileDlog::MakeListText(const Quarn::UniversalPath& chosen) const {
    std::string local = chosen.GetPlatformFormat();
    // The closing slash lets the base folder itself match below: "/a/b" becomes "/a/b/", which
    // leaves nothing after the base "/a/b/" is removed and is shown as "./".
    if (mStepId == kFolder && (local.empty() || local.back() != '/')) local += '/';
    const std::string folder = RelativeBaseFolder(mBase);
    if (!folder.empty() && chosen.IsLocal() && local.compare(0, folder.size(), folder) == 0) {
        local.erase(0, folder.size());
        // The base folder itself.
        if (local.empty()) local = "./";
    }
    Quarn::UniversalPath shown = chosen;
    (void)shown.SetUserEntryFormat(Quarn::unistring(u"file:") + Quarn::unistring::FromUTF8(local));
    Quarn::unistring text = shown.GetUserEntryFormat();
    // File lists drop a closing slash because ParseLine would take the line for a folder and
    // refuse it; a lone "/" is kept.
    if (mStepId != kFolder && text.size() > 1 && text.back() == u'/') text.pop_back();
    return text;
}

bool ChooseScriptStepFile(Quarn::UniversalPath& path, int16_t stepId, CWnd* parent) {
    if (stepId != CSpecifyFileDlog::kSendMailStep) return false;
    ListFileFilter any(u"All Files|*.*");
    FileSelectOptions open(parent, 0);
    open.SetFilter(&any);
    if (!path.IsEmpty() && path.IsLocal()) open.SetStartLocation(path.GetParent());
    std::vector<Quarn::UniversalPath> paths;
    if (!open.RunOpenDialog(paths) || paths.empty()) return false;
    path = paths.front();
    return true;
}

void CSpecifyFileDlog::AddChosen() {
    Quarn::UniversalPath start;
    // The chooser starts from the list as the dialog received it; lines typed since are not in
    // mPaths until OK.
    if (!mPaths.empty()) start = mPaths.front();
    Quarn::UniversalPath chosen;
    if (mStepId == kFolder) {
        chosen = start;
        if (!BrowseForFolder(XGetResString(kPathListTexts, kFolderPromptText), chosen, this, true, {})) return;
    } else if (mStepId >= 0) {
        chosen = start;
        if (!ChooseScriptStepFile(chosen, mStepId, this)) return;
    } else {
        ListFileFilter xml(u"XML Files|*.xml");
        ListFileFilter xsl(u"XSL Style Sheets|*.xsl;*.xslt");
        FileSelectOptions open(this, 0);
        open.SetFilter(mStepId == kXMLSource ? &xml : &xsl);
        if (!start.IsEmpty() && start.IsLocal()) open.SetStartLocation(start.GetParent());
        std::vector<Quarn::UniversalPath> paths;
        if (!open.RunOpenDialog(paths)) return;
        chosen = paths.front();
    }
    Quarn::unistring text = GetDlgItemText(kPathsItem);
    if (!text.empty() && text.back() != kPathLineBreak) text.push_back(kPathLineBreak);
    // Marks where the new line begins, so that the added path can be selected after the text is
    // set.
    const size_t lineStart = text.size();
    text += MakeListText(chosen);
    SetDlgItemText(kPathsItem, text.substr(0, kTextLimit));
    if (CWnd* edit = GetDlgItem(kPathsItem)) SendMessageW(edit->m_hWnd, EM_SETSEL, lineStart, text.size());
    GotoDlgCtrl(kPathsItem);
}

void CSpecifyFileDlog::OnOK() {
    const Quarn::unistring text = GetDlgItemText(kPathsItem);
    std::vector<Quarn::UniversalPath> paths;
    if (!text.empty()) {
        const std::vector<Quarn::unistring> lines = SplitPathLines(text);
        size_t offset = 0;
        for (size_t index = 0; index < lines.size(); ++index) {
            const Quarn::unistring& line = lines[index];
            Quarn::UniversalPath path;
            if (!line.empty() && !ParseLine(line, path)) {
                // The line refused is selected for the user to mend; nothing is kept.
                if (CWnd* edit = GetDlgItem(kPathsItem))
                    SendMessageW(edit->m_hWnd, EM_SETSEL, offset, offset + line.size());
                GotoDlgCtrl(kPathsItem);
                ReportError(Quarn::DBError(kInvalidPathError));
                return;
            }
            // Blank lines are skipped, not refused, so a list of blank lines is stored as an empty
            // one.
            if (!line.empty()) paths.push_back(path);
            offset += line.size() + 1;
        }
    }
    // Reached only when all lines have passed, so a refused line leaves the caller's list as it
    // was.
    mPaths = std::move(paths);
    COVDialog::OnOK();
}
