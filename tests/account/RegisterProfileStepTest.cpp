// The registration road through the window against the loopback API
// server: the registration screen hands over to the profile step, whose
// confirm refreshes the configuration, registers ("user/register" is the
// login, once), fetches the profile, uploads the avatar (object storage with
// the API upload as its fallback) and ends in the main screen with
// zpaccount::kRegistSuccessNotification; the external-login road through
// "user/registerSDK" and "user/get"; account-name registration with the
// security questions; the form's rules; a snapshot.
#include "RegisterTestSupport.h"

#include "BuildSettings.h"
#include "CaptureDevices.h"
#include "CaptureSession.h"
#include "CosServices.h"
#include "FilterGraph.h"
#include "OBSHanderTool.h"
#include "ImagePicker.h"
#include "ImageView.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QV_SetGroupHeads_QVView.h"
#include "QV_SettingHeadImgViewController.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_SkinManage.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_selectProvince_QVVC.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "TestRun.h"
#include "TextsShownCut.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "ZPAccountNotifications.h"
#include "ZPJsonRead.h"

ZPCHAT_TEST_TIME_LIMIT("RegisterProfileStepTest", 120);

namespace {

// Tests reach the profile step in two ways. reachProfileStep() walks the whole registration
// screen, which the tests of the road need; the tests of single rows and rules push a step with a
// fresh user object straight onto the stack.
class RegisterProfileStepTest : public RegisterFlowTest {
protected:
    void SetUp() override {
        RegisterFlowTest::SetUp();
        http.reply("POST", "/verify/telephone", TestReply::json(R"({"resultCode":1,"data":{}})"));
        // Serves the default registration path. The external-login test calls it again with its
        // own path.
        serveRegister();
    }

    // The phone form filled and registered: the profile step is on top.
    std::shared_ptr<QV_PSRegisterBaseVC> reachProfileStep(bool codeInReply = false,
                                                          const std::string& password = kPassword) {
        // The replies are in place before the screen opens, so no request can run ahead of its
        // route.
        serveSms(codeInReply);
        auto screen = openRegister(0);
        fillPhoneForm(*screen, password);
        driver->tap(screen->registerButton);
        // A function that returns a value cannot use ASSERT, so a timeout is only recorded here
        // and the result is null. Callers check the step before they use it.
        EXPECT_TRUE(waitFor([&] { return profileStep() != nullptr; }));
        // Moves the manual clock on so that the slide to the step can finish before the layout and
        // the caller's taps.
        advance(0.5);
        driver->layout();
        return profileStep();
    }

    // Types the nickname into the form (then ends editing).
    void typeNickname(QV_PSRegisterBaseVC& step, const std::string& name) {
        driver->layout();
        auto field = driver->findByAccessibilityLabel("profile.nickname");
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // without a nickname.
        ASSERT_TRUE(field);
        typeInto(std::static_pointer_cast<platform::TextField>(field), name);
        // Ending the editing matters to the callers that tap or read other rows next. The test of
        // the confirm waking during typing goes around this helper for that reason.
        endEditing();
        driver->settle();
        driver->layout();
        (void)step;
    }

    // The confirm button, once the tip of the step before ("sent") has gone
    // from over the form.
    std::shared_ptr<platform::Button> confirmButton() {
        // The result is not checked: if the tip never goes, the lookup still runs. The button is
        // looked up anew on each call, so callers see the one now on screen, or null if there is
        // none.
        waitFor([&] { return !driver->findByText(localized("ZPAlert_SendOK")); });
        return std::static_pointer_cast<platform::Button>(driver->findByAccessibilityLabel("profile.confirm"));
    }

