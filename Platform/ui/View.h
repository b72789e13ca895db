#pragma once

#include "AnimationOptions.h"
#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Window;
class GestureRecognizer;
class LayerAnimation;
class ViewAnimation;

// One finger on the screen.
struct Touch {
    Point locationInWindow;
    Point previousLocationInWindow;
    int tapCount = 1;
    double timestamp = 0; // the run loop's monotonic time
    // Tells the fingers of a multi-touch sequence apart.
    int id = 0;
    // Location in a view's own coordinates.
    Point locationIn(const class View& view) const;
};

// Which sides and sizes follow the superview when its bounds size changes.
enum AutoresizingMask : unsigned {
    kAutoresizingNone = 0,
    kFlexibleLeftMargin = 1u << 0,
    kFlexibleWidth = 1u << 1,
    kFlexibleRightMargin = 1u << 2,
    kFlexibleTopMargin = 1u << 3,
    kFlexibleHeight = 1u << 4,
    kFlexibleBottomMargin = 1u << 5,
};

// The layout-constraint helper: one edge, size or centre of a view set from
// an edge, size or centre of its superview or of a sibling, times a
// multiplier, plus a constant. Constraints are re-applied in order on every
// layout of the superview, after its layoutSubviews().
enum class LayoutAttribute { Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };

struct LayoutConstraint {
    LayoutAttribute attribute = LayoutAttribute::Left;
    std::weak_ptr<class View> other; // empty: the superview
    bool toSuperview = true;
    LayoutAttribute otherAttribute = LayoutAttribute::Left;
    double multiplier = 1;
    double constant = 0;
    // Width and Height can also be constants (no other view).
    bool isConstant = false;
};

