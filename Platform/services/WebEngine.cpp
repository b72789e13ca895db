/*
 * Shows web pages without a visible window: each engine holds a WebKitGTK view inside an
 * off-screen GTK window, and hands out what was painted as images. WebEngine's methods check that
 * a view exists, keep GLib's context pumped and forward to the view; Impl's static handlers carry
 * WebKit's signals back to the delegate, the snapshot observer and the completions. Input goes in
 * as made-up GDK events, with points multiplied by the scale. The engines share one in-memory web
 * context and one GTK start; with no display the view stays null and calls do nothing or give
 * empty answers. close() cuts the signals before the widgets go.
 */
#include "WebEngine.h"

#include "RunLoop.h"

#include "GLibContextPump.h"
#include "Log.h"
#include "UserDefaults.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace platform {

namespace {

// GTK's accessibility bridge would connect to the desktop's accessibility
// bus when GTK starts and keep what it made until exit, for an off-screen
// page nobody reads. It is turned off while the process still has one
// thread: the environment is not safe to change once others may read it.
[[maybe_unused]] const bool gtkAccessibilityBridgeOff = ::setenv("NO_AT_BRIDGE", "1", 0) == 0;

// GTK is started once per process; 1 when it found a display, 0 when not.
// A try made while the process had no display at all (neither variable
// set) is tried again once one is set: a test program starts its display
// in the suite that needs it, after others may have asked.
int gtkStartState = -1;
// Tells a failure for lack of a display, which may be tried again, from a failure with a display
// named, which is final.
bool gtkFailedWithoutDisplay = false;

// A variable set to an empty string counts as not set.
bool gtkDisplayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool startGtkOnce() {
    // Example: a first call without DISPLAY leaves state 0 and the flag true; once DISPLAY is
    // ":1", the state goes back to -1 and GTK is tried again below.
    if (gtkStartState == 0 && gtkFailedWithoutDisplay && gtkDisplayNamed()) gtkStartState = -1;
    if (gtkStartState < 0) {
        // GTK would set the process's locale from the environment: the
        // number and date formats of the rest of the program stay "C".
        gtk_disable_setlocale();
        // Noted before the attempt, so the flag describes the environment that this attempt saw.
        gtkFailedWithoutDisplay = !gtkDisplayNamed();
        gtkStartState = gtk_init_check(nullptr, nullptr) ? 1 : 0;
        if (gtkStartState == 0) {
            ZPLOG_ERROR("WebEngine: GTK found no display (DISPLAY or WAYLAND_DISPLAY); web pages are not shown");
        }
    }
    // Done on each successful call, not just the first, so a caller can count on the pump running
    // after a true result.
    if (gtkStartState == 1) GLibContextPump::forDefaultContext().ensureRunning();
    return gtkStartState == 1;
}

// GLib and WebKit getters may return null for "none"; this makes it an empty string and copies the
// borrowed text.
std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

// Single files (loadFile) are served on a scheme of our own, one file per
// address: "zpchat-file://<token>/<name>", the token random per file. Every
// other address on the scheme fails, and the file's response allows the
// page nothing outside its own origin, so a page read from a file reaches
// no other file (file: addresses included: the scheme is not a local one).
class WebEngineFileScheme {
public:
    static constexpr const char* kScheme = "zpchat-file";

    // `this` is handed over as raw callback data, so the object has to outlive the context;
    // webEngineFileScheme() keeps it in a static for that.
    void registerOn(WebKitWebContext* context) {
        webkit_web_context_register_uri_scheme(context, kScheme, &WebEngineFileScheme::onRequest, this, nullptr);
    }

    // The address that shows the file at `path`; empty when it is no file.
    std::string serve(const std::string& path) {
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return {};
        std::string token;
        // The same path keeps its token, so showing a file again gives the same address and the
        // same origin.
        if (auto found = tokenByPath_.find(path); found != tokenByPath_.end()) {
            token = found->second;
        } else {
            token = newToken();
            // The two maps are written together and stay each other's inverse: this one finds the
            // token when serving, the other finds the path when a request comes.
            tokenByPath_[path] = token;
            pathByToken_[token] = path;
        }
        gchar* name = g_path_get_basename(path.c_str());
        // Escapes everything but unreserved characters, so a name cannot break the address: "a
        // b#1.html" becomes "a%20b%231.html". fileFor() undoes it.
        gchar* escaped = g_uri_escape_string(name, nullptr, FALSE);
        std::string address = std::string(kScheme) + "://" + token + "/" + escaped;
        g_free(escaped);
        g_free(name);
        return address;
    }

private:
    // Four random 32-bit numbers of eight hex digits each make 32 digits. Lowercase hex is valid
    // as a URL's host and is unchanged if the host is lowercased.
    static std::string newToken() {
        std::string token;
        for (int i = 0; i < 4; ++i) {
            // Eight digits and the closing NUL.
            char part[9];
            std::snprintf(part, sizeof part, "%08x", g_random_int());
            token += part;
        }
        return token;
    }