    // The main screen's controller serves as the sign that the road has ended, whichever way the
    // avatar upload went.
    bool onMainScreen() const { return AppDelegate::shared().mainVc != nullptr; }
};

TEST_F(RegisterProfileStepTest, PhoneRegistrationLogsInOnceAndEndsInTheMainScreen) {
    // Both recorders exist before the road begins, so nothing posted on the way is missed.
    NotificationRecorder registered(zpaccount::kRegistSuccessNotification);
    NotificationRecorder updated(zpaccount::kUpdateUserNotification);
    auto step = reachProfileStep();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->user->profile().telephone, kPhone);
    // The step holds the MD5 hex of the password, not the typed text, and the same digest goes out
    // in the registration below.
    EXPECT_EQ(step->user->profile().password, platform::md5Hex(kPassword));
    EXPECT_TRUE(step->isSmsRegister);
    EXPECT_EQ(step->smsCode.value_or(""), kSmsCode);
    EXPECT_EQ(platform::UserDefaults::standard().string("myUserLoginName").value_or(""), kPhone);
    // Three sections without the security questions; the account-name test, with questions
    // switched on, expects a fourth.
    EXPECT_EQ(step->basicInfoTable->numberOfSections(), 3);
    ASSERT_TRUE(step->selectedHeadImage);

    typeNickname(*step, "Newcomer");
    auto confirm = confirmButton();
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->isEnabled());
    // Forgets the requests made up to here, so the counts below cover only what the confirm button
    // sets off. Without this an earlier configuration fetch would spoil the count of one.
    http.clearRequests();
    ASSERT_TRUE(driver->tap(confirm));
    ASSERT_TRUE(waitFor([&] { return onMainScreen(); }));

    // The configuration first, then one registration, which is the login.
    EXPECT_EQ(http.requestsTo("/config").size(), 1u);
    // The size is asserted first because front() on an empty list would be undefined.
    ASSERT_EQ(http.requestsTo("/user/register").size(), 1u);
    // A second login request would mean that the token in the registration's reply was not used.
    EXPECT_TRUE(http.requestsTo("/user/login").empty());
    const auto reg = http.requestsTo("/user/register").front();
    EXPECT_EQ(reg.formValue("telephone"), kPhone);
    EXPECT_EQ(reg.formValue("password"), platform::md5Hex(kPassword));
    EXPECT_EQ(reg.formValue("areaCode"), "86");
    EXPECT_EQ(reg.formValue("smsCode"), kSmsCode);
    EXPECT_EQ(reg.formValue("isSmsRegister"), "1");
    EXPECT_EQ(reg.formValue("registerType"), "0");
    EXPECT_EQ(reg.formValue("nickname"), "Newcomer");
    // The form's preselected sex; the test never touches that row.
    EXPECT_EQ(reg.formValue("sex"), "1");
    EXPECT_EQ(reg.formValue("xmppVersion"), "1");
    EXPECT_EQ(reg.formValue("inviteCode"), "");
    // Phone registration has no questions row, so nothing may go out under this name.
    EXPECT_FALSE(reg.formValue("questions").size());
    // The profile, then the avatar (no object storage: the API upload).
    EXPECT_FALSE(http.requestsTo("/user/get").empty());
    const auto uploads = http.requestsTo("/upload/UploadAvatarServlet");
    ASSERT_EQ(uploads.size(), 1u);
    // The avatar goes up as a multipart body, so the user id is read from its part rather than as
    // a form value.
    const auto* userIdPart = uploads.front().part("userId");
    ASSERT_TRUE(userIdPart);
    EXPECT_EQ(userIdPart->data, kNewUserId);

    auto& server = ZPServer::sharedServer();
    EXPECT_TRUE(server.isLogin);
    // The new token has to be in two places: in the running session, and in the secure store a few
    // lines below.
    EXPECT_EQ(server.access_token.value_or(""), kNewToken);
    EXPECT_EQ(server.myself->userId, kNewUserId);
    EXPECT_EQ(platform::SecureStore::app().get("myToken").value_or(""), kNewToken);
    EXPECT_EQ(platform::UserDefaults::standard().boolValue("AutoLogin"), true);

    // Exactly one success notification, while the user update further down may come more than once
    // and is only held to a minimum.
    ASSERT_EQ(registered.count, 1);
    ASSERT_EQ(registered.objects.size(), 1u);
    const auto& object = registered.objects.front();
    ASSERT_TRUE(object);
    // The notification's object is the profile step itself, not a copy or the user record.
    EXPECT_EQ(object.get(), step.get());
    EXPECT_GE(updated.count, 1);
    EXPECT_TRUE(shown("ZP_RegOK"));
}

