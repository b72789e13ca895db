/*
 * Builds and runs the form of a friend circle post: a text box, then a slot for pictures, a voice
 * recording, a video or a file, or else a link card, with the option rows below. setDataType()
 * picks the kind and lays the form out; the show functions fill the slot from the member holding
 * the chosen media and run again when a picker, recorder, camera or download hands in a result.
 * Pictures sit in imageList and their upload files at the same index in uploadFiles, so both lists
 * change together in addImage() and removeImage(). For a video, the front of imageList serves as
 * its thumbnail. Callbacks hold the composer weakly, so a result that arrives after it is gone is
 * dropped.
 */
#include "addMsgVC.h"

#include "AppDelegateHooks.h"
#include "BottomSheet.h"
#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QCheckBox.h"
#include "QV_AudioPlayerTool.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPAudioRecorder_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPMyFile.h"
#include "QV_ZPSearchFileLog_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_webpage_QVVC.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextView.h"
#include "TextLayout.h"
#include "UIControl+QV_Custom.h"
#include "WorkerPool.h"
#include "ZPFeedStyle.h"
#include "ZPHouseStyle.h"
#include "ZPNavigation.h"
#include "ZPSelector.h"
#include "ZPServer+Avatar.h"
#include "ZPSharedInContent.h"

#include <algorithm>
#include <filesystem>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

// The taps of the grid's pictures and of the file slot's icon (image views
// report to a selector target).
class addMsgVCTapTarget : public ZPSelectorTarget {
public:
    // The composer owns this target through tapTarget, so the way back has to be weak; a strong
    // pointer here would form a cycle and neither object would be freed.
    explicit addMsgVCTapTarget(std::weak_ptr<addMsgVC> owner) : owner_(std::move(owner)) {}
    // In the grid the view's tag is the picture's index in imageList, set by qv_showImages(), and
    // actionImage() reads it as such.
    void imageTapped(QV_ZPImageView& view) {
        if (auto owner = owner_.lock()) owner->actionImage(view.tag());
    }
    void fileTapped(QV_ZPImageView&) {
        if (auto owner = owner_.lock()) owner->actionFile();
    }

private:
    std::weak_ptr<addMsgVC> owner_;
};

// Positions in setDataType() follow from these. The text box ends at 79 and h is set to 80, so a
// strip or link card starts at 80 + 25 = 105. A card 70 high then ends at 175, while h moves on by
// 105 to 185, leaving 10 below it. Change a height and its step together.
constexpr double kAddMsgRowHairline = 0.8;
constexpr double kAddMsgSlotSide = 100;
constexpr double kAddMsgSlotInset = 10;
constexpr double kAddMsgPlaySide = 30;
constexpr double kAddMsgTextHeight = 78;
constexpr double kAddMsgStripGap = 25;
constexpr double kAddMsgStripStep = 165;
constexpr double kAddMsgLinkHeight = 70;
constexpr double kAddMsgLinkStep = 105;
constexpr double kAddMsgLinkIcon = 50;

Color addMsgPublishColor() { return ZPHouseStyle::kHouseRed; }
Color addMsgLinkColor() { return ZPHouseStyle::kCardLine; }
Color addMsgPlaceColor() { return ZPFeedStyle::kFeedNameBlue; }
Color addMsgHairlineColor() { return Color::white(0.9, 0.5); }

platform::ImageRef addMsgImage(const std::string& name) { return QV_SkinManage::imageNamed(name); }

// Only http(s) addresses are fetched.
bool addMsgIsWebAddress(const std::string& text) { return FileInfo::isWebAddress(text); }

// Yields an empty id while no user object is set, so callers have to cope with an empty string.
std::string addMsgMyUserId() {
    const auto& myself = ZPServer::sharedServer().myself;
    return myself ? myself->userId : std::string();
}

void addMsgClear(platform::View& view) {
    // The list is copied first, because removing a child changes the parent's own list while the
    // loop is still walking it.
    const auto children = view.subviews();
    for (const auto& child : children) child->removeFromSuperview();
}

// A button of the media slot that runs one of the composer's operations.
std::shared_ptr<platform::Button> addMsgSlotButton(const std::string& image, const std::weak_ptr<addMsgVC>& weak,
                                                   void (addMsgVC::*action)()) {
    auto button = std::make_shared<platform::Button>(
        Rect(kAddMsgSlotInset, kAddMsgSlotInset, kAddMsgSlotSide, kAddMsgSlotSide));
    button->setBackgroundImage(addMsgImage(image));
    // The member pointer lets one helper serve the voice, video and file slots; the weak pointer
    // keeps a button inside the composer's own view tree from holding the composer alive.
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
        if (auto self = weak.lock()) (self.get()->*action)();
    });
    return button;
}

} // namespace

// The order of the visibility keys matters: visible counts from 1 and buildOptionRows() uses it
// minus one as the index into visibelArray, so 1 shows the first key and 4 the last.
addMsgVC::addMsgVC() : TGBaseViewController(kScreenDefaults) {
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    qv_isFreeOnClose = true;
    selLabelsArray = std::make_shared<std::vector<std::shared_ptr<QV_ZPLabelObject>>>();
    mailListUserArray = std::make_shared<std::vector<std::shared_ptr<QV_ZPUserObject>>>();
    for (const char* key : {"ZPBlogVisibel_public", "ZPBlogVisibel_private", "ZPBlogVisibel_see", "ZPBlogVisibel_nonSee"})
        visibelArray.push_back(localized(key));
}

addMsgVC::~addMsgVC() {
    // Zero means that no download is running. The response handler puts the number back to zero,
    // so a request is cancelled here only while it is still open.
    if (shareImageRequest) platform::HttpClient::shared().cancel(shareImageRequest);
}

void addMsgVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("addMsgVC_SendFriend"));
    createHeadAndFoot();
    if (qv_tableBody) qv_tableBody->setBackgroundColor(Color::whiteColor());

    // The publish button on the header bar.
    const double W = platform::Screen::width();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    // The button is 43 wide and starts at W - 53, which leaves 10 to the right edge. Its top
    // depends on the header height, 52 or 28, and the corner radius of 14 is half its height of
    // 28, giving fully rounded ends.
    publishButton = std::make_shared<platform::Button>(Rect(W - 53, tall ? 52 : 28, 43, 28));
    publishButton->setTitle(localized("addMsgVC_Publish"));
    publishButton->setTitle(localized("addMsgVC_Publish"), platform::ControlState::Highlighted);
    publishButton->setTitleColor(Color::whiteColor());
    publishButton->setTitleColor(Color::whiteColor(), platform::ControlState::Highlighted);
    publishButton->titleLabel()->setFont(Font::systemFont(14));
    publishButton->setCornerRadius(14);
    publishButton->setClipsToBounds(true);
    publishButton->setBackgroundColor(addMsgPublishColor());
    // weak_from_this() gives the base type here. The static cast in the handler is valid because
    // the pointer was taken from this very addMsgVC.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    publishButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<addMsgVC&>(*self).actionSave();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(publishButton);
}

// Needs the composer to be owned by a shared_ptr already, as shared_from_this() throws otherwise.
// For that reason it can't be called from the constructor.
std::weak_ptr<addMsgVC> addMsgVC::weakSelf() {
    return std::static_pointer_cast<addMsgVC>(shared_from_this());
}

// ---- the form

void addMsgVC::setDataType(int type) {
    // May be called again to switch the kind. The slot and the link card are rebuilt, while the
    // text box and the option rows are made once and put back, so typed text and chosen options
    // survive the switch.
    dataType = type;
    (void)view();
    // The body has to exist before anything is laid out, which is why the view is asked for first.
    // Without a body just the type is remembered.
    if (!qv_tableBody) return;
    if (!tapTarget) tapTarget = std::make_shared<addMsgVCTapTarget>(weakSelf());
    // Clearing the body also takes out the old strip and card, so their pointers are dropped as
    // well. The show functions take a null mediaStrip as a sign that this kind has no slot and
    // return at once.
    addMsgClear(*qv_tableBody);
    mediaStrip.reset();
    linkBox.reset();
    // A type below 1 leaves the body empty, with no text box and no rows.
    if (type < 1) return;
    const double W = platform::Screen::width();
    double h = 0;

    // The text box, holding the hint in grey until editing begins.
    if (!textView) {
        textView = std::make_shared<platform::TextView>(Rect(30, 1, W - 60, kAddMsgTextHeight));
        textView->setBackgroundColor(Color::clearColor());
        textView->setFont(Font::systemFont(16));
        textView->setReturnKeyType(platform::ReturnKeyType::Done);
        // The hint is real text in the box, not a separate placeholder.
        // textViewShouldBeginEditing() and postText() recognise it by comparing with this same
        // localized string, so the key must stay equal in these places.
        textView->setText(localized("addMsgVC_Mind"));
        textView->setTextColor(Color::grayColor());
        std::weak_ptr<addMsgVC> weak = weakSelf();
        textView->delegate().shouldBeginEditing = [weak](platform::TextView& view) {
            auto self = weak.lock();
            // With the composer gone the edit is allowed, so the text view doesn't end up locked.
            return !self || self->textViewShouldBeginEditing(view);
        };
        textView->delegate().shouldChangeTextInRange = [weak](platform::TextView& view, platform::TextRange,
                                                              const std::string& replacement) {
            auto self = weak.lock();
            return !self || self->textViewShouldChangeText(view, replacement);
        };
    }
    qv_tableBody->addSubview(textView);
    h = 80;
    setTitle(localized("ZP_SendWord"));

    const auto makeStrip = [&] {
        // Reads h as it stands and then advances it. With h at 80 the strip's top is 105 and h
        // becomes 245, from where the option rows are placed. The height set here is a first
        // value; the picture grid replaces it with its own.
        mediaStrip = std::make_shared<platform::ScrollView>(Rect(30, h + kAddMsgStripGap, W - 60, kStripHeight));
        mediaStrip->setPagingEnabled(true);
        mediaStrip->setShowsHorizontalScrollIndicator(false);
        mediaStrip->setShowsVerticalScrollIndicator(false);
        mediaStrip->setBackgroundColor(Color::clearColor());
        qv_tableBody->addSubview(mediaStrip);
        h += kAddMsgStripStep;
    };
    switch (type) {
    case kDataText:
        makeStrip();
        setTitle(localized("ZP_SendImage"));
        if (!qv_shareUr.empty()) loadPreparedImage(qv_shareUr);
        break;
    case kDataAudio:
        makeStrip();
        showAudios();
        setTitle(localized("ZP_SendVoice"));
        break;
    case kDataVideo:
        makeStrip();
        // The order of these steps counts. The address must be in qv_videoFile before the frame is
        // looked for, and a frame read from a local file must be in imageList before showVideos()
        // picks its thumbnail. The frame of a web video comes later and redraws the slot itself.
        if (!qv_shareUr.empty()) qv_videoFile = qv_shareUr;
        loadOpenerVideoFrame();
        showVideos();
        setTitle(localized("ZP_SendVideo"));
        break;
    case kDataFile:
        makeStrip();
        showFiles();
        setTitle(localized("ZP_SendFile"));
        break;
    case kDataLink: {
        linkBox = std::make_shared<platform::Button>(Rect(10, h + kAddMsgStripGap, W - 20, kAddMsgLinkHeight));
        linkBox->setBackgroundColor(addMsgLinkColor());
        std::weak_ptr<addMsgVC> weak = weakSelf();
        linkBox->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) self->shareAction();
        });
        auto icon = std::make_shared<platform::ImageView>(Rect(10, 10, kAddMsgLinkIcon, kAddMsgLinkIcon));
        icon->setImage(addMsgImage("appLogo"));
        // appLogo is set first and stays in place when qv_shareIcon is not a web address.
        if (addMsgIsWebAddress(qv_shareIcon)) ZPServer::sharedServer().avatars().QV_getImageWithUrl(qv_shareIcon, icon);
        linkBox->addSubview(icon);
        const double left = 10 + kAddMsgLinkIcon + 5;
        // With left = 10 + 50 + 5 = 65 the title is W - 95 wide and ends at W - 30, which is 10
        // short of the card's right edge.
        auto title = std::make_shared<platform::Label>(Rect(left, 10, W - 20 - 10 - left, kAddMsgLinkIcon));
        title->setNumberOfLines(0);
        title->setFont(Font::systemFont(14));
        title->setText(qv_shareTitle);
        linkBox->addSubview(title);
        qv_tableBody->addSubview(linkBox);
        h += kAddMsgLinkStep;
        setTitle(localized("ZP_ShareLifeCircle"));
        break;
    }
    default: break;
    }

    // The rows must exist before they are placed. For a picture post qv_showImages() then places
    // them a second time through updateUI(), because the grid's real height is known only after
    // the pictures are counted. For the other kinds it returns early and this first placing
    // stands.
    buildOptionRows();
    layoutOptionRows(h + kRowGap);
    qv_showImages();
}

