// The scenario's picture tables and header holder: counts, finders, blob
// splitting, the save-stream form and the picture fitting.
#include "game/data/memoryreader.h"
#include "game/data/scenariotables.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The used count is the index of the last record in use plus one, not the number of such records:
// one event at 999 gives 1000, gaps included. For news pictures the key alone does not identify a
// page, as the same key 9 is not found under the other kind.
TEST(ScenarioTables, UsedCountFollowsTheInUseTest)
{
    auto table = std::make_unique<VNQCScenarioEventTable>();
    EXPECT_EQ(table->usedCount(), 0);
    table->record(999).pictureKey = 3;  // picture without a title counts
    EXPECT_EQ(table->usedCount(), 1000);
    table->record(999).pictureKey = 0;
    table->record(999).side = 4;  // other bytes alone do not
    EXPECT_EQ(table->usedCount(), 0);
    auto news = std::make_unique<VNQCNewsPictureTable>();
    news->record(3).pageKey = 9;
    news->record(3).kind = NewsPicture::NewsPage;
    EXPECT_EQ(news->usedCount(), 4);
    EXPECT_EQ(news->find(9, NewsPicture::NewsPage), 3);
    EXPECT_EQ(news->find(9, NewsPicture::BriefingPage), -1);
}

TEST(ScenarioTables, RemovingATroopsEventsClosesUpBehindTheLast)
{
    auto table = std::make_unique<VNQCScenarioEventTable>();
    const char* titles[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
        std::strcpy(table->record(i).title, titles[i]);
        table->record(i).side = 1;
        // Records 1 and 3 belong to troop 7, the others to the troop of their own index, so that a
        // moved record can be recognised by it.
        table->record(i).troopIndex = (i == 1 || i == 3) ? 7 : i;
    }
    table->record(3).pictureKey = 11;
    table->index()[0] = {11, 2, 0};
    std::vector<uint8_t> blobs{9, 9};
    ASSERT_TRUE(table->unpackBlobs(&blobs));
    ASSERT_NE(table->pictureAt(3), nullptr);
    // Of the two matches, record 1 is only cleared, while the records behind record 3 move down by
    // one, which brings "e" from 4 to 3 and the used count from 5 to 4. Indexes held from before
    // the call may therefore point to another event. The picture with key 11 goes with its event.
    table->removeByUnit(1, 7);
    EXPECT_EQ(table->record(1).title[0], 0);  // the earlier match stays a gap
    EXPECT_STREQ(table->record(2).title, "c");
    EXPECT_STREQ(table->record(3).title, "e");  // closed up behind the later one
    EXPECT_EQ(table->usedCount(), 4);
    EXPECT_EQ(table->findBlob(11), -1);
    EXPECT_EQ(table->findByUnit(1, 7), -1);
    EXPECT_EQ(table->findByUnit(1, 4), 3);
}

// The blobs lie one behind the other without separators, so a blob's place follows from the sizes
// before it in the index. Key 10 takes bytes 1, 2 and key 20 takes 3, 4, 5. The order of the index
// must therefore match the order of the data.
TEST(ScenarioTables, BlobsSplitInIndexOrderAndLyingSizesAreRefused)
{
    auto table = std::make_unique<VNQCHexPictureTable>();
    std::strcpy(table->record(0).caption, "灯台");
    table->record(0).col = 2;
    table->record(0).row = 5;
    table->record(0).pictureKey = 20;
    table->index()[0] = {10, 2, 0};
    table->index()[1] = {20, 3, 0};
    std::vector<uint8_t> buffer{1, 2, 3, 4, 5};
    ASSERT_TRUE(table->unpackBlobs(&buffer));
    ASSERT_NE(table->pictureAt(2, 5), nullptr);
    EXPECT_EQ(*table->pictureAt(2, 5), (std::vector<uint8_t>{3, 4, 5}));
    EXPECT_TRUE(table->hasPicture(2, 5));
    EXPECT_FALSE(table->hasPicture(2, 6));
    int linked = -1, value = 0;
    EXPECT_EQ(table->linkToHexes(10, [&](int hex, int v) { linked = hex; value = v; }), 1);
    // The hex number is row times width plus column: 5 * 10 + 2.
    EXPECT_EQ(linked, 52);
    EXPECT_EQ(value, 1);
    // 2 + 4 bytes are claimed and 5 exist. The refusal also drops the pictures split earlier, so a
    // failed call does not leave the old ones behind.
    table->index()[1].size = 4;  // claims more than the buffer
    EXPECT_FALSE(table->unpackBlobs(&buffer));
    EXPECT_EQ(table->pictureAt(2, 5), nullptr);
}