TEST_F(RegisterProfileStepTest, WithTheSmsSwitchOnTheLocalCheckHandsOverTheTypedCode) {
    // The only difference from the plain phone road. The typed code must still travel from the
    // registration screen to the step and on into the request.
    server().config->isOpenSMSCode = 1;
    auto step = reachProfileStep(false);
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->isSmsRegister);
    EXPECT_EQ(step->smsCode.value_or(""), kSmsCode);
    typeNickname(*step, "Newcomer");
    ASSERT_TRUE(driver->tap(confirmButton()));
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/register").empty(); }));
    const auto reg = http.requestsTo("/user/register").front();
    EXPECT_EQ(reg.formValue("smsCode"), kSmsCode);
    EXPECT_EQ(reg.formValue("isSmsRegister"), "1");
}

// The password contains "<null>", a text that may stand for a missing value in other fields. Here
// it is ordinary input and has to be digested unchanged.
TEST_F(RegisterProfileStepTest, ANullTextPasswordIsDigestedAndSent) {
    auto step = reachProfileStep(false, "<null>1");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->user->profile().password, platform::md5Hex("<null>1"));
}

TEST_F(RegisterProfileStepTest, AStorageErrorFallsBackToTheApiUploadAndAFailedUploadStillEndsInTheMainScreen) {
    // Object storage that refuses every object.
    http.reply("PUT", "/avatar/o/777/10777.jpg", TestReply::text("denied", 403));
    // HTTP succeeds but resultCode is 0, so this is a refusal by the API and not a transport
    // error.
    http.reply("POST", "/upload/UploadAvatarServlet", TestReply::json(R"({"resultCode":0,"resultMsg":"full"})"));
    auto& config = *server().config;
    config.isOpenOSStatus = 1;
    config.osType = "2";
    config.bucketName = "avatars";
    config.location = "ap-test";
    config.accessKeyId = nlohmann::json();
    // Points object storage at the loopback server, so a request that did get signed would land in
    // the recorded ones.
    BuildSettings::shared().set("objectStorageEndpoint", http.baseUrl());
    platform::CosServiceConfiguration storage;
    storage.appId = "app";
    storage.endpoint.regionName = "ap-test";
    // The configuration object signs for the storage itself, which is why its missing accessKeyId
    // is enough to make signing fail.
    storage.signatureProvider = server().config;
    platform::CosServices::shared().registerDefaultService(storage);
    // Guards the premise: with storage not configured the road would go straight to the API
    // upload, and the test would pass without trying the fallback.
    ASSERT_TRUE(OBSHanderTool::isObjectStorageConfigured());

    auto step = reachProfileStep();
    ASSERT_TRUE(step);
    typeNickname(*step, "Newcomer");
    ASSERT_TRUE(driver->tap(confirmButton()));
    ASSERT_TRUE(waitFor([&] { return onMainScreen(); }));
    // The main screen does not prove that the upload has been sent, so its request gets a wait of
    // its own.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/upload/UploadAvatarServlet").empty(); }));
    // The configuration has no storage key, so signing fails: a storage
    // error, then the API upload, whose refusal still ends the road.
    EXPECT_EQ(http.requestsTo("/upload/UploadAvatarServlet").size(), 1u);
    EXPECT_TRUE(step->registrationEnded);
}

