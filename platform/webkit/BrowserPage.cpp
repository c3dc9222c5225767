// The browser control over WebKitGTK: each page is one web view in an
// off-screen toolkit window, so that it renders without being shown and the
// program draws its pictures where the page lies. The engine's replies come
// through the toolkit's main loop; every wait here pumps that loop for a
// bounded time and leaves a late reply to land in a holder it owns.

#include "webkit/BrowserPage.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Browser {

namespace {

// Turns WebKit's signals and asynchronous replies into listener calls and plain return values.
// Available has to succeed before Pump or Create does anything, and Create then builds the view
// whose signal handlers receive the page's Impl. Two flags there steer the flow: loading is raised
// by the load methods and lowered by the finished signal, which WaitForLoad watches, while
// ownNavigation lets the page's own request past OnDecidePolicy. Scripts, snapshots and resource
// data share one pattern: start the call, pump, then read the Pending that the callback filled.
// Clicks and keys are built as toolkit events and handed to the view.
enum class Opened { kNotTried, kYes, kNo };
Opened sOpened = Opened::kNotTried;

// A variable that is set but empty counts as not set, so the toolkit is not asked to open a
// display that nobody named.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// A reply that may come after its waiter gave up: the waiter and the callback
// share it, and the last one to let go frees it.
template <typename T> struct Pending {
    bool done{false};
    T value{};
};

// The callback's own share of the Pending, allocated with new because the C callback takes only a
// raw pointer. The callback deletes it, and the waiter keeps a second shared_ptr, so neither has
// to outlive the other.
template <typename T> struct PendingHolder {
    std::shared_ptr<Pending<T>> pending;
};

} // namespace

// The toolkit is tried once and the answer kept, so a display that appears after a first kNo is
// not noticed. A default display that is already there means the program has opened the toolkit,
// and it is not initialised again.
bool Available() {
    if (sOpened == Opened::kNotTried) {
        if (gdk_display_get_default())
            sOpened = Opened::kYes;
        else
            sOpened = DisplayNamed() && gtk_init_check(nullptr, nullptr) ? Opened::kYes : Opened::kNo;
    }
    return sOpened == Opened::kYes;
}

// Runs the main loop until done holds or the time is up. An empty done means the whole time is
// spent, as SendKey does to let the focus settle. Signal handlers, and through them the listener,
// run inside this call, so a caller's state can change while it waits.
void Pump(int32_t milliseconds, const std::function<bool()>& done) {
    if (sOpened != Opened::kYes) return;
    // The monotonic clock counts microseconds: a wait of 500 ms ends 500000 after now, and a
    // change of the wall clock does not move it.
    const gint64 end = g_get_monotonic_time() + gint64(milliseconds) * 1000;
    while (!(done && done())) {
        // Work that is ready runs at once; otherwise wait a little for more.
        if (!g_main_context_iteration(nullptr, FALSE)) {
            if (g_get_monotonic_time() >= end) break;
            g_usleep(1000);
        }
        // The time is checked after work was done as well. Otherwise a page that keeps the loop
        // busy, with an animation for example, would hold the caller past the limit.
        if (g_get_monotonic_time() >= end) break;
    }
}

// The toolkit side of a page. The signal handlers are connected with the address of this struct,
// so it must stay where it is until they are disconnected.
struct BrowserPage::Impl {
    BrowserPage* owner{nullptr};
    GtkWidget* window{nullptr};
    WebKitWebView* view{nullptr};
    WebKitUserContentManager* content{nullptr};
    bool loading{false};
    // Set just before a load the program itself asks for, and cleared by the next navigation or
    // new-window decision in OnDecidePolicy.
    bool ownNavigation{false};
    // The last size that SetSize applied. Zero means none yet, and since SetSize raises both
    // numbers to at least 1, its first call is not taken for a repeat.
    int32_t width{0};
    int32_t height{0};

    PageListener* Listener() const { return owner->mListener; }
};