    // The file's path when `uri` is the address of one file served.
    std::optional<std::string> fileFor(const char* uri) const {
        // ENCODED keeps the percent escapes in the parsed path, so the unescaping below happens
        // exactly once.
        GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr) : nullptr;
        if (!parsed) return std::nullopt;
        std::optional<std::string> result;
        const std::string host = textOf(g_uri_get_host(parsed));
        if (auto found = pathByToken_.find(host); found != pathByToken_.end()) {
            gchar* path = g_uri_unescape_string(g_uri_get_path(parsed), nullptr);
            gchar* name = g_path_get_basename(found->second.c_str());
            // The right token is not enough: the path must be "/" and the file's own name.
            // "/other.css" under the same token gives nullopt, as does a path whose escapes are
            // malformed (null here).
            if (path && std::string(path) == std::string("/") + name) result = found->second;
            g_free(name);
            g_free(path);
        }
        g_uri_unref(parsed);
        return result;
    }

    // Answers one request on the scheme. The file is read anew each time, so a reload shows its
    // present contents, and a file deleted since it was served fails like an unknown address.
    static void onRequest(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<WebEngineFileScheme*>(data);
        const auto path = self->fileFor(webkit_uri_scheme_request_get_uri(request));
        gchar* contents = nullptr;
        gsize length = 0;
        if (!path || !g_file_get_contents(path->c_str(), &contents, &length, nullptr)) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not the file shown");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        // Guessed from the name and the bytes together, and before the stream below takes over
        // `contents`.
        gchar* type = g_content_type_guess(path->c_str(), reinterpret_cast<const guchar*>(contents), length, nullptr);
        gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
        // The stream now owns `contents` and frees it with g_free, so it must not be freed here.
        GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
        webkit_uri_scheme_response_set_content_type(response, mime ? mime : "application/octet-stream");
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        // 'self' is this file's own token address. Inline scripts and styles and data: resources
        // still work, which a page kept in one file needs. form-action is named because
        // default-src does not cover it.
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    "default-src 'self' 'unsafe-inline' data:; frame-src 'none'; form-action 'none'");
        webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response);
        // Drops our own references; WebKit keeps what it needs until the body has been read.
        g_object_unref(response);
        g_object_unref(stream);
        g_free(mime);
        g_free(type);
    }

    std::map<std::string, std::string> tokenByPath_;
    std::map<std::string, std::string> pathByToken_;
};

WebEngineFileScheme& webEngineFileScheme() {
    static WebEngineFileScheme scheme;
    return scheme;
}

// One context for every engine: the pages' data (cookies, storage, caches)
// lives in memory for the process and is never written to disk.
WebKitWebContext* sharedWebContext() {
    // Made on first use, after GTK has started. The file scheme is registered before any view
    // exists, so the first load can already use it.
    static WebKitWebContext* context = [] {
        WebKitWebContext* made = webkit_web_context_new_ephemeral();
        webEngineFileScheme().registerOn(made);
        return made;
    }();
    return context;
}

// Kinds of navigation without a counterpart, those WebKit may add included, become Other.
WebNavigationType navigationTypeOf(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return WebNavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return WebNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return WebNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return WebNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return WebNavigationType::FormResubmitted;
    default:
        return WebNavigationType::Other;
    }
}

// GDK event times are 32-bit milliseconds and the monotonic clock gives microseconds, hence the
// division. The value wraps after about 49.7 days.
guint32 eventTimeNow() { return static_cast<guint32>(g_get_monotonic_time() / 1000); }

