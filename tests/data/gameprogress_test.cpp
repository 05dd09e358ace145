// The turn header and the end-of-game grading.
#include "framework/error.h"
#include "game/data/gameprogress.h"
#include "game/data/memoryreader.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GameProgress, ResetAndStreamRoundTrip)
{
    GameProgress p;
    // Fills the record with a non-zero pattern, so that zeros after reset must come from reset
    // itself.
    std::memset(&p, 0x5A, sizeof p);
    p.reset();
    EXPECT_EQ(p.turn, 0);
    EXPECT_EQ(p.phase, 1);
    EXPECT_EQ(p.viewingCountry, 8);
    EXPECT_EQ(p.mapFilePath[0], 0);
    p.turn = 7;
    p.setScenarioNode(3, 12);
    std::strcpy(p.mapFilePath, "C:\\maps\\a.map");
    TempDir dir;
    const std::string path = dir.file("p.bin");
    {
        // The braces end the writer's life, and with it the open file, before the bytes are read
        // back.
        ktCFile out(path.c_str(), ktCFile::Rewrite);
        p.write(out);
    }
    const std::vector<uint8_t> bytes = TempDir::read(path);
    ASSERT_EQ(bytes.size(), 4u + 2612u);
    GameProgress back;
    VNQCMemoryReader in(bytes.data(), bytes.size());
    back.read(in);
    EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
    EXPECT_EQ(back.fromCatalogue, 1);
    VNQCMemoryReader cut(bytes.data(), 100);
    try {
        back.read(cut);
        ADD_FAILURE() << "a cut record was read";
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so whoever catches it has to delete it.
        delete e;
    }
    // A failed read must not leave the old turn 7 in place: the header is empty again.
    EXPECT_EQ(back.turn, 0);
}

TEST(GameProgress, GradesFollowTheThresholds)
{
    // Thresholds are in tenths, highest first. 29 percent reaches only the 1 and gives grade 1, 30
    // reaches the 3 and gives grade 2. Values below 0 or above 100 fall into the end grades.
    const int32_t t[5] = {9, 7, 5, 3, 1};
    struct Case {
        int percent, grade;
    };
    for (const Case& k : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{29, 1}, Case{30, 2}, Case{50, 3}, Case{70, 4},
                          Case{89, 4}, Case{90, 5}, Case{100, 5}, Case{-40, 0}, Case{250, 5}})
        EXPECT_EQ(resultGrade(t, k.percent), k.grade) << k.percent;
}

TEST(GameProgress, EvaluationFieldsAndRank)
{
    int32_t thresholds[6][5];
    for (auto& row : thresholds)
        for (int i = 0; i < 5; ++i) row[i] = 9 - 2 * i;
    ResultInputs in;
    in.turnLimit = 40;
    in.turn = 10;
    in.income = 1000;
    in.spending = 200;
    in.membersAtStart = 100;
    in.membersNow = 90;
    // 20 facilities with 5 not friendly leave 15 x 100 / 20 = 75 for field 22.
    in.facilities = 20;
    in.facilitiesNotFriendly = 5;
    in.othersAtStart = 100;
    in.othersLost = 60;
    in.thresholds = thresholds;
    const ResultEvaluation r = evaluateResult(in);
    EXPECT_EQ(r.fields[3], 75);  // (40 - 10) x 100 / 40
    EXPECT_EQ(r.fields[4], 4);
    // The share of income not spent: (1000 - 200) x 100 / 1000.
    EXPECT_EQ(r.fields[11], 80);
    EXPECT_EQ(r.fields[17], 90);
    EXPECT_EQ(r.fields[22], 75);
    EXPECT_EQ(r.fields[40], 60);
    EXPECT_EQ(r.fields[26], -1);  // no strategic fields
    // grades 4 (turns), 4 (economy), 5 (members), 4 (facilities), 3 (enemy
    // losses): (80 + 80 + 100 + 80 + 60) / 5 = 80, rank 5
    EXPECT_EQ(r.fields[13], 4);
    EXPECT_EQ(r.fields[41], 3);
    EXPECT_EQ(r.average(), 80);
    EXPECT_EQ(r.rank(), 5);

    // All totals are zero here, and the percentages must come out as 0 without a division by zero.
    ResultInputs empty;
    const ResultEvaluation zero = evaluateResult(empty);
    EXPECT_EQ(zero.fields[3], 0);
    EXPECT_EQ(zero.fields[22], 0);
    EXPECT_EQ(noResultEvaluation().fields[41], -1);
}
