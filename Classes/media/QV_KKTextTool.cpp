/*
 * Runs the entry of a text and its placement as a label over the image, then draws the labels into
 * the image. setup prepares the working view and the observers and opens the entry after a short
 * delay. Finish, Cancel and the return key all end in closeTextEditView, and selectedTextView
 * decides whether saved text changes an existing label or makes a new one. The entry view is
 * created once and reused, while the colour bar lives inside it and follows the keyboard height
 * kept in keyBoardH. Callbacks hold the tool weakly, so a pending one does nothing once the tool
 * is gone.
 */
#include "QV_KKTextTool.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "ImageView.h"
#include "NotificationCenter.h"
#include "QV_KKImageEditorTheme.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_KKTextView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TextInput.h"
#include "TextView.h"
#include "Window.h"
#include "ZPMediaNotifications.h"

#include <nlohmann/json.hpp>

using platform::AffineTransform;
using platform::Color;
using platform::Rect;

namespace {

constexpr double kTextToolDotSide = 26;
constexpr double kTextToolSelectedDotSide = 34;

// The x of colour dot i's slot in the bar.
double textToolDotX(int index) { return 22 + 46.0 * index; }

// Both sizes share one centre, so a dot grows in place: the small one is inset by (34 - 26) / 2 =
// 4. Dot 2 has its slot at 22 + 92 = 114 and is centred on x = 131, y = 13 either way. The slot
// comes from the tag, which must be set beforehand.
void textToolShapeDot(platform::Button& dot, bool selected) {
    const double x = textToolDotX(dot.tag());
    if (selected) {
        dot.setFrame(Rect(x, -4, kTextToolSelectedDotSide, kTextToolSelectedDotSide));
        dot.setCornerRadius(kTextToolSelectedDotSide / 2);
        dot.setBorderWidth(3);
    } else {
        dot.setFrame(Rect(x + 4, 0, kTextToolDotSide, kTextToolDotSide));
        dot.setCornerRadius(kTextToolDotSide / 2);
        dot.setBorderWidth(2);
    }
}

} // namespace

QV_KKTextTool::~QV_KKTextTool() = default;

const QV_KKToolClass& QV_KKTextTool::toolClass() {
    static const QV_KKToolClass row = qvKKToolClassOf<QV_KKTextTool>("QV_KKTextTool");
    return row;
}

std::string QV_KKTextTool::defaultTitle() { return localized("ZP_ImageEditText"); }

platform::ImageRef QV_KKTextTool::defaultIconImage() { return QV_SkinManage::imageNamed("ToolText"); }

uint64_t QV_KKTextTool::orderNum() { return 2; }

// Used both for the entry's frame and for placing the colour bar inside it, so the two have to
// agree. A status bar of 20 points gives 64, a taller one 88.
double QV_KKTextTool::entryTop() const { return platform::Screen::statusBarHeight() > 20 ? 88 : 64; }

void QV_KKTextTool::setup() {
    auto ed = editor.lock();
    if (!ed) return;
    // A dot's tag is an index into this list. The white at index 0 matches textColor below and the
    // dot that createColorButtonWithArray shows as selected.
    colors = {Color::whiteColor(),      Color::blackColor(),      Color::redColor(),        Color::rgba(1, 1, 0),
              Color::greenColor(),      Color::blueColor(),       Color::rgba(0.5, 0, 0.5)};
    textColor = Color::whiteColor();
    originalImage = ed->originalImage;
    // Paired with resetZoomScaleWithAnimated in cleanup.
    ed->fixZoomScaleWithAnimated(true);

    textMenuView = makePanel();
    slidePanelIn(textMenuView);

    workingView = makeWorkingView();
    selectedTextView = nullptr;

    std::weak_ptr<QV_KKTextTool> weak = std::static_pointer_cast<QV_KKTextTool>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    // Reopens the entry with the selected label's text. No colour bar is built here, since the
    // chosen colour is used for new labels alone. The observers are registered under this tool's
    // weak pointer, which cleanup passes to remove them.
    center.addObserver(weak_from_this(), zpmedia::kTextViewActiveViewDidTap,
                       [weak](const platform::Notification&) {
                           auto self = weak.lock();
                           if (!self || !self->selectedTextView) return;
                           self->showTextEditView(self->selectedTextView->getLableText());
                           self->setNavigationItem();
                       });
    // Serves both showing and hiding: each stores the height the keyboard ends at and moves the
    // bar to it.
    const auto keyboard = [weak](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self) return;
        const auto& info = n.userInfo();
        // The checks come first because reading a key from a JSON value that is not an object
        // throws. Without a usable frame the last known height stays in force.
        if (info.is_object() && info.contains("frameEnd") && info["frameEnd"].is_object())
            self->keyBoardH = info["frameEnd"].value("height", 0.0);
        self->placeColorView();
    };
    center.addObserver(weak_from_this(), platform::kKeyboardWillShowNotification, keyboard);
    center.addObserver(weak_from_this(), platform::kKeyboardWillHideNotification, keyboard);

    // The token is kept in a member so that cleanup can drop it if the tool closes before the
    // delay has passed.
    entryTimer_ = platform::RunLoop::main().postAfter(kEntryDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // With no label selected, saving this entry makes a new one.
        self->selectedTextView = nullptr;
        self->showTextEditView("");
        self->setNavigationItem();
        // Has to come after showTextEditView, which creates the entry the bar is added to; without
        // an entry this call does nothing.
        self->createColorButtonWithArray(self->colors);
    });
}