// The default seat's keyboard or pointer, borrowed from GDK; null without a display or seat, and
// the event then goes out without a device.
GdkDevice* seatDevice(bool keyboard) {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    if (!seat) return nullptr;
    return keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

guint keyvalOf(WebEngine::Key key) {
    switch (key) {
    case WebEngine::Key::Backspace:
        return GDK_KEY_BackSpace;
    case WebEngine::Key::Delete:
        return GDK_KEY_Delete;
    case WebEngine::Key::Return:
        return GDK_KEY_Return;
    case WebEngine::Key::Tab:
        return GDK_KEY_Tab;
    case WebEngine::Key::Escape:
        return GDK_KEY_Escape;
    case WebEngine::Key::Left:
        return GDK_KEY_Left;
    case WebEngine::Key::Right:
        return GDK_KEY_Right;
    case WebEngine::Key::Up:
        return GDK_KEY_Up;
    case WebEngine::Key::Down:
        return GDK_KEY_Down;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new key is not mapped.
    return GDK_KEY_VoidSymbol;
}

} // namespace

// The GTK side of an engine. Signal handlers get it as their data and hold
// it (shared_from_this) while they call out, so that a delegate may destroy
// the engine inside a call: close() then cuts the page loose and the handler
// sees `closed` when the call returns.
struct WebEngine::Impl : std::enable_shared_from_this<WebEngine::Impl> {
    // Null once the engine is destroyed. Handlers use it only after liveDelegate() gave them a
    // delegate, which it no longer does after close().
    WebEngine* owner = nullptr;
    GtkWidget* window = nullptr; // the off-screen toplevel
    WebKitWebView* view = nullptr; // one reference of ours
    // Borrowed from the view, like findController below, and of no use once the view is gone.
    WebKitBackForwardList* history = nullptr;
    bool closed = false;

    std::weak_ptr<WebEngineDelegate> delegate;
    std::function<void()> snapshotObserver;
    // In points; `scale` is the number of pixels per point, so 100 points at scale 2 are 200
    // pixels.
    Size viewport;
    double scale = 1;
    std::string ownUserAgent;
    bool focused = false;
    // Makes sendMotion() report a drag between a press and its release.
    bool buttonDown = false;
    // The last input forwarded to the page shown now (see lastInputTime()).
    std::optional<double> lastInput;
    // Called for presses, releases and keys. Moves, wheel turns and insertText() do not count as
    // input here.
    void inputForwarded() { lastInput = RunLoop::main().clock().monotonicNow(); }
    // The load that failed (its FINISHED then is no finish).
    bool loadFailed = false;
    // A navigation the page asked to open in a new window, loaded here
    // instead: the decision about it comes next and says so.
    struct NewWindowNavigation {
        std::string url;
        WebNavigationType type = WebNavigationType::Other;
        bool isUserGesture = false;
    };
    std::optional<NewWindowNavigation> newWindowNavigation;

    // Counts the paints. 0 means that nothing has been painted yet; snapshot() compares it with
    // snapshotGeneration to see whether its image is stale.
    uint64_t generation = 0;
    mutable ImageRef snapshot;
    mutable uint64_t snapshotGeneration = 0;

    void open();
    void close();
    void applyViewport();
    void applyUserAgent();
    std::string effectiveUserAgent() const;
    ImageRef makeSnapshot() const;

    // Null after close() as well as when the delegate is gone, so a handler needs one test. The
    // shared pointer keeps the delegate alive during the call.
    std::shared_ptr<WebEngineDelegate> liveDelegate() const { return closed ? nullptr : delegate.lock(); }
    void stateChanged();

    // Input.
    GdkWindow* eventWindow() const { return view ? gtk_widget_get_window(GTK_WIDGET(view)) : nullptr; }
    void sendEvent(GdkEvent* event, bool keyboard);
    void sendMotion(Point location);
    void sendButton(GdkEventType type, Point location);
    void sendKey(guint keyval);
    void sendFocus(bool in);

    // Signal handlers.
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data);
    static void onStateNotify(GObject*, GParamSpec*, gpointer data);
    static void onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer);
    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data);
    static gboolean onDamage(GtkWidget*, GdkEventExpose*, gpointer data);

    // Scripts: one call's completion, told unless the engine went first.
    struct ScriptCall {
        // Weak, because a script may finish after its engine was destroyed, and a pending script
        // should not keep the engine's insides alive.
        std::weak_ptr<Impl> engine;
        ScriptCompletion done;
    };
    static void onScriptFinished(GObject* source, GAsyncResult* result, gpointer data);

    // Find in page: the completion of the search in progress, told the
    // count of the last search asked (counts answer in the order asked).
    std::function<void(int)> findDone;
    WebKitFindController* findController = nullptr;
    // Both count up for the engine's whole life and are never reset; an answer belongs to the
    // newest search when the two are equal.
    uint64_t countsAsked = 0;
    uint64_t countsAnswered = 0;
    static void onCountedMatches(WebKitFindController*, guint matches, gpointer data);
};

// ---------------------------------------------------------------- set-up

void WebEngine::Impl::open() {
    // Without a display `view` and `window` stay null, the state that the other methods test for.
    if (!startGtkOnce()) return;
    WebKitSettings* settings = webkit_settings_new();
    // Painted in software into the off-screen window, which is what the
    // snapshots read; no GPU is assumed.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A wheel moves the page at once, by what it was asked to.
    webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
    // The context can be given only while the view is being made, so the view is built through its
    // properties.
    view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedWebContext(), "settings", settings, nullptr));
    g_object_unref(settings);
    // A new widget's reference is floating; sinking it makes it ours, so the view outlives the
    // window's own reference until close() drops it.
    g_object_ref_sink(view);
    window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    history = webkit_web_view_get_back_forward_list(view);

    // The handlers get a bare `this`, which holds no reference: close() must disconnect them
    // before Impl goes away.
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
    // All four end in stateChanged(), which does not say what changed; the delegate reads the
    // values again.
    for (const char* property : {"notify::title", "notify::uri", "notify::is-loading", "notify::estimated-load-progress"}) {
        g_signal_connect(view, property, G_CALLBACK(onStateNotify), this);
    }
    g_signal_connect(history, "changed", G_CALLBACK(onHistoryChanged), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    g_signal_connect(window, "damage-event", G_CALLBACK(onDamage), this);
    findController = webkit_web_view_get_find_controller(view);
    g_signal_connect(findController, "counted-matches", G_CALLBACK(onCountedMatches), this);

    // Sized before it is shown, so the first layout already has the asked size.
    applyViewport();
    gtk_widget_show_all(window);
}

