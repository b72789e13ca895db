#pragma once

// Shared by the tests of the feed's text label and picture grid: the
// widget fixture (key window, app home, Chinese texts, a 375-point screen,
// the image loader reset around each test), a record that owns a matcher
// and parses its text again on request, as a post does, and a delegate
// that writes down the links it is told.

#include "ImageBrowserTestSupport.h"
#include "MatchParser.h"
#include "MatchParserDelegate.h"
#include "QV_HBCoreLabel.h"
#include "UIImageView+ZIDadaCache.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FeedWidgetsTest : public ImageBrowserTest {
protected:
    void SetUp() override {
        ImageBrowserTest::SetUp();
        UIImageView_ZIDadaCache::resetForTesting();
    }
    void TearDown() override {
        UIImageView_ZIDadaCache::resetForTesting();
        ImageBrowserTest::TearDown();
    }
};

// The owner of a matcher, as a post record is: it parses its text into the
// same matcher again, with the label's link styling, when asked.
class FeedLabelRecord : public MatchParserDelegate, public std::enable_shared_from_this<FeedLabelRecord> {
public:
    static std::shared_ptr<FeedLabelRecord> make(std::string text, float width, int32_t limitLines = 0) {
        auto record = std::make_shared<FeedLabelRecord>();
        record->text = std::move(text);
        record->parser = record->createMatch(width);
        record->parser->setNumberOfLimitLines(limitLines);
        record->parser->buildFrames();
        return record;
    }
    void updateMatch(const MatchParserLinkCallBack& link) override {
        ++updates;
        parser->matchAtCallBackTitleLink(text, nullptr, std::nullopt, link);
    }
    std::shared_ptr<MatchParser> createMatch(float width) override {
        auto p = std::make_shared<MatchParser>();
        p->width = width;
        p->keyWorkColor = platform::Color::blueColor();
        p->matchAtCallBackTitleLink(text, nullptr, std::nullopt, nullptr);
        p->data = std::static_pointer_cast<MatchParserDelegate>(shared_from_this());
        return p;
    }

    std::string text;
    std::shared_ptr<MatchParser> parser;
    int updates = 0;
};

// The links a label tells, by kind.
class FeedLinkRecorder : public QV_HBCoreLabelDelegate {
public:
    void coreLabelLinkClick(QV_HBCoreLabel&, const std::string& link) override { urls.push_back(link); }
    void coreLabelPhoneClick(QV_HBCoreLabel&, const std::string& link) override { phones.push_back(link); }
    void coreLabelMobieClick(QV_HBCoreLabel&, const std::string& link) override { mobiles.push_back(link); }

    std::vector<std::string> urls;
    std::vector<std::string> phones;
    std::vector<std::string> mobiles;
};