void QV_KKTextTool::showTextEditView(const std::string& text) {
    auto ed = editor.lock();
    if (!ed) return;
    if (!textEditView) {
        textEditView = std::make_shared<platform::TextView>(Rect(0, entryTop(), platform::Screen::width(), 800));
        textEditView->setBackgroundColor(Color::rgba(0, 0, 0, 0.85));
        textEditView->setFont(platform::Font::systemFont(kEntryFontSize));
        textEditView->setTextColor(Color::whiteColor());
        textEditView->setReturnKeyType(platform::ReturnKeyType::Done);
        std::weak_ptr<QV_KKTextTool> weak = std::static_pointer_cast<QV_KKTextTool>(shared_from_this());
        // Return saves the entry; long lines still wrap.
        textEditView->delegate().shouldChangeTextInRange = [weak](platform::TextView&, platform::TextRange,
                                                                   const std::string& replacement) {
            // Just a replacement that is exactly one newline counts as the return key; pasted text
            // with newlines among other characters goes in as it is. Returning false keeps the
            // newline out of the text.
            if (replacement != "\n") return true;
            if (auto self = weak.lock()) self->textSaveBtn();
            return false;
        };
    }
    textEditView->setText(text);
    ed->view()->addSubview(textEditView);
    // Starts the entry 600 points below its place, from where the animation brings it up to the
    // identity transform.
    textEditView->setTransform(AffineTransform::translation(0, kEntrySlide));
    auto entry = textEditView;
    platform::View::animate(kPanelSlideDuration, [entry] { entry->setTransform(AffineTransform::identity()); });
    textEditView->becomeFirstResponder();
}

void QV_KKTextTool::setNavigationItem() {
    auto ed = editor.lock();
    if (!ed) return;
    std::weak_ptr<QV_KKTextTool> weak = std::static_pointer_cast<QV_KKTextTool>(shared_from_this());
    auto save = QV_KKImageEditor_QVViewController::barButton(localized("ZP_Finish"), [weak] {
        if (auto self = weak.lock()) self->textSaveBtn();
    });
    save->setAccessibilityLabel(kSaveLabel);
    auto cancel = QV_KKImageEditor_QVViewController::barButton(localized("ZP_Cencal"), [weak] {
        if (auto self = weak.lock()) self->textCancelBtn();
    });
    cancel->setAccessibilityLabel(kCancelLabel);
    ed->navigationItem().setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(save));
    ed->navigationItem().setLeftBarButtonItem(platform::BarButtonItem::initWithCustomView(cancel));
}

// Replaces an earlier bar and starts again with dot 0 selected; textColor is not touched here.
void QV_KKTextTool::createColorButtonWithArray(const std::vector<Color>& dotColors) {
    if (!textEditView) return;
    if (colorView) colorView->removeFromSuperview();
    colorView = std::make_shared<platform::View>(Rect(0, 0, platform::Screen::width(), kColorBarHeight));
    lastButton = nullptr;
    std::weak_ptr<QV_KKTextTool> weak = std::static_pointer_cast<QV_KKTextTool>(shared_from_this());
    for (size_t i = 0; i < dotColors.size(); ++i) {
        auto dot = std::make_shared<platform::Button>();
        // Set before the dot is shaped, because textToolShapeDot derives the position from the
        // tag.
        dot->setTag(static_cast<int>(i));
        dot->setBackgroundColor(dotColors[i]);
        dot->setBorderColor(Color::whiteColor());
        const bool selected = i == 0;
        textToolShapeDot(*dot, selected);
        if (selected) lastButton = dot;
        dot->addTarget(platform::ControlEvent::TouchUpInside, [weak, i](platform::Control&) {
            if (auto self = weak.lock()) self->colorButtonTapped(static_cast<int>(i));
        });
        colorView->addSubview(dot);
    }
    // As a subview of the entry, the bar slides in and out with it and is placed in the entry's
    // coordinates.
    textEditView->addSubview(colorView);
    placeColorView();
}

