// The sites list and the report of provisioning as files.
#include "cli/SitesFile.h"

#include <gtest/gtest.h>

using namespace kt;

namespace {

// The first row sets the separator: semicolons here, commas in the other calls. Quoted cells may
// hold the separator and doubled quotes. A blank line and a row of only empty cells give no row,
// so three of the six lines remain. A row with fewer cells than the header stays in the list with
// its own error rather than failing the whole list.
TEST(SitesFile, ParsesQuotesSeparatorsAndBadRows) {
    const cli::SitesList s = cli::parseSites("\xEF\xBB\xBFsite;Edit2;MaskEdit1\r\n"
                                             "\"A;1\";\"Say \"\"hi\"\"\";+361\r\n"
                                             "\r\n"
                                             ";;\n"
                                             "B;;+362\n"
                                             "C;only two\n");
    ASSERT_TRUE(s.error.isEmpty());
    EXPECT_EQ(s.settingNames, (QStringList{"Edit2", "MaskEdit1"}));
    ASSERT_EQ(s.rows.size(), 3);
    EXPECT_EQ(s.rows[0].site, "A;1");
    EXPECT_EQ(s.rows[0].assignments, (QStringList{"Edit2=Say \"hi\"", "MaskEdit1=+361"}));
    EXPECT_EQ(s.rows[1].assignments, (QStringList{"MaskEdit1=+362"})); // an empty cell keeps the template
    EXPECT_FALSE(s.rows[2].error.isEmpty());
    // Setting names that differ only in case count as a duplicate, and an empty input has no
    // header. Both errors are set on the whole list, not on a row.
    EXPECT_FALSE(cli::parseSites("site,Edit2,edit2\n").error.isEmpty());
    EXPECT_FALSE(cli::parseSites("").error.isEmpty());

    // The first site holds a comma and quotes and the second result a line break, so the round
    // trip through reportBytes and parseReport shows that such cells are quoted on writing and
    // read back whole.
    const QList<cli::ReportLine> lines{
        {1, "A, \"x\"", "/dev/pts/1", "72", "9.0", "861234567890123", "ok", "t1", "t2"},
        {2, "B", "", "", "", "", "Edit2: too long\nreally", "t3", "t3"}};
    const QList<cli::ReportLine> back = cli::parseReport(cli::reportBytes(lines));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].site, lines[0].site);
    EXPECT_EQ(back[0].imei, lines[0].imei);
    EXPECT_EQ(back[1].result, lines[1].result);
}

// A site or a port that an earlier row has makes the later row bad, naming the earlier one.
TEST(SitesFile, ASiteOrPortOfAnEarlierRowMakesTheRowBad) {
    // The rows are numbered from 1 in the messages. The earliest row keeps a site or port and each
    // later repeat is marked. Empty site and port cells are never compared, so the two rows with
    // neither stay good.
    const cli::SitesList s = cli::parseSites("site,port,Edit2\n"
                                             "A,/dev/ttyUSB0,x\n"
                                             "B,/dev/ttyUSB1,y\n"
                                             "A,,z\n"
                                             "C,/dev/ttyUSB1,w\n"
                                             ",,v\n"
                                             ",,u\n");
    ASSERT_EQ(s.rows.size(), 6);
    const char* expected[] = {
        "", "", "the site \"A\" is in row 1 already", "the port /dev/ttyUSB1 is in row 2 already", "", ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.rows[i].error, QString::fromUtf8(expected[i])) << i;
}

// The hash follows a row's values only; a report of an earlier version (no hash column) still reads.
TEST(SitesFile, RowHashAndReportsWithoutIt) {
    // The hash is taken over the assignments in their order; site and port are left out, so rows A
    // and B match until a value or the order changes.
    cli::SiteRow a{1, "A", "", {"Edit2=x", "MaskEdit1=+361"}, {}};
    cli::SiteRow b = a;
    b.site = "B";
    b.port = "/dev/ttyUSB0";
    EXPECT_EQ(cli::rowHash(a), cli::rowHash(b));
    b.assignments[1] = "MaskEdit1=+362";
    EXPECT_NE(cli::rowHash(a), cli::rowHash(b));
    b.assignments = {"MaskEdit1=+361", "Edit2=x"}; // the same values, another order: another write
    EXPECT_NE(cli::rowHash(a), cli::rowHash(b));
    EXPECT_EQ(cli::rowHash(a).size(), 16);

    // The header has no hash column, so parseReport reads the line with an empty hash. Writing
    // that line back with a hash adds the column.
    const QByteArray earlier = "row,site,port,product,firmware,imei,result,start,end\n"
                               "1,A,/dev/pts/1,72,9.0,861234567890123,ok,t1,t2\n";
    const QList<cli::ReportLine> old = cli::parseReport(earlier);
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old[0].imei, "861234567890123");
    EXPECT_EQ(old[0].result, "ok");
    EXPECT_TRUE(old[0].hash.isEmpty());
    cli::ReportLine line = old[0];
    line.hash = cli::rowHash(a);
    const QList<cli::ReportLine> back = cli::parseReport(cli::reportBytes({line}));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].hash, line.hash);
}

} // namespace
