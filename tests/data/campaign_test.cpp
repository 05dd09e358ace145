// Campaign files: the bundled campaign reads back through the game's
// reader; damaged files are refused naming the file and leave the
// caller's buffers as they were; campaign sources are refused by line.
#include "game/data/campaign.h"
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/scenario.h"
#include "tests/data/datafiles.h"
#include "tests/data/imagebytes.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tools/mapwriter/campaignsource.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Field 0 offset, 1 size of directory entry k.
size_t entryAt(int k, int field)
{
    // The directory starts after the magic and the 4-byte header size. Entry 0 describes the
    // campaign record and entry k + 1 describes map k, so entryAt(1, 0) is where the offset of map
    // 0 is stored.
    return Campaign::kMagicSize + 4 + Campaign::kEntrySize * k + 4 * field;
}

// Call this only from a running test: the path is looked up at each call and depends on the folder
// override that SetUp puts in place.
std::string campaignPath()
{
    return dataPath("twoseas.dc3", DataFolderMap);
}

class CampaignFile : public ::testing::Test {
protected:
    void SetUp() override { setDataFolderOverride(bundledProgramFolder()); }
    // The override outlives the fixture object, so it is cleared here; googletest runs TearDown
    // even after a failed ASSERT.
    void TearDown() override { setDataFolderOverride(""); }

    // Collects message boxes raised during the test, so a test can assert that a read stayed
    // silent.
    MessageBoxInterceptor boxes;
    TempDir dir;
};

}  // namespace