void QV_KKTextTool::placeColorView() {
    if (!colorView) return;
    Rect f = colorView->frame();
    // Puts the bar's lower edge on the keyboard's top. On a screen 800 high with the entry at 64
    // and a keyboard of 300, y is 800 - 64 - 300 - 44 = 392, which is 456 on the screen, and the
    // bar ends at 500.
    f.origin.y = platform::Screen::height() - entryTop() - keyBoardH - kColorBarHeight;
    colorView->setFrame(f);
}

void QV_KKTextTool::colorButtonTapped(int index) {
    if (!colorView || index < 0 || static_cast<size_t>(index) >= colors.size()) return;
    std::shared_ptr<platform::Button> dot;
    for (const auto& v : colorView->subviews())
        if (v->tag() == index) dot = std::dynamic_pointer_cast<platform::Button>(v);
    // Tapping the selected dot changes nothing.
    if (!dot || dot == lastButton) return;
    if (lastButton) textToolShapeDot(*lastButton, false);
    textToolShapeDot(*dot, true);
    lastButton = dot;
    // Read when the next new label is made; labels already placed are not recoloured here.
    textColor = colors[static_cast<size_t>(index)];
}

void QV_KKTextTool::closeTextEditView() {
    if (!textEditView) return;
    textEditView->resignFirstResponder();
    std::weak_ptr<QV_KKTextTool> weak = std::static_pointer_cast<QV_KKTextTool>(shared_from_this());
    // Posted on a later turn of the main loop, so textSaveBtn, which closes the entry first, has
    // finished with the label before observers hear of it.
    platform::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) platform::post(zpmedia::kTextEditDone, std::static_pointer_cast<const void>(self));
    });
    // The animation holds its own references, so entry and bar last until they are taken off the
    // screen. textEditView stays set for the next opening.
    auto entry = textEditView;
    auto bar = colorView;
    platform::View::animate(
        kPanelSlideDuration, [entry] { entry->setTransform(AffineTransform::translation(0, kEntrySlide)); },
        [entry, bar](bool) {
            entry->removeFromSuperview();
            if (bar) bar->removeFromSuperview();
        });
}

void QV_KKTextTool::textSaveBtn() {
    if (!textEditView) return;
    const std::string text = textEditView->text();
    closeTextEditView();
    // An edited label gets the text even when it is empty, and keeps its colour and place.
    if (selectedTextView) {
        selectedTextView->setLableText(text);
        return;
    }
    // An empty new entry leaves no label behind.
    if (text.empty() || !workingView) return;
    auto label = QV_KKTextView::initWithTool(std::static_pointer_cast<QV_KKTextTool>(shared_from_this()), textColor);
    label->setLableText(text);
    label->setCenter(platform::Point{workingView->bounds().width() / 2, workingView->bounds().height() / 2});
    workingView->addSubview(label);
    QV_KKTextView::setActiveTextView(label);
}

// Closes without reading the text, so the selected label stays as it was.
void QV_KKTextTool::textCancelBtn() { closeTextEditView(); }

void QV_KKTextTool::executeWithCompletionBlock(Completion completion) {
    // Deactivated before rendering, so that the active label's buttons do not end up in the
    // picture.
    QV_KKTextView::setActiveTextView(nullptr);
    std::weak_ptr<QV_KKTextTool> weak = std::static_pointer_cast<QV_KKTextTool>(shared_from_this());
    platform::RunLoop::main().post([weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self || !completion) return;
        // Without a working view the starting image is handed back unchanged.
        completion(self->workingView ? self->renderOverlay(self->originalImage, *self->workingView) : self->originalImage,
                   std::nullopt, nullptr);
    });
}

// Ends whatever could still call into the tool before its views are taken down. The observers go
// before the keyboard is dismissed, so the hide notification no longer moves the colour bar.
void QV_KKTextTool::cleanup() {
    entryTimer_.reset();
    if (auto ed = editor.lock()) ed->resetZoomScaleWithAnimated(true);
    platform::NotificationCenter::defaultCenter().removeObserver(weak_from_this());
    if (textEditView && textEditView->isFirstResponder()) textEditView->resignFirstResponder();
    // The active label is shared beyond this tool, so it is cleared just when it belongs to this
    // one.
    if (auto active = QV_KKTextView::activeTextView(); active && active->tool.lock().get() == this)
        QV_KKTextView::setActiveTextView(nullptr);
    if (workingView) workingView->removeFromSuperview();
    if (textEditView) textEditView->removeFromSuperview();
    if (colorView) colorView->removeFromSuperview();
    if (textMenuView) slidePanelOut(textMenuView);
}
