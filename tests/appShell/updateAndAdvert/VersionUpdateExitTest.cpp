// Leaving the app after the version check: the key window fades over two
// seconds on the manual clock, and only then the process ends with status 0.

#include "QV_AppVersionUpdate.h"
#include "UpdateAndAdvertTestSupport.h"

#include <gtest/gtest.h>

namespace {

class VersionUpdateExitTest : public UpdateAndAdvertTest {};

} // namespace

TEST_F(VersionUpdateExitTest, TheKeyWindowFadesThenTheProcessEnds) {
    auto update = QV_AppVersionUpdate::shared();
    std::vector<int> statuses;
    update->endProcess = [&statuses](int status) { statuses.push_back(status); };
    const double width = window->frame().width();

    update->exitApplication();
    EXPECT_EQ(window->alpha(), 0);
    EXPECT_EQ(window->frame(), platform::Rect(0, width, 0, 0));
    clock->advance(1.0);
    EXPECT_TRUE(statuses.empty());
    EXPECT_GT(window->presentationAlpha(), 0.2);
    EXPECT_LT(window->presentationAlpha(), 0.8);
    clock->advance(1.1);
    EXPECT_EQ(statuses, std::vector<int>{0});
}