void addMsgVC::buildOptionRows() {
    // whoCanSeeRow doubles as the mark that the rows are built. Later calls return here and keep
    // the labels and selections already shown.
    if (whoCanSeeRow) return;
    const double W = platform::Screen::width();
    std::weak_ptr<addMsgVC> weak = weakSelf();
    struct RowSpec {
        std::shared_ptr<platform::Button>* row;
        std::shared_ptr<platform::Label>* value;
        const char* title;
        const char* icon;
        const char* arrow;
        Color selected;
        void (addMsgVC::*action)();
        bool category;
    };
    // One entry per tappable row. A null value means that the row gets no label on the right, as
    // with the location row, and category picks the other set of insets and icon positions used by
    // the lable row.
    const RowSpec rows[] = {
        {&whoCanSeeRow, &visibleLabel, "ZPBlog_whocansee", "newicon_seeVisibel_gray", "QV_Back", Color::redColor(),
         &addMsgVC::whoCanSeeBtnAction, false},
        {&remindRow, &remindLabel, "ZPBlog_remindWho", "newicon_blogRemind_gray", "QV_Back", Color::redColor(),
         &addMsgVC::remindWhoBtnAction, false},
        {&lableRow, &lableLabel, "ZP_SelectionLabel", "tap", "set_list_next", addMsgPlaceColor(),
         &addMsgVC::lableBtnAction, true},
        {&locationRow, nullptr, "Quvo_ZPUserInfo_QuvoVC_Loation", "newicon_currentLocation_gray", "QV_Back",
         addMsgPlaceColor(), &addMsgVC::locBtnAction, false},
    };
    for (const auto& spec : rows) {
        auto row = std::make_shared<platform::Button>(Rect(10, 0, W - 20, kRowHeight));
        row->setBackgroundColor(Color::whiteColor());
        row->setTitle(localized(spec.title));
        row->setTitleColor(Color::blackColor());
        row->setTitleColor(spec.selected, platform::ControlState::Selected);
        row->titleLabel()->setFont(Font::systemFont(16));
        row->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
        row->setTitleEdgeInsets({0, 60, 0, 0});
        auto line = std::make_shared<platform::View>(
            spec.category ? Rect(15, 0, W - 30, kAddMsgRowHairline) : Rect(20, 0, W - 40, kAddMsgRowHairline));
        line->setBackgroundColor(addMsgHairlineColor());
        row->addSubview(line);
        auto icon = std::make_shared<platform::ImageView>(spec.category ? Rect(25, 15, 20, 20) : Rect(20, 15, 20, 20));
        icon->setImage(addMsgImage(spec.icon));
        row->addSubview(icon);
        const Rect arrowFrame = spec.category ? Rect(W - 33, 16, 20, 20) : Rect(W - 43, 19, 7, 12);
        auto arrow = std::make_shared<platform::ImageView>(arrowFrame);
        arrow->setImage(addMsgImage(spec.arrow));
        row->addSubview(arrow);
        if (spec.value) {
            // The value label is right-aligned against the arrow. For a category row on a screen
            // 375 wide, the arrow starts at 342, so right is 332 and the label runs from 132 to
            // 332. For the other rows the arrow starts at 332, right is 327, and the width of 177
            // makes the label start at 150.
            const double right = arrowFrame.x() - (spec.category ? 10 : 5);
            const double width = spec.category ? 200 : right - 150;
            auto value = std::make_shared<platform::Label>(Rect(right - width, 5, width, 40));
            value->setFont(Font::systemFont(16));
            // Names may take a second line, in a smaller size when needed.
            value->setNumberOfLines(2);
            value->setAdjustsFontSizeToFitWidth(true);
            value->setTextColor(Color::blackColor());
            value->setTextAlignment(platform::TextAlignment::Right);
            row->addSubview(value);
            *spec.value = value;
        }
        UIControl_QV_Custom::setCustom_acceptEventInterval(*row, 1);
        const auto action = spec.action;
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (self.get()->*action)();
        });
        *spec.row = row;
    }
    // visible counts from 1 and is clamped before it becomes an index: 0 gives entry 0, 4 gives
    // entry 3, and 9 gives entry 3 too, so a stray value can't read past visibelArray.
    const int shown = std::clamp(visible, 1, static_cast<int>(visibelArray.size())) - 1;
    visibleLabel->setText(visibelArray[static_cast<size_t>(shown)]);
    // currentLableIndex counts from 0, unlike visible. The upper bound 7 has to match the eight
    // entries of lableTexts(); a shorter list there would be read out of range.
    lableLabel->setText(lableTexts()[static_cast<size_t>(std::clamp(currentLableIndex, 0, 7))]);

    // The comment switch.
    commentRow = std::make_shared<platform::View>(Rect(10, 0, W - 20, kRowHeight));
    commentRow->setBackgroundColor(Color::whiteColor());
    auto line = std::make_shared<platform::View>(Rect(20, 0, W - 40, kAddMsgRowHairline));
    line->setBackgroundColor(addMsgHairlineColor());
    commentRow->addSubview(line);
    checkbox = QCheckBox::initWithDelegate({});
    checkbox->setFrame(Rect(20, 15, 20, 20));
    commentRow->addSubview(checkbox);
    // The switch's words as wide as they are, the hint after them in the
    // rest of the row.
    const double rowWidth = W - 20;
    const std::string closedText = localized("ZP_DoNotCommentOnThem");
    // One point is added to the measured width as slack. The cap of rowWidth - 70 stops long
    // translations at 10 before the row's end, since the label starts at 60. On a screen 375 wide,
    // rowWidth is 355 and the label is at most 285 wide.
    const double closedWidth =
        std::min(platform::TextLayout::measure(closedText, Font::systemFont(16), rowWidth).width + 1, rowWidth - 70);
    auto closed = std::make_shared<platform::Label>(Rect(60, 15, closedWidth, 20));
    closed->setFont(Font::systemFont(16));
    closed->setText(closedText);
    commentRow->addSubview(closed);
    const double hintX = closed->frame().maxX() + 10;
    // When the words before it reach their cap, hintX equals rowWidth and the remaining width
    // would be -10. The max turns that into 0, so the hint vanishes instead of getting a negative
    // frame.
    auto hint = std::make_shared<platform::Label>(Rect(hintX, 3, std::max(0.0, rowWidth - hintX - 10), 44));
    hint->setFont(Font::systemFont(13));
    hint->setNumberOfLines(2);
    hint->setTextColor(Color::lightGrayColor());
    hint->setText(localized("ZP_ EveryoneCanNotComment"));
    commentRow->addSubview(hint);
    commentRow->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer& r) {
        auto self = weak.lock();
        // Acts on the Ended state alone, so one tap switches once however many states the
        // recognizer reports.
        if (self && r.state() == platform::GestureRecognizer::State::Ended) self->clickReplyBanBtn();
    });
    commentRow->addGestureRecognizer(tap);
}