// Calls the upload tool directly instead of walking the form, so that its two callbacks and the
// receiver of the API upload can be watched separately.
TEST_F(RegisterProfileStepTest, AnObjectStorageRefusalFallsBackToTheApiUpload) {
    // The pair goes up thumbnail first: its refusal ends the storage road.
    http.reply("PUT", "/avatar/t/777/10777.jpg", TestReply::text("denied", 403));
    auto& config = *server().config;
    config.isOpenOSStatus = 1;
    config.osType = "2";
    config.bucketName = "avatars";
    config.location = "ap-test";
    BuildSettings::shared().set("objectStorageEndpoint", http.baseUrl());
    // A signer that signs everything.
    struct Signer : platform::CosSignatureProvider {
        // Answers at once, within the call, with a fixed authorization. That takes signing out of
        // the picture and leaves the store's own answer as the only cause of failure.
        void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                                 const platform::CosUrlRequest&,
                                 const platform::CosSignatureCompletion& done) override {
            platform::CosSignature signature;
            signature.authorization = "q-sign-test";
            done(signature, std::nullopt);
        }
    };
    auto signer = std::make_shared<Signer>();
    platform::CosServiceConfiguration storage;
    storage.appId = "app";
    storage.signatureProvider = signer;
    platform::CosServices::shared().registerDefaultService(storage);

    int failures = 0;
    int stored = 0;
    auto image = QV_SkinManage::imageNamed("headimage_3");
    ASSERT_TRUE(image);
    auto receiver = std::make_shared<RecordingCaller>();
    // The first callback reports storage success, the second storage failure; the receiver gets
    // the result of the API upload that follows a failure. The lambdas hold references to locals,
    // so the test waits for the outcome before it goes on.
    OBSHanderTool::QV_handleUploadOBSHeadImage(kNewUserId, image, receiver, [&](int) { ++stored; },
                                               [&] { ++failures; });
    // The receiver's result is the last thing to happen on the fallback road, so the counters are
    // final once it is there.
    ASSERT_TRUE(waitFor([&] { return !receiver->results().empty(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(stored, 0);
    const auto put = http.requestsTo("/avatar/t/777/10777.jpg");
    ASSERT_EQ(put.size(), 1u);
    // The full-size object must not be sent after the thumbnail was refused, or the store would
    // hold half a pair.
    EXPECT_TRUE(http.requestsTo("/avatar/o/777/10777.jpg").empty());
    // The signer's text arrives unchanged as the request's header, which shows that this PUT did
    // go through the test's signer.
    EXPECT_EQ(put.front().header("Authorization"), "q-sign-test");
    EXPECT_EQ(receiver->results().front().path, "upload/UploadAvatarServlet");

    // A store that takes both objects: status 1 and no API upload. (The
    // configuration the app fetched meanwhile registered its own signer,
    // which has no key: the test's signer again.)
    platform::CosServices::shared().registerDefaultService(storage);
    http.reply("PUT", "/avatar/t/777/10777.jpg", TestReply::text("", 200));
    http.reply("PUT", "/avatar/o/777/10777.jpg", TestReply::text("", 200));
    // The API upload of the first half is still on record and would make the check for none at the
    // end fail.
    http.clearRequests();
    // This callback keeps the status itself, where the one above counted calls, so waiting for
    // stored == 1 waits for status 1.
    OBSHanderTool::QV_handleUploadOBSHeadImage(kNewUserId, image, receiver, [&](int status) { stored = status; },
                                               [&] { ++failures; });
    ASSERT_TRUE(waitFor([&] { return stored == 1; }));
    // Still the single failure of the first half: the counter is shared and must not have moved.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(http.requestsTo("/upload/UploadAvatarServlet").empty());
}

TEST_F(RegisterProfileStepTest, TheExternalLoginRoadKeepsTheLoginTokenWhenTheProfileHasNone) {
    // An external identity on the server object sends the registration to "user/registerSDK". It
    // is set before the form opens, and its two values come back in the request as loginInfo and
    // type.
    server().openId = "wx-open-1";
    server().thirdType = 2;
    serveRegister("/user/registerSDK");
    auto step = reachProfileStep();
    ASSERT_TRUE(step);
    typeNickname(*step, "Newcomer");
    ASSERT_TRUE(driver->tap(confirmButton()));
    ASSERT_TRUE(waitFor([&] { return onMainScreen(); }));
    ASSERT_EQ(http.requestsTo("/user/registerSDK").size(), 1u);
    // The two registration paths exclude each other; using both would register the person twice.
    EXPECT_TRUE(http.requestsTo("/user/register").empty());
    const auto reg = http.requestsTo("/user/registerSDK").front();
    EXPECT_EQ(reg.formValue("type"), "2");
    EXPECT_EQ(reg.formValue("loginInfo"), "wx-open-1");
    const auto get = http.requestsTo("/user/get");
    ASSERT_FALSE(get.empty());
    EXPECT_EQ(get.front().formValue("userId"), kNewUserId);
    // The profile is fetched after the login and brings no token of its own. Copying that absence
    // over the session would sign the new user out, so the login's token must survive in memory
    // and in the secure store.
    EXPECT_EQ(server().access_token.value_or(""), kNewToken);
    EXPECT_EQ(platform::SecureStore::app().get("myToken").value_or(""), kNewToken);
    EXPECT_TRUE(platform::UserDefaults::standard().boolValue("thirdLoginAuto"));
    // Stays off although the login was external. This is the flag the pay-password gate reads when
    // it decides whether to ask for a phone number first.
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue("isThirdPartyLogins"));
}

TEST_F(RegisterProfileStepTest, TheRegionRowOpensTheProvincePickerAndKeepsItsChoice) {
    auto step = std::make_shared<QV_PSRegisterBaseVC>();
    // The step writes its rows' values into this user object, so it has to be there before init().
    step->user = std::make_shared<QV_ZPUserObject>();
    step->init();
    AppDelegate::shared().navigation->pushViewController(step, false);
    driver->layout();
    // The row takes the tap (its label does not).
    auto regionLabel = driver->findByAccessibilityLabel("profile.region");
    ASSERT_TRUE(regionLabel);
    ASSERT_TRUE(driver->tap(regionLabel->superview()));
    advance(0.5);
    auto picker = topScreen<QV_selectProvince_QVVC>();
    ASSERT_TRUE(picker);
    // The picker stops at the city: no area level is offered, which is why the area id below is 0.
    EXPECT_TRUE(picker->showCity);
    EXPECT_FALSE(picker->showArea);
    EXPECT_EQ(picker->parentId, 1);
    // The picker's answer as it delivers a province and city.
    picker->selValue = "Guangdong-Shenzhen";
    picker->provinceId = 440000;
    picker->cityId = 440300;
    picker->areaId = 0;
    // Delivers the values set by hand above, in place of taps through the province and city lists.
    picker->deliver();
    advance(0.1);
    EXPECT_EQ(ZPInteger(step->user->profile().provinceId), 440000);
    EXPECT_EQ(ZPInteger(step->user->profile().cityId), 440300);
    EXPECT_EQ(ZPInteger(step->user->profile().areaId), 0);
    // Back on the form, where the row shows the choice.
    AppDelegate::shared().navigation->popViewController(false);
    advance(0.5);
    driver->layout();
    // Looked up again instead of reusing regionLabel, so the check reads the label that is on
    // screen after the return.
    auto region = std::static_pointer_cast<platform::Label>(driver->findByAccessibilityLabel("profile.region"));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->text(), "Guangdong-Shenzhen");
}

// One step is carried through all the rules, so each block starts from the state the one before it
// left: the nickname, the password and the sex build on each other.
TEST_F(RegisterProfileStepTest, TheFormRules) {
    auto step = std::make_shared<QV_PSRegisterBaseVC>();
    step->user = std::make_shared<QV_ZPUserObject>();
    step->user->profile().telephone = kPhone;
    step->registType = 0;
    step->init();
    AppDelegate::shared().navigation->pushViewController(step, false);
    driver->layout();
    // Sex 1 and a built-in avatar to start with.
    EXPECT_EQ(ZPInteger(step->user->profile().sex), 1);
    EXPECT_NE(step->startImageName.find("headimage_"), std::string::npos);
    // No password: the confirm stays off, whatever else is there.
    typeNickname(*step, "Newcomer");
    EXPECT_FALSE(step->shouldConfirm());
    // Written straight into the user record, with no event from the form. shouldConfirm() has to
    // see it on the next call.
    step->user->profile().password = platform::md5Hex(kPassword);
    EXPECT_TRUE(step->shouldConfirm());
    // An empty nickname is a nickname; "(null)" is not.
    typeNickname(*step, "");
    EXPECT_TRUE(step->shouldConfirm());
    // Goes through the setter, since the aim is the stored value and not the typing. The same text
    // then makes getInputValue() fail with a tip that asks for the name.
    step->setNickname("(null)");
    EXPECT_FALSE(step->shouldConfirm());
    EXPECT_FALSE(step->getInputValue());
    EXPECT_EQ(lastTip(), localized("ZP_InputName"));
    // The second sex segment survives an edit of the nickname.
    auto sex = std::static_pointer_cast<platform::SegmentedControl>(driver->findByAccessibilityLabel("profile.sex"));
    ASSERT_TRUE(sex);
    // Setting the index in code is not a tap, so the change event is sent by hand on the next
    // line. Index and value run opposite ways: segment 1 stores sex 0, and the initial sex 1
    // belongs to segment 0.
    sex->setSelectedSegmentIndex(1);
    sex->sendActions(platform::ControlEvent::ValueChanged);
    EXPECT_EQ(ZPInteger(step->user->profile().sex), 0);
    typeNickname(*step, "Other");
    // Looked up anew, because the earlier pointer could be to a control that the nickname edit has
    // replaced; the one on screen must show the choice.
    sex = std::static_pointer_cast<platform::SegmentedControl>(driver->findByAccessibilityLabel("profile.sex"));
    EXPECT_EQ(sex->selectedSegmentIndex(), 1);
    EXPECT_EQ(ZPInteger(step->user->profile().sex), 0);
    // The avatar row opens the chooser, whose choice comes back.
    step->selectedHeadImage.reset();
    driver->tap(driver->findByAccessibilityLabel("profile.avatar"));
    advance(0.5);
    auto chooser = topScreen<QV_SettingHeadImgViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isNeedRegistFirst);
    driver->layout();
    // Asserted before the seventh button is taken by index below.
    ASSERT_EQ(chooser->headButtons.size(), 16u);
    ASSERT_TRUE(driver->tap(chooser->headButtons[6]));
    ASSERT_TRUE(driver->tap(chooser->confirmBtn));
    advance(0.5);
    // Rules out that the comparison on the next line holds merely because both images are null.
    ASSERT_TRUE(chooser->selectedImage);
    EXPECT_EQ(step->selectedHeadImage, chooser->selectedImage);
    EXPECT_FALSE(topScreen<QV_SettingHeadImgViewController>());
}

