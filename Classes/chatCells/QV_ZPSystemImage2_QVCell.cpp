/*
 * Draws a chat bubble from a JSON list of articles: the first becomes a large picture with a title
 * strip, the rest become tappable rows below it. creatUI builds the fixed views, and setCellData
 * then parses the message into articles_, fills the picture, has creatSubViews rebuild the rows
 * and sizes the bubble from the height they reached. Both tap handlers look the article up in
 * articles_, so a row's tag must be an index into that same list. getChatCellHeight parses the
 * content on its own, without a cell, so its sum has to change together with the layout numbers
 * used here.
 */
#include "QV_ZPSystemImage2_QVCell.h"

#include "Button.h"
#include "Font.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "ZPChatCardContent.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"

#include <algorithm>

using platform::Color;
using platform::Rect;

namespace {

const Color kSystemImage2CellLine = ZPHouseStyle::kCardLine;

// The articles of the content: its array, or none.
nlohmann::json systemImage2CellArticles(const std::optional<std::string>& content) {
    nlohmann::json value = zpchatcard::parse(content);
    // Content that parses to an object or null counts as no articles, so callers can use size()
    // and front() without checking the type again. The elements themselves are not checked.
    return value.is_array() ? value : nlohmann::json::array();
}

} // namespace

QV_ZPSystemImage2_QVCell::QV_ZPSystemImage2_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPSystemImage2_QVCell::~QV_ZPSystemImage2_QVCell() = default;

void QV_ZPSystemImage2_QVCell::creatUI() {
    const double W = platform::Screen::width();
    // Weak, because the cell owns imageV, which owns the recognizer and its closure; a shared
    // pointer there would be a cycle that keeps the cell alive. shared_from_this also means the
    // cell must already be held by a shared_ptr, so this cannot run from the constructor.
    std::weak_ptr<QV_ZPSystemImage2_QVCell> weak =
        std::static_pointer_cast<QV_ZPSystemImage2_QVCell>(shared_from_this());

    imageBackground = zpchatcard::makeWhiteCard();
    // The card takes the taps that miss the picture and the rows.
    imageBackground->setUserInteractionEnabled(true);
    bubbleBg->addSubview(imageBackground);

    imageV = std::make_shared<platform::ImageView>(Rect(18, 15, W - 96, kPictureHeight));
    imageV->setClipsToBounds(true);
    imageV->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer& r) {
        if (auto cell = weak.lock()) cell->tapAction(r);
    });
    imageV->addGestureRecognizer(tap);
    imageBackground->addSubview(imageV);

    // Sits on the picture's bottom edge (120 + 30 = 150) until setCellData fits it to the text.
    title = std::make_shared<platform::Label>(Rect(0, 120, imageV->frame().width(), 30));
    title->setFont(platform::Font::systemFont(15));
    title->setTextColor(Color::whiteColor());
    title->setBackgroundColor(Color::blackColor().withAlpha(0.8));
    title->setNumberOfLines(0);
    imageV->addSubview(title);

    // 15 above the picture, 150 of picture and 15 below it put the line at 180. It ends 12 short
    // of the card's right edge: 18 + (W - 96) = (W - 66) - 12.
    lineView = std::make_shared<platform::View>(Rect(18, 180, W - 96, 0.5));
    lineView->setBackgroundColor(kSystemImage2CellLine);
    imageBackground->addSubview(lineView);

    subViews = std::make_shared<platform::View>(Rect(0, 180.5, W - 66, 0));
    imageBackground->addSubview(subViews);
}

