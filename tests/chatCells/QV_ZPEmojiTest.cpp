// The message-text label: runs at brackets and "@", emoji codes of both
// languages as pictures from the app's panel, links and mobile numbers with
// their ranges in UTF-16 units of the whole text, taps at laid-out
// characters (the web page, the copy/call sheet), the highlight, the emoji
// test and the plain text of an attributed text.

#include <algorithm>
#include "AppDelegate.h"
#include "Application.h"
#include "DeviceInfo.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "QV_EmojiTextAttachment.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPEmoji.h"
#include "QV_webpage_QVVC.h"
#include "ZPChatTapRoutes.h"
#include "TextLayout.h"
#include "Utf16.h"
#include "emojiViewController.h"
#include "widgets/ui/WidgetScreensTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::TextCheckingType;
using platform::TextRange;

namespace {

class QV_ZPEmojiTest : public WidgetScreensTest {
protected:
    void SetUp() override {
        ::unsetenv("ZPCHAT_RESOURCES");
        WidgetScreensTest::SetUp();
        AppDelegate::resetForTesting();
        QV_ZPEmoji::resetCodeListsForTesting();
        platform::Pasteboard::general().resetForTesting();
        platform::Application::shared().resetForTesting();
        AppDelegate::shared().navigation = navigation;
        makePanel();
    }
    void TearDown() override {
        QV_ZPEmoji::resetCodeListsForTesting();
        AppDelegate::resetForTesting();
        platform::Pasteboard::general().resetForTesting();
        platform::Application::shared().resetForTesting();
        platform::DeviceInfo::setPreferredLanguagesForTesting({});
        WidgetScreensTest::TearDown();
    }

    // The app's panel, which holds the code lists the labels read.
    emojiViewController& makePanel() {
        AppDelegate::shared().faceView = emojiViewController::initWithFrame(emojiViewController::standardFrame());
        return *AppDelegate::shared().faceView;
    }
    const emojiViewController& panel() const { return *AppDelegate::shared().faceView; }

    // A label as the text cell makes it, given the text.
    std::shared_ptr<QV_ZPEmoji> label(const std::string& text, Rect frame = Rect(20, 200, 200, 20)) {
        auto made = QV_ZPEmoji::initWithFrame(frame);
        made->setFont(platform::Font::systemFont(16));
        made->setText(text);
        return made;
    }

    // The emoji attachment at a UTF-16 position of the label's text.
    static std::shared_ptr<const QV_EmojiTextAttachment> emojiAt(const QV_ZPEmoji& shown, size_t at) {
        return std::dynamic_pointer_cast<const QV_EmojiTextAttachment>(
            shown.attributedText().attributesAt(at).attachment);
    }
    static size_t attachmentCount(const QV_ZPEmoji& shown) {
        size_t count = 0;
        for (const auto& run : shown.attributedText().runs())
            if (run.attributes.attachment) count += run.range.length;
        return count;
    }

    // The window point at the middle of the first character of a range, as
    // the label lays it out.
    static Point pointOf(const QV_ZPEmoji& shown, TextRange range) {
        const Rect text = shown.textRectForBounds(shown.bounds());
        platform::TextLayout::Options options;
        options.maxWidth = text.width();
        options.font = shown.font();
        const platform::TextLayout layout(shown.attributedText(), options);
        const auto rects = layout.rectsForRange(TextRange{range.location, 1});
        EXPECT_FALSE(rects.empty());
        if (rects.empty()) return {};
        const Rect frame = shown.frameInWindow();
        return Point{frame.x() + text.x() + rects.front().midX(), frame.y() + text.y() + rects.front().midY()};
    }