// Takes the page down once; further calls return at once. The order matters: mark as closed, drop
// the callbacks, disconnect the signals, then destroy the widgets.
void WebEngine::Impl::close() {
    if (closed) return;
    // Set before anything else, so whatever the teardown sets off finds no live delegate.
    closed = true;
    // GTK finishes taking the page down on GLib's context.
    if (view) GLibContextPump::forDefaultContext().ensureRunning();
    snapshotObserver = nullptr;
    findDone = nullptr;
    // History and find controller belong to the view, so they are disconnected while the view is
    // still there.
    if (history) g_signal_handlers_disconnect_by_data(history, this);
    if (findController) g_signal_handlers_disconnect_by_data(findController, this);
    findController = nullptr;
    if (view) {
        g_signal_handlers_disconnect_by_data(view, this);
        // Comes after the disconnect, so the cancelled load is not reported as a failure.
        webkit_web_view_stop_loading(view);
    }
    if (window) {
        g_signal_handlers_disconnect_by_data(window, this);
        // Destroying the window drops its reference to the view; ours, released below, keeps the
        // pointer valid until then.
        gtk_widget_destroy(window);
    }
    if (view) g_object_unref(view);
    window = nullptr;
    view = nullptr;
    history = nullptr;
}

void WebEngine::Impl::applyViewport() {
    if (!view) return;
    // Rounds up so that no part of a point is lost. The 1e-6 absorbs floating-point error: 110 *
    // 1.1 comes out slightly above 121 and would otherwise round up to 122. An empty viewport
    // still gets one pixel.
    const int width = std::max(1, static_cast<int>(std::ceil(viewport.width * scale - 1e-6)));
    const int height = std::max(1, static_cast<int>(std::ceil(viewport.height * scale - 1e-6)));
    // The off-screen window takes its child's size; the zoom makes one CSS
    // pixel `scale` pixels.
    gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
    webkit_web_view_set_zoom_level(view, scale);
    gtk_widget_queue_resize(GTK_WIDGET(view));
}

// The engine's own agent comes first, then the one shared through UserDefaults, then WebKit's. An
// empty string at either of the first two steps means "not set".
std::string WebEngine::Impl::effectiveUserAgent() const {
    if (!ownUserAgent.empty()) return ownUserAgent;
    if (auto shared = UserDefaults::standard().string(kUserAgentDefaultsKey); shared && !shared->empty()) {
        return *shared;
    }
    return systemUserAgent();
}

// Runs before each load, because the shared default may have changed since the last one.
void WebEngine::Impl::applyUserAgent() {
    if (!view) return;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    const std::string agent = effectiveUserAgent();
    // An unchanged agent leaves the settings alone.
    if (textOf(webkit_settings_get_user_agent(settings)) != agent) {
        webkit_settings_set_user_agent(settings, agent.c_str());
    }
}

// Copies the off-screen window's pixels into a new image. Null when there is no window, no surface
// or no size yet.
ImageRef WebEngine::Impl::makeSnapshot() const {
    if (!window) return nullptr;
    cairo_surface_t* surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window));
    const int width = gtk_widget_get_allocated_width(window);
    const int height = gtk_widget_get_allocated_height(window);
    if (!surface || width <= 0 || height <= 0) return nullptr;
    auto image = std::make_shared<Image>(width, height, scale);
    // cairo is about to write height rows of stride bytes straight into the image's memory, so the
    // image must have exactly these dimensions.
    if (image->pixelWidth() != width || image->pixelHeight() != height) return nullptr;
    // This surface owns no pixels, it draws into the image's own; it is flushed and destroyed
    // before the image is handed out.
    cairo_surface_t* target = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_ARGB32, width,
                                                                  height, image->stride());
    cairo_t* cr = cairo_create(target);
    // SOURCE replaces the target's pixels, alpha included, where the default operator would blend
    // with what is there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    return image;
}

void WebEngine::Impl::stateChanged() {
    // Holds Impl through the call, since the delegate may destroy the engine in it.
    auto keep = shared_from_this();
    if (auto d = liveDelegate()) d->webEngineStateDidChange(*owner);
}

// ---------------------------------------------------------------- signals

gboolean WebEngine::Impl::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer data) {
    // Asks the delegate about each navigation and answers WebKit before returning. Without a
    // delegate a navigation is allowed.
    auto* self = static_cast<Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE; // the engine's own handling
    WebKitNavigationAction* navigation =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebNavigationAction action;
    action.url = textOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation)));
    action.type = navigationTypeOf(webkit_navigation_action_get_navigation_type(navigation));
    action.isRedirect = webkit_navigation_action_is_redirect(navigation);
    action.isUserGesture = webkit_navigation_action_is_user_gesture(navigation);

    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // There is no other window: the navigation is made here, and the
        // delegate decides about it then, once.
        self->newWindowNavigation = NewWindowNavigation{action.url, action.type, action.isUserGesture};
        webkit_policy_decision_ignore(decision);
        webkit_web_view_load_request(self->view, webkit_navigation_action_get_request(navigation));
        return TRUE;
    }
    if (self->newWindowNavigation) {
        // The load made in place of a new window looks like an ordinary one to WebKit, so the type
        // and gesture of the original click are put back. Any other URL leaves the action as it
        // is.
        if (self->newWindowNavigation->url == action.url) {
            action.opensNewWindow = true;
            action.type = self->newWindowNavigation->type;
            action.isUserGesture = self->newWindowNavigation->isUserGesture;
        }
        // Dropped whether it matched or not, so an old record cannot mark a later navigation to
        // the same URL.
        self->newWindowNavigation.reset();
    }

    auto keep = self->shared_from_this();
    WebNavigationPolicy policy = WebNavigationPolicy::Allow;
    if (auto d = self->liveDelegate()) policy = d->decidePolicyForNavigationAction(*self->owner, action);
    // Looks at `closed` again, since the delegate may have destroyed the engine while deciding;
    // the navigation is then dropped.
    if (self->closed || policy == WebNavigationPolicy::Cancel) {
        webkit_policy_decision_ignore(decision);
    } else {
        webkit_policy_decision_use(decision);
    }
    return TRUE;
}

