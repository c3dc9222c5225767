// The program keeps its clipboard's content itself (XScrap) and offers it on
// the desktop's clipboard: other programs ask for it by target, and it is
// rendered then. When another program takes the clipboard, the program's reads
// go to the desktop, asked for in the same terms.

#include "display/DesktopClipboard.h"

#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "platkit/XScrap.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Display {

namespace {

using Quarn::QuadChar;

// What the program offers: text, a picture, or one of its own types by
// its place in the list offered.
constexpr guint kTextTarget = 1;
constexpr guint kPictureTarget = 2;
constexpr guint kOwnTargetBase = 100;

// The program's own types travel under a name of their own.
std::string OwnTargetName(QuadChar type) {
    char name[48];
    std::snprintf(name, sizeof name, "application/x-orvel-scrap-%08x", type.GetValue());
    return name;
}

bool ParseOwnTargetName(const char* name, QuadChar& type) {
    constexpr const char* kPrefix = "application/x-orvel-scrap-";
    const size_t prefix = std::strlen(kPrefix);
    if (std::strncmp(name, kPrefix, prefix) != 0 || std::strlen(name) != prefix + 8) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(name + prefix, &end, 16);
    if (!end || *end) return false;
    type = QuadChar::FromValue(uint32_t(value));
    return true;
}

bool IsText(QuadChar type) {
    return type == QuadChar::kType_WTXT || type == QuadChar::kType_TEXT || type == QuadChar::kType_utxt;
}

// A bitmap's file header, before the DIB the clipboard holds.
std::vector<uint8_t> BitmapFileOf(const std::vector<uint8_t>& dib) {
    if (dib.size() < 40) return {};
    const auto le32 = [&](size_t at) {
        return uint32_t(dib[at]) | uint32_t(dib[at + 1]) << 8 | uint32_t(dib[at + 2]) << 16 | uint32_t(dib[at + 3]) << 24;
    };
    const uint32_t headerSize = le32(0);
    const uint32_t bitCount = uint32_t(dib[14]) | uint32_t(dib[15]) << 8;
    uint32_t colours = le32(32);
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    const uint32_t compression = le32(16);
    const uint32_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
    const uint32_t offset = 14 + headerSize + masks + colours * 4;
    const uint32_t size = uint32_t(14 + dib.size());
    std::vector<uint8_t> file = {'B', 'M', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24),
                                 0, 0, 0, 0, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
                                 uint8_t(offset >> 24)};
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

GdkPixbuf* PixbufOf(const std::vector<uint8_t>& bytes, const char* format) {
    if (bytes.empty()) return nullptr;
    GdkPixbufLoader* loader = format ? gdk_pixbuf_loader_new_with_type(format, nullptr) : gdk_pixbuf_loader_new();
    if (!loader) return nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return pixbuf;
}

std::vector<uint8_t> Encode(GdkPixbuf* pixbuf, const char* format) {
    gchar* buffer = nullptr;
    gsize size = 0;
    std::vector<uint8_t> bytes;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr))
        bytes.assign(reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

// The picture the program's clipboard holds (the program holds the desktop's
// clipboard while it is asked, so this reads its own store): PNG as it is, else the DIB.
GdkPixbuf* HeldPicture() {
    std::vector<uint8_t> bytes;
    GdkPixbuf* pixbuf = nullptr;
    if (XScrap::GetScrap(QuadChar::kType_PNG, bytes))
        pixbuf = PixbufOf(bytes, "png");
    else if (XScrap::GetScrap(QuadChar::kType_DIB, bytes))
        pixbuf = PixbufOf(BitmapFileOf(bytes), "bmp");
    return pixbuf;
}

class DesktopClipboard final : public IDesktopClipboard {
public:
    DesktopClipboard()
        : mClipboard(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)),
          mPrimary(gtk_clipboard_get(GDK_SELECTION_PRIMARY)),
          mOwner(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))) {
        mOwnerChange = g_signal_connect(mClipboard, "owner-change", G_CALLBACK(OnOwnerChange), this);
    }
    ~DesktopClipboard() override {
        g_signal_handler_disconnect(mClipboard, mOwnerChange);
        if (mIdle) g_source_remove(mIdle);
        g_object_unref(mOwner);
    }

    // A drag that selects changes the selection at every step: the desktop's
    // selection is taken once, and hands out what is selected when asked.
    void OfferSelected(const Quarn::unistring& text) override {
        mSelected = text.ToUTF8();
        if (gtk_clipboard_get_owner(mPrimary) == mOwner) return;
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_text_targets(list, kTextTarget);
        gint count = 0;
        GtkTargetEntry* entries = gtk_target_table_new_from_list(list, &count);
        gtk_target_list_unref(list);
        gtk_clipboard_set_with_owner(mPrimary, entries, guint(count), RenderSelected, Cleared, mOwner);
        gtk_target_table_free(entries, count);
    }

    bool FetchSelected(Quarn::unistring& text) override {
        if (gtk_clipboard_get_owner(mPrimary) == mOwner) {
            text = Quarn::unistring::FromUTF8(mSelected);
            return !mSelected.empty();
        }
        gchar* selected = gtk_clipboard_wait_for_text(mPrimary);
        if (!selected) return false;
        text = Quarn::unistring::FromUTF8(selected);
        g_free(selected);
        return !text.empty();
    }

    // A copy puts several types one after another: the desktop is offered
    // them all at once, when the program next waits.
    void Offer() override {
        mOffering = true;
        mTypesKnown = false;
        if (!mIdle) mIdle = g_idle_add(OfferNow, this);
    }

    std::vector<QuadChar> GetTypes() override {
        if (mTypesKnown) return mTypes;
        mTypes.clear();
        mOwnTypes.clear();
        GdkAtom* targets = nullptr;
        gint count = 0;
        if (gtk_clipboard_wait_for_targets(mClipboard, &targets, &count)) {
            if (gtk_targets_include_text(targets, count)) {
                mTypes.push_back(QuadChar::kType_WTXT);
                mTypes.push_back(QuadChar::kType_TEXT);
            }
            if (gtk_targets_include_image(targets, count, FALSE)) {
                mTypes.push_back(QuadChar::kType_DIB);
                mTypes.push_back(QuadChar::kType_PNG);
            }
            for (gint i = 0; i < count; ++i) {
                gchar* name = gdk_atom_name(targets[i]);
                QuadChar type;
                if (name && ParseOwnTargetName(name, type)) {
                    mOwnTypes.push_back(type);
                    if (std::find(mTypes.begin(), mTypes.end(), type) == mTypes.end()) mTypes.push_back(type);
                }
                g_free(name);
            }
            g_free(targets);
        }
        mTypesKnown = true;
        return mTypes;
    }

    bool Fetch(QuadChar type, std::vector<uint8_t>& data) override {
        const std::vector<QuadChar> types = GetTypes();
        if (std::find(types.begin(), types.end(), type) == types.end()) return false;
        // Another run of the program offers its own types as they are. Only
        // those it named are asked for: some programs answer any name at all.
        const bool ownType = std::find(mOwnTypes.begin(), mOwnTypes.end(), type) != mOwnTypes.end();
        if (GtkSelectionData* own = ownType ? gtk_clipboard_wait_for_contents(
                                                  mClipboard, gdk_atom_intern(OwnTargetName(type).c_str(), FALSE))
                                            : nullptr) {
            const gint length = gtk_selection_data_get_length(own);
            const bool had = length >= 0;
            if (had) data.assign(gtk_selection_data_get_data(own), gtk_selection_data_get_data(own) + length);
            gtk_selection_data_free(own);
            if (had) return true;
        }
        if (IsText(type)) {
            gchar* text = gtk_clipboard_wait_for_text(mClipboard);
            if (!text) return false;
            if (type == QuadChar::kType_TEXT) {
                data.assign(text, text + std::strlen(text));
            } else {
                const Quarn::unistring wide = Quarn::unistring::FromUTF8(text);
                data.resize(wide.size() * sizeof(char16_t));
                if (!wide.empty()) std::memcpy(data.data(), wide.data(), data.size());
            }
            g_free(text);
            return true;
        }
        if (type == QuadChar::kType_PNG || type == QuadChar::kType_DIB) {
            GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(mClipboard);
            if (!pixbuf) return false;
            std::vector<uint8_t> bytes = Encode(pixbuf, type == QuadChar::kType_PNG ? "png" : "bmp");
            g_object_unref(pixbuf);
            constexpr size_t kFileHeaderSize = 14;
            if (type == QuadChar::kType_DIB) {
                if (bytes.size() <= kFileHeaderSize) return false;
                bytes.erase(bytes.begin(), bytes.begin() + kFileHeaderSize);
            }
            if (bytes.empty()) return false;
            data = std::move(bytes);
            return true;
        }
        return false;
    }

