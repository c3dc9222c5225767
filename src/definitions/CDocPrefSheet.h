#pragma once

#include "dbcore/KTKey.h"
#include "platkit/XModel.h"
#include "viewkit/IImage.h"
#include "ui/dialogs/COVPropertySheet.h"
#include "ui/dialogs/ScriptTriggerDialogModels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {
class DBError;
class OVFileUser;
} // namespace Quarn

/// The File Options model: the file's document preferences as the sheet edits
/// them. Nothing reaches the file before Apply.
class CDocPrefModel : public XModel {
public:
    /// Bits of the file's document preferences.
    enum : uint32_t {
        /// The two bits of the text's line-breaking rules.
        kLineBreakA = 0x1,
        kLineBreakB = 0x2,
        kInputMethodWindow = 0x4,
        kSmartQuotes = 0x8,
        kNoVisualSpelling = 0x10,
        /// The file opens on the layout of GetOpenLayoutKey.
        kSwitchToLayout = 0x40,
        /// Dates, times and numbers: asked about in every new window whenever
        /// the file's formats differ from the system's; else, with the second
        /// bit, always shown in the system's formats.
        kAskFormats = 0x200,
        kSystemFormats = 0x400,
        /// Check box 120 of the Open page.
        kOpenPageOption = 0x4000,
    };

    explicit CDocPrefModel(Quarn::OVFileUser& fileUser);

    Quarn::OVFileUser& GetFileUser() const { return mFileUser; }
    uint32_t GetPreferences() const { return mPreferences; }
    void SetPreferenceBits(uint32_t bits, bool on) { SetBits(bits, on); }
    bool UsesSmartQuotes() const { return (mPreferences & kSmartQuotes) != 0; }
    void SetSmartQuotes(bool on) { SetBits(kSmartQuotes, on); }
    /// Input-method compositions shown in the input method's own window
    /// instead of in the field.
    bool UsesInputMethodWindow() const { return (mPreferences & kInputMethodWindow) != 0; }
    void SetInputMethodWindow(bool on) { SetBits(kInputMethodWindow, on); }
    bool IsVisualSpellingOn() const { return (mPreferences & kNoVisualSpelling) == 0; }
    void SetVisualSpelling(bool on) { SetBits(kNoVisualSpelling, !on); }
    /// How a questionable typed word is signalled (8 none, 6 beep, 7 flash):
    /// the file's owner gives it before the sheet runs and stores it after OK.
    uint16_t GetSpellingSignal() const { return mSpellingSignal; }
    void SetSpellingSignal(uint16_t signal) { mSpellingSignal = signal; }

    /// The layout the file opens on while kSwitchToLayout is set.
    bool SwitchesToLayout() const { return (mPreferences & kSwitchToLayout) != 0; }
    void SetSwitchToLayout(bool on) { SetBits(kSwitchToLayout, on); }
    const Quarn::KTSerialKey<9>& GetOpenLayoutKey() const { return mOpenLayoutKey; }
    void SetOpenLayoutKey(const Quarn::KTAbstractKey& key) { mOpenLayoutKey = Quarn::KTSerialKey<9>(key); }

    /// The account the file logs in with by itself when it opens; empty for
    /// none. Only the account is kept: the engine logs it in without asking,
    /// so its password is checked when it is chosen and never stored.
    const Quarn::unistring& GetDefaultAccountName() const { return mDefaultAccount; }
    void SetDefaultAccountName(const Quarn::unistring& name) { mDefaultAccount = name; }
    /// Whether the account the file logs in with has a password.
    bool DefaultAccountHasPassword() const;
    /// Whether the file's users are offered to have their password
    /// remembered: the inverse of the account catalog's kNoRememberedPassword.
    bool GetRememberPasswordSwitch() const { return mRememberPassword; }
    void SetRememberPasswordSwitch(bool on) { mRememberPassword = on; }

    /// The file format versions a file may be stamped with, each with the
    /// text the version pop-up shows for it, in version order.
    struct FormatVersion {
        uint16_t version;
        Quarn::unistring text;
    };
    static std::vector<FormatVersion> GetFileFormatVersions();
    /// The version stamped into the file (KStatus + KVersion); 0 when it
    /// cannot be read.
    uint16_t GetFileFormatVersion() const;
    /// Stamps the file with the version: nothing when it is the stamped one;
    /// else the version, and with a greater one the version's text as the
    /// file's description too. kInvalidRequest for a version the table does
    /// not have.
    Quarn::DBError StampFileFormatVersion(uint16_t version, const Quarn::unistring& text);