namespace {

// The loading flag changes before the listener is called, so a listener that asks IsLoading from
// its callback sees the new state. Redirects and commits leave the flag as it is.
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<BrowserPage::Impl*>(data);
    LoadEvent reported = LoadEvent::kStarted;
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        impl->loading = true;
        reported = LoadEvent::kStarted;
        break;
    case WEBKIT_LOAD_REDIRECTED:
        reported = LoadEvent::kRedirected;
        break;
    case WEBKIT_LOAD_COMMITTED:
        reported = LoadEvent::kCommitted;
        break;
    case WEBKIT_LOAD_FINISHED:
        impl->loading = false;
        reported = LoadEvent::kFinished;
        break;
    }
    const char* uri = webkit_web_view_get_uri(view);
    if (PageListener* listener = impl->Listener()) listener->OnLoadEvent(reported, uri ? uri : "");
}

gboolean OnLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/, gchar* uri, GError* /*error*/,
                      gpointer data) {
    // The loading flag stays raised here; the finished event lowers it. WaitForLoad therefore
    // returns true for a failed load too, and only the kFailed event tells the two apart.
    auto* impl = static_cast<BrowserPage::Impl*>(data);
    // The finished event follows; the holder hears of the failure first.
    if (PageListener* listener = impl->Listener()) listener->OnLoadEvent(LoadEvent::kFailed, uri ? uri : "");
    return TRUE; // no error page of the engine's own
}

void OnProgressChanged(GObject* object, GParamSpec* /*spec*/, gpointer data) {
    auto* impl = static_cast<BrowserPage::Impl*>(data);
    if (PageListener* listener = impl->Listener())
        listener->OnProgress(webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(object)));
}

// Decides who may navigate. FALSE leaves the decision to WebKit's default handling, TRUE says it
// was settled here. The order of the tests matters: the program's own request passes first, then
// the page's scripted loads, and what is left, mainly the user's clicks, is put to the listener.
gboolean OnDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    auto* impl = static_cast<BrowserPage::Impl*>(data);
    // Response decisions are of another class, and the cast to a navigation decision below would
    // not hold for them.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // What the holder asked for itself is not put to it again; only its first
    // decision is the holder's (later ones are the page's redirects and frames).
    if (impl->ownNavigation) {
        // Cleared for a new-window decision too, which then goes on to the listener like any
        // other.
        impl->ownNavigation = false;
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    }
    if (!webkit_navigation_action_is_user_gesture(action) &&
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER &&
        type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE; // sub-frames and scripted loads of the page's own
    const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    PageListener* listener = impl->Listener();
    // Without a listener every navigation that gets this far is allowed.
    if (listener && !listener->OnNavigate(uri ? uri : "", link)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No second window: the page opens in this one.
        if (uri) {
            // The listener has just agreed to this address. The load brings a decision of its own,
            // and the flag keeps the listener from being asked a second time.
            impl->ownNavigation = true;
            webkit_web_view_load_uri(impl->view, uri);
        }
        // The request for a window is refused even though its address loads, or WebKit would go on
        // to ask for a new view.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

gboolean OnScriptDialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog, gpointer data) {
    auto* impl = static_cast<BrowserPage::Impl*>(data);
    const char* message = webkit_script_dialog_get_message(dialog);
    PageListener* listener = impl->Listener();
    const bool ok = listener && listener->OnScriptDialog(message ? message : "");
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    // Only these two kinds take a yes or no; for the others the listener's answer is dropped.
    // Without a listener ok is false, so a confirm is answered as cancelled.
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, ok);
    return TRUE; // never the engine's own dialog
}

