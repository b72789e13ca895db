#pragma once

#include "ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ScrollView;
class View;
} // namespace platform

// The web page's menu: a bottom sheet over a dimmed cover, naming the
// page's host, with two rows of entries and Cancel. It only lays out the
// entries its owner gives an operation for and shows and hides itself; the
// owner adds view() over its own view. Main thread only.
class QV_ZPLinksShare_QVVC : public platform::ViewController {
public:
    using Operation = std::function<void()>;

    QV_ZPLinksShare_QVVC();
    ~QV_ZPLinksShare_QVVC() override;

    std::string titleStr;
    bool isFloatWindow = false;
    std::string url;
    // What each entry does; an entry without one is not shown (the WeChat
    // ones, unless the user default "isThirdPartyLogins" is on).
    Operation onSend, onShare, onWXSend, onWXShare, onCollection, onSafari, onReport, onPasteboard, onUpdate,
        onSearch, onTextType, onFloatWindow;

    std::shared_ptr<platform::View> bigView;
    double bigH = 0;
    // The two rows of entries, each entry a 60 x 90 view.
    std::shared_ptr<platform::ScrollView> firstRow, secondRow;

    // Slides the panel away, then removes the view from its owner's.
    void hideShareView();

    // An entry: the 60-point image button calling `operation`, its caption
    // below it.
    static std::shared_ptr<platform::View> QV_create_QVButtonWithImage(const std::string& image,
                                                                       const std::string& highlight,
                                                                       Operation operation, const std::string& title);

    // The gap between entries on a screen `width` points wide.
    static double entryGap(double width);
    // Where `count` entries of a row start on such a screen, and the row's
    // content width.
    struct RowLayout {
        std::vector<double> xs;
        double contentWidth = 0;
    };
    static RowLayout rowLayout(double width, size_t count);

    void loadView() override;

private:
    struct Entry {
        std::string caption;
        const char* image;
        Operation operation;
    };
    std::shared_ptr<platform::ScrollView> makeRow(double y, const std::vector<Entry>& entries) const;
    void showShareView();
    bool shown_ = false;
};
