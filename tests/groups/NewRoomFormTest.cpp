// The create-group form's fields on the real window: the name's limit of
// 30 UTF-16 units and the description's weighted limit of 100 (ASCII one,
// a Chinese character two), as typed one character at a time, pasted at
// once, and at an emoji that the cut would split; and the blank name that
// is refused before anything is made.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "QV_ZPNewRoom_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPTipBlackView.h"
#include "TextField.h"
#include "Utf16.h"

#include <gtest/gtest.h>

namespace {

class NewRoomFormTest : public ChatScreenTest {
protected:
    std::shared_ptr<QV_ZPNewRoom_QVVC> openForm() {
        auto form = std::make_shared<QV_ZPNewRoom_QVVC>();
        form->init();
        navigation->pushViewController(form, false);
        settle();
        return form;
    }
    std::vector<std::string> tips() const {
        std::vector<std::string> found;
        for (const auto& v : window->subviews())
            if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) found.push_back(tip->title());
        return found;
    }
    static std::string times(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
};

TEST_F(NewRoomFormTest, TheFieldsCutWhatGoesPastTheirLimitsWithAToast) {
    const std::string cut = localized("ZP_CannotEnterMore");
    struct Case {
        const char* name;
        bool description;
        std::string before; // typed first, one character at a time
        std::string pasted; // then inserted at once ("" for none)
        std::string typed;  // then typed
        std::string kept;
        bool toast;
    };
    const std::string emoji = "\U0001F600"; // two UTF-16 units
    const std::vector<Case> cases = {
        {"30 units of name", false, times("a", 30), "", "", times("a", 30), false},
        {"a 31st unit of name", false, times("a", 30), "", "b", times("a", 30), true},
        {"30 Chinese characters of name", false, times("群", 30), "", "", times("群", 30), false},
        {"an emoji across the name's cut", false, times("a", 29), "", emoji, times("a", 29), true},
        {"100 ASCII of description", true, times("d", 100), "", "", times("d", 100), false},
        {"a 101st ASCII of description", true, times("d", 100), "", "e", times("d", 100), true},
        {"50 Chinese of description", true, times("说", 50), "", "", times("说", 50), false},
        {"a 51st Chinese of description", true, times("说", 50), "", "说", times("说", 50), true},
        {"a paste past the description's limit", true, times("d", 10), times("p", 95), "", times("d", 10), true},
        {"an emoji past the description's limit", true, times("d", 99), "", emoji, times("d", 99), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = openForm();
        auto field = c.description ? form->desc : form->roomName;
        ASSERT_TRUE(driver->tap(field));
        ASSERT_TRUE(driver->typeText(c.before));
        if (!c.pasted.empty()) field->insertText(c.pasted);
        if (!c.typed.empty()) {
            ASSERT_TRUE(driver->typeText(c.typed));
        }
        EXPECT_EQ(field->text(), c.kept);
        const auto shown = tips();
        EXPECT_EQ(std::find(shown.begin(), shown.end(), cut) != shown.end(), c.toast);
        if (c.description) {
            EXPECT_EQ(form->descLength, platform::utf16Length(c.kept));
        }
        form->actionQuit();
        settle(3);
    }
}

TEST_F(NewRoomFormTest, ABlankNameIsRefusedBeforeAnythingIsMade) {
    for (const std::string name : {"", "   "}) {
        SCOPED_TRACE("name '" + name + "'");
        auto form = openForm();
        form->roomName->setText(name);
        form->onInsert();
        const auto shown = tips();
        EXPECT_NE(std::find(shown.begin(), shown.end(), localized("ZP_InputName")), shown.end());
        EXPECT_FALSE(form->creation);
        EXPECT_FALSE(form->room->roomJid.has_value());
        EXPECT_TRUE(ZPXMPP::sharedInstance().roomPool().pool().empty());
        EXPECT_TRUE(http.requests().empty());
        form->actionQuit();
        settle(3);
    }
}

TEST_F(NewRoomFormTest, TheFormShowsItsThreeRowsAndTheButtonOnTheGreyBody) {
    auto form = openForm();
    driver->layout();
    driver->writeSnapshot("form");
    const PixelProbe probe(window->snapshot());
    const auto at = [&](const std::shared_ptr<platform::View>& view, double x, double y) {
        const auto frame = view->frameInWindow();
        return probe.at(platform::Point(frame.x() + x, frame.y() + y));
    };
    const platform::Color grey = platform::Color::fromRgb(0xF0EFF4);
    const platform::Color white = platform::Color::whiteColor();
    // The body below the button, the rows' white strips beside their
    // titles, the separator under the name row.
    const auto button = form->createButton;
    EXPECT_TRUE(PixelProbe::near(at(button, 2, button->bounds().height() + 20), grey))
        << PixelProbe::describe(at(button, 2, button->bounds().height() + 20));
    for (const auto& field : {form->roomName, form->desc})
        EXPECT_TRUE(PixelProbe::near(at(field, -field->frame().x() + 250, 25), white, 0.02));
    EXPECT_FALSE(PixelProbe::near(at(form->roomName, -form->roomName->frame().x() + 5, 49.7), white, 0.02));
    // The button's tint, and the titles' ink on the left.
    EXPECT_FALSE(PixelProbe::near(at(button, button->bounds().width() / 2, 5), white, 0.1));
    EXPECT_FALSE(PixelProbe::near(at(button, button->bounds().width() / 2, 5), grey, 0.1));
    const auto row = form->roomName->frameInWindow();
    EXPECT_GT(probe.count(platform::Rect(row.x() - row.x() + 15, row.y() + 10, 100, 30),
                          [&](platform::Color c) { return !PixelProbe::near(c, white, 0.2); }),
              10);
    EXPECT_EQ(driver->textOf(form->userName), "Me");

    // A tap on a row's title, and one on the body, end the editing.
    for (const auto& place : {platform::Point(40, row.y() + 25), platform::Point(40, row.y() + 400)}) {
        ASSERT_TRUE(driver->tap(form->desc));
        ASSERT_NE(driver->focusedInput(), nullptr);
        driver->tapAt(place);
        EXPECT_EQ(driver->focusedInput(), nullptr) << place.y;
    }
}

TEST_F(NewRoomFormTest, WeightedLengthCountsASCIIOnceAChineseCharacterTwiceAndAnEmojiThrice) {
    struct Case {
        std::string text;
        std::size_t length;
    };
    for (const auto& c : std::vector<Case>{{"", 0}, {"abc", 3}, {"群", 2}, {"a群b", 4}, {"\U0001F600", 3}}) {
        EXPECT_EQ(QV_ZPNewRoom_QVVC::getTextLength(c.text), c.length) << c.text;
    }
}

} // namespace
