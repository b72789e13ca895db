// The small image loader's cache against its real table and files: formats
// kept on disk, one user's images hidden from the next, the disk size limit,
// expiry, records whose files went missing, the memory limit, texts.

#include "ZIDadaTestSupport.h"

#include "AppPaths.h"

namespace {

using platform::Color;
using platform::FileSystem;

// Stores images and texts through the cache and then looks at the user's table and files directly,
// beside asking the cache itself. There are three ways to read an image: from memory, straight
// from disk, and the full lookup that tries one after the other. Tests call restartCache() when
// the answer has to come from disk, and advance() when the age of a record matters.
class ZIDadaRequestCacheTest : public ZIDadaLoaderTest {
protected:
    // The answer of the full lookup (memory, then the queued disk read).
    static platform::ImageRef lookUp(const std::string& key) {
        // Two kinds of nothing are kept apart: an empty optional means no answer yet, while an
        // optional holding a null image means the cache answered that it has none.
        std::optional<platform::ImageRef> answer;
        cache().getBitmap(key, [&](platform::ImageRef image) { answer = std::move(image); });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        // If the wait times out, the failure is already recorded and the caller gets null, the
        // same as for a miss.
        return answer.value_or(nullptr);
    }
};

// Searching backwards from position 0 compares the start of the bytes only, without going through
// the whole file.
bool startsWith(const std::string& bytes, std::string_view prefix) { return bytes.rfind(prefix, 0) == 0; }

// Red on the left half, transparent on the right.
platform::ImageRef halfTransparent() {
    // At a scale of 1 points and pixels agree. The right half is never painted and so stays
    // transparent.
    return platform::Image::fromDrawing({20, 20}, 1.0, [](platform::Canvas& canvas) {
        canvas.fillRect({0, 0, 10, 20}, Color::redColor());
    });
}

} // namespace

TEST_F(ZIDadaRequestCacheTest, ImagesKeepTheirFormatAndTransparencyOnDisk) {
    const auto transparent = halfTransparent();
    struct Case {
        const char* name;
        platform::ImageRef image;
        std::string data; // as downloaded; empty: the cache encodes
        // The first bytes expected in the file: bytes that were handed in stay PNG, a transparent
        // image is encoded as PNG to keep its alpha, and an opaque one becomes a JPEG.
        std::string_view signature;
    };
    const Case cases[] = {
        {"downloaded PNG bytes", transparent, transparent->pngData(), "\x89PNG"},
        {"a transparent image without bytes", transparent, {}, "\x89PNG"},
        {"an opaque image without bytes", solid(Color::blueColor()), {}, "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("http://pictures.test/") + c.name;
        ASSERT_TRUE(storeAndWait(c.image, key, c.data));
        const auto record = storedRecord(kFirstUser, key);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->cacheType, ZIDadaCacheData::kTypeFile);
        EXPECT_EQ(record->cacheData, cache().cacheFilePath() + "/" + ZIDadaRequestCache::getFileName(key));
        EXPECT_EQ(record->timestamp, "1700000000");
        const auto file = FileSystem::readFile(record->cacheData);
        ASSERT_TRUE(file);
        EXPECT_TRUE(startsWith(*file, c.signature));
        if (!c.data.empty()) {
            // Bytes that came with the image are written unchanged, not encoded anew.
            EXPECT_EQ(*file, c.data);
        }

        // Empties memory, so the image compared below has been read back from its file.
        restartCache();
        const auto back = cache().getBitmapFromDisk(key);
        ASSERT_TRUE(back);
        EXPECT_EQ(cache().getBitmapFromMemory(key), nullptr); // the direct disk read leaves memory alone
        // Pixel (3, 3) is in the painted half of the sample and (16, 16) in the transparent one.
        // The colours are compared with some room because JPEG does not keep them exactly.
        EXPECT_TRUE(nearColor(back->pixel(3, 3), c.image->pixel(3, 3)));
        EXPECT_TRUE(nearColor(back->pixel(16, 16), c.image->pixel(16, 16)));
    }
    EXPECT_EQ(transparent->pixel(16, 16).alpha, 0.0);
}