gboolean OnContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/, GdkEvent* event,
                       WebKitHitTestResult* /*hit*/, gpointer data) {
    auto* impl = static_cast<BrowserPage::Impl*>(data);
    gdouble x = 0, y = 0;
    // The position is relative to the event's window and loses its fraction below, so 10.7 becomes
    // 10. Without an event the listener is told 0, 0.
    if (event) gdk_event_get_coords(event, &x, &y);
    PageListener* listener = impl->Listener();
    if (listener) listener->OnContextMenu(int32_t(x), int32_t(y));
    // Handled, so WebKit does not show its own menu; the listener may put up one at the reported
    // point.
    return TRUE;
}

// Turns a finished script call into a kind and a text. A boolean has no kind of its own: true
// comes back as kOther with the text "true", which CallFunction relies on. Undefined and null are
// kOther with empty text, so they cannot be mistaken for the strings "undefined" and "null".
ScriptResult ResultOf(WebKitWebView* view, GAsyncResult* result) {
    ScriptResult answer;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
    if (!value) {
        answer.kind = ScriptResult::kFailed;
        if (error) {
            answer.text = error->message ? error->message : "";
            g_error_free(error);
        }
        return answer;
    }
    if (jsc_value_is_string(value))
        answer.kind = ScriptResult::kString;
    else if (jsc_value_is_number(value))
        answer.kind = ScriptResult::kNumber;
    else
        answer.kind = ScriptResult::kOther;
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
        char* text = jsc_value_to_string(value);
        if (text) answer.text = text;
        g_free(text);
    }
    // The finish call handed over a reference to the value, which is given back once its text has
    // been copied.
    g_object_unref(value);
    return answer;
}

// Runs from the main loop, perhaps long after RunBody returned. It touches only the shared
// Pending, so a late answer is written and then freed with the holder.
void OnScriptDone(GObject* object, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<PendingHolder<ScriptResult>*>(data);
    holder->pending->value = ResultOf(WEBKIT_WEB_VIEW(object), result);
    holder->pending->done = true;
    delete holder;
}

// Runs body as the body of a function in the page's own script world, with the entries of
// arguments as its named parameters. A timeout does not stop the script; it only ends the wait.
ScriptResult RunBody(WebKitWebView* view, const char* body, GVariant* arguments, int32_t milliseconds) {
    auto holder = new PendingHolder<ScriptResult>{std::make_shared<Pending<ScriptResult>>()};
    // Taken before the call starts, because the callback deletes the holder while Pump runs and
    // the holder must not be read after that.
    auto pending = holder->pending;
    webkit_web_view_call_async_javascript_function(view, body, -1, arguments, nullptr, nullptr, nullptr,
                                                   OnScriptDone, holder);
    Pump(milliseconds, [&] { return pending->done; });
    if (!pending->done) return {ScriptResult::kFailed, "no answer in time"};
    return pending->value;
}

// The ok flag tells data that arrived from a failed read, which the bytes alone could not show.
struct ResourceReply {
    std::vector<uint8_t> bytes;
    bool ok{false};
};

void OnResourceData(GObject* object, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<PendingHolder<ResourceReply>*>(data);
    gsize length = 0;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(object), result, &length, nullptr);
    if (bytes) {
        holder->pending->value.bytes.assign(bytes, bytes + length);
        holder->pending->value.ok = true;
        g_free(bytes);
    }
    holder->pending->done = true;
    delete holder;
}