private:
    static gboolean OfferNow(gpointer self) {
        static_cast<DesktopClipboard*>(self)->OfferHeld();
        return G_SOURCE_REMOVE;
    }

    void OfferHeld() {
        mIdle = 0;
        mOffered.clear();
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        bool text = false, picture = false;
        for (QuadChar type : XScrap::GetScrapTypes()) {
            if (IsText(type) && !text) {
                gtk_target_list_add_text_targets(list, kTextTarget);
                text = true;
            }
            if ((type == QuadChar::kType_PNG || type == QuadChar::kType_DIB) && !picture) {
                gtk_target_list_add_image_targets(list, kPictureTarget, TRUE);
                picture = true;
            }
            gtk_target_list_add(list, gdk_atom_intern(OwnTargetName(type).c_str(), FALSE), 0,
                                kOwnTargetBase + guint(mOffered.size()));
            mOffered.push_back(type);
        }
        gint count = 0;
        GtkTargetEntry* entries = gtk_target_table_new_from_list(list, &count);
        gtk_target_list_unref(list);
        if (count > 0)
            gtk_clipboard_set_with_owner(mClipboard, entries, guint(count), Render, Cleared, mOwner);
        else if (gtk_clipboard_get_owner(mClipboard) == mOwner)
            gtk_clipboard_clear(mClipboard);
        gtk_target_table_free(entries, count);
        mOffering = false;
    }

    // Another program asks for the content in one of the targets offered.
    static void Render(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer) {
        if (!sClipboard) return;
        if (info == kTextTarget) {
            Quarn::unistring text;
            if (XScrap::GetText(text)) {
                const std::string utf8 = text.ToUTF8();
                gtk_selection_data_set_text(selection, utf8.c_str(), gint(utf8.size()));
            }
        } else if (info == kPictureTarget) {
            if (GdkPixbuf* pixbuf = HeldPicture()) {
                gtk_selection_data_set_pixbuf(selection, pixbuf);
                g_object_unref(pixbuf);
            }
        } else if (info >= kOwnTargetBase && info - kOwnTargetBase < sClipboard->mOffered.size()) {
            std::vector<uint8_t> data;
            if (XScrap::GetScrap(sClipboard->mOffered[info - kOwnTargetBase], data))
                gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, data.data(), gint(data.size()));
        }
    }

    static void RenderSelected(GtkClipboard*, GtkSelectionData* selection, guint, gpointer) {
        if (!sClipboard || sClipboard->mSelected.empty()) return;
        const std::string& text = sClipboard->mSelected;
        gtk_selection_data_set_text(selection, text.c_str(), gint(text.size()));
    }

    // Losing the clipboard is noted by OnOwnerChange, which also sees owners
    // that replace us without clearing; nothing is held to free here.
    static void Cleared(GtkClipboard*, gpointer) {}

    // The clipboard has a new owner; when it is another program, the
    // program's reads go to the desktop from now on.
    static void OnOwnerChange(GtkClipboard* clipboard, GdkEvent*, DesktopClipboard* self) {
        if (self->mOffering || gtk_clipboard_get_owner(clipboard) == self->mOwner) return;
        self->mTypesKnown = false;
        XScrap::DesktopClipboardTaken();
    }

public:
    static inline DesktopClipboard* sClipboard = nullptr;

private:
    GtkClipboard* mClipboard;
    GtkClipboard* mPrimary;
    GObject* mOwner;
    gulong mOwnerChange{0};
    guint mIdle{0};
    bool mOffering{false}; // the program's content waits to be offered
    std::vector<QuadChar> mOffered;
    bool mTypesKnown{false};
    std::vector<QuadChar> mTypes; // what another program's content holds
    std::vector<QuadChar> mOwnTypes; // of them, those it offers under the program's own names
    std::string mSelected; // what the user selected last, while the program holds the desktop's selection
};

} // namespace

void InstallDesktopClipboard() {
    if (DesktopClipboard::sClipboard) return;
    DesktopClipboard::sClipboard = new DesktopClipboard();
    XScrap::SetDesktopClipboard(DesktopClipboard::sClipboard);
    // What the desktop's clipboard holds at the start is the program's to paste.
    XScrap::DesktopClipboardTaken();
}

void RemoveDesktopClipboard() {
    XScrap::SetDesktopClipboard(nullptr);
    // Its GTK objects belong to a display that is gone: they are left as they are.
    DesktopClipboard::sClipboard = nullptr;
}

} // namespace Display