double addMsgVC::layoutOptionRows(double y) {
    // Places one row and returns its lower edge, from which the next top is worked out. A row
    // already in the body is just moved; a row taken out by setDataType() or by an earlier pass is
    // added again.
    const auto place = [&](const std::shared_ptr<platform::View>& row, double top) {
        row->setFrame(Rect(row->frame().x(), top, row->frame().width(), kRowHeight));
        if (row->superview() != qv_tableBody) qv_tableBody->addSubview(row);
        return top + kRowHeight;
    };
    double bottom = place(whoCanSeeRow, y);
    bottom = place(remindRow, bottom + kRowGap);
    // The two optional rows leave no hole when they are absent, as bottom simply isn't advanced.
    // With both left out, the function returns y + 3 * kRowHeight + kRowGap, since the comment row
    // follows the row above it without a gap.
    if (qv_isShortVideo) bottom = place(lableRow, bottom + kRowGap);
    else lableRow->removeFromSuperview();
    if (isLocationOn()) bottom = place(locationRow, bottom + kRowGap);
    else locationRow->removeFromSuperview();
    return place(commentRow, bottom);
}

void addMsgVC::qv_showImages() {
    if (dataType != kDataText || !mediaStrip) return;
    addMsgClear(*mediaStrip);
    const int n = static_cast<int>(imageList.size());
    // Three columns with a step 5 wider than a picture. On a screen 375 wide the strip is 315, so
    // s is about 98.3 and d about 103.3, and the third column ends at about 305, inside the strip.
    const double s = (mediaStrip->frame().width() - 20) / 3;
    const double d = s + 5;
    // The add button needs a cell of its own, hence n / 3 + 1 rows: 2 pictures take one row, but 3
    // pictures take two, with the button alone in the second. A full grid has no button and uses
    // three rows.
    const double height = n >= kMaxImages ? 3 * d : d * (n / 3 + 1);
    mediaStrip->setContentSize({mediaStrip->frame().width(), height});
    // The frame grows to the content's height, so the grid shows in full and scrolling is left to
    // the body. updateUI() reads this frame, so it has to be set before that call.
    mediaStrip->setFrame(Rect(mediaStrip->frame().x(), mediaStrip->frame().y(), mediaStrip->frame().width(), height));
    for (int i = 0; i < std::min(n, kMaxImages); ++i) {
        auto image = std::make_shared<QV_ZPImageView>(Rect(d * (i % 3), d * (i / 3), s, s));
        // The tag is the index at the time of drawing. After a removal the later pictures move
        // down by one, so the grid has to be rebuilt or taps would reach the wrong picture.
        image->setTag(i);
        image->qv_animationType = QV_ZPImageView::kAnimationFade;
        image->qv_delegate = tapTarget;
        image->setDidTouch(&addMsgVCTapTarget::imageTapped);
        image->setImage(imageList[static_cast<size_t>(i)]);
        mediaStrip->addSubview(image);
    }
    if (n < kMaxImages) {
        // The button takes the cell after the last picture: with 4 pictures that is column 1 of
        // row 1, counted from 0.
        auto add = std::make_shared<platform::Button>(Rect(d * (n % 3), d * (n / 3), s, s));
        add->setTag(kAddButtonTag);
        add->setBackgroundImage(addMsgImage("newicon_publishImage"));
        std::weak_ptr<addMsgVC> weak = weakSelf();
        add->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) self->actionImage(kAddButtonTag);
        });
        mediaStrip->addSubview(add);
    }
    updateUI();
}