void OnSnapshot(GObject* object, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<PendingHolder<Snapshot>*>(data);
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
    if (surface) {
        // Whatever kind of surface came, the picture is read from an image one.
        cairo_rectangle_t extents{};
        // A size of zero stands for a picture that cannot be read: no surface, a recording without
        // bounds, or another kind of surface. No pixels are stored then, and TakeSnapshot returns
        // false.
        int32_t width = 0, height = 0;
        if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
            width = cairo_image_surface_get_width(surface);
            height = cairo_image_surface_get_height(surface);
        } else if (cairo_recording_surface_get_extents(surface, &extents)) {
            width = int32_t(extents.width);
            height = int32_t(extents.height);
        }
        if (width > 0 && height > 0) {
            cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            cairo_t* cr = cairo_create(image);
            cairo_set_source_surface(cr, surface, 0, 0);
            // Copies the source with its alpha instead of blending it, so transparent parts of the
            // page stay transparent.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            // Cairo requires a flush before the pixel memory is read directly.
            cairo_surface_flush(image);
            Snapshot& shot = holder->pending->value;
            shot.width = width;
            shot.height = height;
            shot.pixels.resize(size_t(width) * size_t(height));
            const int stride = cairo_image_surface_get_stride(image);
            const unsigned char* data = cairo_image_surface_get_data(image);
            // Rows are copied one at a time because cairo sets the distance between its rows,
            // while the snapshot's rows follow each other without gaps. For a width of 3, each row
            // is 12 bytes, and row 2 starts at element 6 of the pixels.
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(&shot.pixels[size_t(y) * size_t(width)], data + size_t(y) * size_t(stride),
                            size_t(width) * 4);
            cairo_surface_destroy(image);
        }
        cairo_surface_destroy(surface);
    }
    holder->pending->done = true;
    delete holder;
}

} // namespace

// Leaves the window, view and content manager null; Create fills them. The destructor tests each
// of them, so a page that was not filled can still be destroyed.
BrowserPage::BrowserPage(PageListener* listener) : mImpl(std::make_unique<Impl>()), mListener(listener) {
    mImpl->owner = this;
}

namespace {

/// A new view in the page's window, its signals reaching the page.
void PlaceNewView(BrowserPage::Impl& impl, WebKitSettings* settings) {
    // The content manager can only be given when the view is made. Both the first view and its
    // replacements get the same one, which is how a style sheet outlives ClearHistory.
    impl.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", impl.content, nullptr));
    if (settings) {
        webkit_web_view_set_settings(impl.view, settings);
    } else {
        WebKitSettings* own = webkit_web_view_get_settings(impl.view);
        // A page's script error or console goes nowhere the user sees.
        webkit_settings_set_enable_write_console_messages_to_stdout(own, FALSE);
        webkit_settings_set_enable_developer_extras(own, FALSE);
    }
    gtk_container_add(GTK_CONTAINER(impl.window), GTK_WIDGET(impl.view));
    // The Impl's address is also the key by which ClearHistory and the destructor disconnect these
    // handlers, so each one has to be connected with it.
    g_signal_connect(impl.view, "load-changed", G_CALLBACK(OnLoadChanged), &impl);
    g_signal_connect(impl.view, "load-failed", G_CALLBACK(OnLoadFailed), &impl);
    g_signal_connect(impl.view, "notify::estimated-load-progress", G_CALLBACK(OnProgressChanged), &impl);
    g_signal_connect(impl.view, "decide-policy", G_CALLBACK(OnDecidePolicy), &impl);
    g_signal_connect(impl.view, "script-dialog", G_CALLBACK(OnScriptDialog), &impl);
    g_signal_connect(impl.view, "context-menu", G_CALLBACK(OnContextMenu), &impl);
}

} // namespace

// Returns null when no display can be opened. The view is placed before SetSize, which needs both
// the view and the window, and everything is shown last.
std::unique_ptr<BrowserPage> BrowserPage::Create(int32_t width, int32_t height, PageListener* listener) {
    if (!Available()) return nullptr;
    std::unique_ptr<BrowserPage> page(new BrowserPage(listener));
    Impl& impl = *page->mImpl;
    impl.content = webkit_user_content_manager_new();
    impl.window = gtk_offscreen_window_new();
    PlaceNewView(impl, nullptr);
    page->SetSize(width, height);
    gtk_widget_show_all(impl.window);
    return page;
}