TEST_F(CampaignFile, TheBundledCampaignReadsBackRecordAndMaps)
{
    VNQCCampaignFile file;
    CampaignRecord record{};
    std::vector<uint8_t> first, second;
    ASSERT_EQ(file.read(campaignPath(), &record, 0, &first), 1) << file.failureText();
    EXPECT_STREQ(record.name, "二つの海");
    EXPECT_EQ(record.scaleDivisor, 2);
    EXPECT_EQ(record.scaled, 1);
    EXPECT_EQ(record.listStyle1, 3);
    EXPECT_EQ(record.listStyle2, 4);
    EXPECT_EQ(file.mapCount(), 2);
    // Each block is the map writer's scenario of the same source, byte for byte.
    EXPECT_EQ(first, TempDir::read(dataPath("strait.dm3", DataFolderMap)));
    // A null record pointer asks for the map block alone. Map indices count from 0, so 1 is the
    // second map.
    ASSERT_EQ(file.read(campaignPath(), nullptr, 1, &second), 1);
    EXPECT_EQ(second, TempDir::read(dataPath("archipelago.dm3", DataFolderMap)));

    // Size 0 is the answer for whatever cannot be measured: index 2 is the first one past the two
    // maps, 49 and 50 lie far beyond, and the last call names a file that does not exist.
    EXPECT_EQ(campaignBlockSize(campaignPath(), 0), first.size());
    EXPECT_EQ(campaignBlockSize(campaignPath(), 1), second.size());
    EXPECT_EQ(campaignBlockSize(campaignPath(), 2), 0u);
    EXPECT_EQ(campaignBlockSize(campaignPath(), 49), 0u);
    EXPECT_EQ(campaignBlockSize(campaignPath(), 50), 0u);
    EXPECT_EQ(campaignBlockSize(dir.file("missing.dc3"), 0), 0u);

    // A single section of a map inside the campaign.
    const std::vector<uint8_t> header = readCampaignMapSection(campaignPath(), 0, Scenario::Header);
    ASSERT_EQ(header.size(), sizeof(ScenarioHeader));
    EXPECT_STREQ(reinterpret_cast<const ScenarioHeader*>(header.data())->mapName, "海峡の橋");
    // A section the map does not carry comes back as an empty vector, with no exception and no
    // message box.
    EXPECT_TRUE(readCampaignMapSection(campaignPath(), 1, Scenario::VisualMapPicture).empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CampaignFile, AShortRecordLoadsWithItsTailZero)
{
    std::vector<uint8_t> f = TempDir::read(campaignPath());
    // Only the size in the directory changes. The record's bytes stay in the file, so the map
    // offsets remain valid.
    putU32(f, entryAt(0, 1), 40);  // the record is cut after its divisor
    CampaignRecord record{};
    VNQCCampaignFile file;
    ASSERT_EQ(file.read(dir.write("short.dc3", f), &record), 1);
    EXPECT_STREQ(record.name, "二つの海");
    EXPECT_EQ(record.scaleDivisor, 2);
    // The file still holds 1 and 3 for these two fields, so zeros show that the reader stops at
    // the directory's size.
    EXPECT_EQ(record.scaled, 0);
    EXPECT_EQ(record.listStyle1, 0);
}

TEST_F(CampaignFile, DamagedFilesAreRefusedAndTouchNothing)
{
    const std::vector<uint8_t> good = TempDir::read(campaignPath());
    // The cases below subtract up to 100 from the size and patch fixed offsets, so the file must
    // be comfortably larger than that.
    ASSERT_GT(good.size(), 2000u);
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        Damage damage;
        VNQCCampaignFile::Failure failure;
    };
    // Each case breaks one thing. Offset 16 holds the header size: 20 covers just the magic and
    // the size field, leaving no directory entries. The huge record size tests for wraparound: in
    // 32 bits, an offset of 0x100 plus 0xFFFFFFF0 gives 0xF0, which would look in range.
    const Case cases[] = {
        {"wrong magic", [](auto& f) { f[3] = 'X'; }, VNQCCampaignFile::WrongMagic},
        {"truncated header", [](auto& f) { f.resize(12); }, VNQCCampaignFile::Damaged},
        {"header size below the fixed part", [](auto& f) { putU32(f, 16, 8); }, VNQCCampaignFile::Damaged},
        {"header size past the end", [](auto& f) { putU32(f, 16, uint32_t(f.size()) + 1); }, VNQCCampaignFile::Damaged},
        {"no directory", [](auto& f) { putU32(f, 16, 20); }, VNQCCampaignFile::Damaged},
        {"record past the end", [](auto& f) { putU32(f, entryAt(0, 0), uint32_t(f.size()) - 10); }, VNQCCampaignFile::Damaged},
        {"record size huge", [](auto& f) { putU32(f, entryAt(0, 1), 0xFFFFFFF0u); }, VNQCCampaignFile::Damaged},
        {"no record", [](auto& f) { putU32(f, entryAt(0, 1), 0); }, VNQCCampaignFile::Damaged},
        {"map inside the header", [](auto& f) { putU32(f, entryAt(1, 0), 4); }, VNQCCampaignFile::Damaged},
        {"map past the end", [](auto& f) { putU32(f, entryAt(1, 1), uint32_t(f.size())); }, VNQCCampaignFile::Damaged},
        {"second map past the end", [](auto& f) { putU32(f, entryAt(2, 0), 0x7FFFFFFF); }, VNQCCampaignFile::Damaged},
        {"no first map", [](auto& f) { putU32(f, entryAt(1, 1), 0); }, VNQCCampaignFile::Damaged},
        {"cut in the last map", [](auto& f) { f.resize(f.size() - 100); }, VNQCCampaignFile::Damaged},
    };
    for (const Case& k : cases) {
        // Damage is done to a fresh copy, so cases do not add up.
        std::vector<uint8_t> bad = good;
        k.damage(bad);
        const std::string path = dir.write("bad.dc3", bad);
        CampaignRecord record{};
        // The name and the three block bytes are markers; a reader that fills its outputs before
        // all checks have passed would overwrite them.
        std::strcpy(record.name, "元のまま");
        std::vector<uint8_t> block{1, 2, 3};
        VNQCCampaignFile file;
        // Map 0 is requested in every case, yet damage to the second map must also fail, so the
        // whole directory has to be checked and not just the requested entry.
        EXPECT_EQ(file.read(path, &record, 0, &block), 0) << k.name;
        EXPECT_EQ(file.failure(), k.failure) << k.name;
        EXPECT_NE(file.failureText().find("bad.dc3"), std::string::npos) << k.name << ": " << file.failureText();
        EXPECT_STREQ(record.name, "元のまま") << k.name;
        EXPECT_EQ(block, (std::vector<uint8_t>{1, 2, 3})) << k.name;
    }
    VNQCCampaignFile file;
    CampaignRecord record{};
    EXPECT_EQ(file.read(dir.file("missing.dc3"), &record), 0);
    EXPECT_EQ(file.failure(), VNQCCampaignFile::FileError);
    EXPECT_NE(file.failureText().find("missing.dc3"), std::string::npos);
    // Asking for a block the campaign does not have.
    std::vector<uint8_t> block;
    // The campaign has maps 0 and 1, so index 2 is the first to be refused. The same reader object
    // is reused, and its failure moves from FileError to Damaged.
    EXPECT_EQ(file.read(campaignPath(), nullptr, 2, &block), 0);
    EXPECT_EQ(file.read(campaignPath(), nullptr, 50, &block), 0);
    EXPECT_EQ(file.failure(), VNQCCampaignFile::Damaged);
    EXPECT_TRUE(boxes.boxes().empty());  // the reader itself shows nothing
}