// The base of everything on screen: a rectangle in its superview with
// subviews, drawn with Cairo. Views are held by std::shared_ptr; a superview
// owns its subviews and a subview knows its superview weakly. All calls
// belong to the main thread.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Class name for the test driver's "find by class" ("View", "Label"...).
    virtual std::string className() const { return "View"; }

    // ---- geometry
    // The frame in the superview's coordinates. With a non-identity
    // transform it is the bounding box of the transformed bounds.
    Rect frame() const;
    // Sets the centre and the bounds size (the bounds origin stays). With a
    // non-identity transform the transform stays and the rect is taken as
    // the untransformed one: its centre becomes the centre, its size the
    // bounds size. Marks the superview as needing layout when the frame
    // changes, so that views pinned to this one follow.
    void setFrame(const Rect& frame);
    // Runs after setFrame (or the superview's autoresizing) gave the view a
    // different frame, with the view; not for changes through the centre,
    // the bounds or the transform alone. A hook that sets the frame again
    // runs again for that change.
    std::function<void(View&)> onFrameChange;
    // Own coordinate space: origin is the scroll offset, size the view's.
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& t);

    // ---- appearance
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> c);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color c);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool c);
    // Shows the view only where the mask image has ink, the mask stretched
    // over `maskFrame` (own coordinates; the bounds when empty). A chat
    // bubble masks its picture this way.
    void setMaskImage(ImageRef mask, Rect maskFrame = {});
    ImageRef maskImage() const { return maskImage_; }
    // Or masks by a shape drawn as a path in own coordinates.
    void setMaskPath(std::function<void(Canvas&, const Rect& bounds)> path);
    void setShadow(Color color, Point offset, double radius, double opacity);
    void clearShadow();
    // Blurs whatever lies behind the view (a frosted backdrop), then draws
    // the view on top.
    void setBackdropBlur(double radius);
    double backdropBlur() const { return backdropBlur_; }

    // ---- identity, for tests and lookup
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }
    // The text a person sees in this view (labels, buttons, text fields);
    // empty for plain views.
    virtual std::string visibleText() const { return {}; }

    // ---- hierarchy
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window this view is in (through its superviews), or null. A
    // window is its own window.
    Window* window() const;
    // Adding a view takes it out of its previous superview first; adding a
    // view already here brings it to the front. A view is never added into
    // its own subtree. When a view leaves its window, a first responder
    // inside it resigns.
    // A view must already be owned by a shared_ptr when it gets subviews: a
    // subview added inside the constructor gets no superview link
    // (weak_from_this() is still empty there). Build subviews in a static
    // make() after construction, or on first layout.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeAllSubviews();
    bool isDescendantOf(const View& ancestor) const;
    // First view with the tag in this subtree (depth first, self included).
    std::shared_ptr<View> viewWithTag(int tag);
    // Called after the view moved to a new superview or window (or none):
    // didMoveToWindow on the whole subtree (parents first) when the window
    // changed, then didMoveToSuperview on the moved view.
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // ---- layout
    // Lays out subviews; the default applies nothing beyond autoresizing and
    // constraints (which run around it). Override to place subviews.
    virtual void layoutSubviews() {}
    // A view needs layout when it is new or re-added, when its bounds
    // change, when a subview's frame changes or a subview is added or
    // removed, and when asked.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view and its subtree now, top-down: each view needing
    // layout runs layoutSubviews() and then its subviews' constraints,
    // once per pass (frames it sets do not ask for another pass of itself).
    void layoutIfNeeded();
    // The size the view would like within `size`; the default is the
    // current bounds size.
    virtual Size sizeThatFits(Size size) const;
    // Resizes the view to sizeThatFits(current size), keeping the frame's
    // top-left corner (with a transform: keeping the centre). A label
    // measures its own way (Label::sizeToFit).
    virtual void sizeToFit();
    // The natural size, or -1 for a dimension without one.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    // Autoresizing happens at once when the bounds size changes: along each
    // axis the change is shared among the flexible parts (margins, size)
    // in proportion to their lengths, evenly when they are all zero.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }

    // Constraints of this view (against its superview's bounds, origin
    // zero, or a sibling's frame), applied in order when the superview lays
    // out. An edge or centre moves the view keeping its size, unless another
    // edge or centre of the same axis came first: then the size spans
    // between them and the first one stays. Width and Height keep the edge
    // or centre set so far (the left or top one when none was).
    void addConstraint(const LayoutConstraint& c);
    void removeAllConstraints();
    const std::vector<LayoutConstraint>& constraints() const { return constraints_; }
    // Short forms: this view's attribute = other's attribute x 1 + constant
    // (other null: the superview).
    void pin(LayoutAttribute attribute, const std::shared_ptr<View>& other, LayoutAttribute otherAttribute,
             double constant = 0, double multiplier = 1);
    void pinToSuperview(LayoutAttribute attribute, double constant = 0);
    void pinEdgesToSuperview(EdgeInsets insets = {});
    void setConstantSize(LayoutAttribute widthOrHeight, double value);

    // ---- hit-testing and coordinates
    // The deepest visible, interactive view containing the point (own
    // coordinates), or null. Hidden views, alpha below 0.01 and views with
    // user interaction off are skipped with their subtrees. Subviews are
    // tried front to back (last added first), each in its own coordinates
    // (transforms honoured). As on the phone, a view first asks its own
    // pointInside(): a subview sticking out of its superview's bounds is
    // only hit inside them, whether or not the superview clips. Override
    // pointInside() to widen a view's touch area.
    virtual std::shared_ptr<View> hitTest(Point p);
    // Whether the point (own coordinates) is inside the bounds.
    virtual bool pointInside(Point p) const;
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    // Converting between this view's coordinates and another's (null: the
    // window's).
    Point convertPointTo(Point p, const View* other) const;
    Point convertPointFrom(Point p, const View* other) const;
    Rect convertRectTo(const Rect& r, const View* other) const;
    Rect convertRectFrom(const Rect& r, const View* other) const;
    // This view's frame in window coordinates.
    Rect frameInWindow() const { return convertRectTo(bounds_, nullptr); }

    // ---- touches (raw). The defaults call the matching callback when set,
    // else pass the touches to the superview.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    std::function<void(const std::vector<Touch>&)> onTouchesBegan, onTouchesMoved, onTouchesEnded,
        onTouchesCancelled;

    // ---- gesture recognisers (see GestureRecognizer). A recogniser belongs
    // to one view; adding it here takes it from the previous one.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // ---- animation
    // Runs `changes` so that the frame, bounds, centre, transform, alpha and
    // background colour set inside it (on any view, layout included) move
    // there over `duration` seconds after `delay`, on the run loop's clock.
    // The properties hold their end values at once; the presentation
    // values below (what is drawn) follow the curve. A newer animation of
    // the same property of a view replaces the older one from where it is
    // on screen. `completion` runs once: at the end (true), or after every
    // animation of the block was replaced or removed (false). Zero duration
    // applies the changes at once and completes on the next loop turn, as
    // does a block that changed nothing animatable.
    static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    // The same on a damped spring: `damping` 1 settles without overshoot,
    // lower values bounce; `initialVelocity` is in whole changes per second.
    static void animateWithSpring(double duration, double delay, double damping, double initialVelocity,
                                  AnimationOptions options, const std::function<void()>& changes,
                                  std::function<void(bool finished)> completion = {});
    // Changes made inside are not animated, even within an animate block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    // What is on screen now: the model values with the property and layer
    // animations in flight applied.
    Rect presentationFrame() const;
    Rect presentationBounds() const;
    Point presentationCenter() const;
    AffineTransform presentationTransform() const;
    double presentationAlpha() const;
    std::optional<Color> presentationBackgroundColor() const;
    // Whether a property or layer animation is in flight on this view.
    bool hasAnimations() const;

    // Layer animations by key (see LayerAnimation): adding one under a key
    // in use replaces the older one (its onStop reports not finished).
    void addAnimation(const LayerAnimation& animation, const std::string& key);
    void removeAnimation(const std::string& key);
    // Removes the layer animations and the property animations in flight
    // (their completions report not finished).
    void removeAllAnimations();
    const LayerAnimation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    // ---- first responder (text input)
    virtual bool canBecomeFirstResponder() const { return false; }
    // A view shown in place of the keyboard while this view is first
    // responder (an emoticon panel), or null for the system keyboard.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // ---- the back key
    // The person asks to go back (Escape or Alt+Left on the desktop) and
    // this view is the front layer of the window, or a layer inside a
    // screen (see Window::handleBack and ViewController::handleBack). A view
    // that stands for something that closes (a pop-up, a player, a
    // calendar) closes it and returns true; false when it has nothing to
    // close. The default runs the handler set with setBackHandler, else
    // returns false.
    virtual bool handleBack();
    // The back key's handler of a view that is no subclass of its own (null
    // takes it away).
    void setBackHandler(std::function<bool()> handler);
    bool hasBackHandler() const { return backHandler_ != nullptr; }

    // ---- drawing
    // Draws the view's own content in own coordinates, after the background
    // and before the border and subviews. Custom views override it.
    virtual void draw(Canvas& canvas, const Rect& bounds);
    // Optional drawing hook without subclassing.
    std::function<void(Canvas&, const Rect&)> onDraw;
    // Says that what draw() draws changed: the window draws the view again
    // in its next frame (only the changed parts of a window are drawn, see
    // Window::renderFrame), and shadows kept for it and for the views
    // whose shadows it is part of are blurred again. A view whose drawing
    // depends on anything but the properties of View must call it when
    // that changes. Drawing is expected inside the bounds, give or take
    // kDrawingMargin points, and its shadows.
    void setNeedsDisplay();
    static constexpr double kDrawingMargin = 3;
    // Draws this view and its subtree, with the canvas's current transform
    // standing for this view's superview coordinates. In order: the
    // backdrop blur over the bounds; the mask (shaping all that follows);
    // a transparency layer when alpha < 1; the shadow around background,
    // content, subviews and border (none for a clipping view); the
    // background (rounded by the corner radius, clipping or not); draw();
    // the subviews (clipped to the rounded bounds when clipsToBounds); the
    // border on top, inside the bounds. Hidden views, alpha 0 and transforms
    // that cannot be inverted draw nothing.
    void render(Canvas& canvas);
    // The subtree as an image (own bounds) or a PNG file: the view drawn as
    // the root, its own position and transform left out.
    ImageRef renderToImage(double scale = 0) const; // 0: the screen's scale
    bool writePng(const std::string& path, double scale = 0) const;

    // ---- changes for whoever shows windows
    // `handler` runs at the first change after acknowledgeChanges(): a view
    // asked to be drawn or laid out again (setNeedsDisplay, setNeedsLayout,
    // a geometry or appearance change, a subview added, removed or
    // reordered, an animation added) or a window was given damage; so that
    // the desktop window draws a frame only when something changed. One
    // handler for the process; an empty one removes it.
    static void setChangeHandler(std::function<void()> handler);
    // The changes so far are seen (about to be drawn): the next one runs
    // the handler again.
    static void acknowledgeChanges();