TEST_F(ZIDadaRequestCacheTest, ASecondUserSeesNoneOfTheFirstUsersImages) {
    const std::string key = "http://pictures.test/shared-name.png";
    ASSERT_TRUE(storeAndWait(solid(Color::redColor()), key));
    ASSERT_TRUE(cache().storeTextToDB("first user's text", key + ".txt"));
    // Shows that the image is in memory before the switch; otherwise the misses below would prove
    // nothing about the second user.
    ASSERT_TRUE(cache().getBitmapFromMemory(key));
    const std::string firstFolder = cache().cacheFilePath();

    // From here the same key is asked for in every way the cache can be read, and each must come
    // up empty.
    signIn(kSecondUser);
    EXPECT_EQ(cache().getBitmapFromMemory(key), nullptr);
    EXPECT_EQ(cache().getBitmapFromDisk(key), nullptr);
    EXPECT_FALSE(cache().getTextFromDB(key + ".txt"));
    EXPECT_EQ(lookUp(key), nullptr);
    EXPECT_NE(cache().cacheFilePath(), firstFolder);
    // Users are separated by database as well as by folder, so equal keys cannot meet in one
    // table.
    EXPECT_NE(*ZIDadaRequestCache::databasePathForUser(kSecondUser),
              *ZIDadaRequestCache::databasePathForUser(kFirstUser));

    // The second user's own image under the same key stays the second's.
    ASSERT_TRUE(storeAndWait(solid(Color::blueColor()), key));
    signIn(kFirstUser);
    // Red proves that the second user's blue image, stored under the same key, did not overwrite
    // the first user's file.
    const auto firsts = cache().getBitmapFromDisk(key);
    ASSERT_TRUE(firsts);
    EXPECT_TRUE(nearColor(firsts->pixel(5, 5), Color::redColor()));
    EXPECT_EQ(cache().getBitmapFromMemory(key), nullptr); // memory was the second user's
}

TEST_F(ZIDadaRequestCacheTest, TheSizeLimitEvictsTheOldestFiles) {
    const std::string a = solid(Color::redColor())->pngData();
    const std::string b = solid(Color::greenColor())->pngData();
    const std::string c = solid(Color::blueColor())->pngData();
    // One byte less than the three files together: any two fit and the third goes over. With files
    // of 100 bytes the limit would be 299, and dropping one file brings 300 down to 200.
    cache().setDiskSizeLimit(a.size() + b.size() + c.size() - 1);
    const std::string keyA = "http://pictures.test/a", keyB = "http://pictures.test/b", keyC = "http://pictures.test/c";
    ASSERT_TRUE(storeAndWait(solid(Color::redColor()), keyA, a));
    // The path is noted now because the record that holds it will be gone after the eviction.
    const std::string fileA = storedRecord(kFirstUser, keyA)->cacheData;
    // Record times count whole seconds. Without this step the files would be equally old and it
    // would be open which one goes.
    advance(1);
    ASSERT_TRUE(storeAndWait(solid(Color::greenColor()), keyB, b));
    advance(1);
    ASSERT_TRUE(storeAndWait(solid(Color::blueColor()), keyC, c));

    EXPECT_FALSE(storedRecord(kFirstUser, keyA));
    EXPECT_FALSE(FileSystem::exists(fileA));
    EXPECT_TRUE(storedRecord(kFirstUser, keyB));
    EXPECT_TRUE(storedRecord(kFirstUser, keyC));

    // Stored again, the first is the newest: now the second is the oldest.
    advance(1);
    // The total is one byte over the limit again. The first image has a new time, so its earlier
    // place as the oldest no longer counts and the second is evicted.
    ASSERT_TRUE(storeAndWait(solid(Color::redColor()), keyA, a));
    EXPECT_TRUE(storedRecord(kFirstUser, keyA));
    EXPECT_FALSE(storedRecord(kFirstUser, keyB));
    EXPECT_TRUE(storedRecord(kFirstUser, keyC));
}