    static platform::Touch touchAt(Point inWindow) {
        platform::Touch touch;
        touch.locationInWindow = inWindow;
        touch.previousLocationInWindow = inWindow;
        return touch;
    }
};

TEST_F(QV_ZPEmojiTest, ChineseAndEnglishCodesShowTheSamePictureWhateverTheLanguage) {
    for (const char* language : {"zh-Hans-CN", "en-US"}) {
        SCOPED_TRACE(language);
        platform::DeviceInfo::setPreferredLanguagesForTesting({language});
        QV_ZPConstant::resetForTesting();
        QV_ZPEmoji::resetCodeListsForTesting();
        makePanel();
        ASSERT_GT(panel().imageArray.size(), 10u);
        const size_t row = 10;
        const std::string& chinese = panel().shortNameArrayC[row];
        const std::string& english = panel().shortNameArrayE[row];
        ASSERT_NE(chinese, english);
        const auto expected = QV_SkinManage::imageNamed(panel().imageArray[row]);
        ASSERT_TRUE(expected) << panel().imageArray[row];

        for (const std::string& code : {chinese, english}) {
            SCOPED_TRACE(code);
            auto shown = label("你好" + code);
            EXPECT_EQ(shown->data, (std::vector<std::string>{"你好", code, ""}));
            ASSERT_EQ(shown->attributedText().length(), 3u);
            auto emoji = emojiAt(*shown, 2);
            ASSERT_TRUE(emoji);
            EXPECT_EQ(emoji->emojiTag, code);
            EXPECT_EQ(emoji->bounds, Rect(0, 0, 23, 23));
            ASSERT_TRUE(emoji->image);
            EXPECT_EQ(emoji->image->size(), expected->size());
            EXPECT_TRUE(PixelProbe::samePicture(emoji->image, expected));
        }
    }
}

TEST_F(QV_ZPEmojiTest, UnknownCodesAndTextWithoutAPanelStayVisible) {
    auto unknown = label("a[没有这个]b");
    EXPECT_EQ(unknown->attributedText().string(), "a[没有这个]b");
    EXPECT_EQ(attachmentCount(*unknown), 0u);

    // Lists are read when a label is made while they are unset: without a
    // panel every code is text, and the first label after the panel exists
    // reads them.
    const std::string code = panel().shortNameArrayE.front();
    QV_ZPEmoji::resetCodeListsForTesting();
    AppDelegate::shared().faceView.reset();
    auto early = label(code);
    EXPECT_EQ(early->attributedText().string(), code);
    EXPECT_FALSE(QV_ZPEmoji::codeLists().fetched);
    makePanel();
    auto later = label(code);
    EXPECT_TRUE(QV_ZPEmoji::codeLists().fetched);
    EXPECT_EQ(attachmentCount(*later), 1u);
    // Kept for the process: a new panel does not change them.
    AppDelegate::shared().faceView->shortNameArrayC.clear();
    EXPECT_EQ(attachmentCount(*label(code)), 1u);

    // A smaller size set before the text.
    auto small = QV_ZPEmoji::initWithFrame(Rect(0, 0, 200, 20));
    small->setFaceWidth(16);
    small->setFaceHeight(18);
    small->setText(code);
    ASSERT_TRUE(emojiAt(*small, 0));
    EXPECT_EQ(emojiAt(*small, 0)->bounds, Rect(0, 0, 16, 18));
}

TEST_F(QV_ZPEmojiTest, TextSplitsAtBracketPairsAndAtSigns) {
    struct Case {
        const char* text;
        std::vector<std::string> runs;
    };
    const std::vector<Case> cases = {
        {"你好[微笑]", {"你好", "[微笑]", ""}},
        {"[a]", {"[a]", ""}},
        {"a[b]c[d]e", {"a", "[b]", "c", "[d]", "e"}},
        // A "]" before the first "[": one run.
        {"a]b[c", {"a]b[c"}},
        {"a]b[c]", {"a]b[c]"}},
        // "@" without "[": one run.
        {"me@example.com", {"me@example.com"}},
        // "[" without "]" and an "@": before, "@", the rest split again.
        {"a[b@c", {"a[b", "@", "c"}},
        {"[x@y", {"[x", "@", "y"}},
        {"a[b@c[d@e", {"a[b", "@", "c[d", "@", "e"}},
        {"a[b@", {"a[b", "@", ""}},
        // "[" without "]" and no "@": one run.
        {"a[b", {"a[b"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto shown = label(c.text);
        EXPECT_EQ(shown->data, c.runs);
    }
    // Emoji content (no touch highlight then) is decided by the last part
    // split: a Unicode emoji there.
    EXPECT_TRUE(label("a[b]c😀")->contentEmoji);
    EXPECT_TRUE(label("😀")->contentEmoji);
    EXPECT_FALSE(label("a[b]c")->contentEmoji);
    EXPECT_FALSE(label("see www.baidu.com")->contentEmoji);
}

TEST_F(QV_ZPEmojiTest, AMessageWithThousandsOfBracketsIsShownAndRoundTrips) {
    // A peer's text: thousands of pairs in a row.
    const int kPairs = 5000;
    std::string text;
    const std::string code = panel().shortNameArrayE.front();
    for (int i = 0; i < kPairs; ++i) text += "[x]" + code;
    // The split walks all of them.
    std::vector<std::string> runs;
    QV_ZPEmoji::splitRuns(text, runs);
    ASSERT_EQ(runs.size(), size_t(2 * kPairs + 1));
    EXPECT_EQ(runs.front(), "[x]");
    EXPECT_EQ(runs[1], code);
    EXPECT_EQ(runs.back(), "");
    // The label shows the pairs of its first kMaxShownCodePoints code
    // points, then "…"; its codes give back that beginning.
    auto shown = label(text);
    EXPECT_TRUE(shown->isCut());
    const size_t pairLength = 3 + platform::utf16Length(code);
    const size_t wholePairs = QV_ZPEmoji::kMaxShownCodePoints / pairLength;
    EXPECT_GE(attachmentCount(*shown), wholePairs);
    EXPECT_LE(attachmentCount(*shown), wholePairs + 1);
    const std::string plain = getPlainString(shown->attributedText());
    const std::string ellipsis = "\u2026";
    ASSERT_GT(plain.size(), ellipsis.size());
    EXPECT_EQ(plain.substr(plain.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(text.compare(0, plain.size() - ellipsis.size(), plain, 0, plain.size() - ellipsis.size()), 0);
    EXPECT_EQ(platform::utf16Length(plain), QV_ZPEmoji::kMaxShownCodePoints + 1);
}

TEST_F(QV_ZPEmojiTest, LinksAndNumbersAreFoundInTheirOwnKindAndPlace) {
    struct Found {
        TextCheckingType type;
        TextRange range;
        std::string value; // the url or the number
    };
    struct Case {
        std::string text;
        std::vector<Found> found;
    };
    const std::string code = panel().shortNameArrayE.front();
    const std::vector<Case> cases = {
        {"me@example.com", {{TextCheckingType::Link, {3, 11}, "http://example.com"}}},
        {"打开 https://a.b.cn:8080/x?y=1 吧", {{TextCheckingType::Link, {3, 25}, "https://a.b.cn:8080/x?y=1"}}},
        {"a.com 和 HTTP://B.ORG", {{TextCheckingType::Link, {0, 5}, "http://a.com"},
                                   {TextCheckingType::Link, {8, 12}, "HTTP://B.ORG"}}},
        {"电话13812345678", {{TextCheckingType::PhoneNumber, {2, 11}, "13812345678"}}},
        {"13812345678 明天打", {}},
        // A line break may end the text after the number.
        {"call 13812345678\n", {{TextCheckingType::PhoneNumber, {5, 11}, "13812345678"}}},
        {"12345678901", {}},
        {"看 www.baidu.com 或 15912345678",
         {{TextCheckingType::Link, {2, 13}, "http://www.baidu.com"},
          {TextCheckingType::PhoneNumber, {18, 11}, "15912345678"}}},
        // Digits in a domain are a link, never a number.
        {"13812345678.com", {{TextCheckingType::Link, {0, 15}, "http://13812345678.com"}}},
        // After a picture (one unit) and after a surrogate pair (two).
        {code + "www.baidu.com 13812345678",
         {{TextCheckingType::Link, {1, 13}, "http://www.baidu.com"},
          {TextCheckingType::PhoneNumber, {15, 11}, "13812345678"}}},
        {"😀a.cn", {{TextCheckingType::Link, {2, 4}, "http://a.cn"}}},
        {"x" + code + "y" + code + "q.com", {{TextCheckingType::Link, {4, 5}, "http://q.com"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto shown = label(c.text);
        ASSERT_EQ(shown->matches.size(), c.found.size());
        for (size_t i = 0; i < c.found.size(); ++i) {
            const auto& match = shown->matches[i];
            const Found& want = c.found[i];
            EXPECT_EQ(match.resultType, want.type) << i;
            EXPECT_EQ(match.range, want.range) << i;
            EXPECT_EQ(want.type == TextCheckingType::Link ? match.url : match.phoneNumber, want.value) << i;
            // Coloured on exactly those characters.
            const auto attributes = shown->attributedText().attributesAt(want.range.location);
            EXPECT_EQ(attributes.foregroundColor, QV_ZPEmoji::linkColor()) << i;
            if (want.range.location > 0) {
                const auto before = shown->attributedText().attributesAt(want.range.location - 1);
                EXPECT_NE(before.foregroundColor, QV_ZPEmoji::linkColor()) << i;
            }
        }
    }
}

TEST_F(QV_ZPEmojiTest, AWebLinkTakesItsWholeHost) {
    struct Case {
        std::string text;
        std::optional<TextRange> range;
        std::string url;
    };
    const std::vector<Case> cases = {
        // Top-level names longer than the common ones, never cut short.
        {"h.community", TextRange{0, 11}, "http://h.community"},
        {"看 shop.photography.", TextRange{2, 16}, "http://shop.photography"},
        // A bare host whose last label is no top-level name is no link.
        {"a.comx", std::nullopt, ""},
        {"h.example", std::nullopt, ""},
        // With a scheme any host is taken, whole, with its port and path.
        {"HTTP://H.EXAMPLE:80", TextRange{0, 19}, "HTTP://H.EXAMPLE:80"},
        {"http://h.example/a/b.", TextRange{0, 20}, "http://h.example/a/b"},
        {"h.com:8080/x!", TextRange{0, 12}, "http://h.com:8080/x"},
        // Hosts in other scripts.
        {"bücher.de/x", TextRange{0, 11}, "http://bücher.de/x"},
        {"пример.рф", TextRange{0, 9}, "http://пример.рф"},
        {"例子.中国", TextRange{0, 5}, "http://例子.中国"},
        // Chinese around an address is the sentence, not the host.
        {"打开www.baidu.com看看", TextRange{2, 13}, "http://www.baidu.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto shown = label(c.text);
        if (!c.range) {
            EXPECT_TRUE(shown->matches.empty());
            continue;
        }
        ASSERT_EQ(shown->matches.size(), 1u);
        EXPECT_EQ(shown->matches[0].resultType, TextCheckingType::Link);
        EXPECT_EQ(shown->matches[0].range, *c.range);
        EXPECT_EQ(shown->matches[0].url, c.url);
    }

    // A tap on the end of a long top-level name opens exactly the address shown.
    auto shown = add(label("看 h.community 好", Rect(20, 300, 300, 20)));
    driver->layout();
    driver->tapAt(pointOf(*shown, {11, 1}));
    advance(platform::ViewController::kTransitionDuration);
    auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "http://h.community");
}

TEST_F(QV_ZPEmojiTest, TheLabelFitsItsTextWithinTheMaximumWidth) {
    // 375 - 146 on this screen.
    EXPECT_EQ(QV_ZPEmoji::initWithFrame({})->maxWidth(), 229);
    auto shortText = label("你好", Rect(12, 10, 200, 20));
    EXPECT_EQ(shortText->frame().origin, Point(12, 10));
    EXPECT_LT(shortText->frame().width(), 60);
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "很长的一段话" + panel().shortNameArrayC[size_t(i)];
    auto wrapped = label(longText, Rect(12, 10, 200, 20));
    EXPECT_LE(wrapped->frame().width(), 229);
    EXPECT_GT(wrapped->frame().width(), 200);
    EXPECT_GT(wrapped->frame().height(), 3 * 23);
}

TEST_F(QV_ZPEmojiTest, TappingALinkOpensTheWebPageAndATapBesideItDoesNothing) {
    const std::string code = panel().shortNameArrayE.front();
    auto shown = add(label("看" + code + "www.baidu.com 好", Rect(20, 300, 300, 20)));
    driver->layout();
    const size_t before = navigation->subViews().size();

    // On "看": no match.
    driver->tapAt(pointOf(*shown, {0, 1}));
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->subViews().size(), before);
    EXPECT_TRUE(shown->textCopy.empty());

    driver->tapAt(pointOf(*shown, {6, 1}));
    advance(platform::ViewController::kTransitionDuration);
    auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "http://www.baidu.com");
    EXPECT_TRUE(page->isSend);
    EXPECT_TRUE(page->qv_isGotoBack);
    EXPECT_EQ(shown->textCopy, "http://www.baidu.com");
    EXPECT_TRUE(shown->lastTouches.empty());
}

TEST_F(QV_ZPEmojiTest, ALinkOfAnotherSchemeInTheTextOpensNoPageAndShowsTheToast) {
    auto shown = add(label("看 ftp://files.example.com/a 好", Rect(20, 300, 320, 20)));
    driver->layout();
    const size_t before = navigation->subViews().size();
    driver->tapAt(pointOf(*shown, {6, 1}));
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(shown->textCopy, "ftp://files.example.com/a");
    EXPECT_EQ(navigation->subViews().size(), before);
    EXPECT_FALSE(std::dynamic_pointer_cast<QV_webpage_QVVC>(top()));
    // Once (a toast of the web page an earlier case opened may still come
    // in on a busy machine).
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), localized(ZPChatTapRoutes::kNotWebAddressKey)), 1);
}

TEST_F(QV_ZPEmojiTest, TappingANumberOffersCopyAndCall) {
    auto shown = add(label("电话 13812345678", Rect(20, 300, 300, 20)));
    driver->layout();
    for (const char* key : {QV_ZPEmoji::kCopyKey, QV_ZPEmoji::kCallKey}) {
        SCOPED_TRACE(key);
        driver->tapAt(pointOf(*shown, {8, 1}));
        ASSERT_TRUE(shown->actionVC);
        EXPECT_EQ(shown->actionVC->qv_tag, 1);
        EXPECT_EQ(shown->actionVC->names(),
                  (std::vector<std::string>{localized(QV_ZPEmoji::kCopyKey), localized(QV_ZPEmoji::kCallKey)}));
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        driver->layout();
        ASSERT_TRUE(driver->tap(driver->findByText(localized(key))));
        advance(QV_ZPActionSheet_QVVC::kReportDelay + 0.1);
        EXPECT_FALSE(shown->actionVC);
        EXPECT_EQ(shown->textCopy, "13812345678");
    }
    EXPECT_EQ(platform::Pasteboard::general().string(), "13812345678");
    const auto& opened = platform::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().url, "tel://13812345678");
}

TEST_F(QV_ZPEmojiTest, APressedLinkTurnsGreyUntilTheFingerLifts) {
    auto shown = add(label("看 www.baidu.com 或 15912345678", Rect(20, 300, 320, 20)));
    driver->layout();
    const Point onLink = pointOf(*shown, {4, 1});
    shown->touchesBegan({touchAt(onLink)});
    auto text = shown->attributedText();
    EXPECT_EQ(text.attributesAt(4).foregroundColor, QV_ZPEmoji::pressedColor());
    EXPECT_EQ(text.attributesAt(4).underline, platform::UnderlineStyle::Single);
    EXPECT_EQ(text.attributesAt(20).foregroundColor, QV_ZPEmoji::linkColor());
    EXPECT_NE(text.attributesAt(20).underline, platform::UnderlineStyle::Single);

    // Cancelled: blue again, and a later lift without a new touch-down does
    // nothing.
    shown->touchesCancelled({touchAt(onLink)});
    EXPECT_EQ(shown->attributedText().attributesAt(4).foregroundColor, QV_ZPEmoji::linkColor());
    const size_t before = navigation->subViews().size();
    shown->touchesEnded({touchAt(onLink)});
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->subViews().size(), before);

    // Outside the text there is no character.
    EXPECT_FALSE(shown->characterIndexAtPoint(Point{-5, 5}));
    EXPECT_FALSE(shown->characterIndexAtPoint(Point{5, shown->bounds().height() + 5}));
}

TEST_F(QV_ZPEmojiTest, PicturesAndLinksAreDrawnWhereTheTextPutsThem) {
    window->setBackgroundColor(platform::Color::whiteColor());
    const std::string code = panel().shortNameArrayE.front();
    auto shown = add(label(code + "www.baidu.com", Rect(20, 300, 300, 20)));
    driver->layout();
    driver->writeSnapshot();
    PixelProbe probe(window->snapshot());
    const Rect frame = shown->frameInWindow();
    const Rect text = shown->textRectForBounds(shown->bounds());
    // The picture: coloured pixels in the first 23 x 23 slot.
    const Rect slot(frame.x() + text.x(), frame.y() + text.y(), 23, text.height());
    EXPECT_GT(probe.count(slot, [](platform::Color c) {
        return c.alpha > 0.5 && (std::abs(c.red - c.green) > 0.15 || std::abs(c.green - c.blue) > 0.15);
    }), 20);
    // The link: blue ink after it.
    const Rect link(slot.maxX() + 1, slot.y(), 60, slot.height());
    EXPECT_GT(probe.count(link, [](platform::Color c) { return c.blue > 0.6 && c.red < 0.4 && c.green < 0.4; }), 10);
}

TEST_F(QV_ZPEmojiTest, EmojiCharactersAreRecognised) {
    struct Case {
        const char* text;
        bool emoji;
    };
    const std::vector<Case> cases = {
        {"", false},          {"abc 中文", false}, {"😀", true},  {"a🚀b", true},
        {"☺", true},          {"☻", false},        {"©", true},   {"®", true},
        {"⬅", true},          {"⭐", true},         {"〰", true},  {"㊙", true},
        {"1\u20E3", true},     {"#\u20E3x", true},   {"1\u20E4", false},
        {"\u2100", true},      {"\u2800", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QV_ZPEmoji::isContainsEmoji(c.text), c.emoji);
    }
}

TEST_F(QV_ZPEmojiTest, PlainTextPutsTheCodesBackInPlaceOfTheirPictures) {
    platform::AttributedString typed("😀 你好 ");
    typed.append(platform::AttributedString::withAttachment(
        QV_EmojiTextAttachment::make("[smile]", nullptr, Rect(0, 0, 18, 18))));
    typed.append(platform::AttributedString::withAttachment(
        QV_EmojiTextAttachment::make("[微笑]", nullptr, Rect(0, 0, 18, 18))));
    typed.append(" and ");
    auto other = std::make_shared<platform::TextAttachment>();
    other->name = "[not an emoji]";
    typed.append(platform::AttributedString::withAttachment(other));
    typed.append("end");
    EXPECT_EQ(getPlainString(typed), "😀 你好 [smile][微笑] and \uFFFCend");
    EXPECT_EQ(getPlainString(platform::AttributedString("plain")), "plain");

    // What the label shows comes back as it was written, in either language.
    const std::string text = "a" + panel().shortNameArrayE[3] + "b" + panel().shortNameArrayC[5] + "www.c.com";
    auto shown = label(text);
    EXPECT_EQ(attachmentCount(*shown), 2u);
    EXPECT_EQ(getPlainString(shown->attributedText()), text);
}

} // namespace
