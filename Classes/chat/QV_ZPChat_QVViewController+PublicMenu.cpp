// The public account's menu: the bar that takes the input bar's place in
// the footer, its buttons with their drop-down lists of sub-items, and what
// an entry does (a page shown over the screen, or a call of the account's
// own server path). The input bar's key to this bar is built with the
// footer (ZPChatComposer::createFooterSubViews, which calls
// createPublicMenu).
//
// A sub-item's path is called with the login token in its query only when
// it goes to our own API server: a bare path, or a full address whose
// scheme, host and port are those of the configured API address. An
// address on any other host is called as it stands, without the token; a
// path that would leave the API server, or text that is no address, is not
// called.

#include "QV_ZPChat_QVViewController.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZP_DownListView.h"
#include "QV_webpage_QVVC.h"
#include "Screen.h"
#include "TextLayout.h"
#include "TextView.h"
#include "Url.h"
#include "View.h"
#include "ZPChatComposer.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kPublicMenuFooterHeight = 49;
constexpr double kPublicMenuFirstButtonX = 52;
constexpr double kPublicMenuSwitchDuration = 0.3;
constexpr double kPublicMenuTitleFont = 15;
constexpr double kPublicMenuIconSide = 15;
const platform::Color kPublicMenuLineColor = platform::Color::white(220 / 255.0);
const platform::Color kPublicMenuListColor = platform::Color::white(243 / 255.0);

// A text field of an entry; "" when absent or not a text.
std::string publicMenuText(const nlohmann::json& entry, const char* key) {
    if (!entry.is_object()) return {};
    const auto it = entry.find(key);
    if (it == entry.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// The entry's sub-items; empty when it has none (or no list).
const nlohmann::json& publicMenuSubItems(const nlohmann::json& entry) {
    static const nlohmann::json none = nlohmann::json::array();
    if (!entry.is_object()) return none;
    const auto it = entry.find("menuList");
    return it != entry.end() && it->is_array() ? *it : none;
}

// A page's address as text with every space and tab taken out.
std::string publicMenuPageUrl(std::string url) {
    std::erase_if(url, [](char c) { return c == ' ' || c == '\t'; });
    return url;
}

struct PublicMenuOrigin {
    std::string scheme;
    std::string host;
    std::optional<int> port;
    bool operator==(const PublicMenuOrigin&) const = default;
};

std::optional<PublicMenuOrigin> publicMenuOriginOf(const std::string& text) {
    const auto url = platform::Url::parse(text);
    if (!url || url->host().empty()) return std::nullopt;
    std::string host = url->host();
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return PublicMenuOrigin{url->scheme(), host, url->effectivePort()};
}

// What a sub-item's menuId becomes: the address to call, or nothing when
// it is no address at all, or a path that would not stay on the API server
// (`base` is what the API client puts before a path).
std::optional<std::string> publicMenuCallAddress(const std::string& menuId, const std::string& apiUrl,
                                                 const std::string& base, const std::optional<std::string>& token) {
    // The API client treats any text holding a scheme as a full address.
    const bool fullAddress =
        menuId.find("http://") != std::string::npos || menuId.find("https://") != std::string::npos;
    const auto api = publicMenuOriginOf(apiUrl);
    const auto target = publicMenuOriginOf(fullAddress ? menuId : base + menuId);
    if (!target) return std::nullopt;
    const bool ours = api && *api == *target;
    if (!ours) {
        if (fullAddress) return menuId;
        return std::nullopt;
    }
    const char* joint = menuId.find('?') == std::string::npos ? "?" : "&";
    return menuId + joint + "access_token=" + token.value_or(std::string());
}

// Moves the two bars of the footer to their new tops.
void publicMenuSlide(const std::shared_ptr<platform::View>& bar, const std::shared_ptr<platform::View>& inputBar,
                     double barY, double inputY) {
    platform::View::animate(kPublicMenuSwitchDuration, [bar, inputBar, barY, inputY] {
        const auto b = bar->frame();
        bar->setFrame(platform::Rect(b.x(), barY, b.width(), b.height()));
        const auto i = inputBar->frame();
        inputBar->setFrame(platform::Rect(i.x(), inputY, i.width(), i.height()));
    });
}

} // namespace

void QV_ZPChat_QVViewController::publicMenuListDidLoad(const nlohmann::json& array) {
    menuList = array.is_array() ? array : nlohmann::json::array();
    if (!array.is_array()) ZPLOG_INFO("chat screen: the public menu reply is not a list; no menu");
    if (!menuList.empty()) createFooterSubViews();
}

void QV_ZPChat_QVViewController::createPublicMenu(const nlohmann::json& menu) {
    if (!publicMenuBar || !menu.is_array() || menu.empty()) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto switchKey = std::make_shared<platform::Button>(platform::Rect(10, 8, 32, 32));
    switchKey->setImage(QV_SkinManage::imageNamed("jiangp"), platform::ControlState::Normal);
    switchKey->setImage(QV_SkinManage::imageNamed("jiangp"), platform::ControlState::Selected);
    switchKey->setSelected(false);
    switchKey->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).publicMenuSwitch();
    });
    publicMenuBar->addSubview(switchKey);

    const double barHeight = publicMenuBar->frame().height();
    const double width = (platform::Screen::width() - kPublicMenuFirstButtonX) / static_cast<double>(menu.size());
    const platform::Font font = platform::Font::systemFont(kPublicMenuTitleFont);
    double x = kPublicMenuFirstButtonX;
    for (size_t i = 0; i < menu.size(); ++i) {
        auto button = std::make_shared<platform::Button>(platform::Rect(x, 0, width, barHeight));
        button->setTag(static_cast<int>(i));
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto self = weak.lock();
            auto* tapped = dynamic_cast<platform::Button*>(&control);
            if (self && tapped) static_cast<QV_ZPChat_QVViewController&>(*self).publicMenuBtnAction(*tapped);
        });
        const std::string name = publicMenuText(menu[i], "name");
        button->setTitle(name, platform::ControlState::Normal);
        button->titleLabel()->setFont(font);
        button->setTitleColor(platform::Color::darkGrayColor(), platform::ControlState::Normal);
        publicMenuBar->addSubview(button);

        auto line = std::make_shared<platform::View>(platform::Rect(x, 0, 0.5, barHeight));
        line->setBackgroundColor(kPublicMenuLineColor);
        publicMenuBar->addSubview(line);

        // Just left of the centred title.
        const double titleWidth = platform::TextLayout::measure(name, font, 0).width;
        auto icon = std::make_shared<platform::ImageView>(
            platform::Rect((width - titleWidth) / 2 - 20, (barHeight - 16) / 2, kPublicMenuIconSide, kPublicMenuIconSide));
        icon->setImage(QV_SkinManage::imageNamed("public_menu"));
        button->addSubview(icon);
        x = button->frame().maxX();
    }
}