TEST_F(RegisterProfileStepTest, TheAvatarChooserTakesAnAlbumPhotoScaledToFill) {
    std::shared_ptr<platform::ImagePicker> shownPicker;
    // Catches the picker instead of showing it, so that the test can choose a photo itself. The
    // presenter is shared by the whole process and refers to a local variable here.
    platform::ImagePicker::setPresenter([&](const std::shared_ptr<platform::ImagePicker>& p) { shownPicker = p; });
    platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
    bool saved = false;
    // The photo is 300 by 200, deliberately not square: scaled to fill, it must still come out
    // with the avatar's fixed side.
    platform::PhotoLibrary::saveImage(platform::Image::solidColor(platform::Color::fromRgb(0x1565C0), {300, 200}),
                                      [&](const auto&) { saved = true; });
    // Saving reports back later, and the library's assets are read only once it has.
    ASSERT_TRUE(waitFor([&] { return saved; }));
    const auto assets = platform::PhotoLibrary::assets();
    ASSERT_FALSE(assets.empty());

    platform::ImageRef returned;
    auto chooser = std::make_shared<QV_SettingHeadImgViewController>();
    chooser->setIsNeedRegistFirst(true);
    chooser->setChangeHeadImageBlock([&](const platform::ImageRef& image) { returned = image; });
    // The flag and the block are set before init(), so the chooser is built with both in place.
    chooser->init();
    AppDelegate::shared().navigation->pushViewController(chooser, false);
    driver->layout();
    // The album card opens the photo sheet; its second button the library.
    ASSERT_TRUE(driver->tap(chooser->headTable->cellForRowAtIndexPath(platform::IndexPath(0, 0))));
    ASSERT_TRUE(chooser->photoSheet);
    chooser->photoSheet->qv_selectActionBlock(1);
    ASSERT_TRUE(shownPicker);
    EXPECT_TRUE(shownPicker->options().allowsEditing);
    // Stands for the user's pick, by the identifier of the photo saved above.
    ASSERT_TRUE(shownPicker->choose(assets.front().identifier));
    ASSERT_TRUE(chooser->selectedImage);
    EXPECT_DOUBLE_EQ(chooser->selectedImage->size().width, QV_SettingHeadImgViewController::kPhotoSide);
    // Handed back on its own half a second later.
    advance(0.4);
    // Checked on both sides of the half second: nothing yet at 0.4, handed back by 0.6. An
    // immediate return would fail here, a missing one below.
    EXPECT_FALSE(returned);
    advance(0.2);
    EXPECT_EQ(returned, chooser->selectedImage);
    // Must go before the test returns, since the presenter's lambda refers to shownPicker, which
    // ends with this function.
    platform::ImagePicker::setPresenter(nullptr);
}