void addMsgVC::updateUI() {
    if (!mediaStrip || !whoCanSeeRow || !qv_tableBody) return;
    const double bottom = layoutOptionRows(mediaStrip->frame().maxY() + kRowGap);
    const double bodyHeight = qv_tableBody->frame().height();
    // A form taller than the body gets 20 extra at the end. A shorter one gets a content height
    // half a point above the body's, just enough for the body to count as scrollable.
    qv_tableBody->setContentSize(
        {qv_tableBody->frame().width(), bottom > bodyHeight ? bottom + 20 : bodyHeight + 0.5});
}

// Uses the front picture of imageList, and if there is none the user's own avatar. The video slot
// therefore shows the avatar until a frame has been added, and showVideos() has to run again
// afterwards.
std::shared_ptr<platform::ImageView> addMsgVC::slotThumbnail(int tag) {
    auto thumb = std::make_shared<QV_ZPImageView>(
        Rect(kAddMsgSlotInset, kAddMsgSlotInset, kAddMsgSlotSide, kAddMsgSlotSide));
    thumb->setTag(tag);
    if (!imageList.empty() && imageList.front()) thumb->setImage(imageList.front());
    else ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(addMsgMyUserId(), std::string(), thumb);
    return thumb;
}

void addMsgVC::showAudios() {
    if (!mediaStrip) return;
    addMsgClear(*mediaStrip);
    // The old player is stopped before its pointer is dropped, so rebuilding the slot ends
    // playback of the earlier recording.
    if (audioPlayer) audioPlayer->qv_stop();
    audioPlayer.reset();
    if (qv_audioFile.empty()) {
        mediaStrip->addSubview(addMsgSlotButton("newicon_add_voice", weakSelf(), &addMsgVC::onAddAudio));
        return;
    }
    auto thumb = slotThumbnail(kVoiceThumbTag);
    mediaStrip->addSubview(thumb);
    // The player is laid out against the thumbnail's frame inside the strip, so the thumbnail
    // comes first.
    audioPlayer = QV_AudioPlayerTool::initWithParentFrameIsLeft(mediaStrip, thumb->frame(), false);
    audioPlayer->setQv_isOpenProximityMonitoring(false);
    audioPlayer->setQv_audioFile(qv_audioFile);
    // A length of zero or less counts as unknown and is not passed to the player.
    if (timeLen > 0) audioPlayer->setQv_timeLen(timeLen);
}

void addMsgVC::showVideos() {
    if (!mediaStrip) return;
    addMsgClear(*mediaStrip);
    if (qv_videoFile.empty()) {
        mediaStrip->addSubview(addMsgSlotButton("newicon_add_video", weakSelf(), &addMsgVC::onAddVideo));
        return;
    }
    auto thumb = slotThumbnail(kVideoThumbTag);
    thumb->setCornerRadius(6);
    thumb->setClipsToBounds(true);
    mediaStrip->addSubview(thumb);
    auto play = std::make_shared<platform::Button>(Rect(0, 0, kAddMsgPlaySide, kAddMsgPlaySide));
    play->setBackgroundImage(addMsgImage("playvideo"));
    // The thumbnail covers 10 to 110 and has its centre at 60, so the play button of 30 spans 45
    // to 75 both ways. It is added after the thumbnail so that it lies on top and receives the
    // tap.
    play->setCenter(thumb->center());
    std::weak_ptr<addMsgVC> weak = weakSelf();
    play->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->showTheVideo();
    });
    mediaStrip->addSubview(play);
}

void addMsgVC::showFiles() {
    if (!mediaStrip) return;
    addMsgClear(*mediaStrip);
    if (qv_fileFile.empty()) {
        mediaStrip->addSubview(addMsgSlotButton("newicon_add_file", weakSelf(), &addMsgVC::onAddFile));
        return;
    }
    auto icon = std::make_shared<QV_ZPImageView>(
        Rect(kAddMsgSlotInset, kAddMsgSlotInset, kAddMsgSlotSide, kAddMsgSlotSide));
    icon->setTag(kFileThumbTag);
    QV_ZPSearchFileLog_QVCell::setFileType(*icon, fileTypeWithExt(qv_fileFile));
    icon->qv_delegate = tapTarget;
    icon->setDidTouch(&addMsgVCTapTarget::fileTapped);
    mediaStrip->addSubview(icon);
}

// ---- settings the form reads

bool addMsgVC::isObjectStorageOn() {
    // Without a config, object storage counts as off, and addImage() then writes no files.
    const auto& config = ZPServer::sharedServer().config;
    return config && QV_VersionManageTool::intValueOf(config->isOpenOSStatus) != 0;
}