void QV_ZPChat_QVViewController::inputBarSwitch() {
    auto& input = composer();
    if (!qv_tableFooter || !publicMenuBar || !input.inputBar) return;
    // The footer keeps its bottom edge; the table meets its new top.
    auto footer = qv_tableFooter->frame();
    qv_heightFooter = static_cast<int32_t>(kPublicMenuFooterHeight);
    qv_tableFooter->setFrame(platform::Rect(footer.x(), footer.maxY() - kPublicMenuFooterHeight, footer.width(),
                                            kPublicMenuFooterHeight));
    if (tableView) {
        const auto table = tableView->frame();
        tableView->setFrame(platform::Rect(table.x(), table.y(), table.width(),
                                           std::max(0.0, qv_tableFooter->frame().y() - table.y())));
    }
    hideKeyboard(true);
    publicMenuBar->setHidden(false);
    input.inputBar->setHidden(true);
    publicMenuSlide(publicMenuBar, input.inputBar, 0, qv_tableFooter->frame().height());
}

void QV_ZPChat_QVViewController::publicMenuSwitch() {
    auto& input = composer();
    if (!qv_tableFooter || !publicMenuBar || !input.inputBar) return;
    if (input.messageText) input.setTableFooterFrame(*input.messageText);
    publicMenuBar->setHidden(true);
    input.inputBar->setHidden(false);
    publicMenuSlide(publicMenuBar, input.inputBar, qv_tableFooter->frame().height(), 0);
}

void QV_ZPChat_QVViewController::publicMenuBtnAction(platform::Button& button) {
    const platform::Rect anchor = button.frameInWindow();
    selMenuIndex = button.tag();
    if (selMenuIndex < 0 || static_cast<size_t>(selMenuIndex) >= menuList.size()) return;
    const nlohmann::json& entry = menuList[static_cast<size_t>(selMenuIndex)];
    const nlohmann::json& items = publicMenuSubItems(entry);
    if (items.empty()) {
        openPublicMenuPage(publicMenuText(entry, "name"), publicMenuText(entry, "url"));
        return;
    }
    std::vector<std::string> names;
    double widest = 0;
    const platform::Font font = platform::Font::systemFont(kPublicMenuTitleFont);
    for (const auto& item : items) {
        names.push_back(publicMenuText(item, "name"));
        widest = std::max(widest, platform::TextLayout::measure(names.back(), font, 0).width);
    }
    auto list = std::make_shared<QV_ZP_DownListView>(view()->bounds());
    list->qv_listContents = std::move(names);
    list->qv_color = kPublicMenuListColor;
    list->textColor = platform::Color::darkGrayColor();
    list->maxWidth = widest;
    list->showType = QV_ZP_DownListView::kShowAbove;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    list->QV_downlistPopOption(
        [weak](int64_t index, const std::string&) {
            if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).showPublicMenuContent(index);
        },
        anchor, true);
    list->show();
}

void QV_ZPChat_QVViewController::showPublicMenuContent(int64_t index) {
    if (selMenuIndex < 0 || static_cast<size_t>(selMenuIndex) >= menuList.size()) return;
    const nlohmann::json& items = publicMenuSubItems(menuList[static_cast<size_t>(selMenuIndex)]);
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
    const nlohmann::json& item = items[static_cast<size_t>(index)];
    const std::string menuId = publicMenuText(item, "menuId");
    if (menuId.empty()) {
        openPublicMenuPage(publicMenuText(item, "name"), publicMenuText(item, "url"));
        return;
    }
    auto& server = ZPServer::sharedServer();
    const auto address = publicMenuCallAddress(menuId, server.config ? server.config->apiUrl : std::string(),
                                               server.baseUrlForPath(menuId), server.access_token);
    if (!address) {
        ZPLOG_INFO("chat screen: a public menu item names no usable address; not called");
        return;
    }
    // The item's answer is not shown.
    server.requestWithUrl(*address, chatReply([] {}));
}

void QV_ZPChat_QVViewController::openPublicMenuPage(const std::string& name, const std::string& url) {
    auto* navigation = dynamic_cast<ZPNavigation*>(navigationController());
    if (!navigation) {
        ZPLOG_INFO("chat screen: not on the navigation stack; the menu page is not shown");
        return;
    }
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->qv_isGotoBack = true;
    page->isSend = true;
    page->setTitle(name);
    page->url = publicMenuPageUrl(url);
    page->init();
    // Shown over the screen, not pushed: the screen keeps the page while
    // its view lies in the stack's container.
    publicMenuPage = page;
    navigation->navigationView()->addSubview(page->view());
}