void BrowserPage::ClearHistory() {
    // The engine removes no entry of a page's history: a fresh view, with
    // the same settings, style sheet and zoom, takes the page's place.
    Impl& impl = *mImpl;
    // Address, zoom and settings are taken from the old view while it still exists.
    const std::string address = GetAddress();
    const double zoom = webkit_web_view_get_zoom_level(impl.view);
    // The extra reference keeps the settings alive between the old view's removal and the moment
    // the new one takes them; it is dropped right after.
    WebKitSettings* settings = WEBKIT_SETTINGS(g_object_ref(webkit_web_view_get_settings(impl.view)));
    webkit_web_view_stop_loading(impl.view);
    // Disconnected before the removal, so nothing the old view emits on its way out reaches the
    // listener or changes the flags.
    g_signal_handlers_disconnect_by_data(impl.view, &impl);
    gtk_container_remove(GTK_CONTAINER(impl.window), GTK_WIDGET(impl.view));
    PlaceNewView(impl, settings);
    g_object_unref(settings);
    webkit_web_view_set_zoom_level(impl.view, zoom);
    // Set directly, since SetSize would see an unchanged size and return without touching the new
    // view.
    gtk_widget_set_size_request(GTK_WIDGET(impl.view), impl.width, impl.height);
    gtk_widget_show(GTK_WIDGET(impl.view));
    // The old view's finished event can no longer arrive. Left raised, the flag would make
    // WaitForLoad sit out its whole time when no address is loaded again.
    impl.loading = false;
    if (!address.empty() && address != "about:blank") LoadAddress(address);
}

BrowserPage::~BrowserPage() {
    if (mImpl->view) {
        webkit_web_view_stop_loading(mImpl->view);
        // The handlers hold a pointer to the Impl, which is freed when this destructor ends.
        g_signal_handlers_disconnect_by_data(mImpl->view, mImpl.get());
    }
    // Destroying the window takes the view inside it along, so the view is not released
    // separately. The content manager is a reference of the page's own and goes last.
    if (mImpl->window) gtk_widget_destroy(mImpl->window);
    if (mImpl->content) g_object_unref(mImpl->content);
}

void BrowserPage::SetSize(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == mImpl->width && height == mImpl->height) return;
    mImpl->width = width;
    mImpl->height = height;
    gtk_widget_set_size_request(GTK_WIDGET(mImpl->view), width, height);
    gtk_window_resize(GTK_WINDOW(mImpl->window), width, height);
}

// Returns at once. The loading flag is raised here and not left to the started event, which comes
// only through the main loop; otherwise a WaitForLoad right after this call would find nothing to
// wait for.
void BrowserPage::LoadAddress(const std::string& address) {
    mImpl->ownNavigation = true;
    mImpl->loading = true;
    webkit_web_view_load_uri(mImpl->view, address.c_str());
}

void BrowserPage::LoadBytes(const std::vector<uint8_t>& bytes, const std::string& mimeType,
                            const std::string& encoding, const std::string& baseAddress) {
    mImpl->ownNavigation = true;
    mImpl->loading = true;
    // The GBytes holds a copy, so the caller's vector may change or go while the page still loads.
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    webkit_web_view_load_bytes(mImpl->view, data, mimeType.c_str(), encoding.empty() ? nullptr : encoding.c_str(),
                               baseAddress.empty() ? nullptr : baseAddress.c_str());
    g_bytes_unref(data);
}

void BrowserPage::Stop() { webkit_web_view_stop_loading(mImpl->view); }

void BrowserPage::Reload() {
    mImpl->ownNavigation = true;
    mImpl->loading = true;
    webkit_web_view_reload(mImpl->view);
}

namespace {

// A move in the history may stay in the document (a fragment): no load
// starts then, only the address changes. A load that starts is waited for by
// WaitForLoad; one that does not is given a moment to start.
void AwaitHistoryMove(BrowserPage::Impl& impl) {
    // Lowered so that only a load started by this move can raise it. A move within the document
    // raises nothing and costs the full 500 ms.
    impl.loading = false;
    Pump(500, [&] { return impl.loading; });
}

} // namespace