protected:
    // Hooks for subclasses.
    virtual void boundsSizeDidChange(Size oldSize);
    // Runs the change handler (see setChangeHandler) at a change.
    static void noteChange();

private:
    friend class Window;
    friend class ViewAnimation;
    ViewAnimation& animationState();
    void layoutSubtree();
    // Marks this view and its superviews as holding a view that needs
    // layout; a pass walks only the subtrees so marked.
    void noteSubtreeNeedsLayout();
    void applyConstraintsToSubviews();
    void autoresizeSubviews(Size oldSize);
    void attachTo(View* superview);
    void notifyMovedToWindow();
    void setFrameInternal(const Rect& frame, bool markSuperview);
    void geometryDidChange(const Rect& oldFrame, Size oldSize, const Rect& oldBounds, bool markSuperview);
    void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
    void detachFromSuperview(Window* oldWindow, Window* newWindow);
    // One frame of a window being drawn: the rectangles to draw (window
    // coordinates), whether views wholly outside them are skipped, and
    // where views whose shadows turned out larger than assumed add theirs.
    struct FramePass {
        const std::vector<Rect>* rects = nullptr;
        bool cull = false;
        std::vector<Rect>* late = nullptr;
    };
    // What the window's last frame drew of a view (window coordinates).
    struct DrawnState;
    void render(Canvas& canvas, const FramePass* pass);
    // Draws the view in its own coordinates (the canvas's transform already
    // maps them).
    void renderContent(Canvas& canvas, const FramePass* pass = nullptr);
    // A scroll since the last frame of an opaque view that clips: what the
    // last frame drew in `rect` (window coordinates, on whole pixels) is
    // moved by `by` (whole pixels) instead of being drawn again.
    struct FrameShift {
        Rect rect;
        Point by;
    };
    struct GatherPass;
    // The window's frames (Window::renderFrame). Walks the tree, comparing
    // each view with what the last frame drew of it, and returns the
    // rectangles to draw again (window coordinates, unmerged, after the
    // `shifts` it adds are made).
    std::vector<Rect> gatherWindowDamage(double scale, std::vector<FrameShift>& shifts);
    // `shift`: the region this view lies in moves (null: none does).
    bool gatherDamage(GatherPass& pass, const AffineTransform& toWindow, const Rect& clip, bool force,
                      const FrameShift* shift);
    // The move of what was drawn when only this view's scroll changed and
    // it may stand for drawing its region again (see FrameShift).
    std::optional<FrameShift> scrollShift(const GatherPass& pass, const AffineTransform& toWindow, const Rect& b,
                                          const Rect& clip) const;
    // What the last frame drew of this view moved with `shift`.
    void shiftDrawn(const FrameShift& shift);
    // What lies over regions that moved was moved with them: it is drawn
    // again where it was taken to (from `was`, as the last frame drew it)
    // and where it is now.
    static void damageOverShifts(std::vector<Rect>& damage, const std::vector<FrameShift>& shifts, const Rect& was,
                                 const Rect& now);
    // Draws the rectangles of a window's frame (or all of it) into `canvas`,
    // clearing them first (unless coversWindowOpaque); returns the
    // rectangles where shadows turned out larger than assumed.
    std::vector<Rect> renderWindowRects(Canvas& canvas, const std::vector<Rect>& rects, bool everything);
    // Whether every pixel of its bounds at `scale` is covered with an opaque
    // colour before anything else shows: by its own background, or by its
    // first subview lying exactly over it and covering it so (no rounding,
    // mask, shadow, blur, transparency or animation; bounds on whole
    // pixels). What lay there before cannot show.
    bool coversWindowOpaque(double scale) const;
    // The view left the window's frames (removed, hidden or moved to
    // another window): it and its subtree are new to the next frame.
    // Returns where they were drawn (empty when they were not).
    Rect forgetDrawn();
    // Drawn appearance that shapes the subviews too changed.
    void setNeedsDisplayOfSubtree();
    // A subview went in front of or behind others.
    void subviewOrderDidChange(View& moved);
    // Shadows of views that enclose `from` and `from` itself are blurred
    // again.
    static void invalidateShadowsFrom(View* from);

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    std::optional<Color> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    bool clipsToBounds_ = false;
    ImageRef maskImage_;
    Rect maskFrame_;
    std::function<void(Canvas&, const Rect&)> maskPath_;
    bool hasShadow_ = false;
    Color shadowColor_ = Color::blackColor();
    Point shadowOffset_;
    double shadowRadius_ = 0;
    double shadowOpacity_ = 0;
    double backdropBlur_ = 0;
    int tag_ = 0;
    std::string accessibilityLabel_;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = kAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    // This view or one below it needs layout (set on every superview of
    // such a view).
    bool subtreeNeedsLayout_ = true;
    bool needsDisplay_ = true;
    bool subtreeNeedsDisplay_ = false;
    bool subviewsChanged_ = false;
    bool renderedAnimating_ = false;
    std::unique_ptr<DrawnState> drawn_;
    // Blurs of this view's shadows (its own and those draw() draws), and
    // where they fell when last drawn (own coordinates).
    ShadowCache shadowCache_;
    Rect shadowSpill_;
    std::weak_ptr<View> superview_;
    View* superviewRaw_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<LayoutConstraint> constraints_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    std::unique_ptr<ViewAnimation> animation_;
    std::unique_ptr<std::function<bool()>> backHandler_;
};

using ViewRef = std::shared_ptr<View>;

} // namespace platform
