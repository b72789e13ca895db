#pragma once

// Fixture of the announcement list's and the text editor's tests: the
// information page's fixture with the app delegate's short messages
// (showAlert's toasts) recorded in `toasts` as well.

#include "GroupInfoTestSupport.h"

class AnnounceScreensTest : public GroupInfoTest {
protected:
    void SetUp() override {
        GroupInfoTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        AppDelegateHooks::shared().toast = nullptr;
        GroupInfoTest::TearDown();
    }
};