// A table saved without its pictures keeps the index, and load() then gets the bytes from the
// callback; with the pictures in the stream the callback is not called. Column and row of record 4
// stay 0, hence the lookup at (0, 0).
TEST(ScenarioTables, SaveStreamRoundTripWithAndWithoutPictures)
{
    TempDir dir;
    auto table = std::make_unique<VNQCHexPictureTable>();
    std::strcpy(table->record(4).caption, "橋");
    table->record(4).pictureKey = 5;
    table->index()[0] = {5, 3, 0};
    std::vector<uint8_t> blob{7, 8, 9};
    ASSERT_TRUE(table->unpackBlobs(&blob));
    for (bool leaveOut : {false, true}) {
        const std::string path = dir.file(leaveOut ? "out.bin" : "in.bin");
        {
            // The inner block ends the life of the file object, so the file is closed before it is
            // read back.
            ktCFile out(path.c_str(), ktCFile::Rewrite);
            table->save(out, leaveOut);
        }
        std::vector<uint8_t> bytes = TempDir::read(path);
        auto back = std::make_unique<VNQCHexPictureTable>();
        VNQCMemoryReader in(bytes.data(), bytes.size());
        bool refetched = false;
        back->load(in, [&] { refetched = true; return blob; });
        EXPECT_EQ(refetched, leaveOut);
        EXPECT_STREQ(back->record(4).caption, "橋");
        ASSERT_NE(back->pictureAt(0, 0), nullptr);
        EXPECT_EQ(*back->pictureAt(0, 0), blob);
        // A cut stream and an index count beyond the table are refused.
        for (size_t cut : {size_t(6), bytes.size() - 1}) {
            VNQCMemoryReader shortIn(bytes.data(), cut);
            // The error arrives as a pointer, which would leak in EXPECT_THROW; it is deleted here
            // and an int is thrown in its place.
            EXPECT_THROW(try { back->load(shortIn, {}); } catch (ktCError* e) { delete e; throw 1; }, int);
            // The table held a record before the cut stream was read, so 0 shows that a failed
            // load leaves it empty and not half filled.
            EXPECT_EQ(back->usedCount(), 0);
        }
    }
}

// The expected numbers fit an area of 280 x 240. A larger picture is scaled down by one factor for
// both sides and centred: 560 x 240 is halved to 280 x 120, leaving (240 - 120) / 2 = 60 above it.
// A picture that fits keeps its size and is only centred, so 200 x 100 lands at 40, 70. In 1000 x
// 2000 the height decides, 240 / 2000 = 0.12, giving a width of 120.
TEST(ScenarioTables, PictureFitting)
{
    struct Case {
        int w, h;
        FittedPicture expected;
    };
    const Case cases[] = {
        {560, 240, {0, 60, 280, 120, true}},
        {100, 480, {115, 0, 50, 240, true}},
        {200, 100, {40, 70, 200, 100, false}},
        {1000, 2000, {80, 0, 120, 240, true}},
    };
    for (const Case& k : cases) {
        const FittedPicture f = fitPicture(0, 0, k.w, k.h);
        EXPECT_EQ(f.x, k.expected.x) << k.w;
        EXPECT_EQ(f.y, k.expected.y) << k.w;
        EXPECT_EQ(f.width, k.expected.width) << k.w;
        EXPECT_EQ(f.height, k.expected.height) << k.w;
        EXPECT_EQ(f.stretched, k.expected.stretched) << k.w;
    }
}