void WebEngine::Impl::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto keep = self->shared_from_this();
    auto d = self->liveDelegate();
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // Each load starts with a clean flag; onLoadFailed sets it.
        self->loadFailed = false;
        if (d) d->didStartProvisionalNavigation(*self->owner);
        break;
    case WEBKIT_LOAD_COMMITTED:
        // Input on the page before counts for none of the new one's.
        self->lastInput.reset();
        if (d) d->didCommitNavigation(*self->owner);
        break;
    case WEBKIT_LOAD_FINISHED:
        // WebKit sends FINISHED after a failure too. A load that fails goes STARTED, load-failed,
        // FINISHED, and the delegate hears the start and the failure but no finish.
        if (d && !self->loadFailed) d->didFinishNavigation(*self->owner);
        break;
    default:
        break;
    }
}

gboolean WebEngine::Impl::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error,
                                       gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto keep = self->shared_from_this();
    self->loadFailed = true;
    WebLoadError failure;
    failure.url = textOf(uri);
    if (error) {
        failure.domain = textOf(g_quark_to_string(error->domain));
        failure.code = error->code;
        failure.message = textOf(error->message);
        // A load that was stopped, or replaced by another, also arrives here as an error; the flag
        // lets the delegate tell it from a real failure.
        failure.cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    }
    if (auto d = self->liveDelegate()) {
        // `event` is the stage the load had reached: after the commit the new page had begun to
        // show, before it the old page was still there.
        if (event == WEBKIT_LOAD_COMMITTED) {
            d->didFailNavigation(*self->owner, failure);
        } else {
            d->didFailProvisionalNavigation(*self->owner, failure);
        }
    }
    return TRUE; // no error page: the page stays as it was
}

void WebEngine::Impl::onStateNotify(GObject*, GParamSpec*, gpointer data) { static_cast<Impl*>(data)->stateChanged(); }

void WebEngine::Impl::onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
    static_cast<Impl*>(data)->stateChanged();
}

// Script dialogs (alert, confirm, prompt) are not shown: they are answered
// at once as dismissed, so that a page never waits for one.
gboolean WebEngine::Impl::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    // These two kinds need an explicit "no"; for the before-unload question that means staying on
    // the page. Alerts have nothing to answer, and a prompt left without text gives the script
    // null.
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
        webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    }
    return TRUE;
}

gboolean WebEngine::Impl::onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                        gpointer) {
    return TRUE; // no menu of the engine's own
}

void WebEngine::Impl::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
    // Nothing is reloaded here; the delegate is told that the state changed and may act on it.
    ZPLOG_WARN("WebEngine: the page's web process ended (reason {})", static_cast<int>(reason));
    static_cast<Impl*>(data)->stateChanged();
}

gboolean WebEngine::Impl::onDamage(GtkWidget*, GdkEventExpose*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto keep = self->shared_from_this();
    // Marks the present snapshot stale and copies nothing: the image is made when snapshot() is
    // next called, so several paints in between cost one copy.
    ++self->generation;
    if (self->snapshotObserver && !self->closed) {
        // Called through a copy, because the observer may replace itself, or destroy the engine,
        // and so clear the stored one while it runs.
        auto observer = self->snapshotObserver;
        observer();
    }
    // Lets GTK go on with its own handling of the event.
    return FALSE;
}

void WebEngine::Impl::onCountedMatches(WebKitFindController*, guint matches, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Each answer is counted first, even if it is then ignored. With two searches asked, the first
    // answer makes 1 against 2 and is dropped; the second makes 2 and is reported.
    if (++self->countsAnswered != self->countsAsked || !self->findDone || self->closed) return;
    auto keep = self->shared_from_this();
    // Taken out and cleared before the call, so the callback may start another search without its
    // new completion being wiped.
    auto done = std::move(self->findDone);
    self->findDone = nullptr;
    done(static_cast<int>(matches));
}

// ---------------------------------------------------------------- input

void WebEngine::Impl::sendEvent(GdkEvent* event, bool keyboard) {
    if (GdkDevice* device = seatDevice(keyboard)) gdk_event_set_device(event, device);
    if (view) gtk_widget_event(GTK_WIDGET(view), event);
    gdk_event_free(event); // also drops the window reference
}