bool BrowserPage::GoBack() {
    if (!webkit_web_view_can_go_back(mImpl->view)) return false;
    mImpl->ownNavigation = true;
    webkit_web_view_go_back(mImpl->view);
    AwaitHistoryMove(*mImpl);
    return true;
}

bool BrowserPage::GoForward() {
    if (!webkit_web_view_can_go_forward(mImpl->view)) return false;
    mImpl->ownNavigation = true;
    webkit_web_view_go_forward(mImpl->view);
    AwaitHistoryMove(*mImpl);
    return true;
}

bool BrowserPage::CanGoBack() const { return webkit_web_view_can_go_back(mImpl->view); }
bool BrowserPage::CanGoForward() const { return webkit_web_view_can_go_forward(mImpl->view); }

// True once no load is running, at once if there was none. False means the time ran out; the load
// goes on and can be waited for again.
bool BrowserPage::WaitForLoad(int32_t milliseconds) {
    Pump(milliseconds, [this] { return !mImpl->loading; });
    return !mImpl->loading;
}

bool BrowserPage::IsLoading() const { return mImpl->loading; }

double BrowserPage::GetProgress() const { return webkit_web_view_get_estimated_load_progress(mImpl->view); }

std::string BrowserPage::GetAddress() const {
    const char* uri = webkit_web_view_get_uri(mImpl->view);
    return uri ? uri : "";
}

std::string BrowserPage::GetTitle() const {
    const char* title = webkit_web_view_get_title(mImpl->view);
    return title ? title : "";
}

// True only for a page that came over TLS with a certificate in which no verification error was
// found.
bool BrowserPage::IsSecure() const {
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags errors{};
    return webkit_web_view_get_tls_info(mImpl->view, &certificate, &errors) && certificate && errors == 0;
}

// Zero, negative and not-a-number values all fail the comparison and become 1.0.
void BrowserPage::SetZoom(double zoom) { webkit_web_view_set_zoom_level(mImpl->view, zoom > 0 ? zoom : 1.0); }
double BrowserPage::GetZoom() const { return webkit_web_view_get_zoom_level(mImpl->view); }

void BrowserPage::SetStyleSheet(const std::string& css) {
    // The old sheet goes first, so a new one replaces it rather than adding to it, and empty text
    // simply leaves none.
    webkit_user_content_manager_remove_all_style_sheets(mImpl->content);
    if (css.empty()) return;
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(mImpl->content, sheet);
    webkit_user_style_sheet_unref(sheet);
}

void BrowserPage::SetScriptsEnabled(bool enabled) {
    // The setting belongs to the settings object that ClearHistory hands to the new view, so it
    // lasts beyond that call.
    webkit_settings_set_enable_javascript(webkit_web_view_get_settings(mImpl->view), enabled);
}

namespace {

// The values as one JSON array of strings: the page parses it as data.
std::string JsonStrings(const std::vector<std::string>& values) {
    std::string json = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) json += ',';
        json += '"';
        for (const unsigned char c : values[i]) {
            if (c == '"' || c == '\\') {
                json += '\\';
                json += char(c);
            } else if (c < 0x20) {
                // The escape takes 6 characters and the closing zero, 7 in all.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                json += escaped;
            } else {
                json += char(c);
            }
        }
        json += '"';
    }
    return json + "]";
}

// The keys "name" and "values" become the parameter names the script bodies use, so the two must
// match. Without values that entry is left out.
GVariant* NamedValues(const std::string& name, const std::string* values) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(name.c_str()));
    if (values) g_variant_builder_add(&builder, "{sv}", "values", g_variant_new_string(values->c_str()));
    return g_variant_builder_end(&builder);
}

} // namespace