TEST_F(RegisterProfileStepTest, TheCameraPhotoBecomesTheAvatar) {
    auto step = std::make_shared<QV_PSRegisterBaseVC>();
    step->user = std::make_shared<QV_ZPUserObject>();
    step->init();
    AppDelegate::shared().navigation->pushViewController(step, false);
    // Granted before the camera screen opens, so that it can start the capture session at once.
    platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Video,
                                                        platform::CaptureAuthorization::Authorized);
    // The photo sheet's answer is called directly; index 1 is the camera.
    step->actionSheetClickedButtonAtIndex(1);
    advance(0.5);
    auto camera = topScreen<QV_ZPCamera_QVVC>();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->stillCamera && camera->stillCamera->isRunning());
    advance(0.2);
    // The shutter shows the photo; confirming it closes the camera.
    camera->takePhoto();
    // The photo is taken asynchronously. The image view coming into sight is the sign that there
    // is something to confirm.
    ASSERT_TRUE(waitFor([&] { return !camera->iv->isHidden(); }));
    camera->QV_confirmBtnAction();
    advance(platform::ViewController::kTransitionDuration);
    // The camera has to be off the top of the stack before the step's image is read.
    ASSERT_TRUE(waitFor([&] { return topScreen<QV_ZPCamera_QVVC>() == nullptr; }));
    ASSERT_TRUE(step->selectedHeadImage);
    EXPECT_DOUBLE_EQ(step->selectedHeadImage->size().width, 640);
}

