// Upload requests: multipart parts, their names and types, and which local
// files may be read.

#include "EndpointTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Image.h"
#include "ZPServer+Upload.h"

namespace {

// Checks what the upload calls put into their multipart bodies and which local files they agree to
// read. The small path functions are shared by both halves: uploadArrange writes the files and
// serves a clip from the test server, and the case rows pass the same paths to the calls and list
// the parts expected back. The files must exist before a row's call runs, which is why the rows
// are registered together with the arranging step. Images need no files, as they are made in
// memory.
std::string uploadVoicePath() { return platform::AppPaths::documents() + "/voice.amr"; }
std::string uploadDocumentPath() { return platform::AppPaths::documents() + "/report.pdf"; }
// With no slash before the suffix, the file lands beside the home folder and not in it: a home of
// /a/app gives /a/app-outside.txt. Its path still starts with the home path, so a check that
// compares plain prefixes would take it for one of the app's own files.
std::string uploadOutsidePath() { return platform::AppPaths::home() + "-outside.txt"; }
// Needs the running test, because the address belongs to its server. It can therefore be used
// inside a stored call but not in the expected values.
std::string uploadClipUrl(EndpointTest& t) { return t.http.url("/media/clip.mp4"); }

// A voice and a document among the app's files, a file outside them, and a
// video clip on the test server.
void uploadArrange(EndpointTest& t) {
    // ASSERT_TRUE needs a function returning void, and on failure it leaves just this function, so
    // the later files and the clip would not be set up.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(uploadVoicePath(), "AMR-bytes"));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(uploadDocumentPath(), "PDF-bytes"));
    // The file has to be there, or its absence from the request would say nothing about where it
    // lies.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(uploadOutsidePath(), "not the app's"));
    // Registered as soon as the file exists. The lambda captures nothing and works out the path
    // again when it runs.
    t.atTearDown([] { platform::FileSystem::removeItem(uploadOutsidePath()); });
    TestReply clip = TestReply::text("MP4-bytes");
    clip.contentType = "video/mp4";
    // Must stay the same path as in uploadClipUrl; its last segment is also the expected part
    // name, clip.mp4.
    t.http.reply("GET", "/media/clip.mp4", clip);
}

std::vector<EndpointCase> uploadEndpointCases() {
    using namespace endpoint_login;
    using platform::Color;
    using platform::Image;
    // Colours and sizes all differ, so images sent in the wrong order would not match file1.jpg to
    // file3.jpg.
    const std::vector<std::shared_ptr<const Image>> images = {
        Image::solidColor(Color::fromRgb(0xcc3300), {4, 4}),
        Image::solidColor(Color::fromRgb(0x33cc00), {5, 3}),
        Image::solidColor(Color::fromRgb(0x0033cc), {2, 6})};
    // The quality has to equal the one used by the upload calls, since the expected part holds the
    // encoded bytes.
    const auto jpeg = [&](size_t i) { return images[i]->jpegData(0.5); };

    const std::string a = kToken;
    const auto part = [](std::string name, std::string type, std::string data) {
        return RecordedPart{name, name, std::move(type), std::move(data)};
    };

    // The first row expects the voice, then the images in order, then the clip; the outside file
    // is left out without stopping the rest. Alone, that file or a missing one describes no
    // request. An absent validTime is expected as -1. In the last row uploadUrl points away from
    // the test server during the call, so the request can arrive there only by way of the API
    // address.
    return {
        {"uploadFile:audio:video:file:..., images, a voice, a remote video, a file elsewhere",
         ENDPOINT(s.uploads().uploadFileAudioVideoFileTypeValidTimeTimeLenToView(
             images, uploadVoicePath(), uploadClipUrl(t), uploadOutsidePath(), 2, std::nullopt, 4, c)),
         "upload/UploadServlet",
         {{"type", "2"}, {"userId", kUser}, {"validTime", "-1"}, {"length", "4"}},
         Signing::Plain,
         {},
         {},
         {},
         {part("voice.amr", "audio/amr", "AMR-bytes"), part("file1.jpg", "image/jpeg", jpeg(0)),
          part("file2.jpg", "image/jpeg", jpeg(1)), part("file3.jpg", "image/jpeg", jpeg(2)),
          part("clip.mp4", "video/mp4", "MP4-bytes")}},
        {"uploadFile:audio:video:file:..., only a voice",
         ENDPOINT(s.uploads().uploadFileAudioVideoFileTypeValidTimeTimeLenToView(
             {}, uploadVoicePath(), std::nullopt, std::nullopt, 3, "30", 9, c)),
         "upload/UploadServlet",
         {{"type", "3"}, {"userId", kUser}, {"validTime", "30"}, {"length", "9"}},
         Signing::Plain,
         {},
         {},
         {},
         {part("voice.amr", "audio/amr", "AMR-bytes")}},
        {"uploadFile:validTime:messageId:",
         ENDPOINT(
             s.uploads().uploadFileValidTimeMessageIdToView(uploadDocumentPath(), std::nullopt, "msg-1", c);
             EXPECT_EQ(s.arrayConnections.back()->userData, "report.pdf");
             EXPECT_EQ(s.arrayConnections.back()->messageId, "msg-1")),
         "upload/UploadServlet",
         {{"userId", kUser}, {"validTime", "-1"}},
         Signing::Plain,
         {},
         {},
         {},
         {part("report.pdf", "", "PDF-bytes")}},
        {"uploadFile:validTime:messageId:, no such file",
         ENDPOINT(s.uploads().uploadFileValidTimeMessageIdToView(
             platform::AppPaths::documents() + "/missing.pdf", "7", "msg-2", c))},
        {"uploadFile:validTime:messageId:, a file outside the app",
         ENDPOINT(s.uploads().uploadFileValidTimeMessageIdToView(uploadOutsidePath(), "7", "msg-3", c))},
        {"QV_uploadHeadImageWithUserId",
         ENDPOINT(s.uploads().QV_uploadHeadImageWithUserId(kUser, images[0], c)),
         "upload/UploadAvatarServlet",
         {{"userId", kUser}},
         Signing::Plain,
         {},
         {},
         {},
         {part("file.jpg", "image/jpeg", jpeg(0))}},
        {"setGroupAvatarServlet",
         ENDPOINT(s.uploads().setGroupAvatarServlet("jid-1", images[1], c)),
         "upload/GroupAvatarServlet",
         {{"access_token", a}, {"jid", "jid-1"}},
         Signing::Plain,
         {},
         {},
         {},
         {part("file.jpg", "image/jpeg", jpeg(1))}},
        {"QV_uploadCopyFileServletWithPaths, to the API",
         ENDPOINT(s.config->uploadUrl = "http://127.0.0.1:1/";
                  s.uploads().QV_uploadCopyFileServletWithPaths("voice/2024/x.amr", 7, c);
                  s.config->uploadUrl = t.http.url("/")),
         "upload/copyFile",
         {{"access_token", a}, {"validTime", "7"}, {"paths", "voice/2024/x.amr"}}},
    };
}

} // namespace

// Passing the rows through arranged ties uploadArrange to them, as the builder itself creates no
// files.
INSTANTIATE_TEST_SUITE_P(Upload, EndpointCallTest,
                         ::testing::ValuesIn(arranged(uploadArrange, uploadEndpointCases())),
                         endpointCaseName);