// Asks first whether the name is a function, so that a missing one is reported as kNoFunction and
// not as a script error. Each of the two steps has the full time, so the call may take twice the
// milliseconds given.
ScriptResult BrowserPage::CallFunction(const std::string& name, const std::vector<std::string>& arguments,
                                       int32_t milliseconds) {
    // The name and the values travel as values; the bodies are fixed text.
    const ScriptResult found = RunBody(mImpl->view, "return typeof globalThis[name] === 'function';",
                                       NamedValues(name, nullptr), milliseconds);
    if (found.kind == ScriptResult::kFailed) return found;
    if (found.text != "true") return {ScriptResult::kNoFunction, {}};
    const std::string values = JsonStrings(arguments);
    return RunBody(mImpl->view, "return globalThis[name](...JSON.parse(values));", NamedValues(name, &values),
                   milliseconds);
}

// The text runs as a function body, so it needs a return statement to give back a value.
ScriptResult BrowserPage::RunOwnScript(const std::string& body, int32_t milliseconds) {
    return RunBody(mImpl->view, body.c_str(), nullptr, milliseconds);
}

// The type is written as soon as a response is known, so it can be set even when the result is
// false; the bytes change only on success.
bool BrowserPage::GetMainResource(std::vector<uint8_t>& bytes, std::string& mimeType, int32_t milliseconds) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(mImpl->view);
    if (!resource) return false;
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
        const char* mime = webkit_uri_response_get_mime_type(response);
        mimeType = mime ? mime : "";
    }
    auto holder = new PendingHolder<ResourceReply>{std::make_shared<Pending<ResourceReply>>()};
    auto pending = holder->pending;
    webkit_web_resource_get_data(resource, nullptr, OnResourceData, holder);
    Pump(milliseconds, [&] { return pending->done; });
    if (!pending->done || !pending->value.ok) return false;
    bytes = std::move(pending->value.bytes);
    return true;
}

void BrowserPage::RunEditingCommand(const std::string& command) {
    webkit_web_view_execute_editing_command(mImpl->view, command.c_str());
}

// Takes the visible part of the page, at the size SetSize gave it. The caller's snapshot is left
// alone when the result is false.
bool BrowserPage::TakeSnapshot(Snapshot& snapshot, int32_t milliseconds) {
    auto holder = new PendingHolder<Snapshot>{std::make_shared<Pending<Snapshot>>()};
    auto pending = holder->pending;
    webkit_web_view_get_snapshot(mImpl->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 OnSnapshot, holder);
    Pump(milliseconds, [&] { return pending->done; });
    if (!pending->done || pending->value.pixels.empty()) return false;
    snapshot = std::move(pending->value);
    return true;
}

namespace {

GdkDevice* PointerDevice() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

GdkDevice* KeyboardDevice() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    return seat ? gdk_seat_get_keyboard(seat) : nullptr;
}

} // namespace

void BrowserPage::SendClick(int32_t x, int32_t y, int32_t button) {
    GtkWidget* widget = GTK_WIDGET(mImpl->view);
    GdkWindow* window = gtk_widget_get_window(widget);
    // A widget has no window of its own until it is realised, and without one there is nowhere to
    // send the click.
    if (!window) return;
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // Freeing the event releases its window, so the event needs a reference of its own.
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.send_event = TRUE;
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = x;
        event->button.y = y;
        event->button.button = guint(button);
        gdk_event_set_device(event, PointerDevice());
        gtk_widget_event(widget, event);
        gdk_event_free(event);
    }
}

namespace {
/// How long the page is given to take the focus before the first key.
constexpr int32_t kFocusSettleMs = 100;
} // namespace

void BrowserPage::SendKey(uint32_t keyval, uint32_t modifiers) {
    GtkWidget* widget = GTK_WIDGET(mImpl->view);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window) return;
    if (!gtk_widget_has_focus(widget)) {
        gtk_widget_grab_focus(widget);
        // The page takes keys once it knows it has the focus: a key sent at
        // once would be lost.
        GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
        focus->focus_change.window = GDK_WINDOW(g_object_ref(window));
        focus->focus_change.send_event = TRUE;
        focus->focus_change.in = TRUE;
        gtk_widget_send_focus_change(widget, focus);
        gdk_event_free(focus);
        Pump(kFocusSettleMs);
    }
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    guint16 code = 0;
    // The first key that yields this symbol on the current keyboard layout gives the hardware
    // code. With no such key the code stays 0 and the event carries the symbol alone.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0)
        code = guint16(keys[0].keycode);
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.state = modifiers;
        event->key.hardware_keycode = code;
        gdk_event_set_device(event, KeyboardDevice());
        gtk_widget_event(widget, event);
        gdk_event_free(event);
    }
}

