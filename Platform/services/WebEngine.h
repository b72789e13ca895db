#pragma once

#include "Geometry.h"
#include "Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class WebEngine;

// How a navigation came about.
enum class WebNavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// The delegate's answer to a navigation: Cancel leaves the page as it is.
enum class WebNavigationPolicy { Cancel, Allow };

// A navigation the page is about to make, of any frame.
struct WebNavigationAction {
    std::string url; // the request's address, absolute
    WebNavigationType type = WebNavigationType::Other;
    // The page asked for a new window (a link with a target, window.open):
    // allowed, it loads in this engine, which has no other window.
    bool opensNewWindow = false;
    bool isRedirect = false;
    bool isUserGesture = false;
};

// Why a load stopped before it finished.
struct WebLoadError {
    std::string url;
    std::string domain; // the engine's error domain
    int code = 0;
    std::string message;
    // Stopped on purpose: stopLoading(), or another load took its place.
    bool cancelled = false;
};

// What the page tells its owner. Every call comes on the main thread from
// the run loop, in the order the engine sees things happen. The delegate may
// destroy the engine inside any call.
class WebEngineDelegate {
public:
    virtual ~WebEngineDelegate() = default;
    // Asked once before each navigation (loads asked for by code included),
    // before anything is requested.
    virtual WebNavigationPolicy decidePolicyForNavigationAction(WebEngine&, const WebNavigationAction&) {
        return WebNavigationPolicy::Allow;
    }
    // A navigation of the main frame started, its first response arrived
    // (the page's content is now the new one's), it finished, or it failed
    // before or after that first response.
    virtual void didStartProvisionalNavigation(WebEngine&) {}
    virtual void didCommitNavigation(WebEngine&) {}
    virtual void didFinishNavigation(WebEngine&) {}
    virtual void didFailProvisionalNavigation(WebEngine&, const WebLoadError&) {}
    virtual void didFailNavigation(WebEngine&, const WebLoadError&) {}
    // The title, the address, the loading state, the progress or the
    // history changed (read them from the engine).
    virtual void webEngineStateDidChange(WebEngine&) {}
};

// A web page on a real browser engine (WebKitGTK), kept off the screen: it
// loads addresses and markup, keeps its history, asks its delegate before
// each navigation and paints into a picture (snapshot()) that a view shows;
// pointer, wheel and keyboard input are forwarded to it in points of the
// page's viewport. The page's CSS pixel is one point; the picture has
// `scale` pixels per point.
//
// The engine runs on GTK, which needs a display (X11 or Wayland): GTK is
// started once, on the first engine or isAvailable(). Without a display the
// engine is unavailable: its calls do nothing and it shows nothing. Its
// work runs on GLib's main context, pumped from RunLoop::main()
// (GLibContextPump), on real time whatever clock the loop reads. Main
// thread only.
class WebEngine {
public:
    // The key of the standard user defaults whose text (a registered
    // default counts) is the user agent of every engine, as the phone's web
    // views read it, unless the engine has its own (setUserAgent).
    static constexpr const char* kUserAgentDefaultsKey = "UserAgent";

    // Whether engines can run here (GTK started on a display); starts GTK
    // the first time.
    static bool isAvailable();
    // The engine's own user agent, what a page reads in navigator.userAgent
    // when nothing else is set; empty where the engine cannot run (no
    // display).
    static std::string systemUserAgent();

    explicit WebEngine(Size viewportSize = {320, 480}, double scale = 1);
    ~WebEngine();
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;

    // Held weakly.
    void setDelegate(std::weak_ptr<WebEngineDelegate> delegate);
    // Runs after the picture changed (see snapshot()); one observer, the
    // view that shows the page.
    void setSnapshotObserver(std::function<void()> observer);

    // ---- loading. A load goes through the delegate's decision first.
    // An address (http, https, file, data...); an empty or unparsable one
    // does nothing.
    void loadUrl(const std::string& url);
    // Markup shown as if it came from `baseUrl` (relative links resolve
    // against it; empty: about:blank).
    void loadHtml(const std::string& html, const std::string& baseUrl = {});
    // Bytes of a MIME type in a text encoding ("GBK", "UTF-8"; empty: the
    // engine guesses), shown as if they came from `baseUrl`.
    void loadData(const std::string& bytes, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl = {});
    void reload();
    void stopLoading();
    void goBack();
    void goForward();

    // A local file, shown with access to that one file only: a page read
    // from it cannot load or fetch any other file (links to other files
    // are refused too). HTML, text and pictures by the file's name.
    void loadFile(const std::string& path);

    // ---- scripts. Runs `script` in the page's main frame; `done` gets, on
    // a later turn of the run loop, the value of its last statement as JSON
    // text (a string quoted, undefined as "null") or, with nullopt, the
    // error. Where the engine cannot run, `done` gets an error.
    using ScriptCompletion = std::function<void(std::optional<std::string> resultJson, std::string error)>;
    void evaluateScript(const std::string& script, ScriptCompletion done = {});

    // ---- find in page. Highlights every match of `text` (case-insensitive,
    // wrapping) and selects the first; `done` gets the number of matches (0:
    // none) on a later turn. findNext and findPrevious move the selection;
    // clearFind removes the highlights.
    void findText(const std::string& text, std::function<void(int matches)> done = {});
    void findNext();
    void findPrevious();
    void clearFind();

    // ---- state
    std::string title() const;
    std::string url() const;
    bool isLoading() const;
    double estimatedProgress() const; // 0...1
    bool canGoBack() const;
    bool canGoForward() const;

    // ---- the user agent sent from the next request on: the engine's own
    // when set, else the user defaults' (kUserAgentDefaultsKey), else the
    // system's. An empty text goes back to the shared ones.
    void setUserAgent(const std::string& userAgent);
    std::string userAgent() const;

    // ---- viewport and picture
    void setViewportSize(Size points, double scale);
    Size viewportSize() const;
    double scale() const;
    // The page as last painted, the viewport's size at the scale; null until
    // it first painted. Made when asked after a change, then kept.
    ImageRef snapshot() const;
    // Counts the changes of the picture.
    uint64_t snapshotGeneration() const;

    // ---- input, in points of the viewport
    // The pointer (one button) moves, goes down and comes up; a press and a
    // release at one place is a click.
    void pointerMove(Point location);
    void pointerPress(Point location);
    void pointerRelease(Point location);
    // The wheel at `location`: the page's content moves by (dx, dy) points
    // (positive dy shows what lies below).
    void scrollWheel(Point location, double dx, double dy);
    // The page has the keyboard focus (typing goes to its focused element).
    void setFocused(bool focused);
    bool isFocused() const;
    // Text typed into the page's focused element, as a keyboard's input
    // method would commit it (any script, emoji included).
    void insertText(const std::string& text);
    enum class Key { Backspace, Delete, Return, Tab, Escape, Left, Right, Up, Down };
    void pressKey(Key key);
    // When a person's input (a pointer press or release, a key) was last
    // forwarded to the page shown now, on the main run loop's monotonic
    // clock; nullopt when none came since the main frame committed that
    // page. A script's navigation can carry the engine's user-gesture flag
    // without any input (a script the app runs in the page has it); this
    // tells the two apart.
    std::optional<double> lastInputTime() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace platform