void QV_ZPSystemImage2_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const double W = platform::Screen::width();
    articles_ = systemImage2CellArticles(msg->content);
    // front() on an empty array is undefined, so an empty list gets a JSON null as its lead.
    const nlohmann::json lead = articles_.empty() ? nlohmann::json() : articles_.front();
    zpchatcard::loadPicture(imageV, zpchatcard::text(lead, "img"), "Default_Gray");
    const std::string leadTitle = zpchatcard::text(lead, "title");
    title->setText(leadTitle);
    title->setHidden(leadTitle.empty());
    const Rect t = title->frame();
    // The strip grows upwards from the picture's bottom: text measuring 36 gives a strip 46 high
    // at y = 150 - 36 - 10 = 104. The font measured here must stay the one creatUI gives the
    // label, or the text no longer fits its strip.
    const double m = leadTitle.empty()
                         ? 0
                         : platform::TextLayout::measure(leadTitle, platform::Font::systemFont(15), t.width()).height;
    title->setFrame(Rect(t.x(), imageV->frame().height() - m - 10, t.width(), m + 10));
    // Must come before the bubble's frame, which reads the height the rows have grown to. Three
    // articles make two rows, 140 high, and so a bubble of 320.
    creatSubViews(articles_);

    bubbleBg->setFrame(
        Rect(zpchatcard::bubbleOrigin(*this, 22, -2), platform::Size{W - 66, subViews->frame().height() + 180}));
    imageBackground->setFrame(bubbleBg->bounds());
    setMaskLayer(*imageBackground);
}

void QV_ZPSystemImage2_QVCell::creatSubViews(const nlohmann::json& articles) {
    while (!subViews->subviews().empty()) subViews->subviews().back()->removeFromSuperview();
    Rect box = subViews->frame();
    // Back to zero, since each row takes the current height as its y; otherwise a reused cell
    // would start its rows below the space of the old ones.
    box.size.height = 0;
    subViews->setFrame(box);
    if (!articles.is_array()) return;
    std::weak_ptr<QV_ZPSystemImage2_QVCell> weak =
        std::static_pointer_cast<QV_ZPSystemImage2_QVCell>(shared_from_this());
    const double width = box.width();
    // Starts at 1 because article 0 is the large picture. Article 1 lands at y 0, article 2 at y
    // 70.
    for (size_t i = 1; i < articles.size(); ++i) {
        const nlohmann::json& article = articles[i];
        auto row = std::make_shared<platform::Button>();
        row->setFrame(Rect(0, subViews->frame().height(), width, kRowHeight));
        // The tag is the index in the article list, not the row's position: the top row carries 1.
        row->setTag(static_cast<int>(i));
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& c) {
            if (auto cell = weak.lock()) cell->subViewsBtnAction(static_cast<platform::Button&>(c));
        });

        auto thumbnail = std::make_shared<platform::ImageView>(Rect(width - 65, 10, 50, 50));
        thumbnail->setClipsToBounds(true);
        zpchatcard::loadPicture(thumbnail, zpchatcard::text(article, "img"), "Default_Gray");
        row->addSubview(thumbnail);

        // Ends at 18 + width - 83 = width - 65, exactly where the thumbnail begins.
        auto label = std::make_shared<platform::Label>(Rect(18, 0, width - 83, kRowHeight));
        label->setText(zpchatcard::text(article, "title"));
        label->setFont(platform::Font::systemFont(14));
        label->setNumberOfLines(0);
        row->addSubview(label);

        auto line = std::make_shared<platform::View>(Rect(18, 69.5, width - 30, 0.5));
        line->setBackgroundColor(kSystemImage2CellLine);
        row->addSubview(line);

        subViews->addSubview(row);
        Rect grown = subViews->frame();
        grown.size.height += kRowHeight;
        subViews->setFrame(grown);
    }
}

void QV_ZPSystemImage2_QVCell::subViewsBtnAction(platform::Button& button) {
    const int i = button.tag();
    // The rows are built from creatSubViews' argument but looked up in articles_; the check covers
    // a tag beyond the end of the latter.
    if (i < 0 || static_cast<size_t>(i) >= articles_.size()) return;
    platform::post(zpchatcells::kSystemImage2DidTouchNotification, articles_[static_cast<size_t>(i)]);
}

void QV_ZPSystemImage2_QVCell::tapAction(platform::GestureRecognizer&) {
    if (articles_.empty()) return;
    platform::post(zpchatcells::kSystemImage2DidTouchNotification, articles_.front());
}

// n counts the lead article too. The bubble is (n - 1) * 70 + 180 high and the row n * 70 + 130,
// which leaves 20 around the bubble, or 60 when the time line is shown. Three articles: bubble
// 320, row 340 or 380.
double QV_ZPSystemImage2_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // An empty list still shows the lead picture: counted as one, so
        // that the row holds the bubble.
        const double n = static_cast<double>(std::max<size_t>(1, systemImage2CellArticles(m.content).size()));
        return n * kRowHeight + (m.isShowTime ? 170 : 130);
    });
}
