// A post's nine pictures put through OBSHanderTool into the object store of
// the development server (in this process, on loopback, the first storage
// kind), as a ratio to nine bare signed PUTs of the same bytes to the same
// store, one after the other as the post's files go. What the ratio shows
// is OBSHanderTool's own share: reading each file off the main loop,
// unwrapping the key pair per upload, the fallback's bookkeeping and the
// result's collection.

#include "AppPaths.h"
#include "BenchRatios.h"
#include "BuildSettings.h"
#include "DevServer.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "Image.h"
#include "OBSHanderTool.h"
#include "ObjectStorage.h"
#include "ObsServices.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "TestPaths.h"
#include "ZPServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets how many files World makes, and so how many objects each iteration of either benchmark
// stores; the reporter's title in main spells the 9 out and has to follow a change here.
constexpr int kPictures = 9;
// Covers the whole set of pictures, not each one: both benchmarks hand it to a single runUntil per
// iteration.
constexpr double kBound = 30.0; // seconds one run may take

// For setup errors only. std::exit does not unwind main's stack, so a World already built there is
// not destroyed; the benchmarks report through SkipWithError instead.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_media_upload: %s\n", why.c_str());
    std::exit(1);
}

// A fresh RSA key pair as PEM texts (private, public): the storage keys are
// wrapped with the one and unwrapped with the other.
std::pair<std::string, std::string> mediaUploadKeys() {
    EVP_PKEY* key = EVP_RSA_gen(1024);
    if (!key) fail("no RSA key");
    std::pair<std::string, std::string> pems;
    // The first pass fills pems.first with the private half, the second pems.second with the
    // public half, both from the same key.
    for (const bool isPrivate : {true, false}) {
        OSSL_ENCODER_CTX* ctx =
            OSSL_ENCODER_CTX_new_for_pkey(key, isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, "PEM",
                                          isPrivate ? "PrivateKeyInfo" : "SubjectPublicKeyInfo", nullptr);
        // A null pointer makes OSSL_ENCODER_to_data allocate the buffer itself, which is why it
        // goes back through OPENSSL_free once its text is copied. The text is taken by length, as
        // it is not promised to end in a NUL.
        unsigned char* data = nullptr;
        size_t length = 0;
        if (!ctx || OSSL_ENCODER_to_data(ctx, &data, &length) != 1) fail("the RSA key does not encode");
        (isPrivate ? pems.first : pems.second).assign(reinterpret_cast<char*>(data), length);
        OPENSSL_free(data);
        OSSL_ENCODER_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return pems;
}

// Everything both benchmarks share, built once before timing. Members are destroyed in reverse
// order, so the folder, declared first, outlasts the server that keeps its data in it.
struct World {
    zpchat::testing::ScratchFolder folder{"zpchat-bench-upload", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
    std::unique_ptr<devserver::DevServer> dev;
    std::vector<std::string> paths;
    std::vector<std::string> pictures;
    std::optional<platform::ObsClient> client;

    // The order matters: the app home is set before any path is asked for, the server is started
    // before its address and credential are read, and the configuration is filled before
    // storageKind() is checked.
    World() {
        ::setenv("ZPCHAT_HOME", folder.path().c_str(), 1);
        devserver::Options o;
        o.dataFolder = folder.path() + "/devserver";
        o.port = 0;
        o.apiKey = "bench-upload-key";
        // Any value of the variable turns request logging on, even an empty one.
        o.logRequests = std::getenv("ZPCHAT_BENCH_LOG") != nullptr;
        o.printSmsCodes = false;
        o.objectStorage = true;
        o.objectStorageKind = 1;
        if (!platform::FileSystem::createDirectories(o.dataFolder)) fail("no data folder");
        dev = std::make_unique<devserver::DevServer>(o);
        dev->start();

        // The id and secret are used twice: wrapped with the private key for the configuration
        // record that OBSHanderTool reads, and plain for the bare client.
        const auto [privatePem, publicPem] = mediaUploadKeys();
        const auto [id, secret] = dev->objectStorageCredential();
        BuildSettings::shared().set("storageKeyPublicKey", publicPem);
        BuildSettings::shared().set("objectStorageEndpoint", dev->objectStorageUrl());
        // The poster: its id names the objects' folder.
        ZPServer::sharedServer().myself = QV_ZPUserObject::sharedUserInstance();
        ZPServer::sharedServer().myself->userId = "10000001";
        // A reference, so the fields set below land in the server's own record and not in a copy.
        auto& config = ZPServer::sharedServer().config;
        if (!config) fail("no configuration record");
        config->isOpenOSStatus = 1;
        config->osType = "1";
        config->bucketName = devserver::kObjectStorageBucket;
        config->endPoint = devserver::kObjectStorageEndpoint;
        config->accessKeyId = devserver::ObjectStorageKeys::wrapWith(id, privatePem);
        config->accessSecretKey = devserver::ObjectStorageKeys::wrapWith(secret, privatePem);
        // Checked before anything is timed, so that the post and the bare puts are known to use
        // the same kind of storage.
        if (OBSHanderTool::storageKind() != 1) fail("the first storage kind is not configured");
        client = platform::ObsClient::make(std::string("https://") + devserver::kObjectStorageEndpoint, {id, secret},
                                           dev->objectStorageUrl());
        if (!client) fail("no storage client");

        // Photos of a post: 1080 x 1440 JPEGs (quality 0.9) of smooth gradients.
        const std::string dir = platform::AppPaths::home() + "/tmp/post";
        if (!platform::FileSystem::createDirectories(dir)) fail("no media folder");
        // The colours shift with i so that the pictures differ. For the last, i = 8, red is 0.8,
        // blue 0.9 - 0.64 = 0.26 and green 0.3 + 0.4 = 0.7; the parts stay within 0 to 1 up to i =
        // 10.
        for (int i = 0; i < kPictures; ++i) {
            const auto image = platform::Image::linearGradient(
                {1080, 1440},
                {platform::Color::rgba(0.1 * i, 0.4, 0.9 - 0.08 * i), platform::Color::rgba(0.9, 0.3 + 0.05 * i, 0.1)},
                {0, 0}, {1080, 1440});
            // The same bytes are kept in memory for BarePuts and written to a file for Post, so
            // index i means the same picture in both vectors.
            pictures.push_back(image->jpegData(0.9));
            paths.push_back(dir + "/photo" + std::to_string(i) + ".jpg");
            if (!platform::FileSystem::writeAtomically(paths.back(), pictures.back())) fail("a picture was not written");
        }
    }
    ~World() {
        // The shared HTTP client outlives this object, so it is reset while the server still
        // exists.
        platform::HttpClient::shared().resetForTesting();
        dev.reset();
    }
};

// The benchmark functions receive only a State, so they reach the fixture through this pointer; it
// is set only while main's World is alive.
World* world = nullptr;

// The upload answers through callbacks, so each iteration turns the main run loop until one of
// them has counted a success or a failure.
void Post(benchmark::State& state) {
    for (auto _ : state) {
        int successes = 0;
        int failures = 0;
        std::size_t images = 0;
        OBSHanderTool::handleUploadFile(
            world->paths, std::nullopt, std::nullopt, std::nullopt, 1, std::string("-1"), 0, {},
            [&](int, const nlohmann::json& result) {
                ++successes;
                // A result without "images" counts as 0 pictures and fails the check below.
                images = result.value("images", nlohmann::json::array()).size();
            },
            [&] { ++failures; });
        if (!platform::RunLoop::main().runUntil([&] { return successes + failures > 0; }, kBound) || failures ||
            images != world->paths.size())
            state.SkipWithError("the post's pictures were not all stored");
    }
}

// Sends the pictures as a chain: the completion of one put starts the next, so no two are under
// way together. The loop is turned until the last is stored or one fails.
void BarePuts(benchmark::State& state) {
    // Keeps object names apart within one call: the first iteration writes bare/1/0.jpg to
    // bare/1/8.jpg, the second bare/2/0.jpg onwards. A new call starts at 1 again.
    int run = 0;
    for (auto _ : state) {
        ++run;
        std::size_t next = 0;
        bool failed = false;
        // A named std::function rather than auto, because the lambda calls itself through the
        // captured reference.
        std::function<void()> putNext = [&] {
            if (next == world->pictures.size()) return;
            platform::ObsPutObject object{devserver::kObjectStorageBucket,
                                          "bare/" + std::to_string(run) + "/" + std::to_string(next) + ".jpg",
                                          world->pictures[next], "image/jpeg"};
            platform::HttpHandlers handlers;
            handlers.onComplete = [&](const platform::HttpResponse& r) {
                if (!r.isSuccess()) failed = true;
                // Advanced before putNext(), which takes both the object's name and its bytes from
                // this index.
                ++next;
                if (!failed) putNext();
            };
            world->client->put(object, platform::wallNow(), std::move(handlers));
        };
        putNext();
        if (!platform::RunLoop::main().runUntil([&] { return failed || next == world->pictures.size(); }, kBound) ||
            failed)
            state.SkipWithError("a bare put was not stored");
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    // Built here so that key making, server start and JPEG encoding stay out of the timed loops.
    World w;
    world = &w;
    benchmark::RegisterBenchmark("Upload/post", Post)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Upload/raw", BarePuts)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    // "raw" is the last part of the name Upload/raw, the reference the post is divided by, so the
    // two must be renamed together.
    bench::RatioReporter reporter("9 pictures through OBSHanderTool / 9 bare puts", "raw");
    const int result = bench::runRepeated(argc, argv, reporter);
    world = nullptr;
    return result;
}
