/*
 * Reads one conversation's stored images or videos once and lays them out as square cells; a tap
 * then leads to the player or the image browser. The cells and both tap paths take their addresses
 * from one static function on the cell, so a source it turns down is neither loaded nor played.
 * isImage and user have to be set before the view loads, since the title and the store query
 * depend on them. The screen itself keeps the player and the browser alive while they are in use.
 */
#include "QV_ZPSearchImageLog_QVVC.h"

#include "Button.h"
#include "FileInfo.h"
#include "ImageView.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "Screen.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPChatTapRoutes.h"
#include "ZPNavigation.h"


namespace {

using ZPMediaLogMsg = QV_ZPMessageObject;

// Decides which images may be browsed together: burn messages, those with empty or absent content
// and those whose content holds ".gif" are left out. The search covers the whole string and counts
// case, so "a.gif?x=1" is left out while "a.GIF" stays in.
bool zpMediaLogIsBrowsable(const ZPMediaLogMsg& m) {
    const std::string content = m.content.value_or("");
    return !ZPChatTapRoutes::isBurn(m) && content.find(".gif") == std::string::npos && !content.empty();
}

} // namespace

// ---- the cell -----------------------------------------------------------------------------------

QV_ZPSearchImageLog_QVCell::QV_ZPSearchImageLog_QVCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {}

QV_ZPSearchImageLog_QVCell::~QV_ZPSearchImageLog_QVCell() = default;

void QV_ZPSearchImageLog_QVCell::buildViews() {
    // setMsg and layoutSubviews both call this and either may come first; without the check the
    // second call would stack another set of views on the cell.
    if (imageView) return;
    setBackgroundColor(platform::Color::whiteColor());
    setSelectedBackgroundColor(platform::Color::fromRgb(0xEFEFF4));
    imageView = std::make_shared<platform::ImageView>(bounds());
    imageView->setClipsToBounds(true);
    imageView->setContentMode(platform::ImageContentMode::AspectFill);
    contentView()->addSubview(imageView);
    pauseBtn = std::make_shared<platform::Button>(platform::Rect(0, 0, kPlaySide, kPlaySide));
    pauseBtn->setBackgroundImage(QV_SkinManage::imageNamed(kPlayImage));
    // The mark is only a picture: with interaction on, it would take the taps in the middle of the
    // cell that should select the item. It is added after the image so that it lies on top.
    pauseBtn->setUserInteractionEnabled(false);
    contentView()->addSubview(pauseBtn);
}

void QV_ZPSearchImageLog_QVCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    buildViews();
    const platform::Rect b = bounds();
    imageView->setFrame(b);
    // Centred from the current bounds: in a cell 88.75 wide the left edge is (88.75 - 35) / 2 =
    // 26.875.
    pauseBtn->setFrame(platform::Rect((b.width() - kPlaySide) / 2, (b.height() - kPlaySide) / 2, kPlaySide, kPlaySide));
}

void QV_ZPSearchImageLog_QVCell::prepareForReuse() {
    platform::CollectionViewCell::prepareForReuse();
    if (imageView) {
        // The pending load is cancelled before the picture is cleared; otherwise a late result
        // could put the former message's picture into a cell that now shows another one.
        UIImageView_ZIDadaCache::cancel(imageView);
        imageView->setImage(nullptr);
    }
}

std::optional<std::string> QV_ZPSearchImageLog_QVCell::firstFrameSource(const QV_ZPMessageObject& message) {
    std::string source = FileInfo::messageMediaSource(message.fileName(), message.content, message.getIsMySend());
    if (!source.empty()) return source;
    // Logged only when the message named something that was turned down; one with neither content
    // nor file name gives nullopt silently.
    if (message.content || message.fileName())
        ZPLOG_INFO("media history: neither a web address nor a file of mine; not read");
    return std::nullopt;
}