bool addMsgVC::isLocationOn() {
    // The setting reads the other way round from object storage: 0 switches the location row on
    // and other values switch it off. Without a config the row is shown.
    const auto& config = ZPServer::sharedServer().config;
    return !config || QV_VersionManageTool::intValueOf(config->isOpenPositionService) == 0;
}

int addMsgVC::fileTypeWithExt(const std::string& path) { return QV_ZPSearchFileLog_QVCell::fileTypeWithExt(path); }

std::vector<std::string> addMsgVC::lableTexts() {
    std::vector<std::string> texts;
    // The order is part of the data, since currentLableIndex is a position in this list. Adding or
    // moving an entry changes which text an index shows.
    for (const char* key :
         {"ZP_Food", "ZP_Attractions", "ZP_Culture", "ZP_HaveFun", "ZP_Hotel", "ZP_Shopping", "ZP_Movement", "OTHER"})
        texts.push_back(localized(key));
    return texts;
}

// ---- the image list

void addMsgVC::addImage(const platform::ImageRef& image) {
    if (!image) return;
    std::string file;
    if (isObjectStorageOn()) {
        // Object storage uploads files: every picture gets its JPEG now.
        FileInfo::createDir(FileInfo::temporaryMediaFolder());
        file = FileInfo::getUUIDFileName("jpg");
        // A failed write doesn't reject the picture. It is still added and shown, with an empty
        // upload file name at its index.
        if (file.empty() || !ZPServer::Avatars::QV_saveImageToFileWithImage(image, file, true)) {
            ZPLOG_WARN("friend circle composer: a picture's upload file could not be written");
            file.clear();
        }
    }
    // Both lists grow together, even when file is empty. Skipping the empty name would shift the
    // later files against their pictures, and removeImage() would delete the wrong one.
    imageList.push_back(image);
    uploadFiles.push_back(file);
}

// Takes the picture out together with its upload file, which is also deleted from disk. An index
// outside the list is ignored. The grid isn't redrawn here; callers do that afterwards.
void addMsgVC::removeImage(int index) {
    if (index < 0 || index >= static_cast<int>(imageList.size())) return;
    const auto at = static_cast<size_t>(index);
    if (at < uploadFiles.size()) {
        if (!uploadFiles[at].empty()) platform::FileSystem::removeItem(uploadFiles[at]);
        uploadFiles.erase(uploadFiles.begin() + index);
    }
    imageList.erase(imageList.begin() + index);
}

void addMsgVC::loadPreparedImage(const std::string& address) {
    std::weak_ptr<addMsgVC> weak = weakSelf();
    // Shared end of the web and the local route. It runs later than the call, so it looks the
    // composer up again, and a null image means that the data could not be decoded.
    const auto added = [weak](std::shared_ptr<const platform::Image> image) {
        auto self = weak.lock();
        if (!self) return;
        if (!image) {
            ZPLOG_INFO("friend circle composer: the prepared picture is no image; nothing added");
            return;
        }
        // Checked on arrival and not at the start, because the user may have filled the grid while
        // the picture was loading.
        if (static_cast<int>(self->imageList.size()) >= kMaxImages) return;
        self->addImage(image);
        self->qv_showImages();
    };
    if (addMsgIsWebAddress(address)) {
        // Fetched on the run loop's HTTP client, decoded on the worker pool.
        auto request = platform::HttpRequest::get(address);
        request.owner = this;
        shareImageRequest = platform::HttpClient::shared().start(
            std::move(request), [weak, added](const platform::HttpResponse& response) {
                // Cleared before the status is looked at, so a failed download also leaves no
                // stale number for the destructor to cancel.
                if (auto self = weak.lock()) self->shareImageRequest = 0;
                if (!response.isSuccess()) {
                    ZPLOG_INFO("friend circle composer: the prepared picture could not be fetched ({})",
                               response.status);
                    return;
                }
                platform::Image::decodeAsync(response.body, 1, added);
            });
        return;
    }
    // Local pictures need an absolute path that sharedPathIsAllowed() accepts. Other input falls
    // through to the log line and adds nothing. The file is read and decoded on the worker pool,
    // away from the calling thread.
    if (!address.empty() && address.front() == '/' && zpsharein::sharedPathIsAllowed(address)) {
        platform::WorkerPool::shared().submit<std::shared_ptr<const platform::Image>>(
            [address] { return platform::Image::fromFile(address, 1); }, added);
        return;
    }
    ZPLOG_INFO("friend circle composer: a prepared picture that is neither a web address nor the app's file; "
               "nothing fetched");
}

void addMsgVC::loadOpenerVideoFrame() {
    if (qv_videoFile.empty()) return;
    if (addMsgIsWebAddress(qv_videoFile)) {
        std::weak_ptr<addMsgVC> weak = weakSelf();
        // A copy of the address goes with the task, so that the result can be matched with the
        // video still chosen when it arrives.
        const std::string video = qv_videoFile;
        platform::WorkerPool::shared().submit<platform::ImageRef>(
            FileInfo::firstImageTask(video), [weak, video](platform::ImageRef frame) {
                auto self = weak.lock();
                // The frame is dropped if another video was chosen meanwhile or if a picture is
                // already there. Without the first check, a slow download could put the old
                // video's frame on the new one.
                if (!self || !frame || self->qv_videoFile != video || !self->imageList.empty()) return;
                self->addImage(frame);
                self->showVideos();
            });
        return;
    }
    if (qv_videoFile.front() != '/' || !zpsharein::sharedPathIsAllowed(qv_videoFile)) {
        ZPLOG_INFO("friend circle composer: a video outside the app's folders; no frame read");
        return;
    }
    // Read on the spot, so the frame is in imageList when this returns and setDataType() can draw
    // the slot right after. If there is no frame, the list stays empty and the avatar is shown.
    if (auto frame = FileInfo::getFirstImageFromVideo(qv_videoFile)) addImage(frame);
}

