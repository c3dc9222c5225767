#pragma once

#include "app/Preferences.h"
#include "platkit/XModel.h"
#include "ui/dialogs/COVPropertySheet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {
class DBError;
}

/// The application Preferences as the Preferences sheet edits them: a working
/// copy, the copy they were made from, and which pages were confirmed. Nothing
/// reaches the store before Apply; only plug-in switches take effect at once.
class CAppPrefModel : public XModel {
public:
    /// Pages of the sheet, and the bits of the changed pages.
    enum Page : uint32_t { kGeneralPage = 1, kLayoutPage = 2, kMemoryPage = 4, kPlugInsPage = 8 };

    CAppPrefModel(const AppPreferences& record, uint16_t separate, uint32_t pageFlags, int32_t value);

    AppPreferences& Working() { return mWorking; }
    const AppPreferences& Untouched() const { return mUntouched; }
    uint16_t GetSeparate() const { return mSeparate; }
    uint32_t GetPageFlags() const { return mPageFlags; }
    /// The interface language: a Windows locale number.
    int GetLanguage() const { return mLanguage; }
    void SetLanguage(int language) { mLanguage = language; }
    bool GetPlugInsOption() const { return mPlugInsOption; }
    void SetPlugInsOption(bool on) { mPlugInsOption = on; }
    std::vector<PluginID>& DisabledPlugIns() { return mDisabledPlugIns; }

    uint32_t GetChangedPages() const { return mChangedPages; }
    void MarkPageChanged(uint32_t page) { mChangedPages |= page; }

    /// Writes what the confirmed pages changed: the record, the session's user
    /// name, the cache save interval, the language and the disabled plug-ins.
    /// Clears the changed pages. The first failure to write, else success.
    Quarn::DBError Apply();
    /// Puts every plug-in back as it was when the model was made; a plug-in
    /// that refuses is reported (1550 with its name).
    void RestorePlugInStatuses();

private:
    AppPreferences mWorking;
    AppPreferences mUntouched;
    uint16_t mSeparate{0};
    uint32_t mPageFlags{0};
    uint32_t mChangedPages{0};
    int32_t mValue{0};
    int mLanguage{0};
    int mUntouchedLanguage{0};
    bool mPlugInsOption{false};
    std::vector<PluginID> mDisabledPlugIns;
    std::vector<bool> mInitialStatuses;
};

/// The Preferences sheet: the General, Memory and Plug-ins pages the page
/// flags ask for, over a CAppPrefModel; its pages write into the model when the
/// sheet is confirmed. The layout page has no template here and is never made.
class CAppPrefSheet : public COVPropertySheet {
public:
    static constexpr unsigned kSheetTemplate = 1700, kGeneralTemplate = 1702, kMemoryTemplate = 1704,
                              kPlugInsTemplate = 1707;

    CAppPrefSheet(const std::u16string& title, CAppPrefModel& model, uint32_t pageFlags, CWnd* parent = nullptr);
    ~CAppPrefSheet() override;

    /// With 3 the sheet opens on the Plug-ins page; any other value changes nothing.
    void ShowPlugInsPage(int page);

private:
    class GeneralPage;
    class MemoryPage;
    class PlugInsPage;
    std::vector<std::unique_ptr<CPropertyPage>> mPages;
    int mPlugInsIndex{-1};
};

/// Edit > Preferences: runs the sheet over the process-wide record (opening on
/// the Plug-ins page with page 3) and, on OK, stores what changed; Cancel puts
/// back the plug-ins switched meanwhile. 1 when cancelled.
Quarn::DBError RunPreferencesDialog(int page, int32_t option);