void QV_ZPSearchImageLog_QVCell::setMsg(const std::shared_ptr<QV_ZPMessageObject>& message) {
    buildViews();
    msg = message;
    // A null message is stored, but the views keep what they showed; clearing the picture is left
    // to prepareForReuse.
    if (!message) return;
    if (message->typeValue() == QV_ZPMessageObject::kTypeImage) {
        pauseBtn->setHidden(true);
        // An image without a usable source still goes through the loader, with an empty address,
        // so the placeholder is handed over in either case.
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(
            imageView, firstFrameSource(*message).value_or(""), HBImageLayoutNormal,
            QV_SkinManage::imageNamed(kPlaceholderImage));
        return;
    }
    pauseBtn->setHidden(false);
    // The frame is read asynchronously, so the earlier load and picture go first. A video without
    // a source then stays blank under its play mark instead of showing its predecessor's frame.
    UIImageView_ZIDadaCache::cancel(imageView);
    imageView->setImage(nullptr);
    if (const auto source = firstFrameSource(*message)) FileInfo::getFirstImageFromVideoImageView(*source, imageView);
}

// ---- the screen ---------------------------------------------------------------------------------

QV_ZPSearchImageLog_QVVC::QV_ZPSearchImageLog_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPSearchImageLog_QVVC::~QV_ZPSearchImageLog_QVVC() = default;

std::shared_ptr<QV_ZPSearchImageLog_QVVC> QV_ZPSearchImageLog_QVVC::open(const std::shared_ptr<QV_ZPUserObject>& user,
                                                                         bool isImage) {
    const auto navigation = ZPNavigation::appNavigator();
    if (!user || !navigation) {
        ZPLOG_INFO("media history: no conversation or no navigation stack; not opened");
        return nullptr;
    }
    auto screen = std::make_shared<QV_ZPSearchImageLog_QVVC>();
    // Both fields are filled before the push because viewDidLoad reads them once; setting them
    // later would not change the grid.
    screen->isImage = isImage;
    screen->user = user;
    ZPNavigation::push(screen);
    return screen;
}

void QV_ZPSearchImageLog_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized(isImage ? "ZP_Image" : "ZP_Video"));
    createHeadAndFoot();

    array.clear();
    if (user) {
        const int kind = isImage ? ZPMediaLogMsg::kTypeImage : ZPMediaLogMsg::kTypeVideo;
        // The result is tested before it is moved from, so a read that yields nothing leaves the
        // array empty and the grid without items.
        if (auto found = ZPMediaLogMsg::sharedInstance()->fetchAllMessageListWithUserWithTypes(user->userId, {kind}))
            array = std::move(*found);
    }

    const double width = platform::Screen::width();
    // With no spacing between items, four squares fill the row exactly: at a width of 375 the side
    // is (375 - 20) / 4 = 88.75, and 4 x 88.75 plus two insets of 10 is 375 again. Any spacing
    // added below has to be taken off the side as well.
    const double side = itemSide(width);
    platform::CollectionViewFlowLayout layout;
    layout.setItemSize(platform::Size(side, side));
    layout.setSectionInset(platform::EdgeInsets{kInset, kInset, 0, kInset});
    layout.setMinimumLineSpacing(0);
    layout.setMinimumInteritemSpacing(0);
    const double top = qv_heightHeader;
    // A negative footer height counts as 0, so that it cannot stretch the grid past the bottom of
    // the view.
    const double height = view()->bounds().height() - top - std::max(0, qv_heightFooter);
    collectionView = QV_ZPCollectionView::initWithFrameCollectionViewLayout(platform::Rect(0, top, width, height),
                                                                            std::move(layout));
    collectionView->setBackgroundColor(platform::Color::fromRgb(0xE0EEEE));
    collectionView->registerCellClass(kCellId, [] { return std::make_shared<QV_ZPSearchImageLog_QVCell>(kCellId); });
    // shared_from_this() needs a shared_ptr that already owns the screen, as open() provides; a
    // screen built on the stack would fail here.
    auto self = std::static_pointer_cast<QV_ZPSearchImageLog_QVVC>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
    view()->addSubview(collectionView);
    collectionView->reloadData();
}

int QV_ZPSearchImageLog_QVVC::numberOfItems(platform::CollectionView&, int) { return static_cast<int>(array.size()); }

std::shared_ptr<platform::CollectionViewCell> QV_ZPSearchImageLog_QVVC::cellForItem(platform::CollectionView& grid,
                                                                                   const platform::IndexPath& at) {
    auto cell = std::dynamic_pointer_cast<QV_ZPSearchImageLog_QVCell>(grid.dequeueReusableCell(kCellId));
    if (!cell) cell = std::make_shared<QV_ZPSearchImageLog_QVCell>(kCellId);
    // An index outside the array returns the cell unfilled rather than reading past the end.
    if (at.row >= 0 && static_cast<size_t>(at.row) < array.size()) cell->setMsg(array[static_cast<size_t>(at.row)]);
    return cell;
}