// Also sent ahead of each press and release. Takes points relative to the view.
void WebEngine::Impl::sendMotion(Point location) {
    GdkWindow* target = eventWindow();
    if (!target) return;
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    // The reference that sendEvent() gives up when it frees the event.
    event->motion.window = GDK_WINDOW(g_object_ref(target));
    event->motion.time = eventTimeNow();
    // Points become pixels: (10, 20) at scale 2 is (20, 40). Off screen there is no real screen
    // position, so the root coordinates are the same.
    event->motion.x = event->motion.x_root = location.x * scale;
    event->motion.y = event->motion.y_root = location.y * scale;
    event->motion.state = buttonDown ? GDK_BUTTON1_MASK : 0;
    sendEvent(event, false);
}

// Sends a press or a release of the primary button; nothing before the view has a GDK window.
void WebEngine::Impl::sendButton(GdkEventType type, Point location) {
    GdkWindow* target = eventWindow();
    if (!target) return;
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.time = eventTimeNow();
    event->button.x = event->button.x_root = location.x * scale;
    event->button.y = event->button.y_root = location.y * scale;
    event->button.button = GDK_BUTTON_PRIMARY;
    // The state before the event: the button is held when it comes up.
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    sendEvent(event, false);
}

// Sends a press and a release of one key.
void WebEngine::Impl::sendKey(guint keyval) {
    GdkWindow* target = eventWindow();
    if (!target) return;
    guint16 keycode = 0;
    guint8 group = 0;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0) {
        // The first key that yields this symbol gives the hardware code and group. A keymap
        // without one leaves both 0, and the event then identifies the key by its keyval alone.
        keycode = static_cast<guint16>(keys[0].keycode);
        group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(target));
        event->key.time = eventTimeNow();
        event->key.keyval = keyval;
        event->key.hardware_keycode = keycode;
        event->key.group = group;
        sendEvent(event, true);
        // No release follows when the engine was closed during the press.
        if (closed) return;
    }
}

void WebEngine::Impl::sendFocus(bool in) {
    GdkWindow* target = eventWindow();
    if (!target) return;
    // The view must be the window's focus widget before it is told of the focus.
    if (in) gtk_widget_grab_focus(GTK_WIDGET(view));
    // The off-screen toplevel never becomes the display's active window, so
    // the page is told directly that it has the focus.
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(target));
    event->focus_change.in = in ? TRUE : FALSE;
    if (GdkDevice* device = seatDevice(true)) gdk_event_set_device(event, device);
    // Used in place of sendEvent() because it also updates the widget's own has-focus state. It
    // does not free the event, hence the next line.
    gtk_widget_send_focus_change(GTK_WIDGET(view), event);
    gdk_event_free(event);
}

// ---------------------------------------------------------------- WebEngine

bool WebEngine::isAvailable() { return startGtkOnce(); }

std::string WebEngine::systemUserAgent() {
    // WebKit's settings need GTK started: without a display there is no
    // engine and so no agent of its own.
    if (!startGtkOnce()) return {};
    // Stands after the check on purpose: the static is filled on the first call with GTK started,
    // so the empty answer given without a display is never the one kept.
    static const std::string agent = [] {
        WebKitSettings* settings = webkit_settings_new();
        std::string text = textOf(webkit_settings_get_user_agent(settings));
        g_object_unref(settings);
        return text;
    }();
    return agent;
}

// The owner and the sizes are set before open(), which connects the signals and lays out the view.
// A scale of 0 or less becomes 1.
WebEngine::WebEngine(Size viewportSize, double scale) : impl_(std::make_shared<Impl>()) {
    impl_->owner = this;
    impl_->viewport = viewportSize;
    impl_->scale = scale > 0 ? scale : 1;
    impl_->open();
}

WebEngine::~WebEngine() {
    // Must come before the owner is cleared. A handler further up the stack may still hold Impl;
    // it then finds `closed` set.
    impl_->close();
    impl_->owner = nullptr;
}

// Held weakly: the caller has to keep the delegate alive, and one that is gone is skipped.
void WebEngine::setDelegate(std::weak_ptr<WebEngineDelegate> delegate) { impl_->delegate = std::move(delegate); }

// Called after each paint, from onDamage(); an empty function turns it off.
void WebEngine::setSnapshotObserver(std::function<void()> observer) { impl_->snapshotObserver = std::move(observer); }

void WebEngine::loadUrl(const std::string& url) {
    if (!impl_->view || url.empty()) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    // Set before the load, so its request already carries the present agent.
    impl_->applyUserAgent();
    webkit_web_view_load_uri(impl_->view, url.c_str());
}