TEST_F(CampaignFile, SectionsOfADamagedCampaignMapThrowNamingTheFile)
{
    std::vector<uint8_t> f = TempDir::read(campaignPath());
    const size_t block = u32At(f, entryAt(1, 0));
    // The campaign directory stays intact, so the error can arise only when the map block itself
    // is examined.
    putU32(f, block + Scenario::kMagicSize, 0xFFFFFF);  // the map's header size
    const std::string path = dir.write("badmap.dc3", f);
    // The error is thrown as a pointer, so the catch block must delete it after reading its text.
    try {
        readCampaignMapSection(path, 0, Scenario::Header);
        ADD_FAILURE() << "no error";
    } catch (ktCError* e) {
        EXPECT_NE(std::string(e->messageText(nullptr)).find("badmap.dc3"), std::string::npos);
        delete e;
    }
}

TEST_F(CampaignFile, CampaignSourcesAreCheckedByLine)
{
    VNQCMasterData master;
    // Map legends name terrain, so the master data is loaded before a source is parsed.
    master.loadAll(false);
    const std::string small = reinterpret_cast<const char*>(
        u8"size 3 2\ncountry 0 青 user\nlegend . 平地\nterrain\n...\n...\n");
    // Stands in for reading map sources from disk. The error for an unknown name carries no line
    // number, so the campaign parser has to supply the line of the map command.
    auto reader = [&](const std::string& name) -> std::string {
        if (name == "small.txt") return small;
        if (name == "bad.txt") return reinterpret_cast<const char*>(u8"size 3 2\nlegend . 無い地形\n");
        throw VNQCMapSourceError("no such source");
    };
    VNQCCampaignSource good(master);
    // The comment line is skipped, and naming the same map twice yields two separate entries.
    good.parse(reinterpret_cast<const char*>(u8"# 試し\ncampaign 試し\nscale 3\nmap small.txt\nmap small.txt\n"), reader);
    EXPECT_EQ(good.builder().mapCount(), 2);
    const std::vector<uint8_t> image = good.builder().image();
    const std::string path = dir.write("good.dc3", image);
    VNQCCampaignFile file;
    CampaignRecord record{};
    std::vector<uint8_t> block;
    // Takes the written image through the game's reader, asking for the second copy of the map.
    ASSERT_EQ(file.read(path, &record, 1, &block), 1);
    EXPECT_STREQ(record.name, "試し");
    EXPECT_EQ(record.scaleDivisor, 3);
    EXPECT_EQ(file.mapCount(), 2);
    EXPECT_EQ(VNQCScenarioContainer::checkMagic(block.data()), 1);

    // The second member is text the error message must contain. A missing map belongs to no single
    // line, so that case looks for wording instead. The last name has 22 full-width characters and
    // must be refused, not shortened.
    struct Case {
        const char8_t* source;
        const char* line;
    } cases[] = {
        {u8"map small.txt\n", "line 1"},
        {u8"campaign 試し\n", "at least one map"},
        {u8"campaign 試し\nscale 0\nmap small.txt\n", "line 2"},
        {u8"campaign 試し\nscale x\nmap small.txt\n", "line 2"},
        {u8"campaign 試し\nmap bad.txt\n", "line 2"},
        {u8"campaign 試し\nmap gone.txt\n", "line 2"},
        {u8"campaign 試し\nturns 4\nmap small.txt\n", "line 2"},
        {u8"campaign とても長いキャンペーンの名前はここで切れない\nmap small.txt\n", "line 1"},
    };
    for (const Case& k : cases) {
        // A new parser for each case keeps a failed parse from affecting the next.
        VNQCCampaignSource source(master);
        try {
            source.parse(reinterpret_cast<const char*>(k.source), reader);
            ADD_FAILURE() << reinterpret_cast<const char*>(k.source);
        } catch (const VNQCMapSourceError& e) {
            EXPECT_NE(std::string(e.what()).find(k.line), std::string::npos) << e.what();
        }
    }
    std::string fifty = reinterpret_cast<const char*>(u8"campaign 多い\n");
    // 51 map lines, one more than fifty, must be refused.
    for (int i = 0; i < 51; ++i) fifty += "map small.txt\n";
    VNQCCampaignSource tooMany(master);
    EXPECT_THROW(tooMany.parse(fifty, reader), VNQCMapSourceError);
    // A map source is not taken for a campaign, and a leading comment line does not hide the
    // campaign command.
    EXPECT_FALSE(VNQCCampaignSource::isCampaignSource(small));
    EXPECT_TRUE(VNQCCampaignSource::isCampaignSource("# x\ncampaign a\n"));
}