TEST_F(RegisterProfileStepTest, AccountNameRegistrationCarriesTheSecurityQuestions) {
    // Switches the questions on before the screen opens; they give the step its fourth section and
    // hold back the confirm button.
    server().config->isQestionOpen = 1;
    http.reply("POST", "/question/list",
               TestReply::json(R"({"resultCode":1,"data":[{"id":"11","question":"Pet?"},{"id":"12","question":"Town?"},
                                  {"id":"13","question":"School?"}]})"));
    auto screen = openRegister(1);
    // The account name shares the input field with the phone number, and it also goes out under
    // "telephone" in the request checked below.
    typeInto(screen->sms.phone, "alice7");
    typeInto(screen->passwordField, kPassword);
    driver->tap(screen->registerButton);
    ASSERT_TRUE(waitFor([&] { return profileStep() != nullptr; }));
    advance(0.5);
    auto step = profileStep();
    EXPECT_FALSE(step->isSmsRegister);
    EXPECT_EQ(step->basicInfoTable->numberOfSections(), 4);
    EXPECT_EQ(textsShownCut(*driver), "") << "a longer row title takes its second line";
    typeNickname(*step, "Alice");
    ASSERT_TRUE(confirmButton());
    // A nickname and a password are not enough here: without the questions the button stays off.
    // In the phone road the same two enable it.
    EXPECT_FALSE(confirmButton()->isEnabled());

    driver->tap(driver->findByAccessibilityLabel("profile.questions"));
    advance(0.5);
    auto questions = topScreen<QV_PwsSecSettingViewController>();
    ASSERT_TRUE(questions);
    EXPECT_TRUE(questions->isRegist);
    // The answers are stored with the ids of the listed questions, so the list has to be there
    // before Done is pressed.
    ASSERT_TRUE(waitFor([&] { return !questions->questionArray.empty(); }));
    for (int i = 0; i < 3; ++i) questions->answerFields[i]->setText("answer " + std::to_string(i + 1));
    http.clearRequests();
    questions->doneBtnClick();
    advance(0.5);
    driver->layout();
    // There is no account yet to attach the questions to, so Done only hands them back to the
    // step. They travel with the registration instead.
    EXPECT_TRUE(http.requestsTo("/question/set").empty());
    ASSERT_EQ(profileStep(), step);
    EXPECT_TRUE(step->hasSetPassSec);
    EXPECT_EQ(driver->textOf(driver->findByAccessibilityLabel("profile.questions")), localized("PassHasSet"));
    ASSERT_TRUE(confirmButton()->isEnabled());
    ASSERT_TRUE(driver->tap(confirmButton()));
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/register").empty(); }));
    const auto reg = http.requestsTo("/user/register").front();
    EXPECT_EQ(reg.formValue("registerType"), "1");
    EXPECT_EQ(reg.formValue("telephone"), "alice7");
    EXPECT_EQ(reg.formValue("isSmsRegister"), "0");
    // The field holds a JSON array as text, one object per question with the id under "q" and the
    // answer under "a". The third entry, for example, pairs id 13 with "answer 3", so the order of
    // the list is kept.
    const auto sent = nlohmann::json::parse(reg.formValue("questions"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["q"], "11");
    EXPECT_EQ(sent[1]["q"], "12");
    EXPECT_EQ(sent[2]["q"], "13");
    EXPECT_EQ(sent[2]["a"], "answer 3");
}