// ---- media

void addMsgVC::actionImage(int tag) {
    if (tag == kAddButtonTag) {
        // The same as having kMaxImages or more. The check comes before the sheet, so a full grid
        // gives the alert instead of a choice that leads nowhere.
        if (imageList.size() > kMaxImages - 1) {
            AppDelegateHooks::shared().showAlert(localized("addMsgVC_SelNinePhoto"));
            return;
        }
        addImageSheet = QV_ZPActionSheet_QVVC::initWithImages({}, {localized("ZP_ChoosePhoto"), localized("ZP_TakePhoto")});
        addImageSheet->qv_tag = kAddImageSheetTag;
        addImageSheet->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(weakSelf().lock());
        presentViewController(addImageSheet, false);
        return;
    }
    // Tags of pictures are list positions, so one outside the list has no picture to act on.
    if (tag < 0 || tag >= static_cast<int>(imageList.size())) return;
    std::weak_ptr<addMsgVC> weak = weakSelf();
    imageSheet = platform::BottomSheet::make({}, {}, localized("ZP_Cencal"), localized("ZP_Update"),
                                             {localized("ZP_Delete")});
    // The sheet carries the picture's index in its tag until the click, where removeImage() checks
    // it against the list once more in case the list has become shorter.
    imageSheet->setTag(tag);
    imageSheet->onClick = [weak](platform::BottomSheet& sheet, int index) {
        auto self = weak.lock();
        if (!self) return;
        // The destructive button opens the picker, and index 1 removes the picture and redraws the
        // grid. Other indexes, such as that of a cancel, change nothing.
        if (index == platform::BottomSheet::kDestructiveButtonIndex) {
            self->pickImages();
        } else if (index == 1) {
            self->removeImage(sheet.tag());
            self->qv_showImages();
        }
    };
    imageSheet->show();
}

void addMsgVC::actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) {
    if (sheet.qv_tag != kAddImageSheetTag) return;
    // The member is dropped only if it still points to this sheet, so a newer one isn't lost. This
    // may release the sheet, so don't use the reference below this line.
    if (addImageSheet.get() == &sheet) addImageSheet.reset();
    if (index == 0) {
        pickImages();
        return;
    }
    auto camera = std::make_shared<QV_ZPCamera_QVVC>();
    camera->setCameraDelegate(std::static_pointer_cast<QV_ZPCamera_QVVCDelegate>(weakSelf().lock()));
    camera->setIsPhoto(true);
    camera->init();
    ZPNavigation::push(camera);
}

void addMsgVC::pickImages() {
    // The picker is limited to the free cells: with three pictures in the grid it allows
    // kMaxImages - 3. The room is worked out when it opens, so photosViewController() checks the
    // limit again on return.
    const int room = kMaxImages - static_cast<int>(imageList.size());
    if (room <= 0) {
        AppDelegateHooks::shared().showAlert(localized("addMsgVC_SelNinePhoto"));
        return;
    }
    QV_ZPPhotoPicker::Options options;
    options.maxCount = room;
    options.allowsVideo = false;
    options.thumbnailSize = {320, 320};
    photoPicker = QV_ZPPhotoPicker::make(options);
    photoPicker->delegate = std::static_pointer_cast<QV_ZPPhotoPickerDelegate>(weakSelf().lock());
    if (!photoPicker->present()) ZPLOG_WARN("friend circle composer: no photo picker could be shown");
}

void addMsgVC::photosViewController(QV_ZPPhotoPicker&, const std::vector<QV_ZPPhotoPickerData>& datas) {
    // Pictures belong to the picture post alone. In a video post an extra entry in imageList would
    // be taken for the thumbnail.
    if (dataType != kDataText) {
        ZPLOG_INFO("friend circle composer: pictures picked for a post of kind {}; left out", dataType);
        return;
    }
    for (const auto& data : datas) {
        if (static_cast<int>(imageList.size()) >= kMaxImages) break;
        // A pick without a ready image is decoded from its GIF bytes. If that gives no image
        // either, addImage() skips it and the loop goes on.
        addImage(data.image ? data.image : platform::Image::decode(data.gifData.value_or(std::string())));
    }
    qv_showImages();
}

void addMsgVC::photosViewController(QV_ZPPhotoPicker&, const std::shared_ptr<QV_ZPMediaObject>& media) {
    // The old pictures go out one by one through removeImage(), because clearing imageList
    // directly would leave their upload files on disk and in uploadFiles. Going from the end
    // avoids shifting the rest.
    if (!media || dataType != kDataVideo) return;
    while (!imageList.empty()) removeImage(static_cast<int>(imageList.size()) - 1);
    media->userId = addMsgMyUserId();
    media->isVideo = 1;
    // A failed insert is logged and nothing more; the video is still used for the post.
    if (!media->insert()) ZPLOG_WARN("friend circle composer: the picked video could not be stored");
    qv_videoFile = media->fileName;
    // The frame must be added before showVideos() runs, as the slot takes its thumbnail from the
    // front of imageList.
    if (auto frame = FileInfo::getFirstImageFromVideo(qv_videoFile)) addImage(frame);
    showVideos();
}

void addMsgVC::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef& image) {
    // A photo that arrives when the grid is full is dropped without a message.
    if (static_cast<int>(imageList.size()) >= kMaxImages) return;
    addImage(image);
    qv_showImages();
}