TEST_F(ZIDadaRequestCacheTest, ARecordIsAnsweredUntilItsStaleTimeAndRemovedASecondLater) {
    ASSERT_TRUE(cache().isTimeLimitEnabled());
    // The stale time is in seconds: 259200 is 3 x 86400, three days.
    ASSERT_EQ(cache().staleTime(), 259200);
    const std::string imageKey = "http://pictures.test/ages.png", textKey = "http://api.test/ages";
    ASSERT_TRUE(storeAndWait(solid(Color::redColor()), imageKey));
    ASSERT_TRUE(cache().storeTextToDB("cached reply", textKey));
    const std::string file = storedRecord(kFirstUser, imageKey)->cacheData;

    advance(259200);
    // The limit itself still counts as fresh. These reads do not renew the record either, since
    // one second later it has expired.
    EXPECT_TRUE(cache().getBitmapFromDisk(imageKey));
    EXPECT_EQ(cache().getTextFromDB(textKey), "cached reply");

    advance(1);
    EXPECT_EQ(cache().getBitmapFromDisk(imageKey), nullptr);
    EXPECT_FALSE(cache().getTextFromDB(textKey));
    // Expiry is more than a refused answer: after the reads the rows are gone, and the image's
    // file with them.
    EXPECT_FALSE(storedRecord(kFirstUser, imageKey));
    EXPECT_FALSE(storedRecord(kFirstUser, textKey));
    EXPECT_FALSE(FileSystem::exists(file));
}