void QV_ZPSearchImageLog_QVVC::didSelectItem(platform::CollectionView& grid, const platform::IndexPath& at) {
    grid.deselectItem(at);
    if (at.row < 0 || static_cast<size_t>(at.row) >= array.size()) return;
    openItem(array[static_cast<size_t>(at.row)]);
}

void QV_ZPSearchImageLog_QVVC::openItem(const MsgRef& message) {
    if (!message) return;
    if (message->typeValue() == ZPMediaLogMsg::kTypeVideo) showVideoPlayerWithMsg(message);
    else onDidImageWithMsg(message);
}

std::optional<std::string> QV_ZPSearchImageLog_QVVC::videoFileFor(const QV_ZPMessageObject& message) {
    return QV_ZPSearchImageLog_QVCell::firstFrameSource(message);
}

void QV_ZPSearchImageLog_QVVC::showVideoPlayerWithMsg(const MsgRef& message) {
    if (!message) return;
    // The source is settled before the running player is touched, so a tap on a video that cannot
    // be read does not stop the one playing.
    const auto file = videoFileFor(*message);
    if (!file) return;
    if (player) player->exitVideoPlayer();
    player = std::make_shared<QV_ZPVideoPlayer>();
    player->type = 0;
    player->isShowHide = true;
    player->isStartFullScreenPlay = true;
    // The screen owns the player and the player keeps this callback; a strong pointer in it would
    // form a cycle and neither would be freed.
    std::weak_ptr<QV_ZPSearchImageLog_QVVC> weak = std::static_pointer_cast<QV_ZPSearchImageLog_QVVC>(shared_from_this());
    player->QV_didVideoPlayEnd = [weak](QV_ZPVideoPlayer&) {
        if (auto self = weak.lock()) self->QV_didVideoPlayEnd();
    };
    player->delegate = weak;
    player->setVideoFile(*file);
    player->initWithParent(view());
    player->switchAfterStartDelay();
}

void QV_ZPSearchImageLog_QVVC::onDidImageWithMsg(const MsgRef& message) {
    if (!message || !user) return;
    std::vector<MsgRef> kept;
    // An image that may not be browsed with others becomes a list of one, so swiping from it
    // reaches no other picture.
    if (!zpMediaLogIsBrowsable(*message)) {
        kept.push_back(message);
    } else if (auto all = ZPMediaLogMsg::sharedInstance()->fetchImageMessageListWithUser(user->userId)) {
        // The fetched list is walked from its end, so A, B, C is browsed as C, B, A.
        for (auto it = all->rbegin(); it != all->rend(); ++it)
            if (*it && zpMediaLogIsBrowsable(**it)) kept.push_back(*it);
    }
    int64_t index = -1;
    for (size_t i = 0; i < kept.size(); ++i) {
        // The browsing list comes from a second read, so the tapped message may be there as a
        // different object and is then found by its id. The id must be present, or two messages
        // without one would count as the same.
        if (kept[i] == message || (kept[i]->messageId && kept[i]->messageId == message->messageId)) {
            index = static_cast<int64_t>(i);
            break;
        }
    }
    // Also reached when the second read yields nothing, since the list is then empty.
    if (index < 0) {
        ZPLOG_INFO("media history: the tapped image is not among the browsable ones");
        return;
    }
    std::vector<std::string> addresses;
    // One address goes in for each kept message, empty where there is no source; skipping those
    // would shift the later ones away from their messages and from index.
    for (const auto& m : kept) addresses.push_back(QV_ZPSearchImageLog_QVCell::firstFrameSource(*m).value_or(""));
    auto self = std::static_pointer_cast<QV_ZPSearchImageLog_QVVC>(shared_from_this());
    browser = QV_ImageBrowser_QVViewController::show(self, std::static_pointer_cast<ImageBrowserVCDelegate>(self),
                                                     QV_ImageBrowser_QVViewController::kTypeModal, kept, index,
                                                     [addresses] { return addresses; });
}

void QV_ZPSearchImageLog_QVVC::actionQuit() {
    // The player is stopped and released before the base class leaves the screen, so playback does
    // not run on behind the next one.
    if (player) player->exitVideoPlayer();
    player.reset();
    TGBaseViewController::actionQuit();
}
