#include "QV_PSRegisterBaseVC.h"
#include "QV_PwsSecSettingViewController.h"
#include "QV_RegisterViewController.h"

#include <gtest/gtest.h>

TEST(RegisterScreenInterface, ScreensAreMadeShared) {
    auto screen = std::make_shared<QV_RegisterViewController>();
    EXPECT_EQ(screen->registType, 0);
    auto step = std::make_shared<QV_PSRegisterBaseVC>();
    EXPECT_FALSE(step->isSmsRegister);
    auto questions = std::make_shared<QV_PwsSecSettingViewController>();
    EXPECT_FALSE(questions->isRegist);
}
