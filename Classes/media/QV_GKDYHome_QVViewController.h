#pragma once

#include "QV_GKDYBase_QVViewController.h"
#include "ScrollView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform
class GKDYScrollView;
class QV_GKDYPlayer_QVViewController;
class QV_GKDYSearch_QVViewController;
class QV_GKDYVideoModel;

// The short-video home: the player screen (its pager) as the one page of
// a horizontal paging container, with a back button, the centred title and
// the shoot button and the topics button (the short-video grid) over it.
// It asks for the first page of short videos
// ("b/circle/msg/pureVideo", no category) when it is built and again
// whenever a video post went out (zpmedia::kPostVideoSuccess), and hands
// the reply to the pager from its first video. An opener that shows a list
// of its own first (the category grid: showVideos) keeps it: the home's
// first reply then only fills smallVideos. The pager pauses while the home
// is covered and plays on when it is back; a left swipe opens the playing
// video's author page. Create, set qv_titleStr, init(), push. Main thread
// only.
class QV_GKDYHome_QVViewController : public QV_GKDYBase_QVViewController, public platform::ScrollViewDelegate {
public:
    // The shoot button's picture and title.
    static constexpr const char* kShootImage = "QV_TakeAPicture_QVIcon";
    static constexpr const char* kShootTitleKey = "ZP_PhotoAndVideo";
    static constexpr const char* kNoCameraKey = "ZP_NoCameraFound";
    static constexpr const char* kBackImage = "QV_WhiteBack_QVIcon";
    // How far a left swipe must go (a share of the screen width) to open
    // the author page.
    static constexpr double kLeftSwipeShare = 0.25;

    QV_GKDYHome_QVViewController();
    ~QV_GKDYHome_QVViewController() override;

    std::shared_ptr<GKDYScrollView> mainScrolView;
    std::vector<std::shared_ptr<platform::ViewController>> childVCs;
    std::shared_ptr<platform::Button> exitBtn;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Button> shootBtn;
    // Under the shoot button: the grid of short videos by topic.
    std::shared_ptr<platform::Button> topicsBtn;
    void openTopics();
    std::string qv_titleStr;
    // The category handed to the player screen (0: none).
    int64_t type = 0;
    // The videos of the last first-page reply.
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> smallVideos;

    // Made on first use; nothing reads it.
    const std::shared_ptr<QV_GKDYSearch_QVViewController>& searchVC();
    // Made on first use; each read hands it `type`.
    const std::shared_ptr<QV_GKDYPlayer_QVViewController>& qv_playerVC();

    // Builds the screen and asks for the first page.
    void init();
    void setQv_titleStr(std::string title);
    // An opener's list, shown from `index`; kept when the home's first
    // reply comes.
    void showVideos(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& videos, int64_t index);

    void Quvo_getServerData();
    void postVideoNotification();
    void clickShotBtn();
    void exitVideoPlayer();
    // The left swipe: the author page of the playing video.
    void pushToNextViewController();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void firstPageCame(const nlohmann::json& list);
    void containerPanned();

    std::shared_ptr<QV_GKDYSearch_QVViewController> searchVC_;
    std::shared_ptr<QV_GKDYPlayer_QVViewController> playerVC_;
    // An opener's list is on the pager: the next first reply keeps it.
    bool keepsOpenersList_ = false;
};