void WebEngine::loadHtml(const std::string& html, const std::string& baseUrl) {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyUserAgent();
    // Passed as a C string, so a NUL in the text ends it; loadData() goes by length. Without a
    // base URL WebKit uses about:blank.
    webkit_web_view_load_html(impl_->view, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void WebEngine::loadData(const std::string& bytes, const std::string& mimeType, const std::string& encoding,
                         const std::string& baseUrl) {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyUserAgent();
    // GBytes copies the data, so `bytes` need not outlive this call; WebKit takes its own
    // reference, and ours is dropped below.
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    webkit_web_view_load_bytes(impl_->view, data, mimeType.empty() ? nullptr : mimeType.c_str(),
                               encoding.empty() ? nullptr : encoding.c_str(),
                               baseUrl.empty() ? nullptr : baseUrl.c_str());
    g_bytes_unref(data);
}

void WebEngine::reload() {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyUserAgent();
    webkit_web_view_reload(impl_->view);
}

// Makes no request, so unlike the loads around it it does not apply the user agent.
void WebEngine::stopLoading() {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    webkit_web_view_stop_loading(impl_->view);
}

void WebEngine::goBack() {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyUserAgent();
    webkit_web_view_go_back(impl_->view);
}

void WebEngine::goForward() {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyUserAgent();
    webkit_web_view_go_forward(impl_->view);
}

// Empty without a view, and also while the page has no title.
std::string WebEngine::title() const { return impl_->view ? textOf(webkit_web_view_get_title(impl_->view)) : ""; }

std::string WebEngine::url() const { return impl_->view ? textOf(webkit_web_view_get_uri(impl_->view)) : ""; }

bool WebEngine::isLoading() const { return impl_->view && webkit_web_view_is_loading(impl_->view); }

// From 0 to 1.
double WebEngine::estimatedProgress() const {
    return impl_->view ? webkit_web_view_get_estimated_load_progress(impl_->view) : 0;
}

bool WebEngine::canGoBack() const { return impl_->view && webkit_web_view_can_go_back(impl_->view); }

bool WebEngine::canGoForward() const { return impl_->view && webkit_web_view_can_go_forward(impl_->view); }

// Kept even without a view, so userAgent() reports it. An empty string goes back to the shared
// agent or WebKit's.
void WebEngine::setUserAgent(const std::string& userAgent) {
    impl_->ownUserAgent = userAgent;
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyUserAgent();
}

std::string WebEngine::userAgent() const { return impl_->effectiveUserAgent(); }

void WebEngine::setViewportSize(Size points, double scale) {
    if (points == impl_->viewport && scale == impl_->scale) return;
    impl_->viewport = points;
    impl_->scale = scale > 0 ? scale : 1;
    // The values above are stored first, so viewportSize() and scale() answer even when there is
    // no view to lay out.
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyViewport();
}

Size WebEngine::viewportSize() const { return impl_->viewport; }

double WebEngine::scale() const { return impl_->scale; }

// Returns the kept image as long as nothing was painted since: at generation 5 with an image from
// 5 it is reused, and a paint making it 6 has it remade. Null before the first paint; an attempt
// that gave null is repeated on the next call.
ImageRef WebEngine::snapshot() const {
    if (impl_->generation == 0) return nullptr;
    if (!impl_->snapshot || impl_->snapshotGeneration != impl_->generation) {
        impl_->snapshot = impl_->makeSnapshot();
        impl_->snapshotGeneration = impl_->generation;
    }
    return impl_->snapshot;
}

// A caller can compare this with the number it saw last to learn whether a new snapshot is worth
// fetching.
uint64_t WebEngine::snapshotGeneration() const { return impl_->generation; }

void WebEngine::pointerMove(Point location) {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->sendMotion(location);
}

void WebEngine::pointerPress(Point location) {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    // The page hears the pointer arrive where it goes down.
    impl_->sendMotion(location);
    if (impl_->closed) return;
    // Set after the motion, which is thus a plain move and no drag, and before the press goes out.
    impl_->buttonDown = true;
    impl_->inputForwarded();
    impl_->sendButton(GDK_BUTTON_PRESS, location);
}

void WebEngine::pointerRelease(Point location) {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    // The button still counts as down here, so the page sees the drag reach this point before it
    // ends.
    impl_->sendMotion(location);
    if (impl_->closed) return;
    impl_->inputForwarded();
    impl_->sendButton(GDK_BUTTON_RELEASE, location);
    // Cleared last, so moves from now on are no drag.
    impl_->buttonDown = false;
}

void WebEngine::scrollWheel(Point location, double dx, double dy) {
    GdkWindow* target = impl_->eventWindow();
    if (!target) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(target));
    event->scroll.time = eventTimeNow();
    event->scroll.x = event->scroll.x_root = location.x * impl_->scale;
    event->scroll.y = event->scroll.y_root = location.y * impl_->scale;
    // A smooth scroll has no direction of its own; the two deltas below say how far to go.
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    // WebKitGTK moves the page by a smooth delta times a step of whole
    // pixels, the viewport's length in pixels to the power 2/3 (as GTK's
    // scrolled windows step), and cuts the move to whole pixels: half a
    // pixel more lands on the one asked for.
    const double scale = impl_->scale;
    const auto deltaFor = [scale](double points, int length) {
        // Without this, copysign would turn no movement into half a pixel.
        if (points == 0) return 0.0;
        // For 30 points at scale 1 in a view 800 pixels long, the step is floor(86.18) = 86 and
        // the delta 30.5 / 86. WebKit multiplies by 86 again, gets 30.5 and cuts it to 30.
        // copysign makes -30 land on -30 in the same way.
        const double pixels = points * scale + std::copysign(0.5, points);
        return pixels / std::floor(std::pow(std::max(1, length), 2.0 / 3.0));
    };
    event->scroll.delta_x = deltaFor(dx, gtk_widget_get_allocated_width(GTK_WIDGET(impl_->view)));
    event->scroll.delta_y = deltaFor(dy, gtk_widget_get_allocated_height(GTK_WIDGET(impl_->view)));
    impl_->sendEvent(event, false);
}

void WebEngine::setFocused(bool focused) {
    // Telling the page twice of the same focus is avoided here.
    if (!impl_->view || focused == impl_->focused) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->focused = focused;
    impl_->sendFocus(focused);
}

bool WebEngine::isFocused() const { return impl_->focused; }

void WebEngine::insertText(const std::string& text) {
    if (!impl_->view || text.empty()) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    // An editing command acts on whatever editable element has the page's focus. No key events are
    // made, so lastInputTime() does not change.
    webkit_web_view_execute_editing_command_with_argument(impl_->view, "InsertText",
                                                          text.c_str());
}

void WebEngine::pressKey(Key key) {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    // Stamped before the event goes out, so a handler it sets off already sees the new time.
    impl_->inputForwarded();
    impl_->sendKey(keyvalOf(key));
}

// Empty until the first press, release or key, and again after each commit of a new page.
std::optional<double> WebEngine::lastInputTime() const { return impl_->lastInput; }


// ---------------------------------------------------------------- single files

void WebEngine::loadFile(const std::string& path) {
    if (!impl_->view || path.empty()) return;
    const std::string address = webEngineFileScheme().serve(path);
    // No regular file at the path: the page shown now stays.
    if (address.empty()) {
        ZPLOG_WARN("WebEngine: no file to show at the path given");
        return;
    }
    GLibContextPump::forDefaultContext().ensureRunning();
    impl_->applyUserAgent();
    webkit_web_view_load_uri(impl_->view, address.c_str());
}

// ---------------------------------------------------------------- scripts

void WebEngine::Impl::onScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the ScriptCall that evaluateScript() let go of, so it is freed on each way out of
    // here.
    std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
    GError* error = nullptr;
    // Gives null and sets `error` when the script threw or could not be run.
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::optional<std::string> json;
    std::string message;
    if (value) {
        // undefined has no JSON form. So "1 + 1" answers "2", "undefined" answers "null", and a
        // script that throws answers nullopt with a message.
        if (jsc_value_is_undefined(value)) {
            json = "null";
        } else {
            char* text = jsc_value_to_json(value, 0);
            // A value JSON has no form for (a function) counts as null.
            json = text ? std::string(text) : std::string("null");
            g_free(text);
        }
        g_object_unref(value);
    } else {
        message = error ? textOf(error->message) : std::string("the script failed");
    }
    if (error) g_error_free(error);
    // An engine gone meanwhile has no one to tell.
    auto engine = call->engine.lock();
    // The value and the error are already released at this point, so returning early leaks
    // nothing.
    if (!engine || engine->closed || !call->done) return;
    call->done(std::move(json), std::move(message));
}