TEST_F(ZIDadaRequestCacheTest, ARecordWhoseFileIsGoneOrUnreadableAnswersNothingAndGoes) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> spoil;
    };
    const Case cases[] = {
        {"deleted behind the cache's back", [](const std::string& file) { FileSystem::removeItem(file); }},
        {"overwritten with no picture", [](const std::string& file) { FileSystem::writeAtomically(file, "garbage"); }},
        {"the folder cleared", [](const std::string&) { cache().clearDiskCache(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("http://pictures.test/") + c.name;
        ASSERT_TRUE(storeAndWait(solid(Color::redColor()), key));
        const std::string file = storedRecord(kFirstUser, key)->cacheData;
        c.spoil(file);
        // The image is still in memory after storing and would be answered from there, hiding the
        // spoiled file.
        restartCache();
        EXPECT_EQ(lookUp(key), nullptr);
        EXPECT_FALSE(storedRecord(kFirstUser, key));
        // In the second case the file did exist, with bytes that are no picture, so the cache must
        // have deleted it along with its record.
        EXPECT_FALSE(FileSystem::exists(file));
    }
}

TEST_F(ZIDadaRequestCacheTest, MemoryKeepsToItsByteLimitLeastRecentlyUsedFirst) {
    // Four bytes a pixel: three of these fill most of the 7 MiB.
    const auto big = [](Color color) { return solid(color, 760, 760); };
    // Each image takes 760 x 760 x 4 = 2,310,400 bytes. Three make 6,931,200 and fit into 7 MiB
    // (7,340,032); a fourth would make 9,241,600, so exactly one has to go.
    ASSERT_TRUE(cache().storeBitmapToMemory(big(Color::redColor()), "a"));
    ASSERT_TRUE(cache().storeBitmapToMemory(big(Color::greenColor()), "b"));
    ASSERT_TRUE(cache().storeBitmapToMemory(big(Color::blueColor()), "c"));
    // This read is a step of the test, not just a check: it moves "a" from the oldest place to the
    // newest.
    ASSERT_TRUE(cache().getBitmapFromMemory("a")); // "b" is now the least recently used
    ASSERT_TRUE(cache().storeBitmapToMemory(big(Color::whiteColor()), "d"));
    EXPECT_TRUE(cache().getBitmapFromMemory("a"));
    EXPECT_EQ(cache().getBitmapFromMemory("b"), nullptr);
    EXPECT_TRUE(cache().getBitmapFromMemory("c"));
    EXPECT_TRUE(cache().getBitmapFromMemory("d"));

    // Larger than the whole cache: refused, nothing evicted.
    EXPECT_FALSE(cache().storeBitmapToMemory(solid(Color::redColor(), 1400, 1400), "huge"));
    // The refused image needs 1400 x 1400 x 4 = 7,840,000 bytes, more than the limit. Had room
    // been made for it first, "a" would be missing now.
    EXPECT_TRUE(cache().getBitmapFromMemory("a"));

    // Stored again under a key, the new image replaces the old.
    const auto replacement = solid(Color::blackColor(), 10, 10);
    ASSERT_TRUE(cache().storeBitmapToMemory(replacement, "a"));
    EXPECT_EQ(cache().getBitmapFromMemory("a"), replacement);
}

TEST_F(ZIDadaRequestCacheTest, TextsAndImagesAreKeptApart) {
    ASSERT_TRUE(cache().storeTextToDB("a text", "http://api.test/text"));
    ASSERT_TRUE(storeAndWait(solid(Color::redColor()), "http://pictures.test/image"));
    // Both kinds share the table, so a lookup must check a record's type as well as its key;
    // asking for the wrong kind is a plain miss.
    EXPECT_EQ(cache().getBitmapFromDisk("http://api.test/text"), nullptr);
    EXPECT_FALSE(cache().getTextFromDB("http://pictures.test/image"));
    EXPECT_EQ(cache().getTextFromDB("http://api.test/text"), "a text");
    EXPECT_TRUE(storedRecord(kFirstUser, "http://api.test/text")); // a text is no file: it stays
}

TEST_F(ZIDadaRequestCacheTest, ClearingEmptiesTheTableTheFilesAndMemory) {
    ASSERT_TRUE(storeAndWait(solid(Color::redColor()), "http://pictures.test/one"));
    ASSERT_TRUE(cache().storeTextToDB("text", "http://api.test/one"));
    // Taken before clearing, as the path can no longer be read from the table afterwards.
    const std::string file = storedRecord(kFirstUser, "http://pictures.test/one")->cacheData;
    bool cleared = false;
    cache().clearCache([&] { cleared = true; });
    // Clearing finishes later and reports through the block, so the checks wait for it. The block
    // writes to a local flag, which must outlive the call.
    ASSERT_TRUE(waitFor([&] { return cleared; }));
    EXPECT_FALSE(storedRecord(kFirstUser, "http://pictures.test/one"));
    EXPECT_FALSE(storedRecord(kFirstUser, "http://api.test/one"));
    EXPECT_FALSE(FileSystem::exists(file));
    EXPECT_EQ(cache().getBitmapFromMemory("http://pictures.test/one"), nullptr);
}

TEST_F(ZIDadaRequestCacheTest, ANewFolderTakesNewFilesAndOldRecordsStillAnswer) {
    ASSERT_TRUE(storeAndWait(solid(Color::redColor()), "http://pictures.test/before"));
    const std::string folder = platform::AppPaths::caches() + "/moved";
    cache().setDirectoryAtPath(folder);
    ASSERT_TRUE(storeAndWait(solid(Color::blueColor()), "http://pictures.test/after"));
    // The new folder gets a subfolder for the user, so moving the cache keeps users apart.
    EXPECT_EQ(storedRecord(kFirstUser, "http://pictures.test/after")->cacheData,
              folder + "/" + kFirstUser + "/" + ZIDadaRequestCache::getFileName("http://pictures.test/after"));
    restartCache();
    // The folder is set again on the restarted cache, so both images are looked up with the new
    // folder in force.
    cache().setDirectoryAtPath(folder);
    // Records hold the full path of their file. An image stored before the move is therefore found
    // in its old folder, with no file copied.
    EXPECT_TRUE(cache().getBitmapFromDisk("http://pictures.test/before"));
    EXPECT_TRUE(cache().getBitmapFromDisk("http://pictures.test/after"));
}