void addMsgVC::onAddVideo() {
    hideKeyboard();
    QV_ZPPhotoPicker::Options options;
    options.maxCount = 1;
    options.allowsVideo = true;
    // Keeping the picker in a member lets it outlive this call until the user has chosen. A picked
    // video comes back through the photosViewController() overload that takes a media object.
    photoPicker = QV_ZPPhotoPicker::make(options);
    photoPicker->delegate = std::static_pointer_cast<QV_ZPPhotoPickerDelegate>(weakSelf().lock());
    if (!photoPicker->present()) ZPLOG_WARN("friend circle composer: no video picker could be shown");
}

void addMsgVC::onAddAudio() {
    hideKeyboard();
    auto recorder = std::make_shared<QV_ZPAudioRecorder_QVViewController>();
    recorder->delegate = std::static_pointer_cast<QV_AudioRecorderDelegate>(weakSelf().lock());
    // The limit is set before init() and is counted in seconds. The finished recording comes back
    // through QV_AudioRecorderDidFinish().
    recorder->qv_maxTime = kMaxVoiceSeconds;
    recorder->init();
    ZPNavigation::push(recorder);
}

void addMsgVC::QV_AudioRecorderDidFinish(const std::string& file, int seconds) {
    // File and length are stored before showAudios(), which builds the player from both.
    qv_audioFile = file;
    timeLen = seconds;
    showAudios();
}

void addMsgVC::onAddFile() {
    hideKeyboard();
    auto picker = std::make_shared<QV_ZPMyFile>();
    std::weak_ptr<addMsgVC> weak = weakSelf();
    // The picker may outlive the composer, so its callback checks that the composer is still
    // there.
    picker->didSelect = [weak](const std::string& path) {
        if (auto self = weak.lock()) self->onSelFile(path);
    };
    picker->init();
    ZPNavigation::push(picker);
}

void addMsgVC::onSelFile(const std::string& path) {
    qv_fileFile = path;
    showFiles();
}

void addMsgVC::showTheVideo() {
    if (qv_videoFile.empty()) return;
    // An earlier player is closed before the new one takes its place, so two don't run over the
    // same view.
    if (videoPlayer) videoPlayer->exitVideoPlayer();
    videoPlayer = std::make_shared<QV_ZPVideoPlayer>();
    videoPlayer->setVideoFile(qv_videoFile);
    videoPlayer->isStartFullScreenPlay = true;
    videoPlayer->initWithParent(view());
    videoPlayer->qv_switch();
}

void addMsgVC::showWebPage(const std::string& address, const std::string& pageTitle) {
    auto navigation = ZPNavigation::appNavigator();
    if (!navigation) {
        ZPLOG_WARN("friend circle composer: no navigator for the page");
        return;
    }
    // Held in a member because only the page's view goes into the navigation view below. With a
    // local pointer the controller could be destroyed at the end of this function while its view
    // is still on screen.
    webPage = std::make_shared<QV_webpage_QVVC>();
    webPage->qv_isGotoBack = true;
    webPage->isSend = true;
    webPage->titleString = pageTitle;
    webPage->setTitle(pageTitle);
    webPage->url = address;
    webPage->init();
    navigation->navigationView()->addSubview(webPage->view());
}

void addMsgVC::actionFile() {
    if (qv_fileFile.empty()) return;
    // The page title is the extension without its dot: report.pdf gives "pdf". A file without an
    // extension opens with an empty title.
    std::string ext = std::filesystem::path(qv_fileFile).extension().string();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    showWebPage(qv_fileFile, ext);
}

void addMsgVC::shareAction() {
    // The shared address goes through webAddressFor() first, and an empty result means that there
    // is nothing to open, so the tap is just logged.
    const std::string address = QV_WeiboViewControlle::webAddressFor(qv_shareUr);
    if (address.empty()) {
        ZPLOG_INFO("friend circle composer: a link card without a web address; not opened");
        return;
    }
    showWebPage(address, qv_shareTitle);
}

// ---- text

bool addMsgVC::textViewShouldBeginEditing(platform::TextView& view) {
    // The hint is removed on the first edit and the colour changes with it, since the box starts
    // out grey. Other text is left as it is, so coming back to the box doesn't erase a draft.
    if (view.text() == localized("addMsgVC_Mind")) {
        view.setText(std::string());
        view.setTextColor(Color::blackColor());
    }
    return true;
}

// Accepts the change in every case. The end of editing is posted to the main run loop, because
// giving up focus at once would come before the line break is inserted. The view is held weakly as
// it may be gone by then.
bool addMsgVC::textViewShouldChangeText(platform::TextView& view, const std::string& replacement) {
    if (replacement == "\n") {
        // The line break goes in; editing ends right after.
        std::weak_ptr<platform::View> weak = view.weak_from_this();
        platform::RunLoop::main().post([weak] {
            if (auto v = weak.lock()) v->resignFirstResponder();
        });
    }
    return true;
}

void addMsgVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // Appearing again, for instance on return from a picker, must not write qv_urlShare over what
    // the user has typed since, so the text is filled in once.
    if (appeared) return;
    appeared = true;
    if (!qv_urlShare.empty() && textView) {
        textView->setText(qv_urlShare);
        // The box is created in the grey of the hint, and shared text set by code doesn't pass
        // through the edit handler that turns it black.
        textView->setTextColor(Color::blackColor());
    }
}

void addMsgVC::hideKeyboard() {
    if (textView) textView->resignFirstResponder();
    endEditingInKeyWindow();
}

std::string addMsgVC::postText() const {
    if (!textView) return {};
    const std::string text = textView->text();
    // The hint counts as no text, so an untouched box gives an empty string instead of posting the
    // hint's words.
    return text == localized("addMsgVC_Mind") ? std::string() : text;
}