void WebEngine::evaluateScript(const std::string& script, ScriptCompletion done) {
    if (!impl_->view) {
        // Posted and not called directly, so that the completion does not run inside this call,
        // just as with a real script.
        if (done) RunLoop::main().post([done = std::move(done)] { done(std::nullopt, "no web engine here"); });
        return;
    }
    GLibContextPump::forDefaultContext().ensureRunning();
    // Ownership passes through WebKit's callback data to onScriptFinished(), which deletes it.
    auto* call = new Impl::ScriptCall{impl_, std::move(done)};
    // The length is passed, so the text is not cut at a NUL. No world is named, so the script runs
    // in the page's own world and sees its globals.
    webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, Impl::onScriptFinished, call);
}

// ---------------------------------------------------------------- find in page

void WebEngine::findText(const std::string& text, std::function<void(int matches)> done) {
    if (!impl_->view || text.empty()) {
        clearFind();
        if (done) RunLoop::main().post([done = std::move(done)] { done(0); });
        return;
    }
    GLibContextPump::forDefaultContext().ensureRunning();
    // Replaces the completion of an earlier search still being counted; that one is then never
    // called.
    impl_->findDone = std::move(done);
    WebKitFindController* find = webkit_web_view_get_find_controller(impl_->view);
    const guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    webkit_find_controller_search(find, text.c_str(), options, G_MAXUINT);
    // Counted before the request goes out, so the answer finds the number it has to match.
    ++impl_->countsAsked;
    // The same text and options as the search above, so the count is of the matches that it marks.
    webkit_find_controller_count_matches(find, text.c_str(), options, G_MAXUINT);
}

void WebEngine::findNext() {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    // Steps within the search started by findText(), whose wrap-around option leads from the last
    // match to the first.
    webkit_find_controller_search_next(webkit_web_view_get_find_controller(impl_->view));
}

void WebEngine::findPrevious() {
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    webkit_find_controller_search_previous(webkit_web_view_get_find_controller(impl_->view));
}

void WebEngine::clearFind() {
    // A count still under way is answered later without a completion. countsAsked stays as it is,
    // so that late answer still pairs up and later searches keep matching.
    impl_->findDone = nullptr;
    if (!impl_->view) return;
    GLibContextPump::forDefaultContext().ensureRunning();
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(impl_->view));
}

} // namespace platform