    /// The pictures that stand for the file, as the Icon page makes them: the
    /// icon chosen (100 none, 999 a picture file, else one of the program's
    /// own), its scaling (1 keeps the proportions, 2 fills the square), the
    /// picture itself and its three PNG thumbnails (large, small, mini).
    uint16_t GetIconChoice() const { return mIconChoice; }
    void SetIconChoice(uint16_t choice) { mIconChoice = choice; }
    uint16_t GetIconScaling() const { return mIconScaling; }
    void SetIconScaling(uint16_t scaling) { mIconScaling = scaling; }
    const IImage::Ptr& GetSourcePicture() const { return mSourcePicture; }
    void SetSourcePicture(IImage::Ptr picture) { mSourcePicture = std::move(picture); }
    /// Empty when the model has none of the size (DBFileUser::ThumbnailSize).
    const std::vector<uint8_t>& GetThumbnail(int size) const;
    void SetLargeThumbnail(std::vector<uint8_t> png) { mThumbnails[0] = std::move(png); }
    void SetSmallThumbnail(std::vector<uint8_t> png) { mThumbnails[1] = std::move(png); }
    void SetMiniThumbnail(std::vector<uint8_t> png) { mThumbnails[2] = std::move(png); }

    /// The file's window triggers as the Script Triggers page edits them.
    WindowTriggerDialogModel& GetWindowTriggers() { return mTriggers; }

    /// Writes the changed preferences, the layout the file opens on, its
    /// default login and its window triggers to the file; a read-only file
    /// keeps everything as it was. The file's owner then turns its visual
    /// spelling on or off to match.
    Quarn::DBError Apply();

private:
    void LoadThumbnails();
    /// Stores the three thumbnails (all or none), records their checksums in
    /// the registry under the file's path, keeps a changed source picture and
    /// lets the thumbnails take effect. Nothing when one of them is missing.
    void SaveThumbnails();
    void SetBits(uint32_t bits, bool on) { mPreferences = on ? mPreferences | bits : mPreferences & ~bits; }

    Quarn::OVFileUser& mFileUser;
    uint32_t mPreferences{0};
    bool mRememberPassword{true};
    Quarn::KTSerialKey<9> mOpenLayoutKey;
    Quarn::unistring mDefaultAccount;
    WindowTriggerDialogModel mTriggers;
    uint16_t mSpellingSignal{8};
    uint16_t mIconChoice{100};
    uint16_t mIconScaling{1};
    IImage::Ptr mSourcePicture;
    /// The checksum of the source picture as loaded: an unchanged one is not written again.
    std::string mSourceChecksum;
    std::vector<uint8_t> mThumbnails[3];
};


/// The File Options sheet over a CDocPrefModel; its pages write into the model
/// when the sheet is confirmed. A mask of page bits says which pages it shows.
class CDocPrefSheet : public COVPropertySheet {
public:
    enum : unsigned {
        kOpenPageBit = 0x1,
        kSpellingPageBit = 0x2,
        kTextPageBit = 0x4,
        kTriggersPageBit = 0x8,
        kIconPageBit = 0x10,
    };
    static constexpr unsigned kOpenPageTemplate = 1721;
    static constexpr unsigned kSpellingPageTemplate = 1722;
    static constexpr unsigned kTextPageTemplate = 1723;
    static constexpr unsigned kTriggersPageTemplate = 1725;
    static constexpr unsigned kIconPageTemplate = 1726;

    CDocPrefSheet(const std::u16string& title, CDocPrefModel& model, unsigned pageMask, int option);
    ~CDocPrefSheet() override;

private:
    class OpenPage;
    class SpellingPage;
    class TextPage;
    class TriggersPage;
    class IconPage;
    std::unique_ptr<OpenPage> mOpenPage;
    std::unique_ptr<SpellingPage> mSpellingPage;
    std::unique_ptr<TextPage> mTextPage;
    std::unique_ptr<TriggersPage> mTriggersPage;
    std::unique_ptr<IconPage> mIconPage;
};