namespace {

/// The desktop's key name for a virtual key; 0 for none.
guint KeyvalForVirtualKey(uint32_t key, char16_t character, bool shift) {
    // A printable character wins over the key, since it already reflects layout and shift. Control
    // characters fall through, so Enter with character 0x0D is found by its key below.
    if (character >= 0x20 && character != 0x7F) return gdk_unicode_to_keyval(character);
    // Used when no character came. Key 0x42 lies 1 past 'A' and gives b, or B with shift.
    if (key >= 'A' && key <= 'Z') return shift ? GDK_KEY_A + (key - 'A') : GDK_KEY_a + (key - 'A');
    if (key >= '0' && key <= '9') return GDK_KEY_0 + (key - '0');
    // The function keys are consecutive on both sides: 0x71 lies 1 past 0x70 and gives F2, and
    // 0x7E gives F15.
    if (key >= 0x70 && key <= 0x7E) return GDK_KEY_F1 + (key - 0x70);
    switch (key) {
    case 0x08: return GDK_KEY_BackSpace;
    // The toolkit has a separate symbol for Tab with shift, the one that moves the focus
    // backwards.
    case 0x09: return shift ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab;
    case 0x0D: return GDK_KEY_Return;
    case 0x1B: return GDK_KEY_Escape;
    case 0x20: return GDK_KEY_space;
    case 0x21: return GDK_KEY_Page_Up;
    case 0x22: return GDK_KEY_Page_Down;
    case 0x23: return GDK_KEY_End;
    case 0x24: return GDK_KEY_Home;
    case 0x25: return GDK_KEY_Left;
    case 0x26: return GDK_KEY_Up;
    case 0x27: return GDK_KEY_Right;
    case 0x28: return GDK_KEY_Down;
    case 0x2E: return GDK_KEY_Delete;
    default: return 0;
    }
}

} // namespace

// True means the key had a command or a symbol, not that the page acted on it. False leaves the
// key to the caller.
bool BrowserPage::SendVirtualKey(uint32_t virtualKey, char16_t character, bool ctrl, bool shift, bool alt) {
    // With Ctrl the clipboard keys run the page's own editing commands: the
    // off-screen page has no desktop shortcuts of its own to map them.
    if (ctrl && !shift && !alt) {
        const char* command = nullptr;
        switch (virtualKey) {
        case 'C': command = WEBKIT_EDITING_COMMAND_COPY; break;
        case 'V': command = WEBKIT_EDITING_COMMAND_PASTE; break;
        case 'X': command = WEBKIT_EDITING_COMMAND_CUT; break;
        case 'Y': command = WEBKIT_EDITING_COMMAND_REDO; break;
        case 'Z': command = WEBKIT_EDITING_COMMAND_UNDO; break;
        default: break;
        }
        if (command) {
            RunEditingCommand(command);
            return true;
        }
    }
    // With Ctrl or Alt the character is dropped and the key itself decides, so Ctrl+A is sent as
    // the letter a with the control modifier.
    const guint keyval = KeyvalForVirtualKey(virtualKey, ctrl || alt ? 0 : character, shift);
    if (keyval == 0) return false;
    uint32_t state = 0;
    if (ctrl) state |= GDK_CONTROL_MASK;
    if (shift) state |= GDK_SHIFT_MASK;
    if (alt) state |= GDK_MOD1_MASK;
    SendKey(keyval, state);
    return true;
}

} // namespace Browser