// An empty record writes 12 keys, and the filled one 13, so the dictionary's size depends on what
// was set. A value that was never given has to be absent rather than written as a zero.
TEST_F(RegisterProfileStepTest, TheResumeRecordsDictionary) {
    QV_ResumeBaseData resume;
    EXPECT_EQ(resume.setDataToDict().size(), 12u);
    resume.QV_getDataFromDict({{"cityId", 5}, {"b", 1700000000}, {"s", 1}, {"name", "N"}, {"salary", 3}});
    const auto d = resume.setDataToDict();
    EXPECT_EQ(d.size(), 13u);
    EXPECT_EQ(d["cityId"], 5);
    EXPECT_EQ(d["b"], 1700000000);
    EXPECT_EQ(d["salary"], 3);
    EXPECT_EQ(d["name"], "N");
}

TEST_F(RegisterProfileStepTest, TheConfirmWakesWhileTheNicknameIsTyped) {
    auto step = reachProfileStep();
    ASSERT_TRUE(step);
    // Takes a new layout and snapshot on each call, so the colour belongs to the moment of the
    // call. The sample lies 8 points in from the left edge at mid-height, beside the caption.
    auto confirmColour = [&] {
        driver->layout();
        const auto frame = confirmButton()->frameInWindow();
        return PixelProbe(AppDelegate::shared().window->snapshot())
            .at(platform::Point(frame.x() + 8, frame.y() + frame.height() / 2));
    };
    const platform::Color red = platform::Color::fromRgb(0xEF3C34);
    ASSERT_TRUE(confirmButton());
    // Nothing has been typed yet. State and colour are checked separately, as a button can be
    // disabled and still be drawn in red.
    EXPECT_FALSE(confirmButton()->isEnabled());
    EXPECT_FALSE(PixelProbe::near(confirmColour(), red));
    // Typed, the editing still on: the button is on and red at once.
    auto field = std::static_pointer_cast<platform::TextField>(driver->findByAccessibilityLabel("profile.nickname"));
    // Uses typeInto() alone, since typeNickname() would end the editing and hide whether the
    // button reacts to the typing itself.
    typeInto(field, "Ne");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(confirmButton()->isEnabled());
    EXPECT_TRUE(PixelProbe::near(confirmColour(), red));
    // The user record follows the text while it is typed, and does not wait for the field to lose
    // the focus.
    EXPECT_EQ(step->user->userNickname, "Ne");
}

TEST_F(RegisterProfileStepTest, SnapshotOfTheProfileStep) {
    auto step = reachProfileStep();
    ASSERT_TRUE(step);
    typeNickname(*step, "Newcomer");
    driver->layout();
    ASSERT_FALSE(driver->writeSnapshot("profile").empty());
    const PixelProbe probe(AppDelegate::shared().window->snapshot());
    // Offsets count from the rectangle's own top left corner, so the samples move along with the
    // layout.
    auto colourAt = [&](const platform::Rect& r, double dx, double dy) {
        return probe.at(platform::Point(r.x() + dx, r.y() + dy));
    };
    const auto confirm = confirmButton()->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(colourAt(confirm, 8, confirm.height() / 2), platform::Color::fromRgb(0xEF3C34)));
    // The avatar row: the built-in avatar's colour under the round mask, on
    // a white card.
    const auto avatar = driver->findByAccessibilityLabel("profile.avatar")->frameInWindow();
    EXPECT_FALSE(PixelProbe::near(colourAt(avatar, 4, 18), platform::Color::whiteColor()));
    EXPECT_TRUE(PixelProbe::near(colourAt(avatar, 60, 18), platform::Color::whiteColor()));
}

} // namespace
